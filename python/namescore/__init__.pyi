from collections.abc import Callable, Iterable, Iterator
from typing import Any, Literal, NamedTuple, Protocol, SupportsIndex, TypeVar, Union, overload

import numpy
import numpy.typing
from _typeshed import ReadableBuffer

__all__ = [
    "Names",
    "Pairs",
    "Scorer",
    "cdist",
    "cpdist",
    "duplicates",
    "extract",
    "extract_iter",
    "extract_one",
    "groups",
    "pairs",
    "score",
    "__version__",
]

# A text: str, encoded with the call's encoding, or any bytes-like object.
_Text = Union[str, ReadableBuffer]
_Name = TypeVar("_Name", bound=_Text)
_Key = TypeVar("_Key")
_Errors = Literal["strict", "replace", "ignore"]
# A score cutoff: None (none), an integer, or a float rounded up.
_Cutoff = Union[SupportsIndex, float, None]
_Indexes = Union[numpy.typing.NDArray[numpy.integer[Any]], Iterable[SupportsIndex]]

_K_co = TypeVar("_K_co", covariant=True)
_V_co = TypeVar("_V_co", covariant=True)

# Choices with a key or a label for each: a mapping, a pandas Series.
class _Keyed(Protocol[_K_co, _V_co]):
    def items(self) -> Iterable[tuple[_K_co, _V_co]]: ...

_State = Union[
    tuple[bytes, int, str],
    tuple[bytes, int, str, dict[str, object]],
    tuple[bytes, int, str, dict[str, object], str],
]
_NamesState = tuple[bytes, bytes, str, bool, bytes]

class Names:
    def __init__(
        self,
        names: Iterable[_Text | None] | numpy.typing.NDArray[Any],
        *,
        encoding: str = "cp1251",
        encoding_errors: _Errors = "strict",
        workers: SupportsIndex = 1,
    ) -> None: ...
    def __len__(self) -> int: ...
    def __getitem__(self, index: SupportsIndex) -> str | bytes | None: ...
    @property
    def encoding(self) -> str: ...
    def __reduce__(self) -> tuple[Callable[..., Names], _NamesState]: ...

def _names_from_state(
    names: bytes, lengths: bytes, encoding: str, text: bool, missing: bytes = b""
) -> Names: ...
def _restore_names(
    names: bytes, lengths: bytes, encoding: str, text: bool, missing: bytes = ...
) -> Names: ...

__version__: str

def score(
    a: _Text,
    b: _Text,
    scan_limit: SupportsIndex = 255,
    encoding: str = "cp1251",
    *,
    score_cutoff: _Cutoff = 0,
    encoding_errors: _Errors = "strict",
) -> int: ...
def cpdist(
    a: Iterable[_Text | None] | Names,
    b: Iterable[_Text | None] | Names,
    *,
    scan_limit: SupportsIndex = 255,
    score_cutoff: _Cutoff = 0,
    workers: SupportsIndex = 1,
    encoding: str = "cp1251",
    encoding_errors: _Errors = "strict",
) -> numpy.typing.NDArray[numpy.uint8]: ...

class Pairs(NamedTuple):
    query: numpy.typing.NDArray[numpy.intp]
    choice: numpy.typing.NDArray[numpy.intp]
    score: numpy.typing.NDArray[numpy.uint8]

