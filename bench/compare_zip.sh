#!/usr/bin/env bash
# Compares writing a zip archive of a mixed tree (text, binaries, many small
# files) with TZipWrite against zip -r -6 and 7z a -tzip -mx=5, and with AES
# (AES-256) against 7z a -tzip -mem=AES256 -p; prints time and size ratios
# (ours / theirs, best of three runs each).
# Goals: size within 1% of zip -6, time no worse than zip -6.
# Builds an optimised sv_zipwrite in build-bench (BUILD_DIR).
# Usage: bench/compare_zip.sh [folder]   (default: a generated tree of ~60 MiB)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench_common.sh
driver="$(bench_build sv_zipwrite)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree="${1:-}"
if [ -z "$tree" ]; then
  tree="$work/tree"
  /usr/bin/python3 - "$tree" <<'PY'
import os, random, sys
root = sys.argv[1]
r = random.Random(11)
words = [b"backup ", b"archive ", b"folder ", b"2026-12-12 ", b"copy\n", b"savrin ", b"zip "]
def text(n):
    out = bytearray()
    while len(out) < n:
        out += words[r.randrange(len(words))]
        if r.randrange(7) == 0:
            out += str(r.randrange(100000)).encode()
    return bytes(out[:n])
def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, "wb").write(data)
for i in range(8):                                  # large text files
    write(f"{root}/docs/log{i}.txt", text(4 << 20))
for i in range(4):                                  # binaries: half noise
    write(f"{root}/bin/prog{i}.bin", bytes(r.getrandbits(8) for _ in range(1 << 20)) + text(1 << 20))
for d in range(30):                                 # many small files
    for f in range(100):
        write(f"{root}/src/m{d:02d}/f{f:03d}.c", text(r.randrange(200, 6000)))
PY
fi
cat $(find "$tree" -type f) >/dev/null  # warm the cache for every contestant

# Best of three: seconds, then the archive's size.
run() {
  local out="$1"; shift
  /usr/bin/python3 - "$out" "$@" <<'PY'
import os, subprocess, sys, time
out, cmd = sys.argv[1], sys.argv[2:]
best = None
for _ in range(3):
    if os.path.exists(out):
        os.remove(out)
    t = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    d = time.perf_counter() - t
    best = d if best is None or d < best else best
print(best, os.path.getsize(out))
PY
}

abs_tree="$(cd "$tree" && pwd)"
read -r ours_t ours_s < <(run "$work/ours.zip" "$driver" "$work/ours.zip" "$abs_tree")
read -r zip_t zip_s < <(cd "$abs_tree" && run "$work/zip.zip" zip -r -6 -q "$work/zip.zip" .)
read -r sz_t sz_s < <(cd "$abs_tree" && run "$work/7z.zip" 7z a -tzip -mx=5 "$work/7z.zip" .)
read -r oaes_t oaes_s < <(run "$work/ours-aes.zip" "$driver" "$work/ours-aes.zip" "$abs_tree" pw)
read -r saes_t saes_s < <(cd "$abs_tree" && run "$work/7z-aes.zip" 7z a -tzip -mx=5 -mem=AES256 -ppw "$work/7z-aes.zip" .)

unzip -tq "$work/ours.zip" >/dev/null
7z t -ppw "$work/ours-aes.zip" >/dev/null

/usr/bin/python3 - "$ours_t" "$ours_s" "$zip_t" "$zip_s" "$sz_t" "$sz_s" \
  "$oaes_t" "$oaes_s" "$saes_t" "$saes_s" <<'PY'
import sys
v = [float(x) for x in sys.argv[1:]]
ours_t, ours_s, zip_t, zip_s, sz_t, sz_s, oaes_t, oaes_s, saes_t, saes_s = v
print(f"{'contestant':<28}{'time s':>9}{'size':>12}")
for name, t, s in [("TZipWrite", ours_t, ours_s), ("zip -r -6", zip_t, zip_s),
                   ("7z -tzip -mx=5", sz_t, sz_s), ("TZipWrite AES-256", oaes_t, oaes_s),
                   ("7z -tzip -mem=AES256", saes_t, saes_s)]:
    print(f"{name:<28}{t:>9.3f}{int(s):>12}")
print()
print(f"vs zip -6:        time {ours_t / zip_t:.2f}  size {ours_s / zip_s:.4f}"
      "   (goals: time <= 1.00, size <= 1.01)")
print(f"vs 7z -mx=5:      time {ours_t / sz_t:.2f}  size {ours_s / sz_s:.4f}")
print(f"AES vs 7z AES256: time {oaes_t / saes_t:.2f}  size {oaes_s / saes_s:.4f}")
PY
