"""The calls of 1.2 against brute force over score(): the pairs above a
cutoff, the duplicates of one list and their groups, rows of two lists,
and the module's extract, extract_one and extract_iter with the keys of
mappings and the labels of a Series; every thread count alike; their
arguments."""
import math
import pickle

import numpy
import pandas
import pytest

import namescore

REFERENCE = "Ivan Petrov"


def edge_names(count, seed):
    """Names of many equal scores, some repeated, empty, of 300 bytes."""
    import random
    rng = random.Random(seed)
    parts = ["Ivan", "ivan", "Petrov", "PETROV", "Petrova", "Anna", "Smith",
             "Иван", "Петров", "I", ""]
    names = [" ".join(rng.choice(parts) for _ in range(rng.randrange(0, 4)))
             for _ in range(count)]
    return names + ["", "a" * 300, "a" * 300, "Ivan Petrov", "Ivan Petrov"]


NAMES = edge_names(300, seed=1)
QUERIES = edge_names(40, seed=2)


def brute_force_pairs(queries, choices, cutoff, within=False, scan_limit=255):
    least = max(1, math.ceil(cutoff or 0))
    found = []
    for q, query in enumerate(queries):
        for c in range(q + 1 if within else 0, len(choices)):
            score = namescore.score(query, choices[c], scan_limit)
            if score >= least:
                found.append((q, c, score))
    return found


def as_list(pairs):
    assert isinstance(pairs, namescore.Pairs)
    assert pairs.query.dtype == numpy.intp and pairs.choice.dtype == numpy.intp
    assert pairs.score.dtype == numpy.uint8
    return list(zip(pairs.query.tolist(), pairs.choice.tolist(),
                    pairs.score.tolist()))


# Which arguments of a call are given as namescore.Names, prepared once.
PREPARED = ["plain", "first", "second", "both"]


def given(names, prepared, which):
    """`names` as the call's argument `which` (0 or 1) takes them."""
    if prepared == "both" or prepared == ("first", "second")[which]:
        return namescore.Names(names)
    return names


@pytest.mark.parametrize("queries,choices", [
    (QUERIES, NAMES), ([], NAMES), (QUERIES, []), (["Ivan"], ["ivan"]),
    (NAMES[:5], NAMES[:5] * 3)], ids=["many", "no queries", "no choices",
                                     "one", "repeated"])
@pytest.mark.parametrize("cutoff", [None, 1, 80, 80.5, 100])
@pytest.mark.parametrize("prepared", PREPARED)
def test_pairs_are_brute_force_over_score(queries, choices, cutoff, prepared):
    expected = brute_force_pairs(queries, choices, cutoff)
    for workers in (1, 2, 8):
        assert as_list(namescore.pairs(
            given(queries, prepared, 0), given(choices, prepared, 1),
            score_cutoff=cutoff, workers=workers)) == expected


def test_missing_names_are_in_no_pair_and_no_row():
    names = ["Ivan Petrov", None, float("nan"), "ivan petrov", None]
    for form in (names, namescore.Names(names)):
        assert as_list(namescore.pairs(form, form, score_cutoff=1)) == [
            (0, 0, 93), (0, 3, 93), (3, 0, 93), (3, 3, 93)]
        assert as_list(namescore.duplicates(form, score_cutoff=1)) == [
            (0, 3, 93)]
        assert namescore.cpdist(form, form).tolist() == [93, 0, 0, 93, 0]


@pytest.mark.parametrize("scan_limit", [255, 3])
@pytest.mark.parametrize("cutoff", [1, 80, 100])
@pytest.mark.parametrize("prepared", ["plain", "first"])
def test_duplicates_are_the_pairs_of_earlier_and_later_names(scan_limit, cutoff,
                                                             prepared):
    # With a scan limit of 3, names of equal length score differently in
    # the two orders: the earlier name is the reference.
    expected = brute_force_pairs(NAMES, NAMES, cutoff, within=True,
                                 scan_limit=scan_limit)
    for workers in (1, 2, 8):
        assert as_list(namescore.duplicates(
            given(NAMES, prepared, 0), score_cutoff=cutoff,
            scan_limit=scan_limit, workers=workers)) == expected
    for few in ([], ["Ivan"]):
        assert as_list(namescore.duplicates(given(few, prepared, 0),
                                            score_cutoff=cutoff)) == []


