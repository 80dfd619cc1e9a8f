#!/usr/bin/env bash
# Installs the Debian packages named in the given lists that are not yet
# installed: with apt-get as root, through sudo otherwise. It never waits on
# a password: where sudo cannot run without one (or is not there), it
# prints the apt-get line to run and fails. With RUOTA_NO_INSTALL=1 it
# installs nothing, only says what is missing, and leaves the rest to the
# build.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

wanted=()
for list in "$@"; do
  while read -r package; do
    [ -n "$package" ] && wanted+=("$package")
  done < "$here/$list"
done

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

install_line="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "${RUOTA_NO_INSTALL:-0}" = 1 ]; then
  echo "Missing Debian packages, not installed (RUOTA_NO_INSTALL=1): ${missing[*]}" >&2
  echo "To install them, as root: $install_line" >&2
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "They cannot be installed from here without a password. Run this, then try again:" >&2
  echo "sudo $install_line" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
