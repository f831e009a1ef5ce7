#!/usr/bin/env bash
# Runs a command on a virtual display of its own (Xvfb, 1024x768, 24 bits), which keeps
# accepting clients when its last one leaves, and stops the display when the command ends:
#   tools/on_virtual_display.sh COMMAND [ARGUMENTS...]
# The command's exit status is this script's. Xvfb picks a free display number itself; its key
# lies in a folder of this run's own in the temporary folder (TMPDIR, whatever its name), which
# holds a shared lock (run.lock) for as long as any process of the run lives: should the run be
# killed, the next test program to start removes the folder, as it does a killed test run's.
# Every program is started with its arguments as they are, never through a shell line.
# The command and the display go with this script however it ends: stopped by a signal, the
# script stops the command and every process it started (asked first, forced two seconds after)
# and the display; killed outright, the command and the display are killed with it (they die
# with their parent), and a kill of its process group reaches whatever else is in the group.
set -euo pipefail
if [[ $# -eq 0 ]]; then
  echo "usage: $0 COMMAND [ARGUMENTS...]" >&2
  exit 2
fi
for program in Xvfb xauth mcookie setpriv flock ps; do
  if ! command -v "$program" >/dev/null; then
    echo "$0: $program is missing (tools/setup.sh installs it)" >&2
    exit 1
  fi
done

temp=${TMPDIR:-/tmp}
folder=$(mktemp -d "$temp/tw_display_XXXXXX")
server=
command=
# A process and every process it started, from the top down.
process_tree() {
  ps -e -o pid=,ppid= | awk -v top="$1" '
    { children[$2] = children[$2] " " $1 }
    END {
      queue = top
      while (queue != "") {
        n = split(queue, current, " ")
        queue = ""
        for (i = 1; i <= n; i++) {
          print current[i]
          queue = queue children[current[i]]
        }
      }
    }'
}
# Whether any of the processes is still running (a zombie has ended).
any_running() {
  local pid state
  for pid; do
    { read -r state <"/proc/$pid/stat"; } 2>/dev/null || continue
    state=${state##*) }
    [[ $state == Z* ]] || return 0
  done
  return 1
}
cleanup() {
  local tree waited
  if [[ -n $command ]] && tree=$(process_tree "$command") && [[ -n $tree ]]; then
    # shellcheck disable=SC2086
    kill -TERM $tree 2>/dev/null || true
    for ((waited = 0; waited < 20; waited++)); do
      # shellcheck disable=SC2086
      any_running $tree || break
      sleep 0.1
    done
    # shellcheck disable=SC2086
    ! any_running $tree || kill -KILL $tree 2>/dev/null || true
  fi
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

# The command runs beside this script, which waits for it: a signal reaches the script at once,
# not when the command ends. It keeps the script's standard input.
status=0
DISPLAY=":$number" XAUTHORITY="$auth" setpriv --pdeathsig KILL -- "$@" <&0 &
command=$!
wait "$command" || status=$?
command=
exit "$status"
