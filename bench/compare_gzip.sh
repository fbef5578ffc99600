#!/usr/bin/env bash
# Compares our .gz writer and reader with gzip -6 and gzip -d, and our .enc
# writer and reader with openssl enc -aes-256-ctr, on the same file in one
# run, and prints the ratios of time (ours / theirs, best of three) and of
# compressed size. Goals: size equal to gzip's within our header bytes, time
# within 10% of gzip. Builds an optimised sv_filetool in build-bench
# (BUILD_DIR). Usage: bench/compare_gzip.sh [data-file] (default: 64 MiB
# generated).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench_common.sh
tool="$(bench_build sv_filetool)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
data="${1:-}"
if [ -z "$data" ]; then
  data="$work/data"
  bench_text_data "$data"
fi
cat "$data" >/dev/null  # the same warm cache for every contender
key="$(printf '%064d' 0)"
iv="$(printf '%032d' 0)"

# Best of three wall-clock seconds of a shell command line.
seconds() { /usr/bin/python3 -c '
import subprocess, sys, time
best = None
for _ in range(3):
    t = time.perf_counter(); subprocess.run(sys.argv[1], shell=True, check=True)
    d = time.perf_counter() - t; best = d if best is None or d < best else best
print(best)' "$1"; }

ours_gz=$(seconds "$tool gzip '$data' '$work/ours.gz'")
gzip_gz=$(seconds "gzip -6 -c '$data' > '$work/gzip.gz'")
# Restores into a fresh target (replacing one adds a flush to the disk).
ours_gunzip=$(seconds "rm -f '$work/ours.out'; $tool gunzip '$work/ours.gz' '$work/ours.out'")
gzip_gunzip=$(seconds "gzip -d -c '$work/gzip.gz' > '$work/gzip.out'")
ours_enc=$(seconds "$tool encrypt '$data' '$work/ours.enc' -password benchmark -mode 3")
ossl_enc=$(seconds "openssl enc -aes-256-ctr -K $key -iv $iv -in '$data' -out '$work/ossl.enc'")
ours_dec=$(seconds "rm -f '$work/ours.dec'; $tool decrypt '$work/ours.enc' '$work/ours.dec' -password benchmark")
ossl_dec=$(seconds "openssl enc -d -aes-256-ctr -K $key -iv $iv -in '$work/ossl.enc' -out '$work/ossl.dec'")
cmp -s "$data" "$work/ours.out" && cmp -s "$data" "$work/ours.dec"

# gzip has its own deflate; ours is zlib's, byte for byte.
zlib_size=$(/usr/bin/python3 -c '
import sys, zlib
c = zlib.compressobj(6, zlib.DEFLATED, -15)
d = open(sys.argv[1], "rb").read()
print(len(c.compress(d) + c.flush()))' "$data")

/usr/bin/python3 - "$(stat -c %s "$data")" "$(stat -c %s "$work/ours.gz")" \
  "$(stat -c %s "$work/gzip.gz")" "$zlib_size" "$ours_gz" "$gzip_gz" "$ours_gunzip" "$gzip_gunzip" \
  "$ours_enc" "$ossl_enc" "$ours_dec" "$ossl_dec" <<'PY'
import sys
size, ours_size, gzip_size, zlib_size = map(int, sys.argv[1:5])
t = list(map(float, sys.argv[5:]))
mb = 1 << 20
print(f"data: {size / mb:.1f} MiB")
print(f"compressed size  ours {ours_size} gzip -6 {gzip_size}  ratio {ours_size / gzip_size:.4f} "
      f"(difference {ours_size - gzip_size:+d} bytes)")
print(f"                 zlib level 6 raw deflate {zlib_size}: ours adds {ours_size - zlib_size} "
      f"bytes of header and trailer")
rows = [("gzip write", t[0], t[1], "gzip -6"), ("gzip read", t[2], t[3], "gzip -d"),
        ("enc write", t[4], t[5], "openssl enc"), ("enc read", t[6], t[7], "openssl enc -d")]
for name, ours, theirs, other in rows:
    print(f"{name:<11} ours {size / ours / mb:8.1f} MiB/s  {other:<15} {size / theirs / mb:8.1f} MiB/s"
          f"  time ratio {ours / theirs:.2f}")
PY
