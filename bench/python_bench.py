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
     processes. Both clusters are started and warmed before any timing,
     and are timed in turns, ROUNDS times each; the clusters' start is
     counted in neither.

Unless said otherwise a time is the best of three. The texts are made at run time: sentences
of 6 to 24 words drawn from the words of samples/*.txt, with a seeded
generator, until a text holds 2 KB.

Usage: PYTHONPATH=build/python bench/python_bench.py [--bin build/bin] [--texts 3000] [--dask-texts 5000]
(the build needs -DKERNOVA_BUILD_PYTHON=ON -DKERNOVA_BUILD_BENCH=ON)
"""

import argparse
import contextlib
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


def dask_rounds(example, names, output_folder):
    """Seconds of each of ROUNDS runs of the example's work on 1 and on 2
    workers, by number of workers, and the number of partitions. Both runs
    cut the files into the same partitions (as many as the example makes
    for two workers), so they do the same work."""
    options = {"words": WORDS}
    partitions = example.partition_count(len(names), 2)
    seconds = {1: [], 2: []}
    with contextlib.ExitStack() as stack:
        clients = {}
        for workers in seconds:
            cluster = stack.enter_context(distributed.LocalCluster(
                n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=":0"))
            clients[workers] = stack.enter_context(distributed.Client(cluster, set_as_default=False))
            # Every worker imports kernova and runs a partition before the timing.
            clients[workers].run(importlib.import_module, "kernova")
            example.summarize_files(clients[workers], names[: 4 * workers], options, output_folder / "warm.jsonl",
                                    partitions=2 * workers)
        for _ in range(ROUNDS):
            for workers, client in clients.items():
                output = output_folder / f"dask{workers}.jsonl"
                start = time.perf_counter()
                example.summarize_files(client, names, options, output, partitions)
                seconds[workers].append(time.perf_counter() - start)
    return seconds, partitions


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
              f" rounds from {cost[0]:.1f} to {cost[-1]:.1f} us wall")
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
              f" clusters started and warmed before timing, {ROUNDS} rounds in turns:")
        for workers, seconds in dask.items():
            print(f"    {workers} worker(s): best {min(seconds):6.2f} s, median {median(seconds):6.2f} s")
        print(f"  Dask on 2 workers: {median(dask[1]) / median(dask[2]):.2f} x one worker, medians"
              f" (goal: at least 1.6); {min(dask[1]) / min(dask[2]):.2f} x, bests")
        assert (work / "dask1.jsonl").read_bytes() == (work / "dask2.jsonl").read_bytes(), "Dask outputs differ"
        print(f"load average {os.getloadavg()[0]:.1f} at the end")


if __name__ == "__main__":
    sys.exit(main())
