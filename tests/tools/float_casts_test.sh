#!/usr/bin/env bash
# The float-cast check finds every explicit cast of a floating value to an integer type,
# whatever the operand is (a maths function, a call of the game's own, a member, a parenthesised
# expression, a name without a prefix, a literal) and whatever the cast's syntax and type name,
# every rounding function that gives an integer (of every floating type, the builtins too), and
# every implicit conversion (a constant the compiler evaluates too), in the program's code or
# inside a standard template it instantiates, in every folder of the program; it passes what
# converts through TruncToInt32, what converts no floating value or makes it a bool, and the
# bounded conversions it lists (each once: a second of the same text is found); it fails when a
# listed conversion is gone and when a source does not compile.
# Usage: tests/tools/float_casts_test.sh [root]
set -uo pipefail
root=${1:-"$(cd "$(dirname "$0")/../.." && pwd)"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# One game folder whose source holds a case a line, each a function of its own; the check
# runs on it and must name the line of every case marked found, and of no other.
mkdir -p "$work/play" "$work/media" "$work/foundation"
cp "$root/foundation/play_math.h" "$work/foundation/"
cases=$work/play/cases.cpp
cat >"$cases" <<'EOF'
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>
#include "foundation/play_math.h"
typedef unsigned long DWORD;
using tCount = int;
enum eSide { kLeft, kRight };
struct sPos {
  double x;
  int n;
  double Get() const { return x; }
};
double Camera();
float Scale();
EOF
expected=()
cases_count=0
check() {  # found|clean, expression
  cases_count=$((cases_count + 1))
  printf '%s\n' "long long F$cases_count(double a, double b, float f, int i, sPos p, const sPos* q) { return $2; }" >>"$cases"
  [[ $1 == found ]] && expected+=("$(wc -l <"$cases")")
}
for fn in floor ceil round trunc sqrt fabs abs pow sin cos tan asin acos atan atan2 exp log \
          fmod hypot nearbyint rint; do
  [[ $fn == pow || $fn == atan2 || $fn == fmod || $fn == hypot ]] && args='a, b' || args=a
  check found "static_cast<int>(std::$fn($args))"
done
for fn in std::lround std::llround std::lrint std::llrint lround llrint lroundf std::lroundl \
          lroundf64 llrintf32x __builtin_lround __builtin_lroundf __builtin_lroundl \
          __builtin_llroundf __builtin_lrintf __builtin_llrintl; do
  check found "$fn(a)"
done
check found 'fromfp(a, FP_INT_UPWARD, 32)'
check found 'ufromfpxf(f, FP_INT_TONEAREST, 16)'
# Implicit conversions: the program's own, and those of a standard template it instantiates.
check found '[&] { int n = a; return n; }()'
check found '[&] { std::vector<double> d{a, b}; return std::accumulate(d.begin(), d.end(), 0); }()'
check found '[&] { std::vector<double> d{a, b}; return std::vector<int>(d.begin(), d.end()).size(); }()'
check found '[&] { std::vector<int> v; std::vector<double> d{a}; v.assign(d.begin(), d.end()); return v[0]; }()'
# A constant the compiler evaluates: out of range, NaN, or a fraction turning to 0.
check found '[&] { constexpr double k = 3e9; int n = k; return n; }()'
check found '[&] { constexpr float k = -1e20f; long long n = k; return n; }()'
check found '[&] { constexpr double k = __builtin_nan(""); int n = k; return n; }()'
check found '[&] { constexpr double k = 0.5; int n = k; return n; }()'
check found '[&] { constexpr double k = -0.25; unsigned n = k; return n; }()'
for operand in 'PlaySin(a)' 'PlayCos(a)' 'PlayAtan2(a, b)' '1.5 + i' '.5 + i' '2e3 + i' 'a' \
               'double(i) / 3' 'float(i) / 3' 'Camera()' 'Scale()' 'p.x' 'q->x' 'p.Get()' \
               '(a)' '((p.x - 320) * 0.5)' 'f' 'i > 0 ? a : b' 'i + a'; do
  check found "static_cast<int>($operand)"
done
for cast in '(int)(a * 2.0)' '(int)a' 'int(a * 2.0)' 'static_cast<std::int32_t>(a * 2.0)' \
            '(long long)(std::floor(a))' 'static_cast<unsigned>(std::floor(a))' \
            'static_cast<DWORD>(std::floor(a))' 'static_cast<std::size_t>(q->x)' \
            'static_cast<tCount>(a)' 'static_cast<eSide>(a)' 'static_cast<unsigned char>(f)'; do
  check found "$cast"
done
for line in 'static_cast<int>(TruncToInt32(std::floor(a)))' 'static_cast<int>(i * 2)' \
            'static_cast<double>(std::floor(a)) > 0' 'TruncToInt32(a * 2.0)' \
            'static_cast<int>(p.n)' 'static_cast<int>(1.5 > a)' 'static_cast<int>(sizeof(double))' \
            'static_cast<bool>(a)' '(int)q->n + i' 'std::round(a) > 0' \
            '[&] { std::vector<double> d{a, b}; return std::accumulate(d.begin(), d.end(), 0.0) > 1; }()' \
            '[&] { std::vector<int> n{i}; return std::vector<double>(n.begin(), n.end()).size(); }()'; do
  check clean "$line"
done
# A floating value made a bool is defined (zero or not): no cast to tell, whatever the form.
for line in '[&] { bool c = a; return c; }()' '[&] { using tFlag = bool; tFlag c = f; return c; }()' \
            '[&] { if (a) return 1; return 0; }()' '!a' 'a && i' '[&]() -> bool { return p.x; }()' \
            '[&] { bool c = 1.5; return c; }()' \
            '[&] { constexpr double k = 0.5; bool c = k; return c; }()' \
            '[&] { constexpr double k = 3e9; bool c = k; return c; }()' \
            '[&] { std::vector<double> d{a}; return std::vector<bool>(d.begin(), d.end()).size(); }()'
do
  check clean "$line"
done
# A conversion the check lists as bounded passes in its own file, once: a second of the same
# text is found.
printf '%s\n' 'double Sine(double);' 'int A(double a) { return static_cast<int>(255.0 * Sine(a)); }' \
  'int B(double a) { return static_cast<int>(256.0 * Sine(a)); }' >"$work/media/fade.cpp"
printf '%s\n' 'int C(double a) { return static_cast<int>(256.0 * Sine(a)); }' >>"$work/media/fade.cpp"
# Every folder of the program is read: one cast in each of those that hold no game logic.
others=()
for folder in platform foundation shell; do
  mkdir -p "$work/$folder"
  printf '%s\n' 'int Cast(double a) { return static_cast<int>(a); }' >"$work/$folder/cast.cpp"
  others+=("$folder/cast.cpp:1" )
done

output=$(bash "$root/tools/check_float_casts.sh" "$work" 2>&1)
status=$?
said=()
while IFS= read -r line; do
  [[ $line =~ ^play/cases\.cpp:([0-9]+):\  ]] && said+=("${BASH_REMATCH[1]}")
done <<<"$output"
for place in "${others[@]}" media/fade.cpp:3; do
  [[ $output == *"$place: "* ]] || fail "$place was not found: $output"
done
[[ $output != *media/fade.cpp:[12]:* ]] || fail "a bounded conversion listed once was found: $output"
if [[ " ${said[*]} " != " ${expected[*]} " ]]; then
  for n in $(printf '%s\n' "${expected[@]}" "${said[@]}" | sort -n | uniq -u); do
    expression=$(sed -n "${n}p" "$cases")
    expression=${expression#*\{ return }
    if [[ " ${expected[*]} " == *" $n "* ]]; then
      fail "'${expression%; \}}' should be found"
    else
      fail "'${expression%; \}}' should be clean"
    fi
  done
  [[ $failures -ne 0 ]] || fail "the cases were said out of order or more than once: $output"
fi
[[ $status -ne 0 ]] || fail "the check passed a folder with floating casts"

# Without the cases found, the folder passes.
for n in $(printf '%s\n' "${expected[@]}" | sort -rn); do sed -i "${n}d" "$cases"; done
for place in "${others[@]}"; do rm "$work/${place%:*}"; done
sed -i 3d "$work/media/fade.cpp"
output=$(bash "$root/tools/check_float_casts.sh" "$work" 2>&1) ||
  fail "the check failed a folder without floating casts: $output"

# A bounded conversion the check lists that is no longer there is reported: the list stays
# the list of what the code converts.
sed -i '/256.0/d' "$work/media/fade.cpp"
output=$(bash "$root/tools/check_float_casts.sh" "$work" 2>&1) &&
  fail "the check passed with a listed conversion gone"
[[ $output == *"media/fade.cpp: static_cast<int>(256.0 * Sine(a))"* ]] ||
  fail "the listed conversion that is gone was not named: $output"
rm "$work/media/fade.cpp"

# A source that does not compile is not passed unread, though it holds no cast to find.
printf '%s\n' 'int G(int a) { return a + undeclared; }' >"$work/play/broken.cpp"
output=$(bash "$root/tools/check_float_casts.sh" "$work" 2>&1) &&
  fail "the check passed a source that does not compile"
[[ $output == *"play/broken.cpp"*"undeclared"* ]] || fail "the error was not shown: $output"
[[ $output == *"did not compile"* ]] || fail "the source was not said to be unread: $output"

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) of the float-cast check failed" >&2
  exit 1
fi
echo "the float-cast check finds every form of cast"
