"""Misuse of the module, each case in a child interpreter of its own: it must
end with a Python exception (exit status 1 and the exception's last line),
or run to its end (status 0), and never with a signal."""
import os
import re
import subprocess
import sys

import pytest

PRELUDE = """
import copy, pickle, namescore
from namescore import Scorer
class Sub(Scorer):
    pass
uninitialised = Scorer.__new__(Scorer)
"""

NOT_INITIALISED = ("TypeError", "this Scorer is not initialised")
OK = None

# (case, code, expected: OK, or the exception's name and a pattern of its
# message).
CASES = []

# Every pickle protocol round-trips a Scorer and a subclass's instance with
# its attributes, and pickles name namescore.Scorer.
for protocol in range(6):
    CASES += [
        (f"pickle protocol {protocol}", f"""
s = Scorer("École", 7, "cp1252")
data = pickle.dumps(s, {protocol})
assert b"namescore" in data and b"_namescore" not in data
t = pickle.loads(data)
assert type(t) is Scorer
assert (t.reference, t.scan_limit, t.encoding) == (b"\\xc9cole", 7, "cp1252")
assert t.score("école") == s.score("école") == 100
""", OK),
        (f"pickle protocol {protocol} of a subclass", f"""
s = Sub("École", 7, "cp1252")
s.tag = ["x"]
t = pickle.loads(pickle.dumps(s, {protocol}))
assert type(t) is Sub and t.tag == ["x"] and t.reference == b"\\xc9cole"
""", OK),
        (f"pickle protocol {protocol} of an uninitialised Scorer",
         f"pickle.dumps(uninitialised, {protocol})", NOT_INITIALISED),
    ]

CASES += [
    ("copy and deepcopy", """
for make in (copy.copy, copy.deepcopy):
    s = Sub("Ivan", 3)
    s.tag = 1
    t = make(s)
    assert type(t) is Sub and t is not s and t.tag == 1
    assert (t.reference, t.scan_limit, t.encoding) == (b"Ivan", 3, "cp1251")
""", OK),
    ("copy of an uninitialised Scorer", "copy.copy(uninitialised)",
     NOT_INITIALISED),
    ("deepcopy of an uninitialised Scorer", "copy.deepcopy(uninitialised)",
     NOT_INITIALISED),
    ("repr of an uninitialised Scorer",
     "assert repr(uninitialised) == '<namescore.Scorer, not initialised>'", OK),
    ("an uninitialised Scorer restored by __setstate__", """
uninitialised.__setstate__((b"Ivan", 3, "cp1251"))
assert uninitialised.score("ivan") == namescore.score("Ivan", "ivan", 3)
""", OK),
    ("a second __init__ leaves the Scorer as it was", """
s = Scorer("a")
s.__init__("b")
assert s.reference == b"a"
""", OK),
    # A subclass works as a Scorer; one whose __init__ forgets Scorer's is
    # refused when made.
    ("a subclass", """
class Named(Scorer):
    def __init__(self, reference, name):
        super().__init__(reference, 5)
        self.name = name
n = Named("Ivan", "x")
expected = namescore.score("Ivan", "ivan", 5)
assert n.score("ivan") == expected and n.score_many(["ivan"]) == [expected]
assert isinstance(n, Scorer) and repr(n).startswith("namescore.Scorer(")
""", OK),
    ("a subclass whose __init__ does not call Scorer's", """
class Forgetful(Scorer):
    def __init__(self):
        pass
Forgetful()
""", ("TypeError", r"__init__\(\) must be called when overriding __init__")),
    ("an uninitialised subclass's instance", "Sub.__new__(Sub).score('a')",
     NOT_INITIALISED),
    ("a method on an object that is no Scorer", "Scorer.score(5, 'a')",
     ("TypeError", "expected a namescore.Scorer, not int")),
    ("a property on an object that is no Scorer", "Scorer.reference.fget('a')",
     ("TypeError", "expected a namescore.Scorer, not str")),
    ("__setstate__ on an object that is no Scorer",
     "Scorer.__setstate__(5, (b'a', 1, 'cp1251'))", ("TypeError", "")),
]

# Every method and property of an uninitialised Scorer.
for call in ["score('a')", "score_many(['a'])", "extract(['a'])",
             "extract_one(['a'])", "reference", "scan_limit", "encoding",
             "__getstate__()", "__reduce__()", "__reduce_ex__(2)"]:
    CASES.append((f"uninitialised .{call}", f"uninitialised.{call}",
                  NOT_INITIALISED))

