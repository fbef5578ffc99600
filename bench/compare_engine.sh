#!/usr/bin/env bash
# Compares the engine's deflate and AES throughput with gzip -6 and
# openssl enc -aes-256-ctr on the same data, and prints the ratios.
# Goals: deflate at least 0.9 of gzip's speed; AES with HMAC-SHA1 at least the
# speed of openssl doing the same two passes (enc -aes-256-ctr, then mac
# HMAC-SHA1: their times added). Also shows AES+HMAC against OpenSSL's two
# passes in-process (the floor: what the framing around them costs) and the
# cost of encrypting one small file. All speeds count CPU time, so that a
# machine busy with other work does not skew them. Builds an optimised
# bench_engine in build-bench (BUILD_DIR).
# Usage: bench/compare_engine.sh [data-file]   (default: 64 MiB generated)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench_common.sh
engine_bench="$(bench_build bench_engine)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
data="${1:-}"
if [ -z "$data" ]; then
  data="$work/data"
  bench_text_data "$data"
fi
size=$(stat -c %s "$data")
cat "$data" >/dev/null  # warm the cache for the tools as for the benchmark

# Best of three CPU seconds (user + system) of a command: like the benchmark's
# own figures, which count CPU time, they hold on a machine busy with other
# work, where wall-clock times would measure the other work as well.
seconds() { /usr/bin/python3 -c '
import resource, subprocess, sys
def cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime
best = None
for _ in range(3):
    t = cpu(); subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)
    d = cpu() - t; best = d if best is None or d < best else best
print(best)' "$@"; }

gzip_s=$(seconds gzip -6 -c "$data")
ossl_s=$(seconds openssl enc -aes-256-ctr -K "$(printf '%064d' 0)" -iv "$(printf '%032d' 0)" \
  -in "$data" -out /dev/null)
hmac_s=$(seconds openssl mac -digest SHA1 -macopt hexkey:"$(printf '%064d' 0)" -in "$data" HMAC)

SV_BENCH_FILE="$data" "$engine_bench" \
  --benchmark_filter='BM_Deflate/2|BM_AesEncrypt/3|BM_OpenSslCtrHmac|BM_AesSmallFile' \
  --benchmark_out_format=json --benchmark_out="$work/bench.json" >/dev/null 2>&1

/usr/bin/python3 - "$work/bench.json" "$size" "$gzip_s" "$ossl_s" "$hmac_s" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
size, gzip_s, ossl_s, hmac_s = int(sys.argv[2]), *map(float, sys.argv[3:6])
def speed(prefix):
    return max(b["bytes_per_second"] for b in runs if b["name"].startswith(prefix))
mb = 1 << 20
deflate = speed("BM_Deflate/2")   # zcDefault: zlib level 6, as gzip -6
aes = speed("BM_AesEncrypt/3")    # AES-256 with HMAC-SHA1
gzip, ossl, both = size / gzip_s, size / ossl_s, size / (ossl_s + hmac_s)
print(f"data: {size / mb:.0f} MiB")
print(f"deflate  {deflate / mb:8.1f} MiB/s   gzip -6            {gzip / mb:8.1f} MiB/s   ratio {deflate / gzip:.2f} (goal >= 0.90)")
print(f"aes+hmac {aes / mb:8.1f} MiB/s   openssl aes-256-ctr {ossl / mb:8.1f} MiB/s   ratio {aes / ossl:.2f}")
print(f"aes+hmac {aes / mb:8.1f} MiB/s   openssl ctr + hmac  {both / mb:8.1f} MiB/s   ratio {aes / both:.2f} (goal >= 1.00)")
floor = speed("BM_OpenSslCtrHmac")  # the same two passes in-process, no framing
print(f"aes+hmac {aes / mb:8.1f} MiB/s   EVP ctr + hmac-sha1 {floor / mb:8.1f} MiB/s   ratio {aes / floor:.2f} (in-process)")
small = [b for b in runs if b["name"].startswith("BM_AesSmallFile")]
if small:
    print(f"encrypting one 4 KiB file (salt, key derivation, data, code): {small[0]['cpu_time']:.0f} us")
PY
