from collections.abc import Iterable
from typing import SupportsIndex, TypeVar, Union

import numpy
import numpy.typing
from _typeshed import ReadableBuffer

__all__ = ["Scorer", "cdist", "score", "__version__"]

# A text: str, encoded with the call's encoding, or any bytes-like object.
_Text = Union[str, ReadableBuffer]
_Name = TypeVar("_Name", bound=_Text)
_State = Union[tuple[bytes, int, str], tuple[bytes, int, str, dict[str, object]]]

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
    references: Iterable[_Text],
    names: Iterable[_Text],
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
        names: Iterable[_Text],
        *,
        score_cutoff: SupportsIndex = 0,
        workers: SupportsIndex = 1,
    ) -> list[int]: ...
    def extract(
        self,
        names: Iterable[_Name],
        *,
        limit: SupportsIndex | None = 5,
        score_cutoff: SupportsIndex = 0,
        workers: SupportsIndex = 1,
    ) -> list[tuple[_Name, int, int]]: ...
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
