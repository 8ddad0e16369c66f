import os
from typing import Any, Iterable, Literal, Sequence, TypedDict, overload

Text = str | bytes | os.PathLike[str] | os.PathLike[bytes]
# Values are read in any letter case, with or without '-' ("UTF-8", "EN");
# "English" and "Portuguese" name the languages too.
Language = Literal["auto", "en", "pt"] | str
Encoding = Literal["auto", "latin1", "utf8", "utf16"] | str
Wrap = Literal["auto", "lines", "paragraphs"] | str
Method = Literal["classic", "centroid", "best"] | str

languages: tuple[str, ...]
__version__: str

class Input(TypedDict):
    name: str | None
    encoding: Literal["latin1", "utf8", "utf16"]
    wrap: Literal["lines", "paragraphs"]
    bom: bool

class Sentence:
    @property
    def text(self) -> str: ...
    @property
    def index(self) -> int: ...
    @property
    def input(self) -> int: ...
    @property
    def offset(self) -> int: ...
    @property
    def length(self) -> int: ...
    @property
    def words(self) -> int: ...
    @property
    def score(self) -> float: ...
    @property
    def selected(self) -> bool: ...
    @property
    def gist(self) -> bool: ...

class Summary:
    @property
    def encoding(self) -> Literal["latin1", "utf8"]: ...
    @property
    def language(self) -> Literal["en", "pt"]: ...
    @property
    def method(self) -> Literal["classic", "centroid"]: ...
    @property
    def inputs(self) -> list[Input]: ...
    @property
    def sentences(self) -> list[Sentence]: ...
    @property
    def threshold(self) -> float: ...
    @property
    def size_text(self) -> int: ...
    @property
    def size_extract(self) -> int: ...
    @property
    def extract_words(self) -> int: ...
    @property
    def gist(self) -> int | None: ...
    @property
    def gist_stems(self) -> list[str]: ...
    @property
    def extract(self) -> str: ...
    def to_dict(self) -> dict[str, Any]: ...

def summarize(
    texts: Text | Sequence[Text],
    *,
    lang: Language = "auto",
    rate: float | None = None,
    keep: float | str | None = None,
    words: int | None = None,
    sentences: int | None = None,
    query: str | bytes | None = None,
    condense: bool = False,
    average: bool = False,
    method: Method = "classic",
    encoding: Encoding = "auto",
    wrap: Wrap = "auto",
    unwrap: bool = False,
) -> Summary: ...
def summarize_many(
    batch: Iterable[Text | Sequence[Text]],
    *,
    jobs: int | None = None,
    lang: Language = "auto",
    rate: float | None = None,
    keep: float | str | None = None,
    words: int | None = None,
    sentences: int | None = None,
    query: str | bytes | None = None,
    condense: bool = False,
    average: bool = False,
    method: Method = "classic",
    encoding: Encoding = "auto",
    wrap: Wrap = "auto",
    unwrap: bool = False,
) -> list[Summary]: ...
@overload
def split(
    text: bytes, *, lang: Language = "auto", encoding: Encoding = "auto", wrap: Wrap = "auto", unwrap: bool = False
) -> list[bytes]: ...
@overload
def split(
    text: str | os.PathLike[str] | os.PathLike[bytes],
    *,
    lang: Language = "auto",
    encoding: Encoding = "auto",
    wrap: Wrap = "auto",
    unwrap: bool = False,
) -> list[str]: ...
@overload
def stem(word_or_words: str, *, lang: Language = "auto") -> str: ...
@overload
def stem(word_or_words: bytes, *, lang: Language = "auto") -> bytes: ...
@overload
def stem(word_or_words: Iterable[str | bytes], *, lang: Language = "auto") -> list[str | bytes]: ...
