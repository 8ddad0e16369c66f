"""kernova.summarize against `kernova summarize --format json`, the three
kinds of text, the sentences' sources, and every way a call can fail."""

import codecs
import pathlib
import textwrap

import pytest

import kernova
from conftest import SAMPLES, kernova_json, run_kernova

# (sample files, command-line options, the same as keyword arguments)
CASES = [
    (["storm.txt"], [], {}),
    (["storm.txt"], ["--words", "60"], {"words": 60}),
    (["ferry.txt"], ["--keep", "0.3"], {"keep": 0.3}),
    (["ferry.txt"], ["--keep", "0.3"], {"keep": "0.3"}),
    (["storm.txt"], ["--rate", "0.8", "--query", "lifeboat crew"], {"rate": 0.8, "query": "lifeboat crew"}),
    (["storm.txt"], ["--rate", "-1"], {"rate": -1}),
    (["storm.txt"], ["--rate", "40", "--condense"], {"rate": 40, "condense": True}),
    (["ferry.txt"], ["--rate", "0.5", "--average"], {"rate": 0.5, "average": True}),
    (["frio.txt"], ["--lang", "pt", "--rate", "0.6"], {"lang": "pt", "rate": 0.6}),
    (["frio.txt"], ["--lang", "pt", "--condense", "--average"], {"lang": "pt", "condense": True, "average": True}),
    (["frio.txt"], ["--lang", "pt", "--unwrap", "--words", "50"], {"lang": "pt", "unwrap": True, "words": 50}),
    (["storm.txt", "ferry.txt"], ["--keep", "0.25"], {"keep": 0.25}),
    (["frio.txt"], ["--lang", "pt", "--encoding", "latin1"], {"lang": "pt", "encoding": "latin1"}),
    (["storm.txt"], ["--method", "centroid", "--words", "60"], {"method": "centroid", "words": 60}),
    (["storm.txt", "ferry.txt"], ["--method", "best", "--keep", "0.3", "--query", "ferry"],
     {"method": "best", "keep": 0.3, "query": "ferry"}),
    (["frio.txt"], ["--lang", "pt", "--method", "centroid"], {"lang": "pt", "method": "centroid"}),
    # The language chosen from the text, a sentence count, the wrap.
    (["frio.txt"], ["--words", "40"], {"words": 40}),
    (["frio.txt"], ["--lang", "auto", "--query", "frio"], {"lang": "AUTO", "query": "frio"}),
    (["storm.txt"], ["--sentences", "3"], {"sentences": 3}),
    (["frio.txt", "ferry.txt"], ["--sentences", "2", "--method", "centroid"], {"sentences": 2, "method": "centroid"}),
    (["storm.txt"], ["--sentences", "0"], {"sentences": 0}),
    (["ferry.txt"], ["--wrap", "paragraphs", "--rate", "0.5"], {"wrap": "paragraphs", "rate": 0.5}),
    (["storm.txt"], ["--wrap", "lines", "--lang", "en"], {"wrap": "Lines", "lang": "English"}),
]


def unnamed(summary_dict):
    """The dict with its inputs' names taken out: a str or bytes has none."""
    return {**summary_dict, "inputs": [{**i, "name": None} for i in summary_dict["inputs"]]}


@pytest.mark.parametrize("files,args,options", CASES, ids=[" ".join(c[0] + c[1]) for c in CASES])
def test_equals_the_command_lines_json(files, args, options):
    paths = [SAMPLES / name for name in files]
    expected = kernova_json(*args, *paths)
    assert kernova.summarize(paths, **options).to_dict() == expected
    as_bytes = kernova.summarize([path.read_bytes() for path in paths], **options)
    assert as_bytes.to_dict() == unnamed(expected)
    # A str is Unicode: the same sentences, only the encoding named differs.
    as_str = kernova.summarize([path.read_bytes().decode("latin-1") for path in paths], **options).to_dict()
    # Its offsets count its UTF-8 bytes, not the file's ISO 8859-1 ones.
    def sans_sources(d):
        return {**d, "sentences": [{k: v for k, v in s.items() if k not in ("offset", "length")} for s in d["sentences"]]}
    assert sans_sources({**as_str, "encoding": expected["encoding"], "inputs": unnamed(expected)["inputs"]}) == (
        sans_sources(unnamed(expected)))
    assert str(as_bytes) == run_kernova("summarize", *args, *paths).decode()


