"""namescore.Names, names prepared once: every bulk call on it gives what it
gives on the plain list (ties, limits, cutoffs, empty lists, duplicates, a
name of 0 and of 300 characters, every thread count), from every kind of
iterable; its names by index; pickling; bad input; Ctrl-C."""
import copy
import pickle
import random
import subprocess
import sys

import numpy
import pandas
import pytest

import namescore

REFERENCE = "Ivan Petrov"


def generated_names(count, seed):
    """Str names near the reference and far from it, many of equal score,
    duplicates, an empty name and one of 300 characters."""
    rng = random.Random(seed)
    parts = ["Ivan", "ivan", "Petrov", "PETROV", "Petrova", "Anna", "Smith",
             "Иван", "Петров", "I", ""]
    names = ["", "x" * 300, " Ivan Petrov ", "Ivan Petrov"]
    while len(names) < count:
        names.append(" ".join(rng.choice(parts)
                              for _ in range(rng.randrange(0, 4))))
    return names


NAMES = generated_names(3000, seed=1)
BYTES = [name.encode("cp1251") for name in NAMES]


@pytest.mark.parametrize("workers", [1, 2, 8])
@pytest.mark.parametrize("names", [NAMES, BYTES, [], ["Ivan"]],
                         ids=["str", "bytes", "empty", "one"])
def test_every_bulk_call_is_the_call_on_the_plain_list(names, workers):
    prepared = namescore.Names(names, workers=workers)
    assert len(prepared) == len(names)
    for scan_limit in (255, 4):
        scorer = namescore.Scorer(REFERENCE, scan_limit)
        for cutoff in (0, 60, 80, 100):
            assert (scorer.score_many(prepared, score_cutoff=cutoff,
                                      workers=workers)
                    == scorer.score_many(names, score_cutoff=cutoff))
            for limit in (1, 3, None):
                assert (scorer.extract(prepared, limit=limit,
                                       score_cutoff=cutoff, workers=workers)
                        == scorer.extract(names, limit=limit,
                                          score_cutoff=cutoff))
            assert (scorer.extract_one(prepared, score_cutoff=cutoff)
                    == scorer.extract_one(names, score_cutoff=cutoff))
    references = names[:7]
    prepared_references = namescore.Names(references)
    for cutoff in (0, 80):
        expected = namescore.cdist(references, names, score_cutoff=cutoff)
        for rows, columns in ((prepared_references, prepared),
                              (references, prepared),
                              (prepared_references, names)):
            matrix = namescore.cdist(rows, columns, score_cutoff=cutoff,
                                     workers=workers)
            assert matrix.dtype == numpy.uint8
            assert matrix.shape == expected.shape
            assert (matrix == expected).all()


def test_any_iterable_array_or_series_makes_the_same_list():
    scorer = namescore.Scorer(REFERENCE)
    expected = scorer.extract(NAMES, limit=20, score_cutoff=50)
    for names in (tuple(NAMES), (name for name in NAMES),
                  numpy.array(NAMES), numpy.array(NAMES, dtype=object),
                  pandas.Series(NAMES)):
        prepared = namescore.Names(names)
        assert [prepared[i] for i in range(len(prepared))] == NAMES
        assert scorer.extract(prepared, limit=20, score_cutoff=50) == expected
    # A numpy array of bytes is read from its buffer; numpy drops the
    # trailing zero bytes of its elements, and so does the list.
    array = numpy.array(BYTES + [b"ivan\0"], dtype="S")
    prepared = namescore.Names(array)
    assert [prepared[i] for i in range(len(prepared))] == BYTES + [b"ivan"]
    assert (scorer.extract(prepared, limit=20, score_cutoff=50)
            == scorer.extract(BYTES, limit=20, score_cutoff=50))
    assert len(namescore.Names(numpy.array([], dtype="S3"))) == 0


def test_names_come_back_as_given_by_index():
    prepared = namescore.Names(["Ivan", "Иван", ""], encoding="cp1251")
    assert prepared.encoding == "cp1251"
    assert (prepared[0], prepared[1], prepared[-1]) == ("Ivan", "Иван", "")
    assert list(prepared) == ["Ivan", "Иван", ""]
    assert namescore.Names([b"Ivan", bytearray(b"x")])[1] == b"x"
    # A list of both kinds gives bytes.
    assert namescore.Names(["Ivan", b"x"])[0] == b"Ivan"
    with pytest.raises(IndexError):
        prepared[3]
    with pytest.raises(IndexError):
        prepared[-4]
    with pytest.raises(TypeError, match="index"):
        prepared["0"]
    assert repr(prepared) == "<namescore.Names of 3 names>"


@pytest.mark.parametrize("protocol", range(pickle.HIGHEST_PROTOCOL + 1))
def test_a_list_pickles_and_copies_whole(protocol):
    scorer = namescore.Scorer(REFERENCE)
    for names in (NAMES, BYTES, []):
        prepared = namescore.Names(names, encoding="cp1251")
        for restored in (pickle.loads(pickle.dumps(prepared, protocol)),
                         copy.deepcopy(prepared)):
            assert [restored[i] for i in range(len(restored))] == names
            assert restored.encoding == "cp1251"
            assert (scorer.extract(restored, limit=5, score_cutoff=60)
                    == scorer.extract(names, limit=5, score_cutoff=60))


