"""The Python package namescore: the score table, str and bytes, bad
arguments, score_many (iterables, references, threads) and a differential
against the batch tool."""
import gc
import os
import pickle
import random
import subprocess
import sys
import threading
import tracemalloc

import pytest

import namescore

ANY = 2**31 - 1

# (first text, second text, scan limit, score); str is Windows-1251.
TABLE = [
    ("abcde", "abcde", ANY, 100),
    ("abcd", "abcd", ANY, 80),
    ("abcdefg", "abcdefg", ANY, 83),
    ("abcdefghij", "abcdefghij", 3, 56),
    ("abcdefghij", "abcdefghij", 2, 40),
    ("abcdefghij", "abcdefghij", 1, 20),
    ("abcdefghij", "abcdefghij", 0, 0),
    ("abcdefghij", "abcdefghij", -1, 0),
    ("abcdefghij", "abcdefghij", -(2**31), 0),
    ("Hello", "hello", 5, 100),
    ("ИВАНОВ", "иванов", 10, 87),
    ("ЁЛКА", "ёлка", 10, 45),
    ("abc", "", 10, 0),
    ("", "abc", 10, 0),
    ("", "", 10, 0),
    ("abcde", "xyz", 5, 0),
    ("abcdefgh", "axxxxxxxxx", ANY, 2),
    ("abcdefgh", "aqbqcqqqqq", ANY, 8),
    ("aabb", "abab", ANY, 30),
    ("abab", "aabb", ANY, 40),
    ("abaab", "ababa", ANY, 44),
    ("XYab", "aXYb", ANY, 40),
    ("abcdefghij", "ghij", 6, 0),
    ("abcdefghij", "ghij", 7, 20),
    ("abcdefghij", "ghij", 10, 80),
    ("xxxxxabcde", "abcde", 5, 0),
    ("xxxxxabcde", "abcde", 10, 100),
    ("abcdefghij", "fghijabcde", 5, 100),
    ("aaab", "ab", ANY, 40),
    # Only the first 255 characters count; the longer text is scanned.
    ("a" * 255 + "b", "a" * 255 + "c", 255, 100),
    ("b" * 10 + "a" * 246, "a" * 300, 10, 96),
    # Blanks, tabs and NUL inside the texts are ordinary characters.
    ("a b\t\0c", "a b\t\0c", ANY, 87),
    ("a\tb", "a b", ANY, 13),
]
TABLE += [("abcdefghij"[:n], "abcdefghij"[:n], n, s)
          for n, s in zip(range(1, 11), [20, 40, 60, 80, 100, 87, 83, 85, 91, 100])]


@pytest.mark.parametrize("first, second, scan_limit, expected", TABLE)
def test_score_table(first, second, scan_limit, expected):
    as_bytes = first.encode("cp1251"), second.encode("cp1251")
    assert namescore.score(first, second, scan_limit) == expected
    assert namescore.score(*as_bytes, scan_limit=scan_limit) == expected
    scorer = namescore.Scorer(first, scan_limit)
    assert scorer.score(second) == expected
    assert scorer.score_many([second, as_bytes[1]]) == [expected, expected]


@pytest.mark.parametrize("a, b, expected", [
    (b" \0abcde\t\x1f", b"abcde\r\n", 100),    # bytes 0-32 go at both ends
    (" \tHello ", "\nhello\0", 100),
    ("  \t ", "\t", 0),                       # nothing left: empty
    (b"\xa0abcde", b"abcde\xa0", 87),         # 0xA0 is not trimmed
    (b"ab\0cde", b"ab cde", 43),              # nor anything inside
])
def test_texts_are_trimmed_as_the_run_trims_them(a, b, expected):
    assert namescore.score(a, b, 255) == expected
    assert namescore.Scorer(a, 255).score(b) == expected
    assert namescore.Scorer(a, 255).score_many([b]) == [expected]


def test_str_is_encoded_with_the_encoding():
    # Windows-1251 by default: its capitals 0xC0-0xDF fold.
    assert namescore.score("Петров", "ПЕТРОВ") == namescore.score(
        "Петров".encode("cp1251"), "петров".encode("cp1251"))
    # cp1252 puts É at 0xC9, which folds to é (0xE9).
    assert namescore.score("École", "école", encoding="cp1252") == 100
    assert namescore.Scorer("École", encoding="cp1252").score(b"\xe9cole") == 100
    # A codec that does not keep ASCII as it is: no shortcut for ASCII text.
    for scorer_text in ("ab", "abcdef"):
        encoded = scorer_text.encode("utf-16-le")
        scorer = namescore.Scorer(scorer_text, 255, "utf-16-le")
        assert scorer.reference == encoded
        assert scorer.score(scorer_text) == namescore.score(encoded, encoded)
        assert scorer.score_many([scorer_text]) == [scorer.score(encoded)]
        assert namescore.score(scorer_text, encoded, encoding="utf-16-le") == \
            namescore.score(encoded, encoded)


