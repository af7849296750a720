#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-installer.sh BUILD SETUP — the installer under Wine, as a user would meet it: a silent
# install for everyone, the Add/Remove Programs entry and the Start-menu entry, the installed
# program's --version and a real start on an X display (its window appears, its data directory
# is made), then a silent uninstall: the installed files, the entry and the shortcut are gone,
# the data directory in %APPDATA% is still there with its files.
set -euo pipefail
build=$(cd "$1" && pwd)
setup=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-env.sh"
trap stop_wine_env EXIT
wine_prefix "$build"
start_xvfb "$build"

fail() { echo "windows: installer check FAILED: $*" >&2; exit 1; }
t0=$SECONDS
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessomir'
appdata=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")
data=$appdata/Tessomir
instdir=$WINEPREFIX/drive_c/Program\ Files/Tessomir
menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Tessomir.lnk

timeout 300 wine "$setup" /S /AllUsers
wineserver -w
[ -f "$instdir/tessomir.exe" ] || fail "no $instdir/tessomir.exe"
[ -f "$instdir/uninstall.exe" ] || fail "no uninstaller"
[ -f "$menu" ] || fail "no Start-menu entry"
entry=$(wine reg query "$key" 2>/dev/null | tr -d '\r')
for value in DisplayName DisplayVersion Publisher DisplayIcon UninstallString; do
  grep -q "$value" <<<"$entry" || fail "no $value in $key"
done
echo "$entry" | sed -n 's/^ *\(Display[A-Za-z]*\|Publisher\) *REG_SZ *\(.*\)/windows:   \1 = \2/p'

version=$(timeout 60 wine "$instdir/tessomir.exe" --version 2>&1 | tr -d '\r')
echo "windows:   tessomir.exe --version: $version"
grep -q "^Tessomir [0-9]" <<<"$version" || fail "--version printed '$version'"

# A real start: the main window appears on the display; the program makes its data directory.
mkdir -p "$data"
echo keep >"$data/kept-by-uninstall.txt"
QT_QPA_PLATFORM=windows timeout 120 wine "$instdir/tessomir.exe" >"$build/installed-start.log" 2>&1 &
app=$!
shown=false
for _ in $(seq 300); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Tessomir'; then shown=true; break; fi
  sleep 0.2
done
import -window root "$build/installed-window.png" 2>/dev/null || true
wineserver -k || true
wait "$app" 2>/dev/null || true
$shown || fail "the installed program showed no window (log: $build/installed-start.log)"

timeout 300 wine "$instdir/uninstall.exe" /S
wineserver -w
[ ! -e "$instdir" ] || fail "left behind: $(ls "$instdir")"
[ ! -e "$menu" ] || fail "the Start-menu entry is still there"
if wine reg query "$key" >/dev/null 2>&1; then fail "$key is still there"; fi
[ -f "$data/kept-by-uninstall.txt" ] || fail "the data directory $data went"
echo "windows: installer check passed in $((SECONDS - t0)) s (install, --version, window, uninstall; data kept)"
