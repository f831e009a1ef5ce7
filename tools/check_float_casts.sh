#!/usr/bin/env bash
# Fails when the program's code converts a floating value to an integer otherwise than through
# TruncToInt32 (foundation/play_math.h). A conversion of a double outside the int range, or of
# NaN, is undefined in C++; the processor's truncating conversion gives INT32_MIN, and the games
# were made against that. Every source of every folder of the program is parsed by clang
# (clang-query, Debian package clang-tools), a header through the sources that include it, and
# the compiler decides what converts:
#  - every cast to an integer or enumeration type (static_cast, a C-style or a functional cast,
#    any name of the type) whose operand is floating, whatever the operand is;
#  - every call of a function that rounds to an integer (lround, llround, lrint, llrint, fromfp,
#    ufromfp, fromfpx, ufromfpx, their forms of every floating type, and the compiler's builtins
#    of them): out of range, or of NaN, its value is not the game's;
#  - every implicit conversion to an integer type (clang's -Wfloat-conversion, with its
#    -Wfloat-overflow-conversion and -Wfloat-zero-conversion for a constant out of range, NaN or
#    turning to 0, and -Wliteral-conversion), in the program's code or inside a standard template
#    its code instantiates (doubles summed into an int by std::accumulate, a vector<int> built
#    from doubles): such a conversion is told at the line of the program's code that asked for it.
#    A floating value made a bool (zero or not) is defined, and passes.
# A source that does not compile fails the check, since it could not be read. A conversion
# bounded by its construction (in platform/ too, which cannot reach TruncToInt32) is listed below
# with its reason, once for each one in its file.
#
# What the check cannot see:
#  - an explicit cast inside a standard template (std::chrono::duration_cast of a floating
#    duration to an integral one, the distributions of <random>): the compiler gives no warning
#    for a cast, and a match in a standard header cannot tell whose instantiation it serves;
#  - a rounding function called through a pointer to it (only calls that name it are found);
#  - code the preprocessor leaves out on this machine, and templates no source instantiates;
#  - what a library the program calls converts inside itself (only its headers are parsed).
# Keep those out of the game's arithmetic; the sanitizer build (float-cast-overflow) catches what
# its tests reach.
#
# Usage: tools/check_float_casts.sh [root]   (default: the repository this script lies in)
# JOBS=N parses N sources at once (all processors by default).
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root"
folders=()
for folder in platform foundation media content project objects flows play shell; do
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
# The host libraries' headers, as platform/CMakeLists.txt asks for them (as system headers: what
# converts inside them is theirs, unless the program's code instantiates it).
host_flags=()
if [ -f platform/CMakeLists.txt ]; then
  mapfile -t packages < <(sed -n 's/^pkg_check_modules([A-Z0-9_]* REQUIRED IMPORTED_TARGET \(.*\))/\1/p' \
                            platform/CMakeLists.txt | tr ' ' '\n' | sed '/^$/d')
  if [ ${#packages[@]} -gt 0 ]; then
    if ! cflags=$(pkg-config --cflags "${packages[@]}"); then
      echo "check_float_casts.sh: pkg-config cannot give the host libraries' flags" >&2
      exit 1
    fi
    for flag in $cflags; do
      case $flag in
        -I*) host_flags+=(-isystem "${flag#-I}") ;;
        *) host_flags+=("$flag") ;;
      esac
    done
  fi
