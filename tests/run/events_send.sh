#!/usr/bin/env bash
# `tolvane events send` against a local HTTPS service with its own
# certificate: the posted body, the printed answer, the console lines on
# standard error, the exit statuses, and the key in no output.
set -euo pipefail
BIN="$1"
work=$(mktemp -d)
server=
trap '[[ -n "$server" ]] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 \
  -addext subjectAltName=IP:127.0.0.1 -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null

# Answers 401 to every post, naming the key it was given, and keeps the body.
python3 - "$work" <<'SERVE' &
import http.server, ssl, sys, os
work = sys.argv[1]
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers["Content-Length"]))
        with open(os.path.join(work, "posted"), "ab") as f:
            f.write(self.path.encode() + b"\n" + self.headers["Content-Type"].encode() + b"\n" + body + b"\n")
        answer = ("no such key " + self.path.rsplit("/", 1)[1]).encode()
        self.send_response(401)
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)
    def log_message(self, *args):
        pass
httpd = http.server.HTTPServer(("127.0.0.1", 0), Handler)
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(os.path.join(work, "cert.pem"), os.path.join(work, "key.pem"))
httpd.socket = ctx.wrap_socket(httpd.socket, server_side=True)
open(os.path.join(work, "port.tmp"), "w").write(str(httpd.server_address[1]))
os.rename(os.path.join(work, "port.tmp"), os.path.join(work, "port"))
httpd.serve_forever()
SERVE
server=$!
for _ in $(seq 100); do [[ -f "$work/port" ]] && break; sleep 0.05; done
host="https://127.0.0.1:$(cat "$work/port")"
export TOLVANE_EVENTS_KEY=s3cret-Key_9
unset TOLVANE_EVENTS_HOST TOLVANE_EVENTS_CA

# Every run's output is kept, to look for the key in all of it at the end.
keep() { cat "$work/out" "$work/err" >>"$work/all"; }
fail() { echo "$1"; echo "stdout: $(cat "$work/out")"; echo "stderr: $(cat "$work/err")"; exit 1; }

"$BIN" events send GameSolved --host "$host" --ca "$work/cert.pem" --data score=3 >"$work/out" 2>"$work/err" ||
  fail "an answered post should exit 0"
keep
[[ "$(cat "$work/out")" == '{"status":"401","response":"no such key ***"}' ]] || fail "wrong answer printed"
# Standard error holds the client's two console lines as they are, and no log line.
[[ "$(cat "$work/err")" == $'VelkorScoutGenerics constructor\nresponse = no such key ***' ]] ||
  fail "standard error should hold the two console lines only"
expected='/v2/scout-supported-games/parse/s3cret-Key_9
application/json; charset=utf-8
{"event_type":"gameSolvedEvent","message":"","server":"","server_name":"","game":"","game_mode":"","match_uuid":"","round_id":"","meta_data":"{\"score\":\"3\"}"}'
[[ "$(cat "$work/posted")" == "$expected" ]] || fail "posted: $(cat "$work/posted")"

# Without the test certificate the peer is refused: one line, exit 1.
status=0
"$BIN" events send GameSolved --host "$host" >"$work/out" 2>"$work/err" || status=$?
[[ $status == 1 && ! -s "$work/out" ]] || fail "an untrusted peer should exit 1, not $status"
grep -q 'not sent' "$work/err" || fail "no reason given"
keep

status=0
"$BIN" events send GameSolve --host "$host" >"$work/out" 2>"$work/err" || status=$?
[[ $status == 2 ]] || fail "an unknown method should exit 2, not $status"
grep -q 'did you mean "GameSolved"' "$work/err" || fail "no suggestion"

keep
status=0
"$BIN" events send >"$work/out" 2>"$work/err" || status=$?
[[ $status == 2 ]] || fail "a missing METHOD should exit 2, not $status"

if grep -q s3cret "$work/all"; then fail "the key was shown"; fi
echo "events send: ok"
