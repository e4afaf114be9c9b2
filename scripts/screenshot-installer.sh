#!/usr/bin/env bash
# Screenshots of the Windows installer's pages under Wine (Japanese locale, Wine's own
# desktop): the welcome page, the options and the finish page, as OUT-1.png to OUT-3.png.
#   scripts/screenshot-installer.sh [OUT] [BUILD]     (OUT: default kestrine-installer,
#                                                       BUILD: default build-win-gui)
# Needs the installer (scripts/test-windows.sh makes it), imagemagick and xdotool. It installs
# into a fresh prefix of its own, wineprefix-screenshot in BUILD, so the pages are a first
# install's.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-kestrine-installer}")
build=$(realpath "${2:-build-win-gui}")
setup=$(ls "$build"/kestrine-*-setup.exe 2>/dev/null | head -n 1)
[ -n "$setup" ] || {
  echo "screenshot-installer.sh: no installer in $build; run scripts/test-windows.sh" >&2
  exit 1
}
for tool in import xdotool wine; do
  command -v "$tool" >/dev/null || {
    echo "screenshot-installer.sh: $tool is missing" >&2
    exit 1
  }
done
mkdir -p "$(dirname "$out")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
rm -rf "$build/wineprefix-screenshot"
# Enter presses the default button: next, then install. The runner ends the installer with
# the Wine session.
cat >"$work/scenario.sh" <<SCENARIO
wine '$setup' &
sleep 8
import -window root -crop 1024x768+0+0 +repage '$out-1.png'
xdotool key Return
sleep 3
import -window root -crop 1024x768+0+0 +repage '$out-2.png'
xdotool key Return
sleep 8
import -window root -crop 1024x768+0+0 +repage '$out-3.png'
SCENARIO
HOME=$work/home KESTRINE_WINE_BUILD=$build KESTRINE_WINE_LOCALE=ja \
  KESTRINE_WINE_PREFIX_NAME=wineprefix-screenshot cmake/wine-gui-run.sh "$work/scenario.sh"
ls "$out"-[123].png
