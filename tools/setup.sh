#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, only those that are missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libgtk-3-dev libfreetype-dev libfontconfig-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  libvorbis-dev libfluidsynth-dev timgm6mb-soundfont
  libboost-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev
  libsleef-dev
  xvfb xauth abcmidi openbox mutter metacity twm i3-wm procps xwayland
  marco mate-settings-daemon-common fluxbox icewm muffin cinnamon-settings-daemon
  dbus-x11 dbus-daemon libdecor-0-plugin-1-cairo
  xdotool x11-utils xsettingsd
  clang clang-tools libclang-rt-14-dev llvm lld
  bindfs fuse3
)

# One question to the package database for all of them (one each took seconds).
declare -A installed=()
while read -r name status; do
  if [[ $status == "install ok installed" ]]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  if [[ -z ${installed[$p]+set} ]]; then missing+=("$p"); fi
done

# What to do by hand when the packages cannot be installed from here.
tell_root_command() {
  {
    echo "setup.sh: $1"
    echo "As root, run:"
    echo
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
    echo
    echo "then run this command again."
  } >&2
  exit 1
}

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      tell_root_command "these Debian packages are missing, and this user is neither root nor has sudo: ${missing[*]}"
    fi
    sudo="sudo"
  fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq || tell_root_command "the package lists could not be updated."
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
    tell_root_command "the packages could not be installed: ${missing[*]}"
fi

# X servers keep their sockets in /tmp/.X11-unix, which the first one makes writable by everyone
# with the sticky bit (1777); mutter as a Wayland compositor starts its Xwayland only there, and
# only so. A folder made otherwise (by a system image) is given that mode.
x11_sockets=/tmp/.X11-unix
if [[ -d $x11_sockets && ! -L $x11_sockets && $(stat -c '%u %a' "$x11_sockets") != "0 1777" ]]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "setup.sh: $x11_sockets must be root's with mode 1777; as root, run:" >&2
      echo "  chown root:root $x11_sockets && chmod 1777 $x11_sockets" >&2
      exit 1
    fi
    sudo="sudo"
  fi
  $sudo chown root:root "$x11_sockets"
  $sudo chmod 1777 "$x11_sockets"
fi
