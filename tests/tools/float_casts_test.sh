#!/usr/bin/env bash
# The float-cast check finds a floating value cast to an integer type in every form it reads
# (each maths function, each floating prefix and literal, each cast syntax), and passes what
# converts through TruncToInt32 or converts no floating value.
# Usage: tests/tools/float_casts_test.sh [root]
set -uo pipefail
root=${1:-"$(cd "$(dirname "$0")/../.." && pwd)"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Each case is a file of its own in one game folder, named by what the check should say of
# it; the check runs once and names the line of every cast it finds.
mkdir -p "$work/play"
cases=0
check() {  # found|clean, expression
  cases=$((cases + 1))
  printf '%s\n' "// $2" "int F(double a, double b, int i) { return $2; }" \
    >"$work/play/$1_$cases.cpp"
}

for fn in floor ceil round trunc sqrt fabs abs pow sin cos tan asin acos atan atan2 exp log \
          fmod hypot nearbyint rint lround llround; do
  check found "static_cast<int>(std::$fn(a))"
done
for operand in 'PlaySin(a)' 'PlayCos(a)' 'PlayAtan2(a, b)' '1.5 + i' '.5 + i' '2e3 + i' 'm_dX' \
               'dStep' 'double(i) / 3' 'float(i) / 3'; do
  check found "static_cast<int>($operand)"
done
for cast in '(int)(a * 2.0)' 'int(a * 2.0)' 'static_cast<std::int32_t>(a * 2.0)' \
            '(long long)(std::floor(a))' 'static_cast<unsigned>(std::floor(a))' \
            'static_cast<DWORD>(std::floor(a))'; do
  check found "$cast"
done
for line in 'static_cast<int>(TruncToInt32(std::floor(a)))' 'static_cast<int>(i * 2)' \
            'static_cast<double>(std::floor(a)) > 0' 'TruncToInt32(a * 2.0)'; do
  check clean "$line"
done

output=$(bash "$root/tools/check_float_casts.sh" "$work" 2>&1)
status=$?
for file in "$work"/play/*.cpp; do
  name=${file##*/}
  said=0
  [[ $'\n'"$output" == *$'\n'"play/$name:2:"* ]] && said=1
  if [[ "$name" == found_* && "$said" -ne 1 ]] || [[ "$name" == clean_* && "$said" -ne 0 ]]; then
    read -r expression <"$file"
    echo "FAILED: '${expression#// }' should be ${name%%_*}" >&2
    failures=$((failures + 1))
  fi
done
if [ "$status" -eq 0 ]; then
  echo "FAILED: the check passed a folder with floating casts" >&2
  failures=$((failures + 1))
fi
rm -f "$work"/play/found_*
if ! bash "$root/tools/check_float_casts.sh" "$work" >/dev/null 2>&1; then
  echo "FAILED: the check failed a folder without floating casts" >&2
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) of the float-cast check failed" >&2
  exit 1
fi
echo "the float-cast check finds every form it reads"