def test_summary_fields_agree_with_each_other():
    summary = kernova.summarize(SAMPLES / "storm.txt", words=60)
    sentences = summary.sentences
    assert [s.index for s in sentences] == list(range(len(sentences)))
    assert [s.gist for s in sentences].count(True) == 1 and sentences[summary.gist].gist
    assert sentences[summary.gist].selected
    assert summary.extract == str(summary) == "".join(s.text + "\n" for s in sentences if s.selected)
    assert summary.extract_words == sum(s.words for s in sentences if s.selected) <= 60
    assert summary.gist_stems == summary.to_dict()["gist_stems"] and summary.gist_stems
    assert (summary.language, summary.method) == ("en", "classic")
    assert summary.inputs == [{"name": str(SAMPLES / "storm.txt"), "encoding": "latin1", "wrap": "lines",
                               "bom": False}]
    assert summary.sentences is sentences  # made once


def test_utf8_text_comes_back_unchanged():
    text = "Mr. Pell read the gauge \u2014 968.4 hPa. \u201cNot since 1987,\u201d she said. S\u00e3o Jorge stayed dry! \U0001f327"
    summary = kernova.summarize(text)
    assert summary.encoding == "utf8"
    assert [s.text for s in summary.sentences] == [
        "Mr. Pell read the gauge \u2014 968.4 hPa.",
        "\u201cNot since 1987,\u201d she said.",
        "S\u00e3o Jorge stayed dry!",
        "\U0001f327",
    ]
    assert summary.to_dict() == unnamed(kernova_json_of_bytes(text.encode()))
    # The same characters as UTF-8 bytes, and as ISO 8859-1 where they fit.
    assert kernova.summarize(text.encode()).to_dict() == summary.to_dict()
    latin1 = "S\u00e3o Jorge ficou seco. Choveu em Angra."
    assert str(kernova.summarize(latin1, encoding="latin1", lang="pt")) == str(kernova.summarize(latin1, lang="pt"))


def kernova_json_of_bytes(data, *args):
    import json

    return json.loads(run_kernova("summarize", "--format", "json", *args, "-", input_bytes=data))


def wrapped(path, width=64):
    """The sample hard-wrapped at `width` columns, its paragraphs kept apart."""
    lines = path.read_text(encoding="latin-1").splitlines()
    return "\n".join(textwrap.fill(line, width) if line else line for line in lines) + "\n"


def test_a_hard_wrapped_text_is_joined_by_default():
    text = wrapped(SAMPLES / "storm.txt")
    plain = kernova.summarize(SAMPLES / "storm.txt", words=60)
    joined = kernova.summarize(text, words=60)
    assert joined.inputs[0]["wrap"] == "paragraphs" and plain.inputs[0]["wrap"] == "lines"
    assert [s.text for s in joined.sentences] == [s.text for s in plain.sentences]
    assert len(kernova.summarize(text, wrap="lines").sentences) > len(plain.sentences)
    assert kernova.summarize(text, wrap="lines").to_dict() == unnamed(
        kernova_json_of_bytes(text.encode(), "--wrap", "lines"))
    assert joined.to_dict() == unnamed(kernova_json_of_bytes(text.encode(), "--words", "60"))


def test_the_language_is_chosen_for_all_texts_together_or_for_each_item():
    frio, storm = SAMPLES / "frio.txt", SAMPLES / "storm.txt"
    assert kernova.summarize(frio).language == "pt"
    assert kernova.summarize(storm).language == "en"
    # "Dra." is an abbreviation in Portuguese only.
    assert kernova.summarize(frio).to_dict()["sentences"] == kernova.summarize(frio, lang="pt").to_dict()["sentences"]
    assert kernova.summarize(frio, lang="en").language == "en"
    assert [s.language for s in kernova.summarize_many([frio, storm, [frio, b"The end."]])] == ["pt", "en", "pt"]


def sources(text, summary):
    """Each sentence's source: the bytes its offset and length name."""
    return [text[s.offset : s.offset + s.length] for s in summary.sentences]