@pytest.mark.parametrize("call, encoding, named", [
    (lambda: namescore.score("中", "a"), "cp1251", "a"),
    (lambda: namescore.score("a", "x中"), "cp1251", "b"),
    (lambda: namescore.Scorer("中"), "cp1251", "reference"),
    (lambda: namescore.Scorer("a").score("x中"), "cp1251", "name"),
    (lambda: namescore.Scorer("a").score_many(["a", "x中"]), "cp1251", "names[1]"),
    (lambda: namescore.Scorer("a").extract(["a"] * 5000 + ["x中"], workers=2),
     "cp1251", "names[5000]"),
    (lambda: namescore.cdist(["a", "b", "x中"], ["a"]), "cp1251", "references[2]"),
    (lambda: namescore.Scorer("a", encoding="cp1252").score("Жук"), "cp1252", "name"),
    (lambda: namescore.score("a", "\udc80", encoding="utf-8"), "utf-8", "b"),
])
def test_a_character_the_encoding_lacks_raises_unicode_encode_error(
        call, encoding, named):
    with pytest.raises(UnicodeEncodeError) as error:
        call()
    with pytest.raises(UnicodeEncodeError) as codec:
        error.value.object.encode(encoding)
    # The codec's error, with the text it could not encode named at the end.
    assert (error.value.encoding, error.value.start, error.value.end) == \
        (codec.value.encoding, codec.value.start, codec.value.end)
    assert str(error.value) == f"{codec.value} (in {named})"


@pytest.mark.parametrize("encoding", ["cp1251", "cp1252", "cp866", "koi8-r",
                                      "iso8859-5", "mac-cyrillic", "latin-1",
                                      "cp437", "utf-8", "utf-16-le", "utf-7"])
