#!/usr/bin/env bash
# Measures the task speed limit: SvMain (/force, optimised build) copies one
# file of BENCH_SPEED_MIB (32) MiB with the task limit BENCH_SPEED_KB (4000)
# kByte/s and without one, and prints the elapsed time and the achieved rate
# of each (the limited run should come out at the limit or just below it).
# Usage: bench/speed_limit.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench_common.sh
svmain="$(bench_build SvMain)"
taskwrite="$(bench_build sv_taskwrite)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mib="${BENCH_SPEED_MIB:-32}"
mkdir -p "$work/src" "$work/settings"
head -c "$((mib * 1024 * 1024))" /dev/urandom >"$work/src/data.bin"
for speed in "${BENCH_SPEED_KB:-4000}" 0; do
  rm -rf "$work/dest"
  TASK_SPEED="$speed" "$taskwrite" "$work/task.buj" "$work/src" "$work/dest" plain
  start=$(date +%s.%N)
  "$svmain" "/ini:$work/settings/SvMain.ini" "/logdir:$work/logs" /force "$work/task.buj" >/dev/null
  end=$(date +%s.%N)
  /usr/bin/python3 -c "import sys; s,e,mib,kb=map(float,sys.argv[1:]); t=e-s; \
print(f'limit {kb:.0f} kB/s: {t:.2f} s, {mib*1048.576/t:.0f} kB/s')" "$start" "$end" "$mib" "$speed"
done
