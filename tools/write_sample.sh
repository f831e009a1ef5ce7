#!/usr/bin/env bash
# Writes the sample game into a game folder with the generator given. The settings a player made
# in that folder's System.ini (a window or full screen, the frame rate shown) stay: the generator
# writes its own, which gives way to the kept one on every way out, a failed or stopped generator
# included. The kept copy lies beside it, so that one a killed run left comes back first.
# Usage: tools/write_sample.sh GENERATOR GAME_FOLDER
set -euo pipefail
if [[ $# -ne 2 ]]; then
  echo "usage: write_sample.sh GENERATOR GAME_FOLDER" >&2
  exit 2
fi
generator=$1
game=$2
ini="$game/System.ini"
kept="$game/System.ini.kept"
mkdir -p "$game"
if [[ -f "$kept" ]]; then
  mv -f "$kept" "$ini"
fi
if [[ -f "$ini" ]]; then
  cp -p "$ini" "$kept"
  trap 'if [[ -f "$kept" ]]; then mv -f "$kept" "$ini"; fi' EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
fi
"$generator" "$game"