def union_find_labels(count, pairs):
    parent = list(range(count))

    def root(i):
        while parent[i] != i:
            i = parent[i]
        return i
    for a, b, _ in pairs:
        ra, rb = root(a), root(b)
        parent[max(ra, rb)] = min(ra, rb)
    return [root(i) for i in range(count)]


@pytest.mark.parametrize("cutoff", [1, 80, 100])
def test_groups_are_those_of_a_union_find(cutoff):
    found = namescore.duplicates(NAMES, score_cutoff=cutoff)
    expected = union_find_labels(len(NAMES), as_list(found))
    labels = namescore.groups(found, len(NAMES))
    assert labels.dtype == numpy.intp and labels.tolist() == expected
    # Any order of the pairs and of their two names, as plain lists.
    assert namescore.groups((found.choice[::-1].tolist(),
                             found.query[::-1].tolist()),
                            len(NAMES)).tolist() == expected
    assert namescore.groups(([], []), 3).tolist() == [0, 1, 2]
    assert namescore.groups(([], []), 0).tolist() == []


def test_groups_refuse_indexes_out_of_range():
    for first, second, error, message in [
            ([0, 3], [1, 1], ValueError, r"not below count \(3\)"),
            ([0, -1], [1, 1], ValueError, "negative"),
            ([0], [1, 2], ValueError, "differ in length"),
            ([[0]], [[1]], TypeError, "one-dimensional arrays of integers"),
            ([0.5], [1.0], TypeError, "arrays of integers")]:
        with pytest.raises(error, match=message):
            namescore.groups((first, second), 3)
    with pytest.raises(ValueError, match="count must be at least 0"):
        namescore.groups(([], []), -1)
    # The extension's own call reads no array of another shape or type.
    narrow = numpy.array([0, 1], dtype=numpy.int8)
    with pytest.raises(TypeError, match="one-dimensional arrays of intp"):
        namescore._namescore._groups(narrow, narrow, 3)


@pytest.mark.parametrize("cutoff", [None, 0, 50, 80.5, 100])
@pytest.mark.parametrize("prepared", PREPARED)
def test_cpdist_is_the_score_of_each_row(cutoff, prepared):
    a = NAMES
    b = NAMES[::-1]
    least = math.ceil(cutoff or 0)
    expected = [score if score >= least else 0
                for score in (namescore.score(x, y) for x, y in zip(a, b))]
    for workers in (1, 2, 8):
        rows = namescore.cpdist(given(a, prepared, 0), given(b, prepared, 1),
                                score_cutoff=cutoff, workers=workers)
        assert rows.dtype == numpy.uint8 and rows.tolist() == expected
    assert namescore.cpdist(given([], prepared, 0),
                            given([], prepared, 1)).tolist() == []
    with pytest.raises(ValueError, match="a and b must be equally long, not of 2 and 1"):
        namescore.cpdist(given(["a", "b"], prepared, 0),
                         given(["a"], prepared, 1))


def test_pairs_make_a_sparse_matrix_and_a_table():
    found = namescore.pairs(QUERIES, NAMES, score_cutoff=80)
    table = pandas.DataFrame(found._asdict())
    assert list(table.columns) == ["query", "choice", "score"]
    assert len(table) == len(found.score)
    matrix = namescore.cdist(QUERIES, NAMES, score_cutoff=80)
    rows, columns = numpy.nonzero(matrix)
    assert rows.tolist() == found.query.tolist()
    assert columns.tolist() == found.choice.tolist()
    assert matrix[rows, columns].tolist() == found.score.tolist()


def brute_force_extract(query, choices, keys, limit, cutoff):
    least = math.ceil(cutoff or 0)
    scored = [(choice, namescore.score(query, choice), key, i)
              for i, (key, choice) in enumerate(zip(keys, choices))]
    kept = [match for match in scored if match[1] >= least]
    kept.sort(key=lambda match: (-match[1], match[3]))
    kept = [match[:3] for match in kept]
    return kept if limit is None else kept[:limit]


