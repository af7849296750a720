# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the Windows scripts: a private Wine prefix under the build directory, made once
# (wineboot), and an X display of our own for what opens real windows.
#   wine_prefix BUILD    sets WINEPREFIX and friends, creates the prefix on first use
#   start_xvfb BUILD     starts Xvfb on a free display, sets DISPLAY; stopped by stop_wine_env
#   stop_wine_env        ends the wineserver and the Xvfb this shell started

wine_prefix() {
  export WINEPREFIX=$1/wineprefix WINEDEBUG=-all WINEARCH=win64
  # No Mono/Gecko installer dialogs; no debugger waiting on a crashed test (it ends instead).
  export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
  if [ ! -f "$WINEPREFIX/.tessomir-ready" ]; then
    rm -rf "$WINEPREFIX"
    local t0=$SECONDS
    DISPLAY= timeout 300 wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    # Wine has no Chinese face: the host's Noto Sans CJK stands in for Microsoft YaHei, as the
    # program's fallback list allows ("any CJK face" after YaHei, SimHei and SimSun).
    for face in /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc /usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc; do
      [ -f "$face" ] && ln -sf "$face" "$WINEPREFIX/drive_c/windows/Fonts/"
    done
    touch "$WINEPREFIX/.tessomir-ready"
    echo "windows: Wine prefix $WINEPREFIX made in $((SECONDS - t0)) s"
  fi
}

xvfb_pid=
start_xvfb() {
  local fdfile=$1/xvfb.display
  rm -f "$fdfile"
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$fdfile" >"$1/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$fdfile" ] && break; sleep 0.1; done
  export DISPLAY=":$(tr -d '\n' <"$fdfile")"
  for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
}

stop_wine_env() {
  wineserver -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  fi
}

# since START: seconds from START (a `date +%s.%N`) to now.
since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }
