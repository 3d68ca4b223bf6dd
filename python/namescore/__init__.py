"""The similarity score of the namescore batch tool: how much of one text is
found again in another, from 0 to 100.

Texts are bytes-like objects (bytes, bytearray, memoryview, mmap, numpy
bytes_ or any other buffer of single bytes), scored as their bytes, or str,
encoded with `encoding` (Windows-1251 by default). Both texts are trimmed of
the bytes 0-32 at their ends, as the batch run does. A score below
`score_cutoff` is given as 0; a cutoff is None (none), an int or a float
from 0 to 100, a float rounded up to the next whole score. Every call that
takes `encoding` takes `encoding_errors` too: "strict" (a character the
encoding lacks raises UnicodeEncodeError), "replace" or "ignore", as
str.encode has them.

    score(a, b, scan_limit=255, encoding="cp1251", *, score_cutoff=0) -> int
    Scorer(reference, scan_limit=255, encoding="cp1251")
        .score(name, *, score_cutoff=0) -> int
        .score_many(names, *, score_cutoff=0, workers=1) -> list[int]
        .extract(names, *, limit=5, score_cutoff=0, workers=1)
            -> list[(name, score, index)], best first
        .extract_one(names, *, score_cutoff=0, workers=1)
            -> (name, score, index) or None
    extract(query, choices, *, scan_limit=255, limit=5, score_cutoff=None,
            workers=1, encoding="cp1251") -> list[(choice, score, key)]
    extract_one(query, choices, ...) -> (choice, score, key) or None
    extract_iter(query, choices, ...) -> iterator of (choice, score, key)
    cdist(references, names, *, scan_limit=255, score_cutoff=0, workers=1,
          encoding="cp1251") -> numpy.ndarray of uint8
    Names(names, *, encoding="cp1251", encoding_errors="strict", workers=1)
        names prepared once: every bulk call takes them in place of a list
    cpdist(a, b, *, ...) -> numpy.ndarray of uint8, a[i] against b[i]
    pairs(queries, choices, *, score_cutoff, ...) -> Pairs
    duplicates(names, *, score_cutoff, ...) -> Pairs
    groups(pairs, count) -> numpy.ndarray of intp, a group label per name

`names` is any iterable of texts: a list, a generator, a numpy array, a
pandas Series. None and float NaN among them are never matched: the bulk
calls skip them (a score of 0 where every name has a place). The bulk calls
score without the GIL on `workers` threads (-1: every core), and stop with
KeyboardInterrupt on Ctrl-C. Only the calls that return arrays need numpy.

help() shows each call's types as the stubs (__init__.pyi) declare them,
each overload in turn, in the stubs' names: _Text is str | ReadableBuffer
(a bytes-like object), _Cutoff SupportsIndex | float | None, _Errors
Literal["strict", "replace", "ignore"], _Name the type of the names given,
_Keyed[_Key, ...] a mapping or a Series, with keys or labels of type _Key,
_Indexes an array or an iterable of indexes, _State and _NamesState what
Scorer and Names pickle as.
"""
# The annotations are the stubs' text, never evaluated: __init__.pyi
# defines the names they use, which are not imported here.
from __future__ import annotations

import math
from typing import Any, NamedTuple

from ._namescore import Names, Scorer, __version__, _restore_names, cdist, cpdist, score
from . import _namescore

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


def _names_from_state(names: bytes, lengths: bytes, encoding: str, text: bool,
                      missing: bytes = b"") -> Names:
    """Restores a pickled Names (pickle finds this function by its name)."""
    return _restore_names(names, lengths, encoding, text, missing)


# The names of a block of extract_iter, scored at once.
_BLOCK = 4096


class Pairs(NamedTuple):
    """Pairs above a cutoff as three numpy arrays of one length: the index
    of the query (numpy.intp), of the choice (numpy.intp) and their score
    (numpy.uint8), in the order of the query, then the choice.

    As a sparse matrix or a table:

        scipy.sparse.coo_array((p.score, (p.query, p.choice)),
                               shape=(len(queries), len(choices)))
        pandas.DataFrame(p._asdict())
    """

    query: Any
    choice: Any
    score: Any


def pairs(queries: Iterable[_Text | None] | Names,
          choices: Iterable[_Text | None] | Names, *, score_cutoff: _Cutoff,
          scan_limit: SupportsIndex = 255, workers: SupportsIndex = 1,
          encoding: str = "cp1251",
          encoding_errors: _Errors = "strict") -> Pairs:
    """Every pair (q, c) of a query and a choice whose score(queries[q],
    choices[c], scan_limit, encoding) is at least score_cutoff (None: above
    0), as Pairs, without a matrix: the memory grows with the pairs found.
    None and NaN are in no pair. Either list may be Names, prepared once.
    Scores on `workers` threads (-1: every core) without holding the GIL;
    needs numpy."""
    return Pairs(*_namescore._pairs(queries, choices, score_cutoff,
                                    scan_limit, workers, encoding,
                                    encoding_errors))


