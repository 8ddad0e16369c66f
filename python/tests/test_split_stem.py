"""kernova.split and kernova.stem against `kernova split` and `kernova stem`."""

import textwrap

import pytest

import kernova
from conftest import SAMPLES, run_kernova


@pytest.mark.parametrize("name,lang", [("storm.txt", "en"), ("ferry.txt", "en"), ("frio.txt", "pt"), ("frio.txt", "auto")])
@pytest.mark.parametrize("wrap", ["auto", "lines", "paragraphs"])
def test_split_equals_the_command_line(name, lang, wrap):
    path = SAMPLES / name
    # kernova.split gives bytes as the text holds them, as --output-encoding input does.
    expected = run_kernova("split", "--lang", lang, "--wrap", wrap, "--output-encoding", "input", path)
    sentences = kernova.split(path.read_bytes(), lang=lang, wrap=wrap)
    assert b"".join(s + b"\n" for s in sentences) == expected
    assert kernova.split(path, lang=lang, wrap=wrap) == [s.decode("latin-1") for s in sentences]
    if wrap == "paragraphs":
        assert kernova.split(path, lang=lang, unwrap=True) == kernova.split(path, lang=lang, wrap=wrap)


def test_split_joins_a_hard_wrapped_text_by_default():
    text = "\n".join(textwrap.fill(line, 60) for line in (SAMPLES / "storm.txt").read_text("latin-1").splitlines())
    assert kernova.split(text) == kernova.split(SAMPLES / "storm.txt", wrap="lines")
    assert len(kernova.split(text, wrap="lines")) > len(kernova.split(text))


def test_split_keeps_the_type_and_the_characters():
    assert kernova.split("Dr. Smith paid 3.50 dollars. Was it enough?") == ["Dr. Smith paid 3.50 dollars.", "Was it enough?"]
    assert kernova.split(b"Sr. Silva chegou. Saiu.", lang="pt") == [b"Sr. Silva chegou.", b"Saiu."]
    assert kernova.split("Ele disse \u2014 n\u00e3o. Depois saiu!", lang="pt") == ["Ele disse \u2014 n\u00e3o.", "Depois saiu!"]
    with pytest.raises(ValueError, match="^not valid UTF-8"):
        kernova.split(b"\xe9t\xe9", encoding="utf8")
    with pytest.raises(ValueError, match="^unknown language"):
        kernova.split("x", lang="fr")


@pytest.mark.parametrize("lang", ["en", "pt"])
def test_stem_equals_the_command_line(lang):
    # Whole lines of both languages, words and what lies between them.
    data = (SAMPLES / "frio.txt").read_bytes() + (SAMPLES / "storm.txt").read_bytes()
    expected = run_kernova("stem", "--lang", lang, input_bytes=data).split(b"\n")[:-1]
    lines = data.split(b"\n")[:-1]
    assert kernova.stem(lines, lang=lang) == expected
    assert kernova.stem([line.decode("latin-1") for line in lines], lang=lang) == [s.decode("latin-1") for s in expected]
    utf8 = data.decode("latin-1").encode()
    assert kernova.stem(utf8.split(b"\n")[:-1], lang=lang) == run_kernova(
        "stem", "--lang", lang, input_bytes=utf8).split(b"\n")[:-1]


def test_stem_words_and_their_types():
    assert kernova.stem("Connections", lang="en") == "connect"
    assert kernova.stem(b"hopping", lang="en") == b"hop"
    assert kernova.stem("running dogs, \u2014 hopping!", lang="en") == "run dog, \u2014 hop!"
    expected = run_kernova("stem", "--lang", "pt", input_bytes="a\u00e7\u00f5es\ncasas\n".encode("latin-1")).split()
    assert kernova.stem(("a\u00e7\u00f5es", b"casas"), lang="pt") == [expected[0].decode("latin-1"), expected[1]]
    # bytes come back in their encoding
    assert kernova.stem("a\u00e7\u00f5es".encode(), lang="pt") == expected[0].decode("latin-1").encode()
    with pytest.raises(ValueError, match="not valid UTF-8"):
        kernova.stem(b"\xe7a", lang="pt", encoding="utf8")
    with pytest.raises(ValueError, match=r"^words\[1\]: "):
        kernova.stem([b"ok", b"\xe7a"], lang="pt", encoding="utf8")
    with pytest.raises(UnicodeEncodeError):
        kernova.stem("\u2014dash", lang="en", encoding="latin1")
    with pytest.raises(TypeError):
        kernova.stem([1], lang="en")


def test_stem_takes_the_language_of_all_the_words():
    portuguese = (SAMPLES / "frio.txt").read_text("latin-1").split()
    assert kernova.stem(portuguese) == kernova.stem(portuguese, lang="pt") != kernova.stem(portuguese, lang="en")
    # One word seldom tells: English, as `kernova stem` takes it.
    assert kernova.stem("casas") == kernova.stem("casas", lang="en") == "casa"
    assert kernova.stem(["casas", "de", "que", "n\u00e3o"]) == ["cas", "de", "que", "n\u00e3"]
    with pytest.raises(ValueError, match="^unknown language 'fr' \\(known: auto, en, pt\\)$"):
        kernova.stem("word", lang="fr")
