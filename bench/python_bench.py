#!/usr/bin/env python3
"""Times the Python module on thousands of 2 KB texts, beside the library
alone and `kernova summarize --each`:

  1. the library alone (bench/summarize_texts_bench.cc), per text;
  2. kernova.summarize called from Python, one text a call, one thread:
     the difference with 1 is the cost of a call from Python. The two are
     timed in turns, ROUNDS times; each round gives a difference, and the
     median of these is the figure (the spread is printed beside it);
  3. kernova.summarize_many on 1 and 2 threads;
  4. kernova summarize --each --jobs 1 and 2 over the same texts as files;
  5. examples/dask_summarize.py's work (read the files, summarize them,
     write the JSON Lines file) on a LocalCluster of 1 and of 2 worker
     processes, in turns, ROUNDS times each; each run has a cluster of its
     own, started and warmed before the timing, so a cluster's start is
     counted in neither.

Unless said otherwise a time is the best of three. The texts are made at run time: sentences
of 6 to 24 words drawn from the words of samples/*.txt, with a seeded
generator, until a text holds 2 KB.

Usage: PYTHONPATH=build/python bench/python_bench.py [--bin build/bin] [--texts 3000] [--dask-texts 5000]
(the build needs -DKERNOVA_BUILD_PYTHON=ON -DKERNOVA_BUILD_BENCH=ON)
"""

import argparse
import importlib
import importlib.util
import os
import pathlib
import random
import subprocess
import sys
import tempfile
import time
from statistics import median

import distributed
import psutil

import kernova

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[1]
WORDS = 60
ROUNDS = 5


def make_texts(count):
    words = []
    for sample in sorted((SOURCE_DIR / "samples").glob("*.txt")):
        words += [w.strip(b".,;:!?()\"") for w in sample.read_bytes().split()]
    words = [w for w in words if w]
    texts = []
    for i in range(count):
        pick = random.Random(i)
        text = bytearray()
        while len(text) < 2048:
            sentence = b" ".join(pick.choice(words) for _ in range(pick.randint(6, 24)))
            text += sentence[:1].upper() + sentence[1:] + b". "
        texts.append(bytes(text) + b"\n")
    return texts


def write_texts(folder, texts):
    folder.mkdir()
    for i, text in enumerate(texts):
        (folder / f"text{i:05}.txt").write_bytes(text)
    return sorted(folder.iterdir())


def best_of_three(work):
    """The least wall time of three runs of work(), in seconds; the least
    CPU time of this process is left in best_of_three.cpu."""
    best = best_cpu = None
    for _ in range(3):
        start, cpu_start = time.perf_counter(), time.process_time()
        work()
        took, cpu = time.perf_counter() - start, time.process_time() - cpu_start
        best = took if best is None else min(best, took)
        best_cpu = cpu if best_cpu is None else min(best_cpu, cpu)
    best_of_three.cpu = best_cpu
    return best


