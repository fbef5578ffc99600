#!/usr/bin/env bash
# Compares our FTP upload (TExtFtp, through sv_ftpput) with `curl -T` to the
# same loopback server: a 1 GiB file (or the given one) is uploaded by each,
# best of three, plain and with explicit TLS, and the rates and the time
# ratio (ours / curl) are printed. The server is the tests' pyftpdlib peer on
# 127.0.0.1 with a certificate made for the run. Goal: within 10% of curl.
# Builds an optimised sv_ftpput in build-bench (BUILD_DIR). Needs
# python3-pyftpdlib, python3-openssl and curl (scripts/setup-deps).
# Usage: bench/compare_ftp.sh [data-file]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench_common.sh
tool="$(bench_build sv_ftpput)"

work="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
data="${1:-}"
if [ -z "$data" ]; then
  data="$work/data"
  head -c 1073741824 /dev/urandom > "$data"
fi
cat "$data" >/dev/null
mkdir "$work/root"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" \
  -days 2 -subj /CN=localhost 2>/dev/null
/usr/bin/python3 tests/net/ftp_test_server.py --root "$work/root" --port-file "$work/port" \
  --cert "$work/cert.pem" --key "$work/key.pem" &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port="$(cat "$work/port")"
url="ftp://127.0.0.1:$port"

seconds() { /usr/bin/python3 -c '
import subprocess, sys, time
best = None
for _ in range(3):
    t = time.perf_counter(); subprocess.run(sys.argv[1], shell=True, check=True)
    d = time.perf_counter() - t; best = d if best is None or d < best else best
print(best)' "$1"; }

ours=$(seconds "$tool 127.0.0.1 $port tester secret '$data' ours.bin 0")
cmp -s "$data" "$work/root/ours.bin"
theirs=$(seconds "curl -sS -u tester:secret -T '$data' $url/curl.bin")
ours_tls=$(seconds "$tool 127.0.0.1 $port tester secret '$data' ours-tls.bin 2")
cmp -s "$data" "$work/root/ours-tls.bin"
theirs_tls=$(seconds "curl -sS -k --ssl-reqd -u tester:secret -T '$data' $url/curl-tls.bin")

/usr/bin/python3 - "$(stat -c %s "$data")" "$ours" "$theirs" "$ours_tls" "$theirs_tls" <<'PY'
import sys
size = int(sys.argv[1])
t = list(map(float, sys.argv[2:]))
mb = 1 << 20
print(f"data: {size / mb:.1f} MiB")
for name, ours, theirs in (("plain", t[0], t[1]), ("explicit TLS", t[2], t[3])):
    print(f"{name:<13} ours {size / ours / mb:8.1f} MiB/s  curl -T {size / theirs / mb:8.1f} MiB/s"
          f"  time ratio {ours / theirs:.2f}")
PY
