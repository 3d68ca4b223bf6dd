"""Bytes-like objects (any buffer of single bytes) are scored as their bytes
wherever bytes are, and a buffer of wider items is refused by name."""
import array
import ctypes
import mmap

import numpy
import pytest

import namescore

REFERENCE = b"  Ivan \xcf\xe5\xf2\xf0\xee\xe2\t"
NAMES = [b"ivan petrov", b"\xc8\xc2\xc0\xcd \xcf\xc5\xd2\xd0\xce\xc2", b"",
         b"\0 Ivan\0", b"x" * 300]


def as_mmap(data):
    # An anonymous map of at least one byte; an empty text is a map's slice.
    mapped = mmap.mmap(-1, max(len(data), 1))
    mapped.write(data)
    return mapped if data else memoryview(mapped)[:0]


def strided(data):
    # Every other byte of a buffer twice as long: not contiguous.
    doubled = bytes(b for c in data for b in (c, 0x21))
    return memoryview(doubled)[::2]


KINDS = {
    "bytearray": bytearray,
    "memoryview": memoryview,
    "memoryview of a bytearray": lambda data: memoryview(bytearray(data)),
    "strided memoryview": strided,
    "2-D memoryview": lambda data: (memoryview(data).cast("B", (1, len(data)))
                                    if data else memoryview(data)),
    "mmap": as_mmap,
    "numpy bytes_": numpy.bytes_,
    "numpy uint8 array": lambda data: numpy.frombuffer(data, numpy.uint8),
    "numpy int8 array": lambda data: numpy.frombuffer(data, numpy.int8),
    "array of B": lambda data: array.array("B", data),
    "array of b": lambda data: array.array("b", data),
    "ctypes char array": lambda data: (ctypes.c_char * len(data)).from_buffer_copy(data),
}


@pytest.mark.parametrize("kind", KINDS)
def test_bytes_like_scores_as_its_bytes_in_every_call(kind):
    make = KINDS[kind]
    for name in NAMES:
        assert bytes(make(name)) == name
    scorer = namescore.Scorer(REFERENCE, 10)
    expected = [namescore.score(REFERENCE, name, 10) for name in NAMES]
    assert [namescore.score(REFERENCE, make(name), 10) for name in NAMES] == expected
    assert [namescore.score(make(name), REFERENCE, 10) for name in NAMES] == \
        [namescore.score(name, REFERENCE, 10) for name in NAMES]
    assert [scorer.score(make(name)) for name in NAMES] == expected
    assert scorer.score_many([make(name) for name in NAMES]) == expected
    # score_many over more than a block of 4096, mixed with bytes and str.
    many = [make(name) if i % 3 == 0 else name if i % 3 == 1 else
            name.decode("cp1251") for i, name in enumerate(NAMES * 2000)]
    assert scorer.score_many(many) == expected * 2000
    made = namescore.Scorer(make(REFERENCE), 10)
    assert made.reference == REFERENCE and type(made.reference) is bytes
    assert made.score_many(NAMES) == expected


def test_a_bytearray_changed_after_the_call_does_not_change_the_scorer():
    reference = bytearray(b"Ivan Petrov")
    scorer = namescore.Scorer(reference)
    reference[:] = b"xxxx"
    assert scorer.reference == b"Ivan Petrov"
    assert scorer.score("Ivan Petrov") == namescore.score("Ivan Petrov", "Ivan Petrov")


@pytest.mark.parametrize("wide", [
    array.array("i", [1, 2]),
    array.array("u", "ab"),
    numpy.zeros(2, numpy.uint16),
    numpy.array([b"ab", b"cd"]),          # items of two bytes each
    memoryview(b"abcd").cast("H"),
    (ctypes.c_int * 2)(),
], ids=lambda wide: type(wide).__name__)
def test_a_buffer_of_wider_items_raises_type_error(wide):
    scorer = namescore.Scorer("abc")
    for call, what in [(lambda: namescore.score(wide, "a"), "a"),
                       (lambda: namescore.score("a", wide), "b"),
                       (lambda: namescore.Scorer(wide), "reference"),
                       (lambda: scorer.score(wide), "name"),
                       (lambda: scorer.score_many(["a", wide]), r"names\[1\]")]:
        with pytest.raises(TypeError, match=f"^{what} must be a buffer of single bytes"):
            call()


@pytest.mark.parametrize("one_name", [bytearray(b"Ivan"), memoryview(b"Ivan"),
                                      numpy.frombuffer(b"Ivan", numpy.uint8)],
                         ids=lambda one: type(one).__name__)
def test_one_bytes_like_name_is_no_iterable_of_names(one_name):
    with pytest.raises(TypeError, match="names must be an iterable of names, not one"):
        namescore.Scorer("Ivan").score_many(one_name)