fi

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
# The cast itself converts, or the conversion it asks for is the implicit one beneath it; or a
# rounding function gives an integer of a floating value.
# The rounding functions by their qualified names (::std::lround, ::lroundf64, ::__builtin_llrintl).
rounding='::(__builtin_)?(ll?(round|rint)|u?fromfpx?)(f|l|f16|f32|f64|f128|f32x|f64x|f128x)?$'
matcher="expr(anyOf(explicitCastExpr(anyOf(hasCastKind(\"CK_FloatingToIntegral\"), has(implicitCastExpr(hasCastKind(\"CK_FloatingToIntegral\"))))), callExpr(callee(functionDecl(matchesName(\"$rounding\"))))))"
if [ ${#sources[@]} -gt 0 ]; then
  # Each run of a few sources writes its matches and its diagnostics to files of its own. Of the
  # warnings only the implicit conversions are asked for, in the standard headers too.
  # shellcheck disable=SC2016
  printf '%s\0' "${sources[@]}" | xargs -0 -r -n 4 -P "${JOBS:-$(nproc)}" bash -c '
    out=$(mktemp "$0/run.XXXXXX")
    clang-query -c "set output diag" -c "match $1" "${@:3}" -- -std=c++20 -I. $2 \
      -Wno-everything -Wfloat-conversion -Wliteral-conversion -Wsystem-headers \
      >"$out" 2>"$out.err" || echo "clang-query ended with status $?" >>"$out.err"
  ' "$work" "$matcher" "${host_flags[*]:-}"
fi

TW_FOLDERS="${folders[*]:-}" TW_PHYSICAL=$(pwd -P) perl -e '
  use strict;
  use warnings;
  my ($work) = @ARGV;
  # Conversions whose operand is bounded by its construction, neither a game value nor NaN: each
  # entry stands for one conversion in its file (two of the same text are listed twice), with the
  # reason. One more of the same text is found as any other; one that is no longer in its file
  # fails the check too.
  my @bounded = (
    # the conversion itself, once its operand is found in the int32 range
    "foundation/play_math.h: static_cast<std::int32_t>(value)",
    # milliseconds held in 1..2^32 - 1 above (NaN gives 1)
    "foundation/timer.cpp: static_cast<std::uint32_t>(left)",
    # the frames of a sound effect at the mix rate, found at most kMaxVoiceFrames above, and a frame
    # of it (its rate, 100 to 384,000, was tested before)
    "platform/audio_mixer.cpp: static_cast<std::size_t>(outLength)",
    "platform/audio_mixer.cpp: static_cast<std::size_t>(pos)",
    # the place of a stream in its decoded frames: 0 or more, advanced by a rate of 100 to 384,000
    # over the mix rate and set back by whole frames
    "platform/ogg_stream.cpp: static_cast<std::size_t>(dPos)",
    "platform/ogg_stream.cpp: static_cast<std::size_t>(dPos)",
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
  my %listed;
  $listed{$_}++ for @bounded;
  my @folders = split / /, $ENV{TW_FOLDERS};
  my $folder = join "|", map { quotemeta } @folders;
  # clang names a source by the working folder it was given (logical or physical) and a header
  # by the include path "."
  my $at = join "|", map { quotemeta } ("$ENV{PWD}/", "$ENV{TW_PHYSICAL}/", "./");
  my $ours = qr{(?:$at)?((?:$folder)/[^\n:]*?):(\d+):(\d+)};
  my (%found, %implicit, $errors);
  opendir my $runs, $work or die "$work: $!";
  for my $name (sort grep { /^run\./ } readdir $runs) {
    my $file = "$work/$name";
    open my $in, "<", $file or die "$file: $!";
    local $/;
    my $text = <$in>;
    if ($file =~ /\.err$/) {
      my @lines = split /\n/, $text;
      my $failed = 0;
      for my $i (0 .. $#lines) {
        my $line = $lines[$i];
        if ($line =~ /^(?:[^\s][^\n]*?:\d+:\d+: )?(?:fatal )?error: |^clang-query ended|^\d+ errors? generated/) {
          $failed = 1;
          next;
        }
        next unless $line =~ /^(.*?):(\d+):(\d+): warning: (.*?) \[-W(?:float(?:-overflow|-zero)?|literal)-conversion\]$/;
        my ($where, $message) = ("$1:$2:$3", $4);
        # The type converted to, by its own name or by an alias of it ("to tFlag (aka bool)",
        # each name quoted).
        next if $message =~ / to (?:\x27[^\x27]*\x27 \(aka )?\x27(?:const )?bool\x27/;
        # Told where the program asked for it: its own line, or the first line of its code
        # among the instantiations that led to it.
        my ($file, $row, $column, $inside);
        if ($where =~ /^$ours$/) {
          ($file, $row, $column) = ($1, $2, $3);
        } else {
          for my $j ($i + 1 .. $#lines) {
            last if $lines[$j] =~ /: (?:warning|error): |^In file included from /;
            if ($lines[$j] =~ /^$ours: note: in instantiation of (.*) requested here$/) {
              ($file, $row, $column, $inside) = ($1, $2, $3, $4);
              last;
            }
          }
        }
        next unless defined $file;
        $message .= " (inside $inside)" if defined $inside;
        $implicit{$file}{$row}{$column} = $message;
      }
      $errors .= $text if $failed;
      next;
    }
    while ($text =~ m{(?:^|\n)$ours: note: "root" binds here\n}g) {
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
  # What is told, by file, line and column: each once, in the order of the sources.
  my (%seen, %where, %told);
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
        $told{$file}{$line}{$column} = $shown;
        push @{$where{$key}}, [$file, $line, $column];
        $seen{$key}++;
      }
    }
  }
  # A conversion listed as bounded passes as often as it is listed; found more often, every one
  # of its text is told, since any of them may be the new one.
  for my $key (keys %where) {
    my $listed = $listed{$key} // 0;
    next if $listed == 0;
    for my $at (@{$where{$key}}) {
      my ($file, $line, $column) = @$at;
      if ($seen{$key} > $listed) {
        $told{$file}{$line}{$column} .= " ($listed of this text listed as bounded)";
      } else {
        delete $told{$file}{$line}{$column};
      }
    }
  }
  for my $file (keys %implicit) {
    for my $line (keys %{$implicit{$file}}) {
      $told{$file}{$line}{$_} = $implicit{$file}{$line}{$_} for keys %{$implicit{$file}{$line}};
    }
  }
  for my $file (sort keys %told) {
    for my $line (sort { $a <=> $b } keys %{$told{$file}}) {
      for my $column (sort { $a <=> $b } keys %{$told{$file}{$line}}) {
        print "$file:$line: $told{$file}{$line}{$column}\n";
        $status = 1;
      }
    }
  }
  for my $key (sort keys %listed) {
    my ($file) = split /: /, $key;
    next if ($seen{$key} // 0) >= $listed{$key} || !-e $file;
    print "$key: listed as bounded, but no longer in its file\n";
    $status = 1;
  }
  exit $status;
' "$work" && status=0 || status=$?
if [ "$status" -eq 1 ]; then
  echo "floating values converted to an integer type above: convert them with TruncToInt32," \
    "or list one bounded by its construction with its reason" >&2
fi
[ "$status" -eq 0 ] || exit 1
echo "no floating value is converted to an integer type outside TruncToInt32"
