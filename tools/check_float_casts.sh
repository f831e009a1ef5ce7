#!/usr/bin/env bash
# Fails when the game's code converts a floating value to an integer by a cast of its own
# instead of TruncToInt32 (foundation/play_math.h). A cast of a double outside the int range,
# or of NaN, is undefined in C++; the processor's truncating conversion gives INT32_MIN, and the
# games were made against that. Implicit conversions are the compiler's to find
# (-Wfloat-conversion, cmake/flags.cmake); this check finds the explicit ones: every cast to an
# integer or enumeration type (static_cast, a C-style or a functional cast, any name of the
# type) whose operand is floating, whatever the operand is. The compiler decides that: each
# source of the game's folders is parsed by clang-query (Debian package clang-tools), and a
# header through the sources that include it. A source that does not compile fails the check,
# since it could not be read.
# Usage: tools/check_float_casts.sh [root]   (default: the repository this script lies in)
# JOBS=N parses N sources at once (all processors by default).
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root"
folders=()
for folder in media content project objects flows play; do
  [ -d "$folder" ] && folders+=("$folder")
done
sources=()
if [ ${#folders[@]} -gt 0 ]; then
  mapfile -d '' sources < <(find "${folders[@]}" -name '*.cpp' -print0 | sort -z)
fi
if ! command -v clang-query >/dev/null 2>&1; then
  echo "check_float_casts.sh: clang-query is missing (Debian package clang-tools; tools/setup.sh installs it)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
# The cast itself converts, or the conversion it asks for is the implicit one beneath it.
matcher='explicitCastExpr(anyOf(hasCastKind("CK_FloatingToIntegral"), has(implicitCastExpr(hasCastKind("CK_FloatingToIntegral")))))'
if [ ${#sources[@]} -gt 0 ]; then
  # Each run of a few sources writes its matches and its diagnostics to files of its own.
  # shellcheck disable=SC2016
  printf '%s\0' "${sources[@]}" | xargs -0 -r -n 4 -P "${JOBS:-$(nproc)}" bash -c '
    out=$(mktemp "$0/run.XXXXXX")
    clang-query -c "set output diag" -c "match $1" "${@:2}" -- -std=c++20 -I. -w \
      >"$out" 2>"$out.err" || echo "clang-query ended with status $?" >>"$out.err"
  ' "$work" "$matcher"
fi

TW_FOLDERS="${folders[*]:-}" TW_PHYSICAL=$(pwd -P) perl -e '
  use strict;
  use warnings;
  my ($work) = @ARGV;
  # Conversions whose operand is bounded by its construction, neither a game value nor NaN:
  # each with the reason. One that is no longer in its file fails the check too.
  my @bounded = (
    # a destination offset times the ratio of two surface sizes
    "media/blit.cpp: static_cast<int>(static_cast<float>(k) * f)",
    # colour levels of 0 to 255 weighed by shares that sum to 1
    "media/translucency.cpp: static_cast<int>(static_cast<float>(s) * f + static_cast<float>(t) * g)",
    # the square root of a long long of 0 or more, corrected to the exact root after
    "media/circle_lens.cpp: static_cast<long long>(std::sqrt(static_cast<double>(v)))",
    # 255 or 256 times a sine of 0 to 1
    "media/fade.cpp: static_cast<int>(255.0 * Sine(a))",
    "media/fade.cpp: static_cast<int>(256.0 * Sine(a))",
    # held in 1..n, and only after the time left was found above 0.5 (so not NaN)
    "media/midi_player.cpp: static_cast<int>(std::clamp(std::ceil(dUntilNext - 0.5), 1.0, static_cast<double>(n)))",
  );
  my %bounded = map { $_ => 0 } @bounded;
  my @folders = split / /, $ENV{TW_FOLDERS};
  my $folder = join "|", map { quotemeta } @folders;
  # clang names a source by the working folder it was given (logical or physical) and a header
  # by the include path "."
  my $at = join "|", map { quotemeta } ("$ENV{PWD}/", "$ENV{TW_PHYSICAL}/", "./");
  my (%found, $errors);
  opendir my $runs, $work or die "$work: $!";
  for my $name (sort grep { /^run\./ } readdir $runs) {
    my $file = "$work/$name";
    open my $in, "<", $file or die "$file: $!";
    local $/;
    my $text = <$in>;
    if ($file =~ /\.err$/) {
      $errors .= $text if $text =~ /\berror\b|clang-query ended/;
      next;
    }
    while ($text =~ m{(?:^|\n)(?:$at)((?:$folder)/[^\n]*?):(\d+):(\d+): note: "root" binds here\n}g) {
      $found{$1}{$2}{$3} = 1;
    }
  }
  if (defined $errors) {
    print STDERR $errors;
    print STDERR "check_float_casts.sh: the sources above did not compile, so they were not checked\n";
    exit 2;
  }
  my $int = qr{[\w:\s]+?};
  my $group;
  $group = qr{\((?:[^()]++|(??{$group}))*\)};
  my $cast = qr{static_cast\s*<[^;{}]*?>\s*$group|\(\s*$int\s*\)\s*(?:$group|[\w:]+(?:\s*(?:\.|->)\s*\w+)*(?:\s*$group)?)|$int\s*$group};
  my $status = 0;
  for my $file (sort keys %found) {
    open my $in, "<", $file or die "$file: $!";
    my @lines = <$in>;
    my $source = join "", @lines;
    for my $line (sort { $a <=> $b } keys %{$found{$file}}) {
      for my $column (sort { $a <=> $b } keys %{$found{$file}{$line}}) {
        my $offset = $column - 1;
        $offset += length $lines[$_] for 0 .. $line - 2;
        pos($source) = $offset;
        my $shown = $source =~ m{\G($cast)}gc ? $1 : substr($lines[$line - 1], $column - 1);
        $shown =~ s/\s+/ /g;
        $shown =~ s/ $//;
        my $key = "$file: $shown";
        if (exists $bounded{$key}) {
          $bounded{$key} = 1;
          next;
        }
        print "$file:$line: $shown\n";
        $status = 1;
      }
    }
  }
  for my $key (@bounded) {
    my ($file) = split /: /, $key;
    next if $bounded{$key} || !-e $file;
    print "$key: listed as bounded, but no longer in its file\n";
    $status = 1;
  }
  exit $status;
' "$work" && status=0 || status=$?
if [ "$status" -eq 1 ]; then
  echo "floating values cast to an integer type above: convert them with TruncToInt32" >&2
fi
[ "$status" -eq 0 ] || exit 1
echo "no floating value is cast to an integer type outside TruncToInt32"
