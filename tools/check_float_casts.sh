#!/usr/bin/env bash
# Fails when the game's code converts a floating value to an integer by a cast of its own
# instead of TruncToInt32 (foundation/play_math.h). A cast of a double outside the int range,
# or of NaN, is undefined in C++; the processor's truncating conversion gives INT32_MIN, and the
# games were made against that. Implicit conversions are the compiler's to find
# (-Wfloat-conversion, cmake/flags.cmake); this check reads the explicit ones: a cast to an
# integer type (static_cast, a C-style or a functional cast) whose operand shows a floating
# value: a double or float literal, a member or variable with the double prefix (m_dX, dStep),
# a floating function of the maths library or of play_math.h, or the words double and float.
# A cast that converts something else is not its business.
# Usage: tools/check_float_casts.sh [root]   (default: the repository this script lies in)
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root"
folders=()
for folder in media content project objects flows play; do
  [ -d "$folder" ] && folders+=("$folder")
done
files=$(find "${folders[@]}" -name '*.cpp' -o -name '*.h' | sort)
# shellcheck disable=SC2086
perl -0777 -ne '
  BEGIN {
    $found = 0;
    # Conversions of the drawing code whose operand is bounded by its construction, neither a
    # game value nor NaN: each with the reason.
    %bounded = map { $_ => 1 } (
      # a destination offset times the ratio of two surface sizes
      "media/blit.cpp: static_cast<int>(static_cast<float>(k) * f)",
      # colour levels of 0 to 255 weighed by shares that sum to 1
      "media/translucency.cpp: static_cast<int>(static_cast<float>(s) * f + static_cast<float>(t) * g)",
      # square roots of sums of squares of int radii
      "media/circle_lens.cpp: static_cast<int>(std::sqrt(static_cast<double>(r * r - m * m)))",
      "media/circle_lens.cpp: static_cast<long long>(std::sqrt(static_cast<double>(v)))",
      "media/circle_lens.cpp: static_cast<long long>( std::sqrt(static_cast<double>(r) * r + static_cast<double>(d) * d))",
      # 255 or 256 times a sine of 0 to 1
      "media/fade.cpp: static_cast<int>(255.0 * Sine(a))",
      "media/fade.cpp: static_cast<int>(256.0 * Sine(a))",
      # held in 1..n, and only after the time left was found above 0.5 (so not NaN)
      "media/midi_player.cpp: static_cast<int>(std::clamp(std::ceil(dUntilNext - 0.5), 1.0, static_cast<double>(n)))",
    );
  }
  my $text = $_;
  # Comments and the text of string literals say nothing about types.
  $text =~ s{//[^\n]*}{}g;
  $text =~ s{/\*.*?\*/}{ my $c = $&; $c =~ s/[^\n]//g; $c }gse;
  $text =~ s{"(?:[^"\\\n]|\\.)*"}{""}g;
  my $int = qr{(?:(?:std::)?u?int(?:8|16|32|64)_t|(?:std::)?size_t|(?:unsigned\s+|signed\s+)?(?:int|short|long(?:\s+long)?|char)|unsigned|BYTE|WORD|DWORD|LONG)};
  my $group;
  $group = qr{\((?:[^()]++|(??{$group}))*\)};
  my $floating = qr{\b\d+\.\d*(?:[eE][-+]?\d+)?f?\b|\.\d+\b|\b\d+[eE][-+]?\d+\b|\b(?:m_)?d[A-Z]\w*|\bstd::(?:floor|ceil|round|trunc|sqrt|fabs|abs|pow|sin|cos|tan|asin|acos|atan2?|exp|log|fmod|hypot|nearbyint|rint|lround|llround)\b|\bPlay(?:Sin|Cos|Atan2)\b|\b(?:double|float)\b};
  while ($text =~ m{(static_cast\s*<\s*$int\s*>\s*|\(\s*$int\s*\)\s*|(?<![\w:.>])$int\s*(?=\())($group)}g) {
    my ($cast, $operand, $at) = ($1, $2, $-[0]);
    (my $rest = $operand) =~ s/\bTruncToInt32\s*$group/0/g;
    next unless $rest =~ $floating;
    (my $shown = "$cast$operand") =~ s/\s+/ /g;
    next if $bounded{"$ARGV: $shown"};
    my $line = 1 + (substr($text, 0, $at) =~ tr/\n//);
    print "$ARGV:$line: $shown\n";
    $found = 1;
  }
  END { exit $found }
' $files && status=0 || status=$?
if [ "$status" -ne 0 ]; then
  echo "floating values cast to an integer type above: convert them with TruncToInt32" >&2
  exit 1
fi
echo "no floating value is cast to an integer type outside TruncToInt32"
