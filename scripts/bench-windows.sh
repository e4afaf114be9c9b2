#!/usr/bin/env bash
# The Windows program's start-up under Wine against a minimal static Qt window, and the sizes
# of the downloads:
#   scripts/bench-windows.sh [BUILD] [RUNS]      (BUILD: default build-win-gui, RUNS: 9)
# Needs the Windows program's build (scripts/test-windows.sh makes it). Turns the benchmarks on
# in that build, builds them, the installer and the zip, and runs both programs alternately in
# the Wine test runner's desktop (cmake/wine-gui-run.sh, Japanese locale), with the test
# automation server standing in for Excel so that kestrine.exe reaches its first idle pass
# without a warning box. Under Wine the figures say more about Wine than about Windows; the
# ratio is what compares.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build-win-gui}")
runs=${2:-9}
[ -f "$build/CMakeCache.txt" ] || {
  echo "bench-windows.sh: no build in $build; run scripts/test-windows.sh first" >&2
  exit 1
}
jobs=${KESTRINE_JOBS:-2}
cmake -S . -B "$build" -DKESTRINE_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j"$jobs" --target kestrine kestrine_bench_startup \
  kestrine_bench_minimal_window kestrine_com_server
cmake --build "$build" -j"$jobs" --target kestrine_installer || true
(cd "$build" && cpack -G ZIP >/dev/null)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Both programs as shipped, without debug information: Wine maps the whole image at start, and
# kestrine.exe's debug information is larger than the minimal window's by some 30 MB.
strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$build/CMakeCache.txt")
"${strip:-x86_64-w64-mingw32-strip}" -o "$work/kestrine.exe" "$build/src/app/kestrine.exe"
"${strip:-x86_64-w64-mingw32-strip}" -o "$work/minimal_window.exe" \
  "$build/bench/win/kestrine_bench_minimal_window.exe"
cat >"$work/scenario.sh" <<SCENARIO
wine '$build/tests/winegui/kestrine_com_server.exe' --demo >/dev/null 2>&1 &
sleep 3
wine '$build/bench/win/kestrine_bench_startup.exe' '$work/kestrine.exe' \
  '$work/minimal_window.exe' $runs
SCENARIO
KESTRINE_WINE_BUILD=$build KESTRINE_WINE_LOCALE=ja cmake/wine-gui-run.sh "$work/scenario.sh"

size() { if [ -f "$1" ]; then du -k "$1" | cut -f1; else echo "-"; fi; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
echo "sizes (KiB)"
echo "  installer kestrine-$version-setup.exe   $(size "$build/kestrine-$version-setup.exe")"
echo "  zip kestrine-$version-win64.zip         $(size "$build/kestrine-$version-win64.zip")"
echo "  kestrine.exe stripped, as shipped       $(size "$build/package/installer/kestrine.exe")"
echo "  kestrine.exe with debug information     $(size "$build/src/app/kestrine.exe")"
echo "  the minimal Qt window                   $(size "$build/bench/win/kestrine_bench_minimal_window.exe")"
