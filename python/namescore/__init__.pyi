from collections.abc import Callable, Iterable
from typing import Any, SupportsIndex, TypeVar, Union, overload

import numpy
import numpy.typing
from _typeshed import ReadableBuffer

__all__ = ["Names", "Scorer", "cdist", "score", "__version__"]

# A text: str, encoded with the call's encoding, or any bytes-like object.
_Text = Union[str, ReadableBuffer]
_Name = TypeVar("_Name", bound=_Text)
_State = Union[tuple[bytes, int, str], tuple[bytes, int, str, dict[str, object]]]
_NamesState = tuple[bytes, bytes, str, bool]

class Names:
    def __init__(
        self,
        names: Iterable[_Text] | numpy.typing.NDArray[Any],
        *,
        encoding: str = "cp1251",
        workers: SupportsIndex = 1,
    ) -> None: ...
    def __len__(self) -> int: ...
    def __getitem__(self, index: SupportsIndex) -> str | bytes: ...
    @property
    def encoding(self) -> str: ...
    def __reduce__(self) -> tuple[Callable[..., Names], _NamesState]: ...

def _names_from_state(names: bytes, lengths: bytes, encoding: str, text: bool) -> Names: ...
def _restore_names(names: bytes, lengths: bytes, encoding: str, text: bool) -> Names: ...

__version__: str

def score(
    a: _Text,
    b: _Text,
    scan_limit: SupportsIndex = 255,
    encoding: str = "cp1251",
    *,
    score_cutoff: SupportsIndex = 0,
) -> int: ...
def cdist(
    references: Iterable[_Text] | Names,
    names: Iterable[_Text] | Names,
    *,
    scan_limit: SupportsIndex = 255,
    score_cutoff: SupportsIndex = 0,
    workers: SupportsIndex = 1,
    encoding: str = "cp1251",
) -> numpy.typing.NDArray[numpy.uint8]: ...

class Scorer:
    def __init__(
        self, reference: _Text, scan_limit: SupportsIndex = 255, encoding: str = "cp1251"
    ) -> None: ...
    def score(self, name: _Text, *, score_cutoff: SupportsIndex = 0) -> int: ...
    def score_many(
        self,
        names: Iterable[_Text] | Names,
        *,
        score_cutoff: SupportsIndex = 0,
        workers: SupportsIndex = 1,
    ) -> list[int]: ...
    @overload
    def extract(
        self,
        names: Names,
        *,
        limit: SupportsIndex | None = 5,
        score_cutoff: SupportsIndex = 0,
        workers: SupportsIndex = 1,
    ) -> list[tuple[str | bytes, int, int]]: ...
    @overload
    def extract(
        self,
        names: Iterable[_Name],
        *,
        limit: SupportsIndex | None = 5,
        score_cutoff: SupportsIndex = 0,
        workers: SupportsIndex = 1,
    ) -> list[tuple[_Name, int, int]]: ...
    @overload
    def extract_one(
        self,
        names: Names,
        *,
        score_cutoff: SupportsIndex = 0,
        workers: SupportsIndex = 1,
    ) -> tuple[str | bytes, int, int] | None: ...
    @overload
    def extract_one(
        self,
        names: Iterable[_Name],
        *,
        score_cutoff: SupportsIndex = 0,
        workers: SupportsIndex = 1,
    ) -> tuple[_Name, int, int] | None: ...
    @property
    def reference(self) -> bytes: ...
    @property
    def scan_limit(self) -> int: ...
    @property
    def encoding(self) -> str: ...
    def __getstate__(self) -> _State: ...
    def __setstate__(self, state: _State) -> None: ...
