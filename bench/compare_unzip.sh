#!/usr/bin/env bash
# Compares listing and extracting a zip archive with the engine's reader
# (bench/sv_unzip) against unzip and 7z x on the same archive, and prints the
# times and ratios (tool time / our time: 1.00 or more means we are as fast).
# Goal: no slower than unzip. Builds an optimised sv_unzip in build-bench
# (BUILD_DIR).
# Usage: bench/compare_unzip.sh [archive]   (default: an archive made by zip
# from generated files: 400 small, 40 medium and 4 large, mixed content)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench_common.sh
tool="$(bench_build sv_unzip)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
archive="${1:-}"
if [ -z "$archive" ]; then
  archive="$work/data.zip"
  /usr/bin/python3 - "$work/src" <<'PY'
import os, random, sys
r = random.Random(11)
root = sys.argv[1]
words = [b"backup ", b"archive ", b"folder ", b"2026-12-12 ", b"copy\n", b"savrin "]
def content(size):
    out = bytearray()
    while len(out) < size:
        out += words[r.randrange(len(words))]
        if r.randrange(5) == 0:
            out.append(r.randrange(256))
    return bytes(out[:size])
for count, size, folder in ((400, 8 << 10, "small"), (40, 1 << 20, "medium"), (4, 24 << 20, "large")):
    os.makedirs(os.path.join(root, folder), exist_ok=True)
    for i in range(count):
        open(os.path.join(root, folder, f"f{i:04d}.dat"), "wb").write(content(size))
PY
  (cd "$work/src" && zip -q -r "$archive" .)
fi
cat "$archive" >/dev/null  # warm the cache for every reader alike

# Best of three runs of a command (the output folder emptied before each).
seconds() {
  local out="$1"
  shift
  /usr/bin/python3 -c '
import shutil, subprocess, sys, time
out = sys.argv[1]
best = None
for _ in range(3):
    if out:
        shutil.rmtree(out, ignore_errors=True)
    t = time.perf_counter()
    subprocess.run(sys.argv[2:], check=True, stdout=subprocess.DEVNULL)
    d = time.perf_counter() - t
    best = d if best is None or d < best else best
print(best)' "$out" "$@"
}

list_sv=$(seconds "" "$tool" l "$archive")
list_unzip=$(seconds "" unzip -l "$archive")
list_7z=$(seconds "" 7z l "$archive")
out="$work/out"
x_sv=$(seconds "$out" "$tool" x "$archive" "$out")
x_unzip=$(seconds "$out" unzip -q -o "$archive" -d "$out")
x_7z=$(seconds "$out" 7z x -y "-o$out" "$archive")

/usr/bin/python3 - "$archive" "$list_sv" "$list_unzip" "$list_7z" "$x_sv" "$x_unzip" "$x_7z" <<'PY'
import os, sys
archive = sys.argv[1]
ls, lu, l7, xs, xu, x7 = map(float, sys.argv[2:])
print(f"archive: {os.path.getsize(archive) / (1 << 20):.1f} MiB")
print(f"list     sv_unzip {ls:7.3f} s   unzip {lu:7.3f} s (ratio {lu / ls:.2f})   7z {l7:7.3f} s (ratio {l7 / ls:.2f})")
print(f"extract  sv_unzip {xs:7.3f} s   unzip {xu:7.3f} s (ratio {xu / xs:.2f})   7z {x7:7.3f} s (ratio {x7 / xs:.2f})")
print("goal: ratios against unzip >= 1.00")
PY
