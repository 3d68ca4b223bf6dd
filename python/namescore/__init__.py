"""The similarity score of the namescore batch tool: how much of one text is
found again in another, from 0 to 100.

Texts are bytes-like objects (bytes, bytearray, memoryview, mmap, numpy
bytes_ or any other buffer of single bytes), scored as their bytes, or str,
encoded with `encoding` (Windows-1251 by default). Both texts are trimmed of
the bytes 0-32 at their ends, as the batch run does. A score below
`score_cutoff` is given as 0.

    score(a, b, scan_limit=255, encoding="cp1251", *, score_cutoff=0) -> int
    Scorer(reference, scan_limit=255, encoding="cp1251")
        .score(name, *, score_cutoff=0) -> int
        .score_many(names, *, score_cutoff=0, workers=1) -> list[int]
        .extract(names, *, limit=5, score_cutoff=0, workers=1)
            -> list[(name, score, index)], best first
        .extract_one(names, *, score_cutoff=0, workers=1)
            -> (name, score, index) or None
    cdist(references, names, *, scan_limit=255, score_cutoff=0, workers=1,
          encoding="cp1251") -> numpy.ndarray of uint8
    Names(names, *, encoding="cp1251", workers=1)
        names prepared once: every bulk call takes them in place of a list

`names` is any iterable of texts: a list, a generator, a numpy array, a
pandas Series. The bulk calls score without the GIL on `workers` threads
(-1: every core), and stop with KeyboardInterrupt on Ctrl-C. Only cdist
needs numpy.
"""
from ._namescore import Names, Scorer, __version__, _restore_names, cdist, score

__all__ = ["Names", "Scorer", "cdist", "score", "__version__"]


def _names_from_state(names: bytes, lengths: bytes, encoding: str, text: bool) -> Names:
    """Restores a pickled Names (pickle finds this function by its name)."""
    return _restore_names(names, lengths, encoding, text)
