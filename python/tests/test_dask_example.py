"""examples/dask_summarize.py on a LocalCluster of two worker processes
gives the extracts of `kernova summarize --each`."""

import importlib.util
import json
import os
import stat
import subprocess
import sys

import pytest

from conftest import SAMPLES, SOURCE_DIR, run_kernova


def make_corpus(folder):
    """The samples, and texts made of their sentences in other orders."""
    folder.mkdir()
    sentences = []
    for sample in sorted(SAMPLES.iterdir()):
        (folder / sample.name).write_bytes(sample.read_bytes())
        sentences += sample.read_bytes().replace(b"\n", b" ").split(b". ")
    for i in range(12):
        picked = sentences[i % 5 :: 2 + i % 3]
        (folder / f"mixed{i:02}.txt").write_bytes(b". ".join(reversed(picked)) + b".\n")
    return sorted(folder.iterdir())


@pytest.fixture
def dask_env(tmp_path_factory):
    """The environment of a run of the example: dask keeps its workers'
    folder, and the lock files it leaves there, in a temporary folder of
    the test's, not in the system's."""
    env = dict(os.environ)
    env["TMPDIR"] = str(tmp_path_factory.mktemp("dask"))
    return env


def test_dask_example_equals_kernova_summarize_each(tmp_path, dask_env):
    files = make_corpus(tmp_path / "corpus")
    output = tmp_path / "summaries.jsonl"
    subprocess.run(
        [sys.executable, SOURCE_DIR / "examples" / "dask_summarize.py", tmp_path / "corpus", output,
         "--workers", "2", "--words", "45", "--query", "storm"],
        check=True, timeout=240, env=dask_env,
    )
    run_kernova("summarize", "--each", "--words", "45", "--query", "storm", "--output-dir", tmp_path, *files)

    records = [json.loads(line) for line in output.read_text(encoding="utf-8").splitlines()]
    assert [record["file"] for record in records] == [str(file) for file in files]
    for record, file in zip(records, files):
        expected = (tmp_path / (file.stem + ".sum")).read_text(encoding="utf-8")
        assert record["extract"] == expected, file.name
    assert all(record["extract"] for record in records)


def test_dask_example_leaves_the_output_alone_when_a_file_fails(tmp_path, dask_env):
    """A file that cannot be summarized fails the run: the output keeps its
    old bytes, whatever partitions had ended, and no partial file is left."""
    corpus = tmp_path / "corpus"
    corpus.mkdir()
    for i in range(40):
        (corpus / f"text{i:02}.txt").write_text(f"Text number {i} is fine. It has two sentences.\n")
    (corpus / "text39.txt").write_bytes(b"Not UTF-8: \xff.\n")  # the last partition fails
    output = tmp_path / "summaries.jsonl"
    output.write_bytes(b"old\n")
    done = subprocess.run(
        [sys.executable, SOURCE_DIR / "examples" / "dask_summarize.py", corpus, output, "--workers", "2",
         "--encoding", "utf8"],
        capture_output=True, timeout=240, env=dask_env,
    )
    assert done.returncode != 0
    assert b"not valid UTF-8" in done.stderr
    assert output.read_bytes() == b"old\n"
    assert sorted(path.name for path in tmp_path.iterdir()) == ["corpus", "summaries.jsonl"]


def load_example():
    spec = importlib.util.spec_from_file_location("dask_summarize", SOURCE_DIR / "examples" / "dask_summarize.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


@pytest.mark.parametrize(
    "before, umask, expected",
    [(None, 0o022, 0o644), (None, 0o077, 0o600), (0o640, 0o022, 0o640), (0o604, 0o077, 0o604)],
)
def test_dask_example_output_gets_the_bits_a_user_expects(tmp_path, before, umask, expected):
    """The output is written to a temporary file first (made rw-------); in
    its place it has the bits of the file it replaced, or those the umask
    gives a new file."""
    output = tmp_path / "summaries.jsonl"
    if before is not None:
        output.write_bytes(b"old\n")
        output.chmod(before)
    example = load_example()
    old_umask = os.umask(umask)
    try:
        example.write_whole(output, [b"one\n", b"two\n"])
    finally:
        os.umask(old_umask)
    assert output.read_bytes() == b"one\ntwo\n"
    assert stat.S_IMODE(output.stat().st_mode) == expected
    assert sorted(path.name for path in tmp_path.iterdir()) == ["summaries.jsonl"]