def pairs(
    queries: Iterable[_Text | None] | Names,
    choices: Iterable[_Text | None] | Names,
    *,
    score_cutoff: _Cutoff,
    scan_limit: SupportsIndex = 255,
    workers: SupportsIndex = 1,
    encoding: str = "cp1251",
    encoding_errors: _Errors = "strict",
) -> Pairs: ...
def duplicates(
    names: Iterable[_Text | None] | Names,
    *,
    score_cutoff: _Cutoff,
    scan_limit: SupportsIndex = 255,
    workers: SupportsIndex = 1,
    encoding: str = "cp1251",
    encoding_errors: _Errors = "strict",
) -> Pairs: ...
def groups(
    pairs: Pairs | tuple[_Indexes, _Indexes] | tuple[_Indexes, _Indexes, Any],
    count: SupportsIndex,
) -> numpy.typing.NDArray[numpy.intp]: ...
@overload
def extract(
    query: _Text,
    choices: Names,
    *,
    scan_limit: SupportsIndex = 255,
    limit: SupportsIndex | None = 5,
    score_cutoff: _Cutoff = None,
    workers: SupportsIndex = 1,
    encoding: str = "cp1251",
    encoding_errors: _Errors = "strict",
) -> list[tuple[str | bytes, int, int]]: ...
@overload
def extract(
    query: _Text,
    choices: _Keyed[_Key, _Name | None],
    *,
    scan_limit: SupportsIndex = 255,
    limit: SupportsIndex | None = 5,
    score_cutoff: _Cutoff = None,
    workers: SupportsIndex = 1,
    encoding: str = "cp1251",
    encoding_errors: _Errors = "strict",
) -> list[tuple[_Name, int, _Key]]: ...
@overload
def extract(
    query: _Text,
    choices: Iterable[_Name | None],
    *,
    scan_limit: SupportsIndex = 255,
    limit: SupportsIndex | None = 5,
    score_cutoff: _Cutoff = None,
    workers: SupportsIndex = 1,
    encoding: str = "cp1251",
    encoding_errors: _Errors = "strict",
) -> list[tuple[_Name, int, int]]: ...
@overload
def extract_one(
    query: _Text,
    choices: Names,
    *,
    scan_limit: SupportsIndex = 255,
    score_cutoff: _Cutoff = None,
    workers: SupportsIndex = 1,
    encoding: str = "cp1251",
    encoding_errors: _Errors = "strict",
) -> tuple[str | bytes, int, int] | None: ...
@overload
def extract_one(
    query: _Text,
    choices: _Keyed[_Key, _Name | None],
    *,
    scan_limit: SupportsIndex = 255,
    score_cutoff: _Cutoff = None,
    workers: SupportsIndex = 1,
    encoding: str = "cp1251",
    encoding_errors: _Errors = "strict",
) -> tuple[_Name, int, _Key] | None: ...
@overload
def extract_one(
    query: _Text,
    choices: Iterable[_Name | None],
    *,
    scan_limit: SupportsIndex = 255,
    score_cutoff: _Cutoff = None,
    workers: SupportsIndex = 1,
    encoding: str = "cp1251",
    encoding_errors: _Errors = "strict",
) -> tuple[_Name, int, int] | None: ...
@overload
def extract_iter(
    query: _Text,
    choices: _Keyed[_Key, _Name | None],
    *,
    scan_limit: SupportsIndex = 255,
    score_cutoff: _Cutoff = None,
    workers: SupportsIndex = 1,
    encoding: str = "cp1251",
    encoding_errors: _Errors = "strict",
) -> Iterator[tuple[_Name, int, _Key]]: ...
@overload
def extract_iter(
    query: _Text,
    choices: Iterable[_Name | None],
    *,
    scan_limit: SupportsIndex = 255,
    score_cutoff: _Cutoff = None,
    workers: SupportsIndex = 1,
    encoding: str = "cp1251",
    encoding_errors: _Errors = "strict",
) -> Iterator[tuple[_Name, int, int]]: ...
def cdist(
    references: Iterable[_Text] | Names,
    names: Iterable[_Text] | Names,
    *,
    scan_limit: SupportsIndex = 255,
    score_cutoff: _Cutoff = 0,
    workers: SupportsIndex = 1,
    encoding: str = "cp1251",
    encoding_errors: _Errors = "strict",
) -> numpy.typing.NDArray[numpy.uint8]: ...

class Scorer:
    def __init__(
        self,
        reference: _Text,
        scan_limit: SupportsIndex = 255,
        encoding: str = "cp1251",
        *,
        encoding_errors: _Errors = "strict",
    ) -> None: ...
    def score(self, name: _Text, *, score_cutoff: _Cutoff = 0) -> int: ...
    def score_many(
        self,
        names: Iterable[_Text] | Names,
        *,
        score_cutoff: _Cutoff = 0,
        workers: SupportsIndex = 1,
    ) -> list[int]: ...
    @overload
    def extract(
        self,
        names: Names,
        *,
        limit: SupportsIndex | None = 5,
        score_cutoff: _Cutoff = 0,
        workers: SupportsIndex = 1,
    ) -> list[tuple[str | bytes, int, int]]: ...
    @overload
    def extract(
        self,
        names: Iterable[_Name],
        *,
        limit: SupportsIndex | None = 5,
        score_cutoff: _Cutoff = 0,
        workers: SupportsIndex = 1,
    ) -> list[tuple[_Name, int, int]]: ...
    @overload
    def extract_one(
        self,
        names: Names,
        *,
        score_cutoff: _Cutoff = 0,
        workers: SupportsIndex = 1,
    ) -> tuple[str | bytes, int, int] | None: ...
    @overload
    def extract_one(
        self,
        names: Iterable[_Name],
        *,
        score_cutoff: _Cutoff = 0,
        workers: SupportsIndex = 1,
    ) -> tuple[_Name, int, int] | None: ...
    @property
    def reference(self) -> bytes: ...
    @property
    def scan_limit(self) -> int: ...
    @property
    def encoding(self) -> str: ...
    @property
    def encoding_errors(self) -> str: ...
    def __getstate__(self) -> _State: ...
    def __setstate__(self, state: _State) -> None: ...
