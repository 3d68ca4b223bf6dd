"""The bulk calls (Scorer.score_many with a cutoff, extract, extract_one,
cdist) against brute force over score(): ties, limits, empty and one-name
lists, every kind of iterable, every thread count alike; their arguments;
and a long cdist stopped by a signal."""
import os
import random
import signal
import subprocess
import sys
import textwrap

import numpy
import pandas
import pytest

import namescore

REFERENCE = "Ivan Petrov"


def generated_names(count, seed):
    """Names near the reference and far from it, many of equal score."""
    rng = random.Random(seed)
    parts = ["Ivan", "ivan", "Petrov", "PETROV", "Petrova", "Anna", "Smith",
             "Иван", "Петров", "Iван", "I", ""]
    names = []
    for _ in range(count):
        name = " ".join(rng.choice(parts) for _ in range(rng.randrange(0, 4)))
        names.append(name.encode("cp1251") if rng.random() < 0.3 else name)
    return names


NAMES = generated_names(3000, seed=1)
# More than two blocks of 4096, as the calls take the names on one thread.
MANY_NAMES = generated_names(9000, seed=4)


def brute_force_extract(reference, names, limit, cutoff, scan_limit=255):
    scored = [(name, namescore.score(reference, name, scan_limit), i)
              for i, name in enumerate(names)]
    kept = [match for match in scored if match[1] >= cutoff]
    kept.sort(key=lambda match: (-match[1], match[2]))
    return kept if limit is None else kept[:limit]


@pytest.mark.parametrize("names", [NAMES, MANY_NAMES, NAMES[:1], [],
                                   ["Ivan"] * 7, NAMES[:40] * 3],
                         ids=["many", "blocks", "one", "none", "all equal",
                              "repeated"])
@pytest.mark.parametrize("cutoff", [0, 1, 40, 80, 93, 100])
def test_bulk_calls_are_brute_force_over_score(names, cutoff):
    scorer = namescore.Scorer(REFERENCE)
    scores = [namescore.score(REFERENCE, name) for name in names]
    assert scorer.score_many(names, score_cutoff=cutoff) == \
        [score if score >= cutoff else 0 for score in scores]
    for limit in [0, 1, 3, 10, 4096, 4097, len(names), len(names) + 5,
                  2**63 - 1, 2**63, 2**64, 2**100, None]:
        assert scorer.extract(names, limit=limit, score_cutoff=cutoff) == \
            brute_force_extract(REFERENCE, names, limit, cutoff)
    best = brute_force_extract(REFERENCE, names, 1, cutoff)
    assert scorer.extract_one(names, score_cutoff=cutoff) == \
        (best[0] if best else None)
    references = [REFERENCE, "Anna Smith", "", "Петров"] + names[:5]
    matrix = namescore.cdist(references, names, score_cutoff=cutoff)
    assert matrix.dtype == numpy.uint8
    assert matrix.shape == (len(references), len(names))
    assert matrix.tolist() == [
        [namescore.score(r, n, score_cutoff=cutoff) for n in names]
        for r in references]


def test_defaults_and_what_extract_gives_back():
    scorer = namescore.Scorer(REFERENCE)
    assert scorer.extract(NAMES) == brute_force_extract(REFERENCE, NAMES, 5, 0)
    assert scorer.score_many(NAMES) == [scorer.score(name) for name in NAMES]
    matches = scorer.extract(NAMES, limit=None)
    assert all(match[0] is NAMES[match[2]] for match in matches)
    assert [type(match) for match in matches] == [tuple] * len(NAMES)


@pytest.mark.parametrize("scan_limit", [-1, 0, 3, 10, 255])
def test_cdist_takes_the_scan_limit_and_the_encoding(scan_limit):
    references = ["École", "Ivan Petrov", "ab"]
    names = ["école", "ECOLE", b"\xe9cole", "ivan petrov"]
    matrix = namescore.cdist(references, names, scan_limit=scan_limit,
                             encoding="cp1252")
    assert matrix.tolist() == [
        [namescore.score(r, n, scan_limit, "cp1252") for n in names]
        for r in references]
    assert namescore.cdist([], names, encoding="cp1252").shape == (0, 4)
    assert namescore.cdist(references, [], encoding="cp1252").shape == (3, 0)
    assert namescore.cdist([], []).shape == (0, 0)