# (text as bytes, options, how a source's bytes read as the sentence)
OFFSET_CASES = [
    ((SAMPLES / "frio.txt").read_bytes(), {}, lambda b: b.decode("latin-1")),
    ((SAMPLES / "storm.txt").read_bytes().replace(b"\n", b"\r\n"), {}, lambda b: b.decode()),
    ("\ufeff\u201cN\u00e3o.\u201d  Ele saiu. \U0001f600 Fim!\n".encode(), {"lang": "pt"}, lambda b: b.decode()),
    (codecs.BOM_UTF16_LE + "Caf\u00e9 \u2014 open. Closed now!".encode("utf-16-le"), {},
     lambda b: b.decode("utf-16-le")),
    (codecs.BOM_UTF16_BE + "One. Two\nthree.".encode("utf-16-be"), {"wrap": "lines"}, lambda b: b.decode("utf-16-be")),
    (wrapped(SAMPLES / "ferry.txt").encode(), {"wrap": "paragraphs"}, lambda b: b.decode().replace("\n", " ")),
]


@pytest.mark.parametrize("data,options,read", OFFSET_CASES, ids=["latin1", "crlf", "utf8 bom", "utf16le", "utf16be", "wrapped"])
def test_offsets_slice_the_input_to_each_sentence(data, options, read, tmp_path):
    summary = kernova.summarize(data, **options)
    assert [read(source) for source in sources(data, summary)] == [s.text for s in summary.sentences]
    # In order, without overlap.
    ends = [(s.offset, s.offset + s.length) for s in summary.sentences]
    assert all(end <= start for (_, end), (start, _) in zip(ends, ends[1:]))
    file = tmp_path / "text.txt"
    file.write_bytes(data)
    expected = kernova_json("--wrap", options.get("wrap", "auto"), "--lang", options.get("lang", "auto"), file)
    assert [(s["offset"], s["length"]) for s in expected["sentences"]] == [(s.offset, s.length) for s in summary.sentences]


def test_offsets_of_several_texts_and_of_condensed_sentences():
    texts = [b"First text. It is short.\n", "Segundo \u00e9 o texto. Curto.", b"\xc9 latin1. Fim."]
    summary = kernova.summarize(texts, condense=True, lang="pt")
    whole = kernova.summarize(texts, lang="pt")
    assert [s.input for s in summary.sentences] == [0, 0, 1, 1, 2, 2]
    # A condensed sentence's source is the whole sentence it came from.
    assert [(s.input, s.offset, s.length) for s in summary.sentences] == [
        (s.input, s.offset, s.length) for s in whole.sentences]
    as_bytes = [t.encode() if isinstance(t, str) else t for t in texts]
    assert [as_bytes[s.input][s.offset : s.offset + s.length] for s in whole.sentences] == [
        b"First text.", b"It is short.", "Segundo \u00e9 o texto.".encode(), b"Curto.", b"\xc9 latin1.", b"Fim."]
    # A str's offsets count its UTF-8 bytes, or its ISO 8859-1 ones.
    text = "\u00c9 l\u00e1. Fim."
    assert [(s.offset, s.length) for s in kernova.summarize(text).sentences] == [(0, 7), (8, 4)]
    assert [(s.offset, s.length) for s in kernova.summarize(text, encoding="latin1").sentences] == [(0, 5), (6, 4)]


def test_texts_of_every_kind_together(tmp_path):
    file = tmp_path / "third.txt"
    file.write_bytes(b"The third text came from a file. It has two sentences.\n")
    summary = kernova.summarize(["A str text. Short.", b"A bytes text here.", file, str(file).encode()])
    inputs = [s.input for s in summary.sentences]
    assert inputs[:5] == [0, 0, 1, 2, 2] and set(inputs[5:]) == {3}
    # bytes are a text even when they name a file
    assert "".join(s.text for s in summary.sentences[5:]) == str(file)


