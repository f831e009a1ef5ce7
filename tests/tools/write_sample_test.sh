#!/usr/bin/env bash
# The sample writer keeps the user's System.ini of the game folder on every way out: the
# generator succeeding, failing, killed, the writer itself stopped by a signal, or killed
# outright (the next run then puts the user's file back first).
# Usage: tests/tools/write_sample_test.sh [root]
set -uo pipefail
root=${1:-"$(cd "$(dirname "$0")/../.." && pwd)"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
user=$'[Option]\nWindowMode=0\nShowFps=1'

# A generator that writes its own System.ini, then ends as $1 says.
generator="$work/generator.sh"
cat >"$generator" <<'GEN'
#!/usr/bin/env bash
printf '[Option]\nWindowMode=1\n' >"$2/System.ini"
touch "$2/written"
case "$1" in
  ok) exit 0 ;;
  fail) exit 1 ;;
  killed) kill -KILL $$ ;;
  writer-stopped) kill -TERM "$PPID"; exit 0 ;;
  writer-killed) kill -KILL "$PPID"; exit 0 ;;
esac
GEN
chmod +x "$generator"

check() {  # name, game folder, expected text of System.ini
  if [[ "$(cat "$2/System.ini" 2>/dev/null)" != "$3" ]]; then
    echo "FAILED: $1: System.ini holds '$(cat "$2/System.ini" 2>/dev/null)'" >&2
    failures=$((failures + 1))
  fi
}

# The writer passes the generator the folder only: a wrapper gives it its way out, from the
# environment, so that no path is written into a script.
cat >"$work/wrapper.sh" <<'WRAP'
#!/usr/bin/env bash
exec "$TW_GENERATOR" "$TW_HOW" "$1" "$1"
WRAP
chmod +x "$work/wrapper.sh"
export TW_GENERATOR=$generator

# Runs the writer with a generator ending as $1 in the game folder $2.
write() {
  TW_HOW=$1 bash "$root/tools/write_sample.sh" "$work/wrapper.sh" "$2"
}

# Runs the writer with a generator ending as $1, in a game folder holding the user's file.
run() {
  local how=$1 game="$work/$1"
  mkdir -p "$game"
  printf '%s\n' "$user" >"$game/System.ini"
  (write "$how" "$game" >/dev/null 2>&1) 2>/dev/null
  echo $?
}

for how in ok fail killed writer-stopped; do
  status=$(run "$how")
  check "$how" "$work/$how" "$user"
  if [[ "$how" == ok && "$status" != 0 ]] || [[ "$how" != ok && "$status" == 0 ]]; then
    echo "FAILED: $how: the writer ended with $status" >&2
    failures=$((failures + 1))
  fi
done

# Killed outright, the writer cannot put the file back then: the next run does, first.
run writer-killed >/dev/null 2>&1
write ok "$work/writer-killed" >/dev/null 2>&1
check writer-killed "$work/writer-killed" "$user"
if [[ -e "$work/writer-killed/System.ini.kept" ]]; then
  echo "FAILED: writer-killed: the kept copy is left behind" >&2
  failures=$((failures + 1))
fi

# Without a System.ini of the user's, the generator's own stays.
mkdir -p "$work/fresh"
write ok "$work/fresh" >/dev/null 2>&1
check fresh "$work/fresh" $'[Option]\nWindowMode=1'

if [[ $failures -ne 0 ]]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "the user's System.ini was kept on every way out"
