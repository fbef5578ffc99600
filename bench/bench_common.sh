# Shared by the comparison scripts: source it after `cd` to the checkout.

# Builds an optimised TARGET in BUILD_DIR (default build-bench) with at most
# BENCH_JOBS (default 4) compile jobs and prints the path of the program (a
# driver in bench/ or a program in bin/); shows the end of the build log when
# the build fails.
bench_build() {
  local build_dir="${BUILD_DIR:-build-bench}" log
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSV_SANITIZE=OFF \
    -DSV_BUILD_TESTS=OFF >/dev/null
  if ! log="$(cmake --build "$build_dir" --target "$1" -j "${BENCH_JOBS:-4}" 2>&1)"; then
    printf '%s\n' "$log" | tail -n 30 >&2
    return 1
  fi
  if [ -x "$build_dir/bin/$1" ]; then
    echo "$build_dir/bin/$1"
  else
    echo "$build_dir/bench/$1"
  fi
}

# Fails with the list of missing commands when one of the arguments is not
# installed (scripts/setup-deps installs them all).
bench_need() {
  local missing=() c
  for c in "$@"; do command -v "$c" >/dev/null 2>&1 || missing+=("$c"); done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "missing: ${missing[*]} (run scripts/setup-deps)" >&2
    return 1
  fi
}

# Writes 64 MiB of text-like records with some binary noise to FILE, the same
# bytes every time.
bench_text_data() {
  /usr/bin/python3 - "$1" <<'PY'
import random, sys
r = random.Random(7)
words = [b"backup ", b"archive ", b"folder ", b"2026-12-12 ", b"copy\n", b"savrin "]
out = bytearray()
while len(out) < 64 << 20:
    out += words[r.randrange(len(words))]
    if r.randrange(5) == 0:
        out.append(r.randrange(256))
open(sys.argv[1], "wb").write(out[:64 << 20])
PY
}

# Best of three wall-clock seconds of a shell command line.
bench_seconds() { /usr/bin/python3 -c '
import subprocess, sys, time
best = None
for _ in range(3):
    t = time.perf_counter(); subprocess.run(sys.argv[1], shell=True, check=True)
    d = time.perf_counter() - t; best = d if best is None or d < best else best
print(best)' "$1"; }
