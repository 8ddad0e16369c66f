"""`kernova summarize --format jsonl --input jsonl` as a step of a pipe, the
way Hadoop Streaming and Spark's RDD.pipe run it: JSON Lines with ids in on
standard input, one summary per line out, ids and order kept, each the
summary kernova.summarize gives of the same text."""

import json
import subprocess

import kernova
from conftest import PROGRAM, SAMPLES

STEP = [str(PROGRAM), "summarize", "--format", "jsonl", "--input", "jsonl", "--words", "40"]


def records():
    """Texts of both languages with ids of several JSON types, in an order
    that no sort would give back."""
    texts = [(SAMPLES / name).read_bytes().decode("latin-1") for name in ("storm.txt", "frio.txt", "ferry.txt")]
    items = []
    for i in range(30):
        text = texts[i % 3]
        # Each record its own text: a piece of a sample from a sentence on.
        start = text.find(". ", (i * 37) % (len(text) // 2)) + 2
        ident = [f"doc-{97 - i}", 1000 - i, {"shard": i % 4, "n": i}][i % 3]
        items.append({"id": ident, "text": text[start:]})
    items.append({"id": None, "text": "\u201cQuoted.\u201d Then a line\nend. S\u00e3o Paulo \U0001f600."})
    items.append({"text": "No id at all. Still summarized."})
    return items


def run_step(lines):
    return subprocess.run(STEP, input=lines, capture_output=True, timeout=120)


def test_ids_and_order_come_back_with_each_summary():
    items = records()
    done = run_step("".join(json.dumps(item) + "\n" for item in items).encode())
    assert done.returncode == 0, done.stderr.decode(errors="replace")
    out = done.stdout.decode().splitlines()
    assert len(out) == len(items)
    results = [json.loads(line) for line in out]
    for item, result in zip(items, results):
        if "id" in item:
            assert result["id"] == item["id"]
        else:
            assert "id" not in result
        summary = kernova.summarize(item["text"], words=40).to_dict()
        # What a Python call has no part in: the id, and the input's name and line.
        assert {k: v for k, v in result.items() if k not in ("id", "inputs")} == {
            k: v for k, v in summary.items() if k != "inputs"}
    assert [r["inputs"][0]["line"] for r in results] == list(range(1, len(items) + 1))


def test_a_bad_line_gives_its_own_line_and_a_failed_status():
    lines = b'{"id": 1, "text": "Fine. Also fine."}\nnot json\n{"id": 3}\n{"id": 4, "text": "Fine again."}\n'
    done = run_step(lines)
    assert done.returncode != 0
    results = [json.loads(line) for line in done.stdout.decode().splitlines()]
    assert [r.get("id") for r in results] == [1, None, 3, 4]
    assert ["error" in r for r in results] == [False, True, True, False]
    assert b"line 2" in done.stderr and b"line 3" in done.stderr
