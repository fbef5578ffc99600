#!/usr/bin/env bash
# Compares our FTP upload (TExtFtp, through sv_ftpput) with `curl -T` to the
# same loopback server: a 1 GiB file (or the given one) is uploaded by each,
# best of three, and the rates and the time ratio (ours / curl) are printed.
# In the clear the server is the tests' pyftpdlib peer; with TLS it is
# vsftpd with implicit TLS and session reuse required (curl starts TLS on a
# data channel before its command, which pyftpdlib does not take), with a
# certificate made for the run. Goal: within 10% of curl. Builds an
# optimised sv_ftpput in build-bench (BUILD_DIR). Needs python3-pyftpdlib,
# vsftpd and curl (scripts/setup-deps).
# Usage: bench/compare_ftp.sh [data-file]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench_common.sh
tool="$(bench_build sv_ftpput)"

work="$(mktemp -d)"
server_pid=""
vsftpd_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  [ -n "$vsftpd_pid" ] && kill "$vsftpd_pid" 2>/dev/null || true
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
/usr/bin/python3 tests/net/ftp_test_server.py --root "$work/root" --port-file "$work/port" &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
port="$(cat "$work/port")"
url="ftp://127.0.0.1:$port"

mkdir -p "$work/anon/pub"
chmod 755 "$work/anon"
chmod 777 "$work/anon/pub"
tls_port="$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
cat > "$work/vsftpd.conf" <<CONF
listen=YES
listen_address=127.0.0.1
listen_port=$tls_port
background=NO
anonymous_enable=YES
local_enable=NO
write_enable=YES
anon_upload_enable=YES
anon_other_write_enable=YES
anon_world_readable_only=NO
no_anon_password=YES
run_as_launching_user=YES
seccomp_sandbox=NO
isolate=NO
isolate_network=NO
anon_root=$work/anon
ssl_enable=YES
implicit_ssl=YES
rsa_cert_file=$work/cert.pem
rsa_private_key_file=$work/key.pem
allow_anon_ssl=YES
force_anon_logins_ssl=YES
force_anon_data_ssl=YES
require_ssl_reuse=YES
ssl_ciphers=HIGH
CONF
/usr/sbin/vsftpd "$work/vsftpd.conf" &
vsftpd_pid=$!
sleep 0.5

ours=$(bench_seconds "$tool 127.0.0.1 $port tester secret '$data' ours.bin 0")
cmp -s "$data" "$work/root/ours.bin"
theirs=$(bench_seconds "curl -sS -u tester:secret -T '$data' $url/curl.bin")
ours_tls=$(bench_seconds "$tool 127.0.0.1 $tls_port anonymous '' '$data' pub/ours-tls.bin 3")
cmp -s "$data" "$work/anon/pub/ours-tls.bin"
theirs_tls=$(bench_seconds "curl -sS -k -T '$data' ftps://127.0.0.1:$tls_port/pub/curl-tls.bin")

/usr/bin/python3 - "$(stat -c %s "$data")" "$ours" "$theirs" "$ours_tls" "$theirs_tls" <<'PY'
import sys
size = int(sys.argv[1])
t = list(map(float, sys.argv[2:]))
mb = 1 << 20
print(f"data: {size / mb:.1f} MiB")
for name, ours, theirs in (("plain", t[0], t[1]), ("implicit TLS", t[2], t[3])):
    print(f"{name:<13} ours {size / ours / mb:8.1f} MiB/s  curl -T {size / theirs / mb:8.1f} MiB/s"
          f"  time ratio {ours / theirs:.2f}")
PY