def test_score_cutoff_in_the_single_calls():
    scorer = namescore.Scorer(REFERENCE)
    for name in NAMES[:300]:
        score = namescore.score(REFERENCE, name)
        for cutoff in (0, score, score + 1, 100):
            expected = score if score >= cutoff else 0
            assert namescore.score(REFERENCE, name, score_cutoff=cutoff) == expected
            assert scorer.score(name, score_cutoff=cutoff) == expected


@pytest.mark.parametrize("workers", [2, 8, -1])
def test_every_thread_count_gives_the_same(workers):
    names = generated_names(50_000, seed=2)
    references = generated_names(30, seed=3)
    scorer = namescore.Scorer(REFERENCE)
    for cutoff in (0, 80):
        assert scorer.score_many(names, score_cutoff=cutoff, workers=workers) == \
            scorer.score_many(names, score_cutoff=cutoff, workers=1)
        for limit in (10, 2**100, None):
            assert scorer.extract(names, limit=limit, score_cutoff=cutoff,
                                  workers=workers) == \
                scorer.extract(names, limit=limit, score_cutoff=cutoff, workers=1)
        assert scorer.extract_one(names, score_cutoff=cutoff, workers=workers) == \
            scorer.extract_one(names, score_cutoff=cutoff)
        assert (namescore.cdist(references, names, score_cutoff=cutoff,
                                workers=workers) ==
                namescore.cdist(references, names, score_cutoff=cutoff)).all()


TEXTS = ["Ivan Petrov", "Иван Петров", "ivan", "", "Petrov Ivan", "Ivan"]
ITERABLES = {
    "list": list,
    "tuple": tuple,
    "generator": lambda names: (name for name in names),
    "dict keys": lambda names: dict.fromkeys(names).keys(),
    "numpy str_": lambda names: numpy.array(names),
    "numpy object": lambda names: numpy.array(names, dtype=object),
    "numpy bytes_": lambda names: numpy.array([n.encode("cp1251") for n in names]),
    "pandas Series": pandas.Series,
    "pandas Series of bytes": lambda names: pandas.Series(
        [n.encode("cp1251") for n in names]),
}


@pytest.mark.parametrize("kind", ITERABLES)
def test_names_may_be_any_iterable(kind):
    make = ITERABLES[kind]
    scorer = namescore.Scorer(REFERENCE)
    expected = scorer.score_many(TEXTS)
    assert scorer.score_many(make(TEXTS)) == expected
    matches = scorer.extract(make(TEXTS), limit=None)
    assert [(score, index) for _, score, index in matches] == \
        [(score, index) for _, score, index in scorer.extract(TEXTS, limit=None)]
    assert [name for name, _, _ in matches] == [list(make(TEXTS))[i] for _, _, i in matches]
    assert scorer.extract_one(make(TEXTS))[1:] == scorer.extract_one(TEXTS)[1:]
    assert namescore.cdist(make(TEXTS), make(TEXTS)).tolist() == \
        namescore.cdist(TEXTS, TEXTS).tolist()


