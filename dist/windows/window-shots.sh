#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# window-shots.sh BUILD OUTDIR [DISPLAY_NUMBER] — a look at the Windows program under Wine: the
# gathered tessomir.exe on an Xvfb display with openbox, its chat endpoint on a loopback fake
# (a few lines of Python answering every request with one reply), a message typed and sent,
# then the About dialog (F1). Screenshots: OUTDIR/main-window.png, OUTDIR/reply.png,
# OUTDIR/about.png. For people, not for CI.
set -euo pipefail
build=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
num=${3:-64}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-env.sh"
export WINEDEBUG=-all

Xvfb ":$num" -screen 0 1400x900x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$num"
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
port=$((20000 + RANDOM % 20000))
python3 - "$port" "$out/chat-requests.log" <<'PY' &
import json, sys
from http.server import BaseHTTPRequestHandler, HTTPServer
class Handler(BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        with open(sys.argv[2], 'ab') as log:
            log.write(body + b'\n')
        reply = json.dumps({"choices": [{"message": {"role": "assistant",
                 "content": "你好，我最近总是睡不好，一躺下就想工作上的事。"}}]}, ensure_ascii=False).encode()
        self.send_response(200)
        self.send_header('Content-Type', 'application/json')
        self.send_header('Content-Length', str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)
    def log_message(self, *args):
        pass
HTTPServer(('127.0.0.1', int(sys.argv[1])), Handler).serve_forever()
PY
fake=$!
trap 'stop_wine_env; kill $fake $wm 2>/dev/null || true; kill $xvfb_pid 2>/dev/null || true' EXIT

mkdir -p "$build/shots"
wine_prefix "$build/shots"   # its own prefix: the settings below are this look's only
appdata=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")
mkdir -p "$appdata/Tessomir"
printf '{"deepseek_key": "sk-look", "endpoints": {"deepseek": "http://127.0.0.1:%s"}}\n' "$port" \
  >"$appdata/Tessomir/counseling_config.json"

wine "$build/package/Tessomir/tessomir.exe" >"$out/program.log" 2>&1 &
for _ in $(seq 300); do
  xwininfo -root -tree 2>/dev/null | grep -q '"Tessomir"' && break
  sleep 0.2
done
sleep 3
import -window root "$out/main-window.png"
window=$(xdotool search --name '^Tessomir$' | head -1)
xdotool windowactivate --sync "$window" 2>/dev/null || true
# Into the message box (the bottom left of the window), then type and send.
read -r width height < <(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p; s/^HEIGHT=//p' | tr '\n' ' ') || true
xdotool mousemove --window "$window" $((width / 4)) $((height - 80)) click 1
sleep 1
xdotool type --delay 50 "hello"
xdotool key Return
for _ in $(seq 100); do [ -s "$out/chat-requests.log" ] && break; sleep 0.2; done
sleep 3
import -window root "$out/reply.png"
xdotool key F1
sleep 3
import -window root "$out/about.png"
echo "window-shots: $out/main-window.png $out/reply.png $out/about.png; requests: $(wc -l <"$out/chat-requests.log" 2>/dev/null || echo 0)"
