"""Every call of namescore, typed: `mypy --strict` must pass on this file
with the installed package's types, and it runs as it reads."""
import copy
import mmap
import pickle
from typing import Optional

import numpy
import numpy.typing

import namescore

version: str = namescore.__version__
one: int = namescore.score("Ivan Petrov", b"ivan petrov")
one = namescore.score(bytearray(b"Ivan"), memoryview(b"ivan"), 10, "cp1251")
one = namescore.score("Ivan", "ivan", scan_limit=5, encoding="cp1252", score_cutoff=50)

scorer = namescore.Scorer("Ivan Petrov", scan_limit=255, encoding="cp1251")
scorer = namescore.Scorer(b"Ivan Petrov")
with mmap.mmap(-1, 4) as mapped:
    mapped.write(b"Ivan")
    one = scorer.score(mapped)
one = scorer.score("ivan", score_cutoff=80)
scores: list[int] = scorer.score_many(["Ivan", b"ivan", bytearray(b"x")])
scores = scorer.score_many((name for name in ("a", "b")), score_cutoff=80, workers=-1)

names = ["Ivan Petrov", "Petrov", "Anna"]
best: list[tuple[str, int, int]] = scorer.extract(names)
best = scorer.extract(names, limit=None, score_cutoff=50, workers=2)
best = scorer.extract(names, limit=2)
first: Optional[tuple[str, int, int]] = scorer.extract_one(names, score_cutoff=90)
raw: list[tuple[bytes, int, int]] = scorer.extract([b"Ivan", b"Petrov"], limit=1)
assert [index for _, _, index in best] == [0, 1]

matrix: numpy.typing.NDArray[numpy.uint8] = namescore.cdist(
    ["Ivan Petrov", b"Anna"], names, scan_limit=10, score_cutoff=0, workers=-1,
    encoding="cp1251")
assert matrix.shape == (2, 3)

reference: bytes = scorer.reference
scan_limit: int = scorer.scan_limit
encoding: str = scorer.encoding

restored: namescore.Scorer = pickle.loads(pickle.dumps(scorer))
copied: namescore.Scorer = copy.deepcopy(scorer)
state = scorer.__getstate__()
fresh = namescore.Scorer.__new__(namescore.Scorer)
fresh.__setstate__(state)
assert fresh.reference == reference == restored.reference == copied.reference

prepared = namescore.Names(names, encoding="cp1251", workers=-1)
prepared = namescore.Names(numpy.array([b"Ivan", b"Anna"]))
prepared = namescore.Names(names)
count: int = len(prepared)
item: str | bytes | None = prepared[0]
scores = scorer.score_many(prepared, score_cutoff=80, workers=2)
prepared_best: list[tuple[str | bytes, int, int]] = scorer.extract(prepared, limit=2)
one_found: Optional[tuple[str | bytes, int, int]] = scorer.extract_one(prepared)
matrix = namescore.cdist(prepared, names, score_cutoff=80)
matrix = namescore.cdist(names, prepared)
restored_names: namescore.Names = pickle.loads(pickle.dumps(prepared))
assert [restored_names[i] for i in range(len(restored_names))] == names
names_encoding: str = prepared.encoding
prepared_best = namescore.extract("Ivan", prepared, limit=2, score_cutoff=50.5)
one_found = namescore.extract_one("Ivan", prepared)
# The calls of 1.2: pairs, duplicates and their groups, rows, and extract
# with the keys of a mapping.
found: namescore.Pairs = namescore.pairs(names, names, score_cutoff=80, workers=2)
queries: numpy.typing.NDArray[numpy.intp] = found.query
found = namescore.duplicates(names + [None], score_cutoff=80.5, scan_limit=10)
labels: numpy.typing.NDArray[numpy.intp] = namescore.groups(found, len(names) + 1)
labels = namescore.groups(([0, 1], [1, 2]), 3)
rows: numpy.typing.NDArray[numpy.uint8] = namescore.cpdist(names, names, score_cutoff=None)
found = namescore.pairs(names, prepared, score_cutoff=80)
found = namescore.duplicates(prepared, score_cutoff=80, workers=-1)
rows = namescore.cpdist(prepared, names)
positional: list[tuple[str, int, int]] = namescore.extract("Ivan", names, limit=None)
keyed: list[tuple[str, int, str]] = namescore.extract(
    "Ivan", {"a": "Ivan", "b": None}, score_cutoff=50.5, workers=-1)
one_keyed: Optional[tuple[str, int, str]] = namescore.extract_one("Ivan", {"a": "Ivan"})
streamed: list[tuple[bytes, int, int]] = list(
    namescore.extract_iter(b"Ivan", iter([b"ivan", b"anna"]), score_cutoff=10))
assert [key for _, _, key in keyed] == ["a"] and one_keyed == ("Ivan", 80, "a")
assert streamed == [(b"ivan", 80, 0), (b"anna", 20, 1)]
lenient = namescore.Scorer("Ivan 中", encoding_errors="replace")
errors: str = lenient.encoding_errors
one = namescore.score("中", "a", encoding_errors="ignore")