SCORER = namescore.Scorer(REFERENCE)
CALLS = {
    "score_many": lambda names=TEXTS, **kw: SCORER.score_many(names, **kw),
    "extract": lambda names=TEXTS, **kw: SCORER.extract(names, **kw),
    "extract_one": lambda names=TEXTS, **kw: SCORER.extract_one(names, **kw),
    "cdist": lambda names=TEXTS, **kw: namescore.cdist(TEXTS, names, **kw),
    "cdist references": lambda names=TEXTS, **kw: namescore.cdist(names, TEXTS, **kw),
}
BAD_ARGUMENTS = [
    ({"score_cutoff": -1}, ValueError, "score_cutoff must be None or from 0 to 100, not -1"),
    ({"score_cutoff": 101}, ValueError, "score_cutoff must be None or from 0 to 100, not 101"),
    ({"score_cutoff": 2**70}, ValueError, "score_cutoff must be None or from 0 to 100"),
    ({"score_cutoff": 100.5}, ValueError, "score_cutoff must be None or from 0 to 100, not 100.5"),
    ({"score_cutoff": -0.5}, ValueError, "score_cutoff must be None or from 0 to 100, not -0.5"),
    ({"score_cutoff": float("nan")}, ValueError, "score_cutoff must be None or from 0 to 100, not nan"),
    ({"score_cutoff": "50"}, TypeError, "score_cutoff must be an integer, not str"),
    ({"workers": 0}, ValueError, r"workers must be -1 \(every core\) or a count of threads of at least 1, not 0"),
    ({"workers": -2}, ValueError, "workers must be -1 .* not -2"),
    ({"workers": 2**32}, ValueError, "workers must be -1 .* not 4294967296"),
    ({"workers": "2"}, TypeError, "workers must be an integer, not str"),
]
LIMIT_ARGUMENTS = [
    ({"limit": -1}, ValueError, "limit must be None or at least 0, not -1$"),
    ({"limit": -2**100}, ValueError, f"limit must be None or at least 0, not {-2**100}$"),
    ({"limit": 1.5}, TypeError, "limit must be an integer, not float"),
    ({"limit": "5"}, TypeError, "limit must be an integer, not str"),
]


@pytest.mark.parametrize("call", CALLS)
def test_bad_arguments_raise_naming_the_argument(call):
    bad = BAD_ARGUMENTS + (LIMIT_ARGUMENTS if call == "extract" else [])
    for arguments, error, message in bad:
        with pytest.raises(error, match=message):
            CALLS[call](**arguments)
    what = "references" if call == "cdist references" else "names"
    for one_text in ("Ivan", b"Ivan", bytearray(b"Ivan")):
        with pytest.raises(TypeError, match=f"{what} must be an iterable of names, not one"):
            CALLS[call](one_text)
    with pytest.raises(TypeError, match="'int' object is not iterable"):
        CALLS[call](5)
    with pytest.raises(TypeError, match=fr"{what}\[2\] must be str or a bytes-like object, not int"):
        CALLS[call](pandas.Series(["a", "b", 5]))
    with pytest.raises(UnicodeEncodeError):
        CALLS[call](TEXTS * 1000 + ["中"])
    with pytest.raises(TypeError):       # positional after names
        CALLS[call](TEXTS, 5)


def test_cdist_argument_errors():
    with pytest.raises(LookupError):
        namescore.cdist(TEXTS, TEXTS, encoding="no-such-code-page")
    with pytest.raises(OverflowError, match="scan_limit must be from"):
        namescore.cdist(TEXTS, TEXTS, scan_limit=2**31)
    with pytest.raises(ValueError, match="score_cutoff"):
        namescore.score("a", "a", score_cutoff=101)
    with pytest.raises(ValueError, match="score_cutoff"):
        SCORER.score("a", score_cutoff=-1)


def test_the_module_imports_without_numpy(tmp_path):
    # numpy hidden: everything but cdist works, and cdist says what it needs.
    (tmp_path / "numpy.py").write_text("raise ImportError('no numpy here')\n")
    code = textwrap.dedent("""
        import namescore, sys
        assert "numpy" not in sys.modules
        scorer = namescore.Scorer("Ivan")
        assert scorer.extract(["ivan", "x"]) == [("ivan", 80, 0), ("x", 0, 1)]
        try:
            namescore.cdist(["a"], ["a"])
        except ImportError as error:
            assert "cdist needs numpy" in str(error), error
        else:
            raise AssertionError("cdist without numpy")
    """)
    path = os.pathsep.join([str(tmp_path)] + sys.path)
    subprocess.run([sys.executable, "-c", code], check=True,
                   env=dict(os.environ, PYTHONPATH=path))


