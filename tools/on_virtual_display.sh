#!/usr/bin/env bash
# Runs a command on a virtual display of its own (Xvfb, 1024x768, 24 bits), which keeps
# accepting clients when its last one leaves, and stops the display when the command ends:
#   tools/on_virtual_display.sh COMMAND [ARGUMENTS...]
# The command's exit status is this script's. Xvfb picks a free display number itself; its key
# lies in a folder of this run's own in the temporary folder (TMPDIR, whatever its name), which
# holds a shared lock (run.lock) for as long as any process of the run lives: should the run be
# killed, the next test program to start removes the folder, as it does a killed test run's.
# Every program is started with its arguments as they are, never through a shell line.
set -euo pipefail
if [[ $# -eq 0 ]]; then
  echo "usage: $0 COMMAND [ARGUMENTS...]" >&2
  exit 2
fi
for program in Xvfb xauth mcookie setpriv flock; do
  if ! command -v "$program" >/dev/null; then
    echo "$0: $program is missing (tools/setup.sh installs it)" >&2
    exit 1
  fi
done

temp=${TMPDIR:-/tmp}
folder=$(mktemp -d "$temp/tw_display_XXXXXX")
server=
cleanup() {
  if [[ -n $server ]]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf -- "$folder"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The run's lock, taken before it has its name, so that no sweep finds the folder unheld.
exec {lock}>"$folder/run.lock.new"
flock -s "$lock"
mv -- "$folder/run.lock.new" "$folder/run.lock"

# The server reads its key at its start, whatever display number it is filed under; clients
# find it under the number the server took.
auth="$folder/Xauthority"
cookie=$(mcookie)
(umask 077 && : >"$auth")
xauth -q -f "$auth" add :0 . "$cookie"

# The server tells its number on a pipe of its own, and ends with this script.
exec {numbers}< <(
  exec setpriv --pdeathsig KILL -- Xvfb -displayfd 1 -auth "$auth" -nolisten tcp -noreset \
    -screen 0 1024x768x24 2>"$folder/Xvfb.log" {lock}>&-
)
server=$!
number=
if ! read -r -t 30 -u "$numbers" number || [[ ! $number =~ ^[0-9]+$ ]]; then
  echo "$0: Xvfb did not start:" >&2
  cat -- "$folder/Xvfb.log" >&2 || true
  exit 1
fi
exec {numbers}<&-
xauth -q -f "$auth" add ":$number" . "$cookie"

status=0
DISPLAY=":$number" XAUTHORITY="$auth" "$@" || status=$?
exit "$status"
