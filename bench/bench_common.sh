# Shared by the comparison scripts: source it after `cd` to the checkout.

# Builds an optimised TARGET in BUILD_DIR (default build-bench) and prints the
# path of the program; shows the end of the build log when the build fails.
bench_build() {
  local build_dir="${BUILD_DIR:-build-bench}" log
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSV_SANITIZE=OFF \
    -DSV_BUILD_TESTS=OFF >/dev/null
  if ! log="$(cmake --build "$build_dir" --target "$1" 2>&1)"; then
    printf '%s\n' "$log" | tail -n 30 >&2
    return 1
  fi
  echo "$build_dir/bench/$1"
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