def duplicates(names: Iterable[_Text | None] | Names, *,
               score_cutoff: _Cutoff,
               scan_limit: SupportsIndex = 255, workers: SupportsIndex = 1,
               encoding: str = "cp1251",
               encoding_errors: _Errors = "strict") -> Pairs:
    """Every pair (i, j) with i < j of one list whose score(names[i],
    names[j], ...) is at least score_cutoff, as Pairs (query i, choice j),
    each unordered pair scored once. The earlier name is the reference:
    for names of equal length the reference is the text scanned, so the two
    orders can score differently. `names` may be Names. Otherwise as
    pairs()."""
    return Pairs(*_namescore._duplicates(names, score_cutoff, scan_limit,
                                         workers, encoding, encoding_errors))


def groups(pairs: Pairs | tuple[_Indexes, _Indexes]
           | tuple[_Indexes, _Indexes, Any],
           count: SupportsIndex) -> numpy.typing.NDArray[numpy.intp]:
    """The group of each of `count` names that `pairs` link, directly or
    through other names, as a numpy array of intp: the smallest index of
    the group; a name of no pair is its own. `pairs` is Pairs, or any two
    (or three) sequences of indexes, the first two taken as the pairs' two
    names. ValueError for an index not from 0 to count - 1."""
    import numpy

    if len(pairs) < 2:
        raise TypeError("groups() takes pairs as Pairs or two arrays of indexes")
    indexes = []
    for which in (0, 1):
        array = numpy.asarray(pairs[which])
        if array.size == 0:
            array = array.astype(numpy.intp)
        if array.ndim != 1 or array.dtype.kind not in "iu":
            raise TypeError(
                "groups() takes pairs whose indexes are one-dimensional "
                f"arrays of integers, not {array.dtype} of shape {array.shape}")
        if array.size and array.min() < 0:
            raise ValueError(
                f"a pair's index is not below count ({count}), the number "
                "of names: it is negative")
        indexes.append(numpy.ascontiguousarray(array, dtype=numpy.intp))
    return _namescore._groups(indexes[0], indexes[1], count)


def _missing(choice):
    """Whether a choice is one that no call matches: None or a float NaN."""
    return choice is None or (isinstance(choice, float) and math.isnan(choice))


def _keyed(choices):
    """Whether choices give a key or a label for each choice: a mapping, a
    pandas Series or anything else with items()."""
    return hasattr(choices, "items") and not isinstance(choices, (str, bytes))


def _values(choices):
    """The choices to score: the values of a mapping, those of a Series."""
    if not _keyed(choices):
        return choices
    values = getattr(choices, "values", None)
    if callable(values):
        return values()
    return choices


def _with_keys(choices, found):
    """The (choice, score, index) of `found` as (choice, score, key): the
    mapping's key or the Series' label of the choice at that position."""
    if not _keyed(choices):
        return found
    index = getattr(choices, "index", None)
    if index is not None and not callable(index):
        return [(choice, score, index[position]) for choice, score, position in found]
    wanted = {position for _, _, position in found}
    keys = {}
    for position, key in enumerate(choices.keys()):
        if position in wanted:
            keys[position] = key
    return [(choice, score, keys[position]) for choice, score, position in found]


def _scorer(query, scan_limit, encoding, encoding_errors):
    if query is None:
        raise TypeError("query must be str or a bytes-like object, not None")
    return Scorer(query, scan_limit, encoding, encoding_errors=encoding_errors)


def extract(query: _Text,
            choices: Names | _Keyed[_Key, _Name | None]
            | Iterable[_Name | None], *, scan_limit: SupportsIndex = 255,
            limit: SupportsIndex | None = 5, score_cutoff: _Cutoff = None,
            workers: SupportsIndex = 1, encoding: str = "cp1251",
            encoding_errors: _Errors = "strict"
            ) -> (list[tuple[str | bytes, int, int]]
                  | list[tuple[_Name, int, _Key]]
                  | list[tuple[_Name, int, int]]):
    """extract(query: _Text, choices: Names, *, scan_limit: SupportsIndex = 255, limit: SupportsIndex | None = 5, score_cutoff: _Cutoff = None, workers: SupportsIndex = 1, encoding: str = 'cp1251', encoding_errors: _Errors = 'strict') -> list[tuple[str | bytes, int, int]]
    extract(query: _Text, choices: _Keyed[_Key, _Name | None], *, scan_limit: SupportsIndex = 255, limit: SupportsIndex | None = 5, score_cutoff: _Cutoff = None, workers: SupportsIndex = 1, encoding: str = 'cp1251', encoding_errors: _Errors = 'strict') -> list[tuple[_Name, int, _Key]]
    extract(query: _Text, choices: Iterable[_Name | None], *, scan_limit: SupportsIndex = 255, limit: SupportsIndex | None = 5, score_cutoff: _Cutoff = None, workers: SupportsIndex = 1, encoding: str = 'cp1251', encoding_errors: _Errors = 'strict') -> list[tuple[_Name, int, int]]

    The best `limit` choices (None: all) whose score against `query` is
    at least score_cutoff, as a list of (choice, score, key), best score
    first, equal scores in the order given. The key is the mapping's key or
    the Series' label of the choice, else its position. None and NaN are
    skipped."""
    scorer = _scorer(query, scan_limit, encoding, encoding_errors)
    found = scorer.extract(_values(choices), limit=limit,
                           score_cutoff=score_cutoff, workers=workers)
    return _with_keys(choices, found)