def keyed_choices():
    labels = [f"k{i}" for i in range(len(NAMES))]
    return [
        (NAMES, list(range(len(NAMES)))),
        (dict(zip(labels, NAMES)), labels),
        (pandas.Series(NAMES, index=range(100, 100 + len(NAMES))),
         list(range(100, 100 + len(NAMES)))),
        (pandas.Series(NAMES, index=labels), labels),
        (iter(NAMES), list(range(len(NAMES)))),
    ]


@pytest.mark.parametrize("cutoff", [None, 0, 80, 80.5, 100])
def test_module_extract_gives_keys_and_labels(cutoff):
    for limit in (0, 1, 5, len(NAMES) + 1, 2**100, None):
        for choices, keys in keyed_choices():  # an iterator anew each time
            expected = brute_force_extract(REFERENCE, NAMES, keys, limit, cutoff)
            assert namescore.extract(REFERENCE, choices, limit=limit,
                                     score_cutoff=cutoff) == expected
    for choices, keys in keyed_choices():
        best = brute_force_extract(REFERENCE, NAMES, keys, 1, cutoff)
        assert namescore.extract_one(REFERENCE, choices, score_cutoff=cutoff) == \
            (best[0] if best else None)
    for choices, keys in keyed_choices():
        every = brute_force_extract(REFERENCE, NAMES, keys, None, cutoff)
        every.sort(key=lambda match: keys.index(match[2]))
        assert list(namescore.extract_iter(REFERENCE, choices,
                                           score_cutoff=cutoff)) == every


def test_extract_iter_reads_choices_a_block_at_a_time():
    read = []

    def choices():
        for i in range(10000):
            read.append(i)
            yield "Ivan Petrov" if i % 1000 == 0 else "Anna"
    matches = namescore.extract_iter(REFERENCE, choices(), score_cutoff=90)
    assert next(matches) == ("Ivan Petrov", 93, 0)
    assert len(read) < 10000
    assert [key for _, _, key in matches] == list(range(1000, 10000, 1000))


def test_the_new_calls_refuse_bad_arguments():
    with pytest.raises(TypeError, match="query must be str or a bytes-like object, not None"):
        namescore.extract(None, NAMES)
    with pytest.raises(TypeError, match="query must be"):
        namescore.extract_iter(None, NAMES)
    with pytest.raises(TypeError):
        namescore.pairs(QUERIES, NAMES)  # score_cutoff is required
    for call in (lambda **kw: namescore.pairs(QUERIES, NAMES, **kw),
                 lambda **kw: namescore.duplicates(NAMES, **kw),
                 lambda **kw: namescore.extract_iter(REFERENCE, NAMES, **kw),
                 lambda **kw: namescore.extract(REFERENCE, NAMES, **kw),
                 lambda **kw: namescore.cpdist(NAMES, NAMES, **kw)):
        with pytest.raises(ValueError, match="score_cutoff must be None or from 0 to 100"):
            call(score_cutoff=101)
        with pytest.raises(ValueError, match="score_cutoff must be None or from 0 to 100"):
            call(score_cutoff=float("nan"))
        with pytest.raises(ValueError, match="workers must be -1"):
            call(score_cutoff=50, workers=0)
    with pytest.raises(TypeError, match="names must be an iterable of names, not one str"):
        namescore.duplicates("Ivan", score_cutoff=50)
    with pytest.raises(TypeError, match="choices must be an iterable of names, not one str"):
        namescore.extract_iter(REFERENCE, "Ivan")
    with pytest.raises(TypeError, match=r"choices\[1\] must be str or a bytes-like object, not int"):
        namescore.pairs(QUERIES, ["a", 5], score_cutoff=50)


MISSING = [None, float("nan"), numpy.float64("nan")]


def with_missing(names):
    """The names with None and NaN between them, and their positions."""
    mixed = []
    for i, name in enumerate(names):
        if i % 7 == 3:
            mixed.append(MISSING[i % 3])
        mixed.append(name)
    return mixed