@pytest.mark.parametrize(
    "options,message",
    [
        ({"lang": "xx"}, "unknown language 'xx' (known: auto, en, pt)"),
        ({"encoding": "ascii"}, "unknown encoding 'ascii' (known: auto, latin1, utf8, utf16)"),
        ({"wrap": "words"}, "unknown wrap 'words' (known: auto, lines, paragraphs)"),
        ({"method": "lead"}, "unknown method 'lead' (known: classic, centroid, best)"),
        ({"method": "centroid", "condense": True}, "condense and average belong to the classic method"),
        ({"method": "best", "average": True}, "condense and average belong to the classic method"),
        ({"rate": 0.5, "keep": 0.5}, "rate and keep cannot be used together"),
        ({"rate": 0.5, "words": 5}, "rate and words cannot be used together"),
        ({"keep": 0.5, "words": 5}, "keep and words cannot be used together"),
        ({"words": 5, "sentences": 2}, "words and sentences cannot be used together"),
        ({"rate": "half"}, "rate: ''half'' is not a number"),
        ({"rate": float("nan")}, "rate: 'nan' is not a finite number"),
        ({"rate": float("-inf")}, "rate: '-inf' is not a finite number"),
        ({"rate": 1e39}, "rate: '1e+39' is not a finite number"),
        ({"keep": 0}, "keep: '0' is not a decimal number above 0 and at most 1"),
        ({"keep": 1.5}, "keep: '1.5' is not a decimal number above 0 and at most 1"),
        ({"keep": "1/2"}, "keep: '1/2' is not a decimal number above 0 and at most 1"),
        ({"keep": 1e-30}, "keep: '1e-30' is not a decimal number above 0 and at most 1"),
        ({"words": -1}, "words: '-1' is not a number of words"),
        ({"words": 2.5}, "words: '2.5' is not a number of words"),
        ({"words": 2**70}, "words: '1180591620717411303424' is not a number of words"),
        ({"sentences": -1}, "sentences: '-1' is not a number of sentences"),
        ({"sentences": True}, "sentences: 'True' is not a number of sentences"),
    ],
)
def test_bad_options_raise_value_error(options, message):
    with pytest.raises(ValueError) as raised:
        kernova.summarize("Some text.", **options)
    assert str(raised.value) == message


def test_option_values_in_any_letter_case():
    text = (SAMPLES / "frio.txt").read_bytes()
    expected = kernova.summarize(text, lang="pt", encoding="latin1", wrap="lines", method="centroid").to_dict()
    assert expected == kernova.summarize(
        text, lang="Portuguese", encoding="ISO-8859-1", wrap="LINES", method="Centroid").to_dict()
    assert kernova.summarize("Caf\u00e9.", encoding="UTF-8").inputs == kernova.summarize("Caf\u00e9.", encoding="utf_8").inputs


def test_texts_that_cannot_be_read():
    with pytest.raises(ValueError, match=r"^texts\[1\]: not valid UTF-8 \(byte 3\)$"):
        kernova.summarize(["fine", b"ab\xffc"], encoding="utf8")
    with pytest.raises(ValueError, match=r"^texts\[0\]: "):
        kernova.summarize(b"no byte-order mark", encoding="utf16")
    with pytest.raises(FileNotFoundError) as raised:
        kernova.summarize(["fine", pathlib.Path("/no/such/file.txt")])
    assert raised.value.filename == "/no/such/file.txt"
    with pytest.raises(IsADirectoryError):
        kernova.summarize(pathlib.Path("/"))
    with pytest.raises(UnicodeEncodeError):  # a character above U+00FF read as ISO 8859-1
        kernova.summarize("Caf\u00e9 \u2014 open.", encoding="latin1")
    with pytest.raises(UnicodeEncodeError):  # a lone surrogate is no character
        kernova.summarize("bad \ud800 text")
    with pytest.raises(TypeError):
        kernova.summarize([1, 2])
    with pytest.raises(TypeError):
        kernova.summarize("text", query=3)


@pytest.mark.parametrize(
    "texts",
    [[], "", [""], "   \n\n\t", b"\x00\x01\x02.", ".", "!!!??", "a" * 100000, b"\xff" * 1000, "word " * 50000],
    ids=["none", "empty", "one empty", "blanks", "control bytes", "period", "marks", "one long word", "0xff", "many words"],
)
@pytest.mark.parametrize("options", [{}, {"words": 0}, {"rate": -1, "condense": True}, {"query": "", "average": True}])
def test_odd_texts_give_a_summary(texts, options):
    summary = kernova.summarize(texts, **options)
    assert str(summary) == "".join(s.text + "\n" for s in summary.sentences if s.selected)
    assert (summary.gist is None) == (summary.sentences == [])


def test_a_summary_survives_pickling():
    import pickle

    for summary in [
        kernova.summarize([SAMPLES / "frio.txt", SAMPLES / "ferry.txt"], lang="pt", keep=0.3, condense=True),
        kernova.summarize("Caf\u00e9 \u2014 open \U0001f600. Closed now!", words=3),
        kernova.summarize(""),
    ]:
        copy = pickle.loads(pickle.dumps(summary))
        assert copy.to_dict() == summary.to_dict() and str(copy) == str(summary)
        assert [s.score for s in copy.sentences] == [s.score for s in summary.sentences]
    with pytest.raises(ValueError):
        kernova.Summary.__new__(kernova.Summary).__setstate__(())