def test_none_and_nan_are_missing_as_in_a_plain_list():
    names = [None, "Ivan Petrov", float("nan"), "", "ivan petrof", None]
    prepared = namescore.Names(names)
    assert [prepared[i] for i in range(len(prepared))] == [
        None, "Ivan Petrov", None, "", "ivan petrof", None]
    scorer = namescore.Scorer(REFERENCE)
    for restored in (prepared, pickle.loads(pickle.dumps(prepared))):
        for cutoff in (0, 80):
            assert (scorer.score_many(restored, score_cutoff=cutoff)
                    == scorer.score_many(names, score_cutoff=cutoff))
            for limit in (1, 2, 3, None):
                assert (scorer.extract(restored, limit=limit,
                                       score_cutoff=cutoff)
                        == scorer.extract(names, limit=limit,
                                          score_cutoff=cutoff))
                assert (namescore.extract(REFERENCE, restored, limit=limit,
                                          score_cutoff=cutoff)
                        == namescore.extract(REFERENCE, names, limit=limit,
                                             score_cutoff=cutoff))
            assert (namescore.cdist([REFERENCE], restored,
                                    score_cutoff=cutoff).tolist()
                    == namescore.cdist([REFERENCE], names,
                                       score_cutoff=cutoff).tolist())
        assert scorer.extract_one(restored) == ("Ivan Petrov", 93, 1)
    only_missing = namescore.Names([None, float("nan")])
    assert scorer.extract(only_missing, limit=None) == []
    assert scorer.score_many(only_missing) == [0, 0]


def test_encoding_errors_as_for_the_other_calls():
    names = ["Ivan 中", "Anna"]
    with pytest.raises(UnicodeEncodeError):
        namescore.Names(names)
    for errors in ("replace", "ignore"):
        prepared = namescore.Names(names, encoding_errors=errors)
        scorer = namescore.Scorer(REFERENCE)
        assert (scorer.score_many(prepared)
                == namescore.Scorer(REFERENCE, encoding_errors=errors)
                .score_many(names))
    with pytest.raises(ValueError, match="encoding_errors"):
        namescore.Names(names, encoding_errors="surrogateescape")


def test_a_broken_state_raises():
    restore = namescore._restore_names
    with pytest.raises(ValueError, match="lengths"):
        restore(b"ab", (5).to_bytes(8, "little"), "cp1251", False)
    with pytest.raises(ValueError, match="lengths"):
        restore(b"ab", b"\x01", "cp1251", False)
    with pytest.raises(ValueError, match="add up"):
        restore(b"ab", (1).to_bytes(8, "little"), "cp1251", False)
    with pytest.raises(TypeError):
        restore("ab", b"", "cp1251", False)
    two = (0).to_bytes(8, "little") * 2
    for missing in ((0).to_bytes(8, "little") * 2, (2).to_bytes(8, "little"),
                    b"\x00"):
        with pytest.raises(ValueError, match="missing"):
            restore(b"", two, "cp1251", False, missing)
    with pytest.raises(ValueError, match="missing"):
        restore(b"a", (1).to_bytes(8, "little"), "cp1251", False,
                (0).to_bytes(8, "little"))
    assert list(restore(b"ab", (2).to_bytes(8, "little"), "cp1251", True)) \
        == ["ab"]


def test_bad_input_raises_before_any_work():
    with pytest.raises(TypeError, match=r"names\[1\]"):
        namescore.Names(["a", 1])
    with pytest.raises(UnicodeEncodeError):
        namescore.Names(["a", "\u4e00"])
    with pytest.raises(TypeError, match="names"):
        namescore.Names("Ivan")
    with pytest.raises(TypeError):
        namescore.Names(5)
    with pytest.raises(ValueError, match="workers"):
        namescore.Names(["a"], workers=0)
    with pytest.raises(TypeError, match="workers"):
        namescore.Names(["a"], workers="2")
    with pytest.raises(LookupError):
        namescore.Names(["a"], encoding="no-such-codec")
    with pytest.raises(TypeError):
        namescore.Names(["a"], "cp1251")
    # A list whose __init__ never ran is refused by every call, not used.
    empty = namescore.Names.__new__(namescore.Names)
    scorer = namescore.Scorer(REFERENCE)
    for call in (lambda: len(empty), lambda: empty[0],
                 lambda: scorer.score_many(empty),
                 lambda: scorer.extract(empty),
                 lambda: namescore.cdist(empty, ["a"]),
                 lambda: pickle.dumps(empty)):
        with pytest.raises(TypeError, match="not initialised"):
            call()
    assert repr(empty) == "<namescore.Names, not initialised>"
    with pytest.raises(ValueError, match="score_cutoff"):
        scorer.score_many(namescore.Names(["a"]), score_cutoff=101)


# Names made from a long generator, stopped by SIGINT sent to the
# main thread from a timer thread: KeyboardInterrupt, and the interpreter
# carries on.
INTERRUPTED = """
import itertools, signal, threading
import namescore
main = threading.main_thread().ident
threading.Timer(0.05, signal.pthread_kill, (main, signal.SIGINT)).start()
try:
    namescore.Names(("name %d" % i for i in range(3000000)), workers=2)
except KeyboardInterrupt:
    print("interrupted")
assert list(namescore.Names(["ab"])) == ["ab"]
"""


def test_ctrl_c_stops_the_making():
    child = subprocess.run([sys.executable, "-c", INTERRUPTED],
                           capture_output=True, text=True, timeout=60)
    assert child.returncode == 0, child.stderr
    assert child.stdout == "interrupted\n"