@pytest.mark.parametrize("cutoff", [None, 0, 1, 80])
def test_none_and_nan_are_never_matched(cutoff):
    mixed = with_missing(NAMES)
    present = [i for i, name in enumerate(mixed)
               if not (name is None or isinstance(name, float))]
    keys = list(range(len(mixed)))
    blank = ["" if i not in present else name for i, name in enumerate(mixed)]
    expected = [m for m in brute_force_extract(REFERENCE, blank, keys, None, cutoff)
                if m[2] in present]
    for limit in (1, 5, None):
        got = namescore.extract(REFERENCE, mixed, limit=limit, score_cutoff=cutoff)
        assert got == (expected if limit is None else expected[:limit])
        assert namescore.Scorer(REFERENCE).extract(
            iter(mixed), limit=limit, score_cutoff=cutoff) == got
    assert list(namescore.extract_iter(REFERENCE, mixed, score_cutoff=cutoff)) == \
        sorted(expected, key=lambda match: match[2])
    series = pandas.Series(mixed, index=[f"k{i}" for i in keys])
    assert [key for _, _, key in namescore.extract(REFERENCE, series, limit=None,
                                                   score_cutoff=cutoff)] == \
        [f"k{m[2]}" for m in expected]
    # Every place kept where every name has one: a score of 0.
    scores = namescore.Scorer(REFERENCE).score_many(mixed, score_cutoff=cutoff)
    assert [scores[i] for i in range(len(mixed)) if i not in present] == \
        [0] * (len(mixed) - len(present))
    assert namescore.cdist([REFERENCE], mixed, score_cutoff=cutoff)[0].tolist() == scores
    assert namescore.cpdist([REFERENCE] * len(mixed), mixed,
                            score_cutoff=cutoff).tolist() == scores
    found = as_list(namescore.duplicates(mixed, score_cutoff=cutoff))
    assert found == brute_force_pairs(blank, blank, cutoff, within=True)
    assert all(i in present and j in present for i, j, _ in found)
    assert as_list(namescore.pairs(mixed, [None, "Ivan"], score_cutoff=cutoff)) == \
        brute_force_pairs(blank, ["", "Ivan"], cutoff)


@pytest.mark.parametrize("errors", ["replace", "ignore"])
def test_encoding_errors_encode_as_str_encode_does(errors):
    texts = ["Ivan 中 Petrov", "Иван ☃", "Ivan Petrov", "中"]
    raw = [text.encode("cp1251", errors) for text in texts]
    kw = {"encoding_errors": errors}
    assert [namescore.score(t, REFERENCE, **kw) for t in texts] == \
        [namescore.score(r, REFERENCE) for r in raw]
    scorer = namescore.Scorer(texts[0], **kw)
    assert scorer.reference == raw[0] and scorer.encoding_errors == errors
    assert scorer.score_many(texts) == namescore.Scorer(raw[0]).score_many(raw)
    restored = pickle.loads(pickle.dumps(scorer))
    assert (restored.reference, restored.encoding_errors) == (raw[0], errors)
    assert namescore.cdist(texts, texts, **kw).tolist() == \
        namescore.cdist(raw, raw).tolist()
    assert namescore.cpdist(texts, texts[::-1], **kw).tolist() == \
        namescore.cpdist(raw, raw[::-1]).tolist()
    assert as_list(namescore.pairs(texts, texts, score_cutoff=1, **kw)) == \
        as_list(namescore.pairs(raw, raw, score_cutoff=1))
    assert as_list(namescore.duplicates(texts, score_cutoff=1, **kw)) == \
        as_list(namescore.duplicates(raw, score_cutoff=1))
    expected = namescore.extract(raw[2], raw, limit=None)
    assert [match[1:] for match in namescore.extract(texts[2], texts, limit=None, **kw)] == \
        [match[1:] for match in expected]
    assert [match[1:] for match in namescore.extract_iter(texts[2], texts, **kw)] == \
        sorted((match[1:] for match in expected), key=lambda match: match[1])


def test_strict_encoding_errors_raise_and_others_are_refused():
    for call in (lambda **kw: namescore.score("中", "a", **kw),
                 lambda **kw: namescore.Scorer("中", **kw),
                 lambda **kw: namescore.pairs(["a"], ["中"], score_cutoff=1, **kw),
                 lambda **kw: namescore.extract("a", ["中"], **kw)):
        with pytest.raises(UnicodeEncodeError):
            call()
        with pytest.raises(ValueError, match="encoding_errors must be 'strict', 'replace' or 'ignore', not 'surrogateescape'"):
            call(encoding_errors="surrogateescape")
        with pytest.raises(TypeError, match="encoding_errors must be a str, not NoneType"):
            call(encoding_errors=None)
