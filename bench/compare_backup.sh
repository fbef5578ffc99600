#!/usr/bin/env bash
# Compares SvMain's backup run (/force, optimised build) with the standard
# tools on two generated data sets and prints the ratios of the paired
# medians (SvMain / tool; below 1 means SvMain is faster) and the peak memory
# and CPU time of each contestant (/usr/bin/time: "Maximum resident set
# size", user + system time).
#
#   small: BENCH_SMALL_FILES (20,000) files of 1-16 KiB in nested folders
#   large: 4 files of BENCH_LARGE_MIB (1536) MiB in total
#
# Measured per set: plain first backup against cp -a and rsync -a, the
# unchanged rerun against an rsync -a no-op, gz per file against gzip -6,
# encrypted per file (.enc, .gze) against tar | openssl enc -aes-256-ctr
# -pbkdf2, zip per file with AES against 7z a -tzip -mem=AES256, and one zip
# archive against zip -r -6 and 7z a -tzip -mx=5 (the large set skips the
# rerun and the AES zip). Each round runs every contestant of a comparison
# once, in alternating order, after a sync and with a warm page cache; the
# destination is removed before each first backup (not timed).
#
# Environment:
#   BENCH_RUNS         rounds per comparison (default 5); the median counts
#   BENCH_SMALL_FILES  files of the small set (default 20000)
#   BENCH_LARGE_MIB    total size of the large set in MiB (default 1536)
#   BENCH_SETS         which sets to run (default "small large")
#   BENCH_ONLY         comparisons to run, by key: plain rerun gz enc gze
#                      zipaes archive (default all)
#   BENCH_WORK         folder for data and outputs (default: a temporary
#                      folder, removed at the end); generated data sets are
#                      kept and reused there
#   BUILD_DIR          build folder of the optimised build (default
#                      build-bench)
# Usage: bench/compare_backup.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench_common.sh
bench_need rsync /usr/bin/time cp tar gzip zip 7z openssl python3
svmain="$(bench_build SvMain)"
taskwrite="$(bench_build sv_taskwrite)"

if [ -n "${BENCH_WORK:-}" ]; then
  work="$BENCH_WORK"
  mkdir -p "$work"
else
  work="$(mktemp -d "${TMPDIR:-/tmp}/savrin-bench.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
fi
work="$(cd "$work" && pwd)"

/usr/bin/python3 - "$PWD/$svmain" "$PWD/$taskwrite" "$work" <<'PY'
import os, random, shutil, statistics, subprocess, sys, time

svmain, taskwrite, work = sys.argv[1:4]
runs = int(os.environ.get("BENCH_RUNS", "5"))
small_files = int(os.environ.get("BENCH_SMALL_FILES", "20000"))
large_mib = int(os.environ.get("BENCH_LARGE_MIB", "1536"))
sets = os.environ.get("BENCH_SETS", "small large").split()
only = os.environ.get("BENCH_ONLY", "").split()
password = "benchmark password"
out_root = os.path.join(work, "out")
mib = 1 << 20
env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "xdg/data"),
           XDG_CONFIG_HOME=os.path.join(work, "xdg/config"), LC_ALL="C")

# ---- data sets: the same bytes and times on every run ----

def corpus():
    r = random.Random(7)
    words = [b"backup ", b"archive ", b"folder ", b"2026-12-12 ", b"copy\n", b"savrin ",
             b"zip ", b"restore "]
    out = bytearray()
    while len(out) < 8 * mib:
        out += words[r.randrange(len(words))]
        if r.randrange(6) == 0:
            out += str(r.randrange(100000)).encode()
    return bytes(out)

def make_set(name, describe, write):
    root = os.path.join(work, "data", name)
    stamp = os.path.join(work, "data", name + ".done")
    if os.path.exists(stamp) and open(stamp).read() == describe:
        return root
    shutil.rmtree(root, ignore_errors=True)
    if os.path.exists(stamp):
        os.remove(stamp)
    print(f"generating the {name} set: {describe}", flush=True)
    write(root, corpus())
    open(stamp, "w").write(describe)
    return root

when = 1577880000  # 2020-01-01 12:00 UTC

def write_small(root, text):
    r = random.Random(20000)
    for i in range(small_files):
        path = os.path.join(root, f"d{i // 2000:02d}", f"s{(i // 100) % 20:02d}", f"f{i:05d}.dat")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        size = r.randint(1024, 16384)
        at = r.randrange(len(text) - size)
        with open(path, "wb") as f:
            f.write(text[at:at + size])
        os.utime(path, (when + i, when + i))

