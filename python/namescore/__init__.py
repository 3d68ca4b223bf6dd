"""The similarity score of the namescore batch tool: how much of one text is
found again in another, from 0 to 100.

Texts are bytes-like objects (bytes, bytearray, memoryview, mmap, numpy
bytes_ or any other buffer of single bytes), scored as their bytes, or str,
encoded with `encoding` (Windows-1251 by default). Both texts are trimmed of
the bytes 0-32 at their ends, as the batch run does.

    score(a, b, scan_limit=255, encoding="cp1251") -> int
    Scorer(reference, scan_limit=255, encoding="cp1251")
        .score(name) -> int
        .score_many(names) -> list[int]
"""
from ._namescore import Scorer, __version__, score

__all__ = ["Scorer", "score", "__version__"]