# What every child below checks last: after the interrupt, cdist works and
# gives the right matrix.
CDIST_STILL_WORKS = """
small = ["Ivan Petrov", "ivan petrof", "Petrov Ivan", "x"]
assert namescore.cdist(small, small).tolist() == [
    [namescore.score(a, b) for b in small] for a in small]
"""

# A cdist that would take minutes on one or two threads (long random texts
# score slowly), stopped by SIGINT sent to the main thread once the call is
# in its work: its names are all read (the generator is spent) and the main
# thread is out of Python code, in the call. It must end in
# KeyboardInterrupt, and the interpreter carry on.
INTERRUPTED = """
import random, signal, sys, threading, time
import namescore
signal.signal(signal.SIGINT, signal.default_int_handler)  # whatever the parent ignores
rng = random.Random(1)
texts = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz ") for _ in range(255))
         for _ in range(20000)]
main = threading.main_thread().ident
names_read = threading.Event()

def names():
    yield from texts
    names_read.set()

def call():
    namescore.cdist(texts[:1000], names(), workers={workers})

def interrupt_the_work():
    names_read.wait()
    while sys._current_frames()[main].f_code is not call.__code__:
        time.sleep(0.001)
    signal.pthread_kill(main, signal.SIGINT)

threading.Thread(target=interrupt_the_work, daemon=True).start()
try:
    call()
except KeyboardInterrupt:
    print("interrupted")
""" + CDIST_STILL_WORKS


@pytest.mark.parametrize("workers", [1, 2])
def test_a_long_cdist_stops_on_a_signal(workers):
    # The child's whole matrix takes minutes; the guard ends a child that
    # did not stop long before that.
    child = subprocess.run([sys.executable, "-c",
                            INTERRUPTED.format(workers=workers)],
                           capture_output=True, text=True, timeout=60)
    assert child.returncode == 0, child.stderr
    assert child.stdout == "interrupted\n"


# The first cdist's import of numpy meets, as it reaches its {at}th
# submodule, SIGINT (Ctrl-C: held back until numpy is whole, then raised),
# or a KeyboardInterrupt raised there (as another signal's handler may), or
# an ImportError (as numpy makes of an exception in its extension's import):
# the import is undone. Either way the call ends in the exception, and the
# next one works.
IMPORT_INTERRUPTED = """
import signal, sys, warnings
import namescore
signal.signal(signal.SIGINT, signal.default_int_handler)  # whatever the parent ignores

class Interrupt:
    seen = 0
    def find_spec(self, name, path=None, target=None):
        if name.startswith("numpy."):
            Interrupt.seen += 1
            if Interrupt.seen == {at}:
                sys.meta_path.remove(self)
                {interrupt}
        return None

sys.meta_path.insert(0, Interrupt())
try:
    namescore.cdist(["a"], ["a"])
except {raised}:
    pass
else:
    raise AssertionError("no {raised}")
numpy_modules = [name for name in sys.modules if name.split(".")[0] == "numpy"]
print(bool(numpy_modules), "numpy" in sys.modules and
      hasattr(sys.modules["numpy"], "ndarray"))
# The import undone, numpy warns that it is imported a second time.
warnings.simplefilter("ignore")
""" + CDIST_STILL_WORKS


@pytest.mark.parametrize("interrupt, raised, numpy_left", [
    ("signal.raise_signal(signal.SIGINT)", "KeyboardInterrupt", "True True"),
    ("raise KeyboardInterrupt", "KeyboardInterrupt", "False False"),
    ("raise ImportError('halfway')", "ImportError", "False False")])
@pytest.mark.parametrize("at", [1, 20])
def test_an_interrupt_in_the_import_of_numpy_leaves_it_whole_or_gone(
        interrupt, raised, numpy_left, at):
    child = subprocess.run(
        [sys.executable, "-c", IMPORT_INTERRUPTED.format(
            at=at, interrupt=interrupt, raised=raised)],
        capture_output=True, text=True, timeout=60)
    assert child.returncode == 0, child.stderr
    assert child.stdout == numpy_left + "\n"
