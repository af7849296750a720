#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# run-suites.sh BUILD SDK — every test suite of the Windows build, under Wine.
# The suite programs and what they load (DLLs, the offscreen and Windows platform plugins,
# qt.conf, Qt's translation) are gathered into BUILD/wine-tests. Each suite runs as one process:
# Wine's start of a process costs about as much as a whole suite of small tests, so ctest's
# process per test would multiply the time. The suites run side by side; the window tests on
# Qt's offscreen platform, the end-to-end ones (they start the real program) on an Xvfb display.
# Prints each suite's counts and the reason of every skipped test; fails when a test fails.
set -euo pipefail
build=$(cd "$1" && pwd)
sdk=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-env.sh"

t0=$(date +%s.%N)
dir=$build/wine-tests
rm -rf "$dir"
mkdir -p "$dir"
suites=()
for exe in "$build"/tests/test_*.exe; do
  PLATFORMS="qwindows qoffscreen" bash "$here/gather-dlls.sh" "$exe" "$sdk" "$dir" >>"$build/gather.log"
  suites+=("$(basename "$exe" .exe)")
done
# The end-to-end tests start the program from the build tree: its DLLs are found on PATH.
bash "$here/gather-dlls.sh" "$build/src/app/tessomir.exe" "$sdk" "$dir" >>"$build/gather.log"
cp "$here/qt.conf" "$dir/"
mkdir -p "$dir/translations"
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$dir/translations/"
printf 'windows: suites gathered in %.1f s\n' "$(since $t0)"

trap stop_wine_env EXIT
wine_prefix "$build"
start_xvfb "$build"
# The Kai face the PDF export looks for first (C:/Windows/Fonts/simkai.ttf): the host's Kai
# face under that name, so the Windows suite finds it where a Windows install has it.
kai=/usr/share/fonts/truetype/arphic/ukai.ttc
[ -f "$kai" ] && cp -f "$kai" "$WINEPREFIX/drive_c/windows/Fonts/simkai.ttf"
export WINEPATH
WINEPATH=$(winepath -w "$dir")
export QT_PLUGIN_PATH=$WINEPATH
# The test mains point PortAudio at ALSA's null device; under Wine it is Wine's sound driver, on
# the host's side, that reads ALSA's configuration, so it is named in the host's environment.
export ALSA_CONFIG_PATH=$here/../../tests/fixtures/alsa_null.conf

logs=$build/wine-logs
rm -rf "$logs"
mkdir -p "$logs"
t0=$(date +%s.%N)
pids=()
for suite in "${suites[@]}"; do
  platform=offscreen
  [ "$suite" = test_e2e ] && platform=windows
  (
    start=$(date +%s.%N)
    (cd "$dir" && QT_QPA_PLATFORM=$platform exec timeout 1200 wine "./$suite.exe" --gtest_color=no) \
      >"$logs/$suite.log" 2>&1 </dev/null &
    run=$!
    # A suite whose tests have all run but whose process does not end under Wine (seen with the
    # window suite) is ended 30 s after gtest's last line; its result is what gtest printed.
    done_at=
    while kill -0 "$run" 2>/dev/null; do
      if [ -z "$done_at" ] && grep -qa '^\[==========\] .* ran\.' "$logs/$suite.log"; then done_at=$SECONDS; fi
      if [ -n "$done_at" ] && [ $((SECONDS - done_at)) -ge 30 ]; then
        echo "windows: $suite did not end after its last test; ended" >>"$logs/$suite.log"
        kill "$run" 2>/dev/null || true
        break
      fi
      sleep 1
    done
    rc=0
    wait "$run" || rc=$?
    if [ -n "$done_at" ] && [ "$rc" != 0 ] && ! grep -qa '^\[  FAILED  \] [0-9]* tests\?, listed below' "$logs/$suite.log"; then
      rc=0
    fi
    printf '%s %d %.1f\n' "$suite" "$rc" "$(since $start)" >"$logs/$suite.status"
  ) &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done

failed=0
for suite in "${suites[@]}"; do
  read -r _ rc secs <"$logs/$suite.status"
  log=$logs/$suite.log
  tr -d '\r' <"$log" >"$log.txt"
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log.txt")
  skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?,.*/\1/p' "$log.txt")
  failures=$(grep -c '^\[  FAILED  \] [A-Za-z_0-9/.]* (' "$log.txt" || true)
  echo "windows: $suite: ${passed:-0} passed, ${skipped:-0} skipped, $failures failed, exit $rc, $secs s"
  # Each skipped test with its reason (the line after gtest's "Skipped").
  awk '/: Skipped$/{getline why; next_why=why} /^\[  SKIPPED \] [A-Za-z]/ && $5 ~ /^\(/{print "windows:   skipped " $4 ": " next_why}' "$log.txt"
  grep '^\[  FAILED  \] [A-Za-z_0-9/.]* (' "$log.txt" | sed 's/^/windows:   /' || true
  if [ "$rc" != 0 ]; then
    failed=1
    [ -z "$passed" ] && tail -20 "$log.txt" | sed 's/^/windows:   | /'
  fi
done
printf 'windows: suites ran in %.1f s (logs in %s)\n' "$(since $t0)" "$logs"
exit "$failed"
