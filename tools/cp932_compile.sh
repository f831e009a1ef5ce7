#!/usr/bin/env bash
# A compiler launcher that gives a compiler without an execution character set the project's
# cp932 string literals, as g++ -fexec-charset=CP932 does (cmake/flags.cmake): a source whose
# narrow string or character literals hold characters beyond ASCII is compiled from a copy in
# which each such character is written as the \x escapes of its cp932 bytes. Comments, wide,
# u8, u, U and raw literals are left as they are. A source of ASCII literals only is compiled
# as it is.
# Usage (as CXX_COMPILER_LAUNCHER): cp932_compile.sh [launcher...] compiler args... -c source
set -euo pipefail
source="" object=""
args=("$@")
for ((i = 0; i < ${#args[@]}; ++i)); do
  case "${args[i]}" in
    -c) source=${args[i + 1]:-} ;;
    -o) object=${args[i + 1]:-} ;;
  esac
done
if [ -z "$source" ] || [ -z "$object" ] || ! LC_ALL=C grep -q '[^[:print:][:space:]]' "$source"; then
  exec "$@"
fi
copy="$object.cp932.cpp"
perl -MEncode -e '
  my ($from, $to) = @ARGV;
  open my $in, "<:raw", $from or die "$from: $!\n";
  my $text = do { local $/; <$in> };
  my $out = "";
  # Comments, raw strings and prefixed literals are copied as they are; the bytes of a narrow
  # literal are decoded from UTF-8 and each character beyond ASCII is written as escapes.
  while ($text =~ m{\G(//[^\n]*|/\*.*?\*/|(?:u8|[uUL])?R"([^(\s]*)\(.*?\)\2"|(?:u8|[uUL])(?:"(?:[^"\\\n]|\\.)*"|\x27(?:[^\x27\\\n]|\\.)*\x27)|("(?:[^"\\\n]|\\.)*"|\x27(?:[^\x27\\\n]|\\.)*\x27)|[0-9](?:[0-9A-Za-z_.]|\x27(?=[0-9A-Za-z]))*|[A-Za-z_][A-Za-z_0-9]*|.)}gsc) {
    my ($all, $narrow) = ($1, $3);
    if (!defined $narrow || $narrow !~ /[\x80-\xFF]/) { $out .= $all; next; }
    my $quote = substr($narrow, 0, 1);
    my $body = decode("UTF-8", substr($narrow, 1, -1), Encode::FB_CROAK);
    my $escaped = "";
    my $hex = 0;  # the last piece was an escape: a following hex digit must not join it
    while ($body =~ m{\G(\\.|[\x00-\x7F]|.)}gs) {
      my $piece = $1;
      if (ord($piece) < 0x80 || length($piece) > 1) {
        $escaped .= "$quote$quote" if $hex && $quote eq "\"" && $piece =~ /^[0-9A-Fa-f]/;
        $escaped .= $piece;
        $hex = 0;
        next;
      }
      my $bytes = encode("cp932", $piece, Encode::FB_CROAK);
      $escaped .= join "", map { sprintf "\\x%02X", ord } split //, $bytes;
      $hex = 1;
    }
    $out .= "$quote$escaped$quote";
  }
  (my $name = $from) =~ s/(["\\])/\\$1/g;
  open my $o, ">:raw", $to or die "$to: $!\n";
  print $o "#line 1 \"$name\"\n", $out;
' "$source" "$copy"
for ((i = 0; i < ${#args[@]}; ++i)); do
  if [ "${args[i]}" = "-c" ]; then
    args[i + 1]=$copy
  fi
done
exec "${args[@]}" -iquote "$(dirname "$source")"
