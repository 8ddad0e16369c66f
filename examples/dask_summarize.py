#!/usr/bin/env python3
"""Summarizes every file under a folder with Dask, into one JSON Lines file.

    examples/dask_summarize.py CORPUS summaries.jsonl --words 100
    examples/dask_summarize.py CORPUS summaries.jsonl --scheduler tcp://head:8786 --words 100

Without --scheduler it starts a LocalCluster of --workers processes on this
machine; with it, the work goes to the workers of a running Dask cluster.
The file names form a dask.bag cut into a few partitions per worker; each
partition's files are read and summarized on a worker in one call of
kernova.summarize_many and come back as one block of JSON lines (on a
cluster the folder must be at the same path on every machine, as with a
shared file system). Each line of the output is one file's summary:
{"file": NAME, "extract": ...} and the fields of `kernova summarize
--format json` (the options have the same names and defaults), in file
name order. The output is written whole or not at all.
"""

import argparse
import json
import os
import pathlib
import stat
import tempfile

import dask
import dask.bag
import distributed

import kernova

# A partition is one task: large enough that a task's cost in the
# scheduler, and the trip of its result, are small beside the files'
# work; small enough that every worker gets a few (the last ones to end
# then leave the others idle only briefly) and that a block of results
# stays a few megabytes.
PARTITIONS_PER_WORKER = 4
PARTITION_FILES = 500


def partition_lines(names, options):
    """The JSON lines of the files `names`, as one UTF-8 bytes object in a list
    (the partition's only item): one object crosses the network instead of
    a string per file."""
    names = list(names)
    summaries = kernova.summarize_many([pathlib.Path(name) for name in names], jobs=1, **options)
    lines = [
        json.dumps({"file": name, "extract": str(summary), **summary.to_dict()}, ensure_ascii=False) + "\n"
        for name, summary in zip(names, summaries)
    ]
    return ["".join(lines).encode("utf-8")]


def partition_count(files, workers):
    """How many partitions `files` files make for `workers` workers."""
    return max(1, min(files, max(PARTITIONS_PER_WORKER * workers, -(-files // PARTITION_FILES))))


def file_bag(names, partitions):
    """A dask.bag of the file names `names`, in `partitions` partitions of
    consecutive names. Each partition's names go into the graph as one
    value: dask.bag.from_sequence spells out every name in the graph, which
    costs the client's process some 15 us of CPU a name, on a core that
    the workers may need."""
    size = max(1, -(-len(names) // max(1, partitions)))
    chunks = [names[start : start + size] for start in range(0, len(names), size)] or [[]]
    return dask.bag.from_delayed([dask.delayed(chunk, traverse=False) for chunk in chunks])


def summarize_files(client, names, options, output, partitions):
    """Summarizes the files `names` on `client`'s workers into `output`, in
    order. Each partition's block is written as soon as the ones before it
    are, so writing overlaps the work and the client holds little."""
    blocks = client.compute(file_bag(names, partitions).map_partitions(partition_lines, options).to_delayed())

    def in_order():
        for block in blocks:
            yield from block.result()
            block.release()

    write_whole(output, in_order())


def mode_for(path):
    """The permission bits the output gets: those of the file it replaces,
    or, for a new file, what the umask leaves of rw-rw-rw-, as for any file
    the user makes (a temporary file starts as rw-------)."""
    try:
        return stat.S_IMODE(os.stat(path).st_mode)
    except FileNotFoundError:
        mask = os.umask(0)
        os.umask(mask)
        return 0o666 & ~mask


def write_whole(path, blocks):
    """Writes the bytes `blocks` to a new file beside `path`, then puts it in its place."""
    folder = os.path.dirname(os.path.abspath(path))
    with tempfile.NamedTemporaryFile("wb", dir=folder, prefix=".summaries-", delete=False) as out:
        try:
            for block in blocks:
                out.write(block)
            os.fchmod(out.fileno(), mode_for(path))
        except BaseException:
            os.unlink(out.name)
            raise
    os.replace(out.name, path)


def parse_arguments(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("corpus", help="folder of texts (every file under it)")
    parser.add_argument("output", help="the JSON Lines file to write")
    parser.add_argument("--scheduler", help="address of a Dask scheduler (default: a local cluster)")
    parser.add_argument("--workers", type=int, default=2, help="local worker processes (default 2)")
    parser.add_argument("--lang", default="auto", help="auto (default: chosen for each file), en or pt")
    size = parser.add_mutually_exclusive_group()
    size.add_argument("--rate", type=float)
    size.add_argument("--keep")
    size.add_argument("--words", type=int)
    size.add_argument("--sentences", type=int)
    parser.add_argument("--query")
    parser.add_argument("--condense", action="store_true")
    parser.add_argument("--average", action="store_true")
    parser.add_argument("--encoding", default="auto")
    parser.add_argument("--wrap", default="auto", help="auto (default), lines or paragraphs")
    parser.add_argument("--unwrap", action="store_true", help="the same as --wrap paragraphs")
    parser.add_argument("--method", default="classic")
    return parser.parse_args(argv)


def main(argv=None):
    args = parse_arguments(argv)
    keys = ["lang", "rate", "keep", "words", "sentences", "query", "condense", "average", "encoding", "wrap",
            "unwrap", "method"]
    options = {key: getattr(args, key) for key in keys}
    kernova.summarize("", **options)  # a bad option fails here, before any worker starts
    names = sorted(str(path) for path in pathlib.Path(args.corpus).rglob("*") if path.is_file())
    if args.scheduler:
        with distributed.Client(args.scheduler) as client:
            workers = len(client.scheduler_info()["workers"])
            summarize_files(client, names, options, args.output, partition_count(len(names), max(1, workers)))
    else:
        with distributed.LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True) as cluster:
            with distributed.Client(cluster) as client:
                summarize_files(client, names, options, args.output, partition_count(len(names), args.workers))


if __name__ == "__main__":
    main()
