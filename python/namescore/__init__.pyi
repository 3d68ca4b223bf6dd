from collections.abc import Iterable
from typing import SupportsIndex, Union

from _typeshed import ReadableBuffer

__all__ = ["Scorer", "score", "__version__"]

# A text: str, encoded with the call's encoding, or any bytes-like object.
_Text = Union[str, ReadableBuffer]

__version__: str

def score(
    a: _Text, b: _Text, scan_limit: SupportsIndex = 255, encoding: str = "cp1251"
) -> int: ...

class Scorer:
    def __init__(
        self, reference: _Text, scan_limit: SupportsIndex = 255, encoding: str = "cp1251"
    ) -> None: ...
    def score(self, name: _Text) -> int: ...
    def score_many(self, names: Iterable[_Text]) -> list[int]: ...
    @property
    def reference(self) -> bytes: ...
    @property
    def scan_limit(self) -> int: ...
    @property
    def encoding(self) -> str: ...
    def __getstate__(self) -> tuple[bytes, int, str] | tuple[bytes, int, str, dict[str, object]]: ...
    def __setstate__(
        self, state: tuple[bytes, int, str] | tuple[bytes, int, str, dict[str, object]]
    ) -> None: ...