def extract_one(query: _Text,
                choices: Names | _Keyed[_Key, _Name | None]
                | Iterable[_Name | None], *, scan_limit: SupportsIndex = 255,
                score_cutoff: _Cutoff = None, workers: SupportsIndex = 1,
                encoding: str = "cp1251", encoding_errors: _Errors = "strict"
                ) -> (tuple[str | bytes, int, int] | tuple[_Name, int, _Key]
                      | tuple[_Name, int, int] | None):
    """extract_one(query: _Text, choices: Names, *, scan_limit: SupportsIndex = 255, score_cutoff: _Cutoff = None, workers: SupportsIndex = 1, encoding: str = 'cp1251', encoding_errors: _Errors = 'strict') -> tuple[str | bytes, int, int] | None
    extract_one(query: _Text, choices: _Keyed[_Key, _Name | None], *, scan_limit: SupportsIndex = 255, score_cutoff: _Cutoff = None, workers: SupportsIndex = 1, encoding: str = 'cp1251', encoding_errors: _Errors = 'strict') -> tuple[_Name, int, _Key] | None
    extract_one(query: _Text, choices: Iterable[_Name | None], *, scan_limit: SupportsIndex = 255, score_cutoff: _Cutoff = None, workers: SupportsIndex = 1, encoding: str = 'cp1251', encoding_errors: _Errors = 'strict') -> tuple[_Name, int, int] | None

    The best choice as extract(..., limit=1) gives it, one (choice,
    score, key), or None when no choice reaches score_cutoff."""
    best = extract(query, choices, scan_limit=scan_limit, limit=1,
                   score_cutoff=score_cutoff, workers=workers,
                   encoding=encoding, encoding_errors=encoding_errors)
    return best[0] if best else None


def extract_iter(query: _Text,
                 choices: _Keyed[_Key, _Name | None] | Iterable[_Name | None],
                 *, scan_limit: SupportsIndex = 255,
                 score_cutoff: _Cutoff = None, workers: SupportsIndex = 1,
                 encoding: str = "cp1251", encoding_errors: _Errors = "strict"
                 ) -> (Iterator[tuple[_Name, int, _Key]]
                       | Iterator[tuple[_Name, int, int]]):
    """extract_iter(query: _Text, choices: _Keyed[_Key, _Name | None], *, scan_limit: SupportsIndex = 255, score_cutoff: _Cutoff = None, workers: SupportsIndex = 1, encoding: str = 'cp1251', encoding_errors: _Errors = 'strict') -> Iterator[tuple[_Name, int, _Key]]
    extract_iter(query: _Text, choices: Iterable[_Name | None], *, scan_limit: SupportsIndex = 255, score_cutoff: _Cutoff = None, workers: SupportsIndex = 1, encoding: str = 'cp1251', encoding_errors: _Errors = 'strict') -> Iterator[tuple[_Name, int, int]]

    Every choice whose score is at least score_cutoff, as (choice, score,
    key) in the order given, from a generator that reads the choices a
    block at a time and holds no more scores than a block's. None and NaN
    are skipped."""
    scorer = _scorer(query, scan_limit, encoding, encoding_errors)
    # The arguments are checked now, not when the first match is asked for.
    scorer.score_many([], score_cutoff=score_cutoff, workers=workers)
    if isinstance(score_cutoff, float):
        least = math.ceil(score_cutoff)
    else:
        least = 0 if score_cutoff is None else int(score_cutoff)
    if isinstance(choices, (str, bytes, bytearray)):
        raise TypeError(
            "choices must be an iterable of names, not one "
            f"{type(choices).__name__}")
    items = choices.items() if _keyed(choices) else enumerate(choices)
    return _scored_blocks(scorer, iter(items), least, workers)


def _scored_blocks(scorer, items, least, workers):
    while True:
        block = [item for _, item in zip(range(_BLOCK), items)]
        if not block:
            return
        scores = scorer.score_many([choice for _, choice in block],
                                   score_cutoff=least, workers=workers)
        for (key, choice), score in zip(block, scores):
            if score >= least and not _missing(choice):
                yield (choice, score, key)