# __setstate__ with a state of another shape, on an uninitialised Scorer.
for state, expected in [
        ("[b'a', 1, 'cp1251']", ("TypeError", "must be a tuple, not list")),
        ("None", ("TypeError", "must be a tuple, not NoneType")),
        ("()", ("ValueError", "of 3 to 5 items, not 0")),
        ("(b'a', 1)", ("ValueError", "of 3 to 5 items, not 2")),
        ("(b'a', 1, 'cp1251', {}, 'strict', 6)", ("ValueError", "of 3 to 5 items, not 6")),
        ("(b'a', 1, 'cp1251', {}, 5)", ("TypeError", r"encoding errors \(item 4\) must be a str")),
        ("(b'a', 1, 'cp1251', {}, 'surrogateescape')", ("ValueError", "encoding_errors must be 'strict', 'replace' or 'ignore'")),
        ("('a', 1, 'cp1251')", ("TypeError", r"reference \(item 0\) must be bytes")),
        ("(bytearray(b'a'), 1, 'cp1251')", ("TypeError", r"item 0\) must be bytes")),
        ("(b'a', '1', 'cp1251')", ("TypeError", r"scan limit \(item 1\) must be an int")),
        ("(b'a', 1.0, 'cp1251')", ("TypeError", r"item 1\) must be an int")),
        ("(b'a', 2**31, 'cp1251')", ("ValueError", "signed 32-bit integer")),
        ("(b'a', -2**31 - 1, 'cp1251')", ("ValueError", "signed 32-bit integer")),
        ("(b'a', 2**100, 'cp1251')", ("ValueError", "signed 32-bit integer")),
        ("(b'a', 1, b'cp1251')", ("TypeError", r"encoding \(item 2\) must be a str")),
        ("(b'a', 1, 'no-such-code-page')", ("ValueError", "not a text encoding")),
        ("(b'a', 1, 'rot13')", ("ValueError", "not a text encoding")),
        ("(b'a', 1, 'cp1251', {'x': 1})", ("ValueError", "only for an instance of a subclass")),
        ("(b'a', 1, 'cp1251', [1])", ("TypeError", r"attributes \(item 3\) must be a dict")),
]:
    CASES.append((f"__setstate__({state})",
                  f"uninitialised.__setstate__({state})", expected))
CASES.append(("__setstate__ on an initialised Scorer",
              "Scorer('a').__setstate__((b'b', 1, 'cp1251'))",
              ("TypeError", "not one already initialised")))

# pybind11's base class of Scorer, called for a type that is no Scorer.
BASE_REFUSED = ("TypeError", "derives from no class of namescore")
CASES += [
    ("the base class of Scorer", "Scorer.__base__()", BASE_REFUSED),
    ("a class derived from the base of Scorer alone", """
class Other(Scorer.__base__):
    pass
Other()
""", BASE_REFUSED),
    ("the base's __new__ still makes a Scorer", """
s = Scorer.__base__.__new__(Scorer)
s.__init__("Ivan")
assert s.score("ivan") == 80
""", OK),
]

# Bytes-like objects that cannot be read as single bytes.
CASES += [
    ("a released memoryview", """
view = memoryview(b"abc")
view.release()
namescore.score(view, "abc")
""", ("ValueError", "released memoryview")),
    ("a buffer of 4-byte items", """
import array
Scorer("a").score(array.array("i", [1, 2]))
""", ("TypeError", "name must be a buffer of single bytes, not of 4-byte items of format 'i'")),
    ("a numpy array of 2-byte items among names", """
import numpy
Scorer("a").score_many([b"a", numpy.zeros(3, numpy.uint16)])
""", ("TypeError", r"names\[1\] must be a buffer of single bytes")),
    ("a bytearray as the names", "Scorer('a').score_many(bytearray(b'ab'))",
     ("TypeError", "names must be an iterable of names, not one bytearray")),
]


@pytest.mark.parametrize("code, expected", [case[1:] for case in CASES],
                         ids=[case[0] for case in CASES])
def test_misuse_ends_in_a_python_exception(code, expected):
    child = subprocess.run([sys.executable, "-c", PRELUDE + code],
                           capture_output=True, text=True, env=os.environ)
    assert child.returncode >= 0, f"ended by signal {-child.returncode}: {child.stderr}"
    if expected is OK:
        assert child.returncode == 0, child.stderr
        return
    name, pattern = expected
    last_line = child.stderr.strip().splitlines()[-1] if child.stderr.strip() else ""
    assert child.returncode == 1, child.stderr
    assert last_line.startswith(name + ": "), child.stderr
    assert re.search(pattern, last_line), child.stderr


# Pickles that namescore 1.0 made of Scorer("École", 7, "cp1252"), by
# protocol; they must load, and a pickle made now is the same.
PICKLES_OF_1_0 = {
    2: b"\x80\x02cnamescore\nScorer\nq\x00)\x81q\x01c_codecs\nencode\nq\x02X"
       b"\x06\x00\x00\x00\xc3\x89coleq\x03X\x06\x00\x00\x00latin1q\x04\x86q"
       b"\x05Rq\x06K\x07X\x06\x00\x00\x00cp1252q\x07\x87q\x08b.",
    3: b"\x80\x03cnamescore\nScorer\nq\x00)\x81q\x01C\x05\xc9coleq\x02K\x07X"
       b"\x06\x00\x00\x00cp1252q\x03\x87q\x04b.",
    4: b"\x80\x04\x951\x00\x00\x00\x00\x00\x00\x00\x8c\tnamescore\x94\x8c"
       b"\x06Scorer\x94\x93\x94)\x81\x94C\x05\xc9cole\x94K\x07\x8c\x06cp1252"
       b"\x94\x87\x94b.",
}
PICKLES_OF_1_0[5] = b"\x80\x05" + PICKLES_OF_1_0[4][2:]


@pytest.mark.parametrize("protocol", sorted(PICKLES_OF_1_0))
def test_pickles_of_1_0_load_and_are_made_alike(protocol):
    import pickle

    import namescore
    scorer = pickle.loads(PICKLES_OF_1_0[protocol])
    assert type(scorer) is namescore.Scorer
    assert (scorer.reference, scorer.scan_limit, scorer.encoding) == \
        (b"\xc9cole", 7, "cp1252")
    assert pickle.dumps(namescore.Scorer("École", 7, "cp1252"), protocol) == \
        PICKLES_OF_1_0[protocol]