def test_str_scores_as_its_bytes_in_every_encoding(encoding):
    # Texts of characters the code page has, some with one it lacks.
    rng = random.Random(encoding)
    known = [chr(c) for c in range(0x30000) if c in (0x10000, 0x1F600) or
             (0xD800 > c or c > 0xDFFF) and c % 7 == 0 or c < 0x500]
    has = [c for c in known if can_encode(c, encoding)]
    lacks = [c for c in known if not can_encode(c, encoding)]
    texts = ["".join(rng.choice(has) for _ in range(rng.randrange(0, 12)))
             for _ in range(400)]
    scorer = namescore.Scorer(texts[0] + "Ab", 255, encoding)
    assert scorer.reference == (texts[0] + "Ab").encode(encoding)
    expected = scorer.score_many([text.encode(encoding) for text in texts])
    assert scorer.score_many(texts) == expected
    assert [namescore.score(texts[0] + "Ab", text, encoding=encoding)
            for text in texts] == expected
    for lacking in lacks[:: max(1, len(lacks) // 20)]:
        text = texts[5] + lacking + texts[6]
        with pytest.raises(UnicodeEncodeError) as codec:
            text.encode(encoding)
        with pytest.raises(UnicodeEncodeError) as error:
            scorer.score_many(texts[:3] + [text])
        assert str(error.value) == f"{codec.value} (in names[3])"


@pytest.mark.parametrize("encoding", ["cp1251", "cp1252", "koi8-r",
                                      "iso8859-5", "mac-cyrillic"])
def test_long_str_is_encoded_as_the_codec_encodes_it(encoding):
    # Texts long enough to be encoded many characters at a time: mostly the
    # letters the code page holds in one block, ASCII among them, now and
    # then any other character it has, anywhere.
    rng = random.Random(encoding)
    has = [chr(c) for c in range(0x3000) if can_encode(chr(c), encoding)]
    block = [c for c in has if c.isalpha() and ord(c) >= 0x80]
    ascii = [chr(c) for c in range(0x80)]
    for _ in range(300):
        pools = [block] * 8 + [ascii] * 3 + [has] * rng.randrange(0, 2)
        text = "".join(rng.choice(rng.choice(pools))
                       for _ in range(rng.randrange(0, 70)))
        assert namescore.Scorer(text, 255, encoding).reference == \
            text.encode(encoding)


def can_encode(character, encoding):
    try:
        character.encode(encoding)
        return True
    except UnicodeEncodeError:
        return False


@pytest.mark.parametrize("value", [1, None, 1.5, ["a"], object()])
def test_other_types_raise_type_error(value):
    scorer = namescore.Scorer("abc")
    kind = type(value).__name__
    calls = [(lambda: namescore.score(value, "a"), "a"),
             (lambda: namescore.score("a", value), "b"),
             (lambda: namescore.Scorer(value), "reference"),
             (lambda: scorer.score(value), "name")]
    # In a bulk call None is a name that no call matches.
    if value is not None:
        calls.append((lambda: scorer.score_many(["a", value]), r"names\[1\]"))
    for call, what in calls:
        with pytest.raises(TypeError, match=f"{what} must be str or a bytes-like object, not {kind}"):
            call()
    with pytest.raises(TypeError):
        scorer.score_many(5)
    for one_name in ("Ivan", b"Ivan"):
        with pytest.raises(TypeError, match="names must be an iterable of names"):
            scorer.score_many(one_name)


def test_scan_limit_is_a_32_bit_integer():
    assert namescore.score("abc", "abc", -5) == 0
    assert namescore.Scorer("abc", -(2**31)).score("abc") == 0
    assert namescore.Scorer("abc", 2**31 - 1).scan_limit == 2**31 - 1

    class Index:
        def __index__(self):
            return 2

    assert namescore.score("abcdefghij", "abcdefghij", Index()) == 40
    for limit in (2**31, -(2**31) - 1, 2**64):
        with pytest.raises(OverflowError, match="scan_limit must be from"):
            namescore.score("a", "a", limit)
        with pytest.raises(OverflowError, match="scan_limit must be from"):
            namescore.Scorer("a", limit)
    for limit in (1.0, "10", None):
        with pytest.raises(TypeError):
            namescore.score("a", "a", limit)


def test_a_scorer_pickles_as_its_reference_limit_and_encoding():
    scorer = namescore.Scorer("École", 7, "cp1252")
    copy = pickle.loads(pickle.dumps(scorer))
    assert (copy.reference, copy.scan_limit, copy.encoding) == (b"\xc9cole", 7, "cp1252")
    assert copy.score_many(["école", "ecole"]) == scorer.score_many(["école", "ecole"])
    assert repr(copy) == "namescore.Scorer(b'\\xc9cole', scan_limit=7, encoding='cp1252')"


def test_an_unknown_encoding_raises_lookup_error():
    with pytest.raises(LookupError):
        namescore.Scorer(b"abc", encoding="no-such-code-page")
    with pytest.raises(LookupError):
        namescore.score("abc", "abc", encoding="no-such-code-page")
    with pytest.raises(LookupError):  # a codec from str to str
        namescore.Scorer(b"abc", encoding="rot13")


def generated_names(count, seed):
    """Names of 0 to 300 bytes: Latin and Windows-1251 letters in both cases,
    blanks and control bytes, never LF, CR or byte 26."""
    rng = random.Random(seed)
    alphabet = (b"aAbBcCiIvVnN \t\0\x01\xa0\xa8\xb8\xc0\xe0\xc8\xe8\xdf\xff"
                b"Ivan Petrov Smith")
    names = []
    for _ in range(count):
        length = rng.choice([rng.randrange(0, 30), rng.randrange(240, 300)])
        names.append(bytes(rng.choice(alphabet) for _ in range(length)))
    return names


@pytest.mark.parametrize("source", [list, tuple, iter,
                                    lambda names: (name for name in names)])
def test_score_many_takes_any_iterable_across_blocks(source):
    names = generated_names(9000, seed=1)   # more than two blocks of 4096
    mixed = [name.decode("cp1251", "replace") if i % 3 else name
             for i, name in enumerate(names)]
    scorer = namescore.Scorer(b"  Ivan Petrov", 10)
    expected = [scorer.score(name) for name in mixed]
    assert scorer.score_many(source(mixed)) == expected
    assert scorer.score_many(source([])) == []
    bad = mixed[:5000] + [5]
    with pytest.raises(TypeError, match=r"names\[5000\]"):
        scorer.score_many(source(bad))


def test_score_many_holds_the_names_it_converted():
    # Every name is a new object that nothing else refers to: a freed one
    # would be scored from memory that the next name may reuse.
    scorer = namescore.Scorer("Иван Петров")
    count = 10000
    fresh = lambda: (("Иван %d Петров" % i) if i % 2 else
                     ("ivan %d petrov" % i).encode() for i in range(count))
    expected = [scorer.score(name) for name in fresh()]
    assert scorer.score_many(fresh()) == expected


def test_score_many_keeps_references_right():
    names = ["Ivan Petrov", "Иван Петров", b"ivan petrov"] * 100
    scorer = namescore.Scorer("Ivan Petrov")
    counts = [sys.getrefcount(name) for name in names[:3]]
    scorer.score_many(names)
    with pytest.raises(TypeError):
        scorer.score_many(names + [5])
    assert [sys.getrefcount(name) for name in names[:3]] == counts

    def calls():
        scorer.score_many(names)
        scorer.score_many(iter(names))
        with pytest.raises(UnicodeEncodeError):
            scorer.score_many(names + ["中"])
        for _ in range(10):
            namescore.Scorer("Иван", 10).score("иван")
            namescore.score("Иван", "иван", encoding="koi8-r" if _ % 2 else "cp1251")

    def used():
        gc.collect()
        return tracemalloc.get_traced_memory()[0]

    tracemalloc.start()
    try:
        for _ in range(100):   # caches of the interpreter fill up
            calls()
        before = used()
        for _ in range(1000):  # a reference kept per call would be >300 KB
            calls()
        assert used() - before < 100_000
    finally:
        tracemalloc.stop()


def test_score_many_from_many_threads():
    names = generated_names(20000, seed=2)
    scorer = namescore.Scorer(b"Ivan Petrov", 255)
    expected = [namescore.score(b"Ivan Petrov", name) for name in names]
    results = {}
    shared = list(names)
    stop = threading.Event()

    def score(key):
        results[key] = scorer.score_many(names)

    def change_shared():
        # Another thread changes a list while it is being scored.
        while not stop.is_set():
            shared.append(b"Ivan")
            del shared[: len(shared) // 2]
            shared.extend(names[:100])

    changer = threading.Thread(target=change_shared)
    changer.start()
    threads = [threading.Thread(target=score, args=(i,)) for i in range(6)]
    for thread in threads:
        thread.start()
    for _ in range(20):
        assert all(0 <= s <= 100 for s in scorer.score_many(shared))
    for thread in threads:
        thread.join()
    stop.set()
    changer.join()
    assert all(results[i] == expected for i in range(6))



def test_names_replaced_by_another_thread_while_scored_stay_held():
    # Each name is an object that only the list refers to, and another
    # thread replaces them while the call scores without the GIL: a name
    # converted but not held would be scored from freed memory (seen with
    # AddressSanitizer and PYTHONMALLOC=malloc).
    scorer = namescore.Scorer("Ivan Petrov")
    count = 30000
    names = [("ivan %d petrov" % i).encode() if i % 2 else "Ivan %d Petrov" % i
             for i in range(count)]
    stop = threading.Event()

    def replace():
        turn = 0
        while not stop.is_set():
            turn += 1
            for i in range(count):
                names[i] = (b"ivan %d %d" % (turn, i) if i % 2
                            else "Ivan %d %d" % (turn, i))

    replacer = threading.Thread(target=replace)
    replacer.start()
    try:
        for _ in range(5):
            scores = scorer.score_many(names)
            assert len(scores) == count and all(0 <= s <= 100 for s in scores)
            best = scorer.extract(names, limit=3)
            assert len(best) == 3 and all(
                scorer.score(name) == score for name, score, _ in best)
    finally:
        stop.set()
        replacer.join()

def run_batch_tool(folder, reference, scan_limit, names):
    """The batch tool's scores for `names` against `reference`."""
    with open(os.path.join(folder, "names.txt"), "wb") as out:
        for i, name in enumerate(names):
            out.write(b"%d\n%s\n" % (i, name))
    with open(os.path.join(folder, "settings.txt"), "wb") as out:
        out.write(b"names\n%s\n%d\n" % (reference, scan_limit))
    subprocess.run([os.environ["NAMESCORE_BINARY"], folder, "settings.txt",
                    "results.txt"], check=True)
    with open(os.path.join(folder, "results.txt"), "rb") as result:
        lines = result.read().split(b"\r\n")
    assert lines[-1] == b"" and len(lines) == 3 * len(names) + 1
    assert lines[1:-1:3] == names
    return [int(score) for score in lines[2::3]]


@pytest.mark.skipif("NAMESCORE_BINARY" not in os.environ,
                    reason="needs the batch tool (NAMESCORE_BINARY)")
@pytest.mark.parametrize("scan_limit", [-1, 0, 3, 10, 255, 2**31 - 1])
def test_scores_as_the_batch_tool(tmp_path, scan_limit):
    names = generated_names(3000, seed=scan_limit)
    for reference in (b"\tIvan Petrov ", names[7], b"\xc8\xc2\xc0\xcd " * 70):
        expected = run_batch_tool(str(tmp_path), reference, scan_limit, names)
        scorer = namescore.Scorer(reference, scan_limit)
        assert scorer.score_many(names) == expected
        assert [namescore.score(reference, name, scan_limit)
                for name in names[:300]] == expected[:300]