def load_example():
    spec = importlib.util.spec_from_file_location("dask_summarize", SOURCE_DIR / "examples" / "dask_summarize.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def cpu_seconds():
    """CPU seconds of this process and of each process under it (a local
    cluster's workers), by process id."""
    me = psutil.Process()
    seconds = {}
    for process in [me, *me.children(recursive=True)]:
        try:
            seconds[process.pid] = sum(process.cpu_times()[:2])
        except psutil.NoSuchProcess:
            pass
    return seconds


def dask_rounds(example, names, output_folder):
    """Runs of the example's work on 1 and on 2 workers, ROUNDS of each in
    turns, by number of workers: for each run its wall seconds, its
    workers' CPU seconds, one by one, and all the processes' CPU seconds;
    and the number of partitions. Both cut the files into the same
    partitions (as many as the example makes for two workers), so they do
    the same work. Each run has a cluster of its own, started and warmed
    before its timing and closed after it: an idle cluster beside the timed
    one would take some of the cores from it."""
    options = {"words": WORDS}
    partitions = example.partition_count(len(names), 2)
    runs = {1: [], 2: []}
    for _ in range(ROUNDS):
        for workers, done in runs.items():
            with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                          dashboard_address=":0") as cluster:
                with distributed.Client(cluster, set_as_default=False) as client:
                    # Every worker imports kernova and runs a partition before the timing.
                    client.run(importlib.import_module, "kernova")
                    warm = names[: len(names) // partitions * workers]
                    example.summarize_files(client, warm, options, output_folder / "warm.jsonl", workers)
                    worker_ids = client.run(os.getpid).values()
                    output = output_folder / f"dask{workers}.jsonl"
                    cpu_start, start = cpu_seconds(), time.perf_counter()
                    example.summarize_files(client, names, options, output, partitions)
                    took, cpu = time.perf_counter() - start, cpu_seconds()
                    used = {pid: cpu[pid] - cpu_start.get(pid, 0) for pid in cpu}
                    done.append((took, [used.get(pid, 0) for pid in worker_ids], sum(used.values())))
    return runs, partitions


def main():
    parser = argparse.ArgumentParser(description="Times the Python module")
    parser.add_argument("--bin", default=str(SOURCE_DIR / "build" / "bin"))
    parser.add_argument("--texts", type=int, default=3000)
    parser.add_argument("--dask-texts", type=int, default=5000)
    args = parser.parse_args()
    bin_dir = pathlib.Path(args.bin)

    texts = make_texts(max(args.texts, args.dask_texts))
    few = texts[: args.texts]
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        files = write_texts(work / "texts", few)
        dask_files = [str(f) for f in write_texts(work / "dask", texts[: args.dask_texts])]
        print(f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
        print(f"{len(few)} texts of {sum(map(len, few)) / len(few):.0f} bytes on average, at most {WORDS} words")

        # Times per text in microseconds, wall and CPU: the CPU time tells
        # the work itself from the cores that other processes take.
        def per_text(seconds, cpu):
            return f"{seconds / len(few) * 1e6:8.1f} us per text ({cpu / len(few) * 1e6:.1f} us of CPU)"

        def library_alone():
            """Microseconds per text of wall and of CPU time, the library alone."""
            return map(float, subprocess.run(
                [bin_dir / "summarize_texts_bench", work / "texts", str(WORDS)],
                check=True, capture_output=True, text=True).stdout.split()[:2])

        def calls(items):
            # Each summary is dropped at once, as the library's loop does.
            for text in items:
                kernova.summarize(text, words=WORDS)

        # The library and the calls from Python in turns, so that a busy
        # moment of the machine falls on both of a round's figures rather
        # than on one of them.
        library, library_cpu, one, one_cpu = [], [], [], []
        for _ in range(ROUNDS):
            wall, cpu = library_alone()
            library.append(wall)
            library_cpu.append(cpu)
            one.append(best_of_three(lambda: calls(few)) / len(few) * 1e6)
            one_cpu.append(best_of_three.cpu / len(few) * 1e6)
        cost = sorted(p - c for p, c in zip(one, library))
        cost_cpu = sorted(p - c for p, c in zip(one_cpu, library_cpu))
        print(f"  library alone, one thread:          {median(library):8.1f} us per text"
              f" ({median(library_cpu):.1f} us of CPU), median of {ROUNDS} rounds")
        print(f"  kernova.summarize, one thread:      {median(one):8.1f} us per text"
              f" ({median(one_cpu):.1f} us of CPU), median of {ROUNDS} rounds")
        print(f"  a call's cost beyond the library:   {median(cost):8.1f} us wall,"
              f" {median(cost_cpu):.1f} us of CPU, median of {ROUNDS} rounds (goal: at most 20);"
              f" rounds from {cost[0]:.1f} to {cost[-1]:.1f} us wall, {cost_cpu[0]:.1f} to {cost_cpu[-1]:.1f} us of CPU")
        as_str = [t.decode("latin-1") for t in few]
        print(f"  the same on str texts:              {per_text(best_of_three(lambda: calls(as_str)), best_of_three.cpu)}")
        # An empty text leaves the library almost nothing to do: what is
        # left is the call from Python (options, text, result object).
        empty = best_of_three(lambda: calls([b""] * len(few)))
        print(f"  a call on an empty text:            {per_text(empty, best_of_three.cpu)}")

        many, many_cpu = {}, {}
        for jobs in (1, 2):
            many[jobs] = best_of_three(lambda: kernova.summarize_many(few, jobs=jobs, words=WORDS))
            many_cpu[jobs] = best_of_three.cpu
            print(f"  summarize_many, {jobs} thread(s):        {per_text(many[jobs], many_cpu[jobs])}")
        print(f"  summarize_many on 2 threads: {many[1] / many[2]:.2f} x one thread (goal: at least 1.8);"
              f" with two free cores at most {2 * many_cpu[1] / many_cpu[2]:.2f} x (CPU time per text)")

        program = bin_dir / "kernova"
        for jobs in (1, 2):
            out = work / f"each{jobs}"
            out.mkdir()
            seconds = best_of_three(lambda: subprocess.run(
                [program, "summarize", "--each", "--jobs", str(jobs), "--words", str(WORDS), "--output-dir", out,
                 *files], check=True))
            print(f"  kernova summarize --each --jobs {jobs}: {seconds / len(few) * 1e6:8.1f} us per text")
        extracts = [(work / "each1" / (f.stem + ".sum")).read_text(encoding="utf-8") for f in files]
        assert extracts == [str(s) for s in kernova.summarize_many(few, words=WORDS)], "extracts differ"

        example = load_example()
        dask, partitions = dask_rounds(example, dask_files, work)
        print(f"  Dask, {len(dask_files)} texts in {partitions} partitions, files read and JSON Lines written;"
              f" each run on a new cluster started and warmed before its timing, {ROUNDS} rounds in turns:")
        wall = {workers: [run[0] for run in runs] for workers, runs in dask.items()}
        for workers, runs in dask.items():
            print(f"    {workers} worker(s): best {min(wall[workers]):6.2f} s, median {median(wall[workers]):6.2f} s;"
                  f" CPU, median: {median(sum(run[1]) for run in runs):.2f} s in the workers,"
                  f" {median(run[2] for run in runs):.2f} s in all")
        # What the machine's other work leaves out: with two free cores, one
        # worker takes about its own CPU time (the client has the other
        # core), and two workers about half of all the CPU time, or the
        # busier worker's if more.
        alone = median(max(run[1]) for run in dask[1])
        shared = median(max(run[2] / 2, max(run[1])) for run in dask[2])
        print(f"  Dask on 2 workers: {median(wall[1]) / median(wall[2]):.2f} x one worker, medians"
              f" (goal: at least 1.6); {min(wall[1]) / min(wall[2]):.2f} x, bests;"
              f" with two free cores about {alone / shared:.2f} x (from CPU times)")
        assert (work / "dask1.jsonl").read_bytes() == (work / "dask2.jsonl").read_bytes(), "Dask outputs differ"
        print(f"load average {os.getloadavg()[0]:.1f} at the end")


if __name__ == "__main__":
    sys.exit(main())
