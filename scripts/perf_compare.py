#!/usr/bin/env python3
"""Side-by-side figures of two release builds, run alternately so that the load of a
shared machine falls on both alike; prints min and median of the repetitions.

  scripts/perf_compare.py BASE_BUILD NEW_BUILD bench FILTER [REPS] [MIN_TIME]
  scripts/perf_compare.py BASE_BUILD NEW_BUILD play|sim|start [REPS]

bench: CPU time of the benchmarks matching FILTER, with the counters of the last run.
play:  simulated / wall time of `duomatch play`, median of seeds 1 to 10.
sim:   matches per second of `duomatch sim --matches 200 --jobs 4`.
start: fastest of 30 start-ups of headless `duomatch host` with no input, in ms.
"""
import json
import re
import statistics
import subprocess
import sys
import time


def bench(build, flt, min_time):
    out = subprocess.run([f"{build}/duomatch_bench", f"--benchmark_filter={flt}",
                          f"--benchmark_min_time={min_time}", "--benchmark_format=json"],
                         capture_output=True, text=True, check=True).stdout
    return {b["name"]: b for b in json.loads(out)["benchmarks"]}


def play(build):
    ratios = []
    for seed in range(1, 11):
        out = subprocess.run([f"{build}/duomatch", "play", "--seed", str(seed)],
                             capture_output=True, text=True).stdout
        m = re.search(r"wall ([\d.]+) s simulated ([\d.]+) s", out)
        ratios.append(float(m.group(2)) / float(m.group(1)))
    return statistics.median(ratios)


def sim(build):
    start = time.perf_counter()
    subprocess.run([f"{build}/duomatch", "sim", "--matches", "200", "--jobs", "4"],
                   capture_output=True, check=True)
    return 200 / (time.perf_counter() - start)


def startup(build):
    times = []
    for _ in range(30):
        start = time.perf_counter()
        subprocess.run([f"{build}/duomatch", "host"], stdin=subprocess.DEVNULL,
                       capture_output=True)
        times.append((time.perf_counter() - start) * 1000)
    return min(times)


def main():
    builds = {"base": sys.argv[1], "new": sys.argv[2]}
    what = sys.argv[3]
    if what == "bench":
        flt = sys.argv[4]
        reps = int(sys.argv[5]) if len(sys.argv) > 5 else 5
        min_time = sys.argv[6] if len(sys.argv) > 6 else "0.2"
        times, last = {}, {}
        for _ in range(reps):
            for name, build in builds.items():
                for bname, b in bench(build, flt, min_time).items():
                    times.setdefault(bname, {}).setdefault(name, []).append(b["cpu_time"])
                    last[(bname, name)] = b
        for bname, per_build in times.items():
            for name, values in per_build.items():
                b = last[(bname, name)]
                skip = {"real_time", "cpu_time", "iterations", "repetitions", "repetition_index",
                        "threads", "family_index", "per_family_instance_index"}
                counters = " ".join(f"{k}={v:.4g}" for k, v in b.items()
                                    if isinstance(v, (int, float)) and k not in skip)
                print(f"{bname:36s} {name:4s} min {min(values):10.4g} median "
                      f"{statistics.median(values):10.4g} {b['time_unit']}  {counters}")
        return
    run = {"play": play, "sim": sim, "start": startup}[what]
    reps = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    results = {name: [] for name in builds}
    for _ in range(reps):
        for name, build in builds.items():
            results[name].append(run(build))
    for name, values in results.items():
        print(f"{what} {name}: min {min(values):.2f} median {statistics.median(values):.2f} "
              f"all {[round(v, 2) for v in values]}")


if __name__ == "__main__":
    main()
