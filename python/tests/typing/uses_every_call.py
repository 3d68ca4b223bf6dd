"""Every call of namescore, typed: `mypy --strict` must pass on this file
with the installed package's types, and it runs as it reads."""
import copy
import mmap
import pickle

import namescore

version: str = namescore.__version__
one: int = namescore.score("Ivan Petrov", b"ivan petrov")
one = namescore.score(bytearray(b"Ivan"), memoryview(b"ivan"), 10, "cp1251")
one = namescore.score("Ivan", "ivan", scan_limit=5, encoding="cp1252")

scorer = namescore.Scorer("Ivan Petrov", scan_limit=255, encoding="cp1251")
scorer = namescore.Scorer(b"Ivan Petrov")
with mmap.mmap(-1, 4) as mapped:
    mapped.write(b"Ivan")
    one = scorer.score(mapped)
one = scorer.score("ivan")
scores: list[int] = scorer.score_many(["Ivan", b"ivan", bytearray(b"x")])
scores = scorer.score_many(name for name in ("a", "b"))
reference: bytes = scorer.reference
scan_limit: int = scorer.scan_limit
encoding: str = scorer.encoding

restored: namescore.Scorer = pickle.loads(pickle.dumps(scorer))
copied: namescore.Scorer = copy.deepcopy(scorer)
state = scorer.__getstate__()
fresh = namescore.Scorer.__new__(namescore.Scorer)
fresh.__setstate__(state)
assert fresh.reference == reference == restored.reference == copied.reference
