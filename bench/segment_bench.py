#!/usr/bin/python3
"""Benchmark of wrdfrq-segment: time and peak memory on long lines, and the
gain of several processes.

  bench/segment_bench.py [--build DIR] [--repeats N] [--quick] [--scratch DIR]

Cases (generated here, fixed seed, from jieba's own dictionary so that the
words are real):
  chars-run    --chars on one unbroken run of ASCII letters, 200 k and 1.6 M
  words-run    jieba on the same runs of letters, and on one unbroken run of
               Chinese characters, 200 k and 1.6 M
               (linear when the 1.6 M run takes at most 1.5 x 8 times the 200 k)
  words-line   jieba on a text of 90 MB on one line: the peak memory
  jobs         jieba on 10 MB of text in lines with --jobs 1 and --jobs 4

Each figure is the median of the repeats (one run for the 90 MB line). The
load average is printed beside each case: the machine may be shared.
"""

import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
JIEBA_DICTIONARY = "/usr/lib/python3/dist-packages/jieba/dict.txt"
PUNCTUATION = "，，，。！？；、"


def vocabulary():
    """Words of jieba's dictionary with weights falling as their rank (a
    Zipf-like text)."""
    entries = []
    with open(JIEBA_DICTIONARY, encoding="utf-8") as dictionary:
        for line in dictionary:
            fields = line.split()
            if len(fields) >= 2 and fields[1].isdigit():
                entries.append((int(fields[1]), fields[0]))
    entries.sort(reverse=True)
    words = [word for _, word in entries[:50000]]
    weights = [1.0 / (rank + 1) for rank in range(len(words))]
    return words, weights


def write_text(path, characters, line_characters=None, punctuation=True, seed=1):
    """About `characters` characters of words drawn at random, with
    punctuation every few words, in lines of about `line_characters` (one
    line when None)."""
    rng = random.Random(seed)
    words, weights = vocabulary()
    written = 0
    in_line = 0
    with open(path, "w", encoding="utf-8", newline="") as out:
        while written < characters:
            batch = rng.choices(words, weights, k=4096)
            parts = []
            for word in batch:
                parts.append(word)
                in_line += len(word)
                if punctuation and rng.random() < 0.12:
                    parts.append(rng.choice(PUNCTUATION))
                    in_line += 1
                if line_characters and in_line >= line_characters:
                    parts.append("\r\n")
                    in_line = 0
            chunk = "".join(parts)[:characters - written]
            out.write(chunk)
            written += len(chunk)


def measure(command, output, repeats):
    """Median wall seconds, median peak memory in MB (of the process and the
    largest of its children), the load average before the first run."""
    load = os.getloadavg()[0]
    walls, peaks = [], []
    for _ in range(repeats):
        start = time.monotonic()
        process = subprocess.Popen(command + [output], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(process.pid, 0)
        walls.append(time.monotonic() - start)
        errors = process.stderr.read().decode(errors="replace")
        process.stderr.close()
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"{' '.join(command)}: status {os.waitstatus_to_exitcode(status)}: {errors}")
        peaks.append(usage.ru_maxrss / 1024)
    return statistics.median(walls), statistics.median(peaks), load


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(REPO, "build"))
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--quick", action="store_true", help="a 9 MB line instead of 90 MB, 2 MB for the jobs")
    parser.add_argument("--scratch", help="where the texts go (default: a temporary directory)")
    args = parser.parse_args()
    script = os.path.join(args.build, "wrdfrq-segment")
    work = args.scratch or tempfile.mkdtemp(prefix="segment-bench-")
    os.makedirs(work, exist_ok=True)
    out = os.path.join(work, "out.txt")
    env_cache = os.path.join(work, "cache")
    os.environ["XDG_CACHE_HOME"] = env_cache
    print(f"wrdfrq-segment benchmark, {os.cpu_count()} processors, medians of {args.repeats}")
    print(f"{'case':<34} {'wall s':>8} {'peak MB':>8} {'load':>6}")

    def report(name, figures):
        wall, peak, load = figures
        print(f"{name:<34} {wall:8.2f} {peak:8.0f} {load:6.1f}", flush=True)
        return wall

    # A warm jieba cache, so that no case pays for building it.
    subprocess.run([script], input="中文".encode(), capture_output=True, check=True)

    runs = {}
    for size in (200_000, 1_600_000):
        letters = os.path.join(work, f"letters-{size}.txt")
        with open(letters, "w") as f:
            f.write("".join(random.Random(size).choices("abcdefghijklmnopqrstuvwxyz", k=size)))
        runs[("chars", size)] = report(f"--chars, run of {size // 1000} k letters",
                                       measure([script, "--chars", letters], out, args.repeats))
        runs[("letters", size)] = report(f"words, run of {size // 1000} k letters",
                                         measure([script, letters], out, args.repeats))
    for size in (200_000, 1_600_000):
        han = os.path.join(work, f"han-{size}.txt")
        write_text(han, size, punctuation=False, seed=size)
        runs[("words", size)] = report(f"words, run of {size // 1000} k characters",
                                       measure([script, han], out, args.repeats))
    for mode in ("chars", "letters", "words"):
        ratio = runs[(mode, 1_600_000)] / runs[(mode, 200_000)]
        print(f"{mode}: 1.6 M / 200 k = {ratio:.1f} (linear: 8, the target at most 12)")

    line_mb = 9 if args.quick else 90
    line = os.path.join(work, f"line-{line_mb}.txt")
    write_text(line, line_mb * 1_000_000 // 3, seed=90)
    report(f"words, {line_mb} MB on one line", measure([script, line], out, 1))
    os.unlink(line)

    text_mb = 2 if args.quick else 10
    text = os.path.join(work, f"text-{text_mb}.txt")
    write_text(text, text_mb * 1_000_000 // 3, line_characters=80, seed=10)
    one = report(f"words, {text_mb} MB in lines, --jobs 1", measure([script, "--jobs", "1", text], out, args.repeats))
    four = report(f"words, {text_mb} MB in lines, --jobs 4", measure([script, "--jobs", "4", text], out, args.repeats))
    print(f"--jobs 4 against --jobs 1: {one / four:.2f} x faster")


if __name__ == "__main__":
    main()