def write_large(root, text):
    r = random.Random(4)
    os.makedirs(root, exist_ok=True)
    per_file = large_mib * mib // 4
    for i in range(4):
        path = os.path.join(root, f"large{i}.bin")
        with open(path, "wb") as f:
            left = per_file
            while left > 0:  # blocks of 3/4 text and 1/4 noise
                at = r.randrange(len(text) - mib)
                block = text[at:at + 3 * mib // 4] + r.randbytes(mib // 4)
                f.write(block[:left])
                left -= min(left, len(block))
        os.utime(path, (when + i, when + i))

# ---- running and timing ----

def rm(path):
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.remove(path)

def count_files(path):
    return sum(len(files) for _, _, files in os.walk(path))

def timed(cmd, cwd=None):
    """Seconds, CPU seconds and peak resident set size (KiB) of one run."""
    subprocess.run(["sync"], check=True)
    stats = os.path.join(work, "time.txt")
    t = time.perf_counter()
    p = subprocess.run(["/usr/bin/time", "-v", "-o", stats] + cmd, cwd=cwd, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - t
    if p.returncode != 0:
        sys.exit(f"failed ({p.returncode}): {' '.join(cmd)}\n{p.stderr.decode()[-2000:]}")
    rss, cpu = 0, 0.0
    for line in open(stats):
        if "Maximum resident set size" in line:
            rss = int(line.split(":")[1])
        elif "User time" in line or "System time" in line:
            cpu += float(line.split(":")[1])
    return seconds, cpu, rss

class Contestant:
    def __init__(self, label, cmd, cwd=None, prep=None):
        self.label, self.cmd, self.cwd, self.prep = label, cmd, cwd, prep
        self.times, self.cpu, self.rss = [], [], 0

    def run(self):
        if self.prep:
            self.prep()
        seconds, cpu, rss = timed(self.cmd, self.cwd)
        self.times.append(seconds)
        self.cpu.append(cpu)
        self.rss = max(self.rss, rss)

def svmain_task(set_name, mode):
    """SvMain's command line for a task of `mode` into out/<set>-sv-<mode>."""
    base = os.path.join(work, "sv", f"{set_name}-{mode}")
    dest = os.path.join(out_root, f"{set_name}-sv-{mode}")
    task = os.path.join(base, "tasks", "bench.buj")
    os.makedirs(os.path.dirname(task), exist_ok=True)
    subprocess.run([taskwrite, task, data[set_name], dest, mode, password], check=True)
    cmd = [svmain, "/force", "/prompt:quiet", f"/ini:{base}/settings/SvMain.ini",
           f"/taskdir:{base}/tasks", f"/logdir:{base}/logs", task]
    return cmd, dest, base

def sv_contestant(set_name, mode, label, fresh=True):
    cmd, dest, base = svmain_task(set_name, mode)
    def prep():
        rm(os.path.join(base, "logs"))
        if fresh:
            rm(dest)
    return Contestant(label, cmd, prep=prep), dest

def tool(label, shell, dest, cwd=None, fresh=True, extra_prep=None):
    def prep():
        if fresh:
            rm(dest)
        if extra_prep:
            extra_prep()
    return Contestant(label, ["bash", "-o", "pipefail", "-c", shell], cwd=cwd, prep=prep)

def comparisons(set_name):
    src = data[set_name]
    o = lambda name: os.path.join(out_root, f"{set_name}-{name}")
    q = lambda path: "'" + path + "'"
    result = []

    sv, sv_dest = sv_contestant(set_name, "plain", "SvMain plain")
    result.append(("plain", "plain first backup", sv, [
        tool("cp -a", f"cp -a {q(src)} {q(o('cp'))}", o("cp")),
        tool("rsync -a", f"rsync -a {q(src)}/ {q(o('rsync'))}/", o("rsync"))],
        lambda d=sv_dest: count_files(d) == count_files(src)))

    if set_name == "small":
        rerun, rerun_dest = sv_contestant(set_name, "plain", "SvMain rerun", fresh=False)
        result.append(("rerun", "unchanged rerun", rerun, [
            tool("rsync -a no-op", f"rsync -a {q(src)}/ {q(o('rsync-noop'))}/", o("rsync-noop"),
                 fresh=False)], None))

    gz_copy = o("gzip-src")
    def clean_gz():
        if not os.path.isdir(gz_copy):
            subprocess.run(["cp", "-a", src, gz_copy], check=True)
        for dirpath, _, files in os.walk(gz_copy):
            for f in files:
                if f.endswith(".gz"):
                    os.remove(os.path.join(dirpath, f))
    sv, sv_dest = sv_contestant(set_name, "gz", "SvMain gz per file")
    result.append(("gz", "gz per file", sv, [
        tool("gzip -6 (-r -k)", f"gzip -6 -r -k {q(gz_copy)}", o("none"), extra_prep=clean_gz)],
        lambda d=sv_dest: count_files(d) == count_files(src)))

    openssl = (f"tar -C {q(src)} -cf - . | openssl enc -aes-256-ctr -pbkdf2 "
               f"-pass pass:{q(password)} -out {q(o('tar.enc'))}")
    for mode in ("enc", "gze"):
        sv, sv_dest = sv_contestant(set_name, mode, f"SvMain .{mode} per file")
        result.append((mode, f"encrypted per file (.{mode})", sv, [
            tool("tar | openssl enc", openssl, o("tar.enc"))],
            lambda d=sv_dest: count_files(d) == count_files(src)))

    if set_name == "small":
        sv, sv_dest = sv_contestant(set_name, "zipaes", "SvMain zip per file AES")
        result.append(("zipaes", "zip per file with AES", sv, [
            tool("7z -tzip -mem=AES256", f"7z a -tzip -mem=AES256 -p{q(password)} "
                 f"{q(o('7z-aes.zip'))} . >/dev/null", o("7z-aes.zip"), cwd=src)],
            lambda d=sv_dest: count_files(d) == count_files(src)))

    sv, sv_dest = sv_contestant(set_name, "archive", "SvMain one archive")
    result.append(("archive", "one zip archive", sv, [
        tool("zip -r -6", f"zip -r -6 -q {q(o('zip.zip'))} .", o("zip.zip"), cwd=src),
        tool("7z -tzip -mx=5", f"7z a -tzip -mx=5 {q(o('7z.zip'))} . >/dev/null",
             o("7z.zip"), cwd=src)], None))
    return [c for c in result if not only or c[0] in only]

def warm(path):
    for dirpath, _, files in os.walk(path):
        for f in files:
            with open(os.path.join(dirpath, f), "rb") as h:
                while h.read(mib):
                    pass

data = {}
if "small" in sets:
    data["small"] = make_set("small", f"{small_files} files of 1-16 KiB", write_small)
if "large" in sets:
    data["large"] = make_set("large", f"4 files, {large_mib} MiB", write_large)

print(f"SvMain: {svmain}")
print(f"rounds: {runs}, ratio = median(SvMain) / median(tool) of wall time; "
      f"{os.cpu_count()} cores, load {os.getloadavg()[0]:.1f}")
for set_name in [s for s in ("small", "large") if s in data]:
    os.makedirs(out_root, exist_ok=True)
    warm(data[set_name])
    size = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(data[set_name])
               for f in fs)
    print(f"\n== {set_name}: {count_files(data[set_name])} files, {size / mib:.0f} MiB ==")
    print(f"{'comparison':<30}{'contestant':<26}{'median s':>10}{'ratio':>8}{'cpu s':>8}"
          f"{'peak MiB':>10}")
    for key, title, ours, peers, check in comparisons(set_name):
        if key == "rerun":  # both start from a finished backup
            ours.prep = None
            ours.run()
            peers[0].run()
            for c in (ours, peers[0]):
                c.times.clear()
                c.cpu.clear()
        everyone = [ours] + peers
        for r in range(runs):
            for c in (everyone if r % 2 == 0 else everyone[::-1]):
                c.run()
            if r == 0 and check and not check():
                sys.exit(f"{title}: SvMain's destination does not hold every file")
        mine = statistics.median(ours.times)
        cpu = lambda c: statistics.median(c.cpu)
        print(f"{title:<30}{ours.label:<26}{mine:>10.3f}{'':>8}{cpu(ours):>8.2f}"
              f"{ours.rss / 1024:>10.1f}")
        for p in peers:
            theirs = statistics.median(p.times)
            print(f"{'':<30}{p.label:<26}{theirs:>10.3f}{mine / theirs:>8.2f}{cpu(p):>8.2f}"
                  f"{p.rss / 1024:>10.1f}")
        sys.stdout.flush()
    for name in os.listdir(out_root):
        rm(os.path.join(out_root, name))
PY
