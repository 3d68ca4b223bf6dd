"""Ctrl-C while a bulk call converts its names, before any is scored, and
while it lists its results: the check of every name, the conversion for
scoring and the list poll for signals every 4096 names. The signal is made to arrive at a chosen poll through the
module's test hook, so no test depends on the machine's speed."""
import signal
import sys

import pytest

import namescore
from namescore import _namescore

POLL_EVERY = 4096
COUNT = 100_000              # names: the check polls COUNT // 4096 times
CHECK_POLLS = COUNT // POLL_EVERY

CALLS = {
    "score_many": lambda scorer, names, workers:
        scorer.score_many(names, workers=workers),
    "extract": lambda scorer, names, workers:
        scorer.extract(names, workers=workers),
    "extract_one": lambda scorer, names, workers:
        scorer.extract_one(names, workers=workers),
    "extract all": lambda scorer, names, workers:
        scorer.extract(names, limit=None, workers=workers),
    "cdist": lambda scorer, names, workers:
        namescore.cdist(["Иван Петров"], names, workers=workers),
}


def cyrillic_names(count):
    # Distinct str objects beyond ASCII: each is encoded, none read in place.
    return [f"Иван Петров {i}" for i in range(count)]


@pytest.fixture
def at_poll():
    yield _namescore._interrupt_conversion_at
    _namescore._interrupt_conversion_at(0)


@pytest.mark.parametrize("workers", [1, 2])
@pytest.mark.parametrize("call", CALLS)
def test_a_signal_while_the_names_are_checked(at_poll, call, workers):
    # Were the signal not seen while the names are checked, the check would
    # reach the last name and raise TypeError.
    scorer = namescore.Scorer("Иван Петров")
    names = cyrillic_names(COUNT) + [None]
    at_poll(3)
    with pytest.raises(KeyboardInterrupt) as interrupted:
        CALLS[call](scorer, names, workers)
    assert interrupted.value.__context__ is None
    assert CALLS[call](scorer, names[:3], workers) is not None


@pytest.mark.parametrize("call, workers", [
    ("extract all", 1), ("extract all", 2), ("extract", 2)])
def test_a_signal_while_the_names_are_converted(at_poll, call, workers):
    # These convert more than 4096 names at a time. extract holds each name
    # it has converted: the handler sees whether the conversion went on to
    # the last name before the signal was seen.
    scorer = namescore.Scorer("Иван Петров")
    names = cyrillic_names(COUNT)
    last = names[-1]
    free = sys.getrefcount(last)
    seen = []

    def handler(signum, frame):
        seen.append(sys.getrefcount(last))
        raise KeyboardInterrupt

    previous = signal.signal(signal.SIGINT, handler)
    try:
        at_poll(CHECK_POLLS + 3)
        with pytest.raises(KeyboardInterrupt):
            CALLS[call](scorer, names, workers)
    finally:
        signal.signal(signal.SIGINT, previous)
    assert seen == [free]
    assert CALLS[call](scorer, names[:3], workers) == \
        CALLS[call](scorer, names[:3], 1)


@pytest.mark.parametrize("call, conversion_polls", [
    ("score_many", 0), ("extract all", CHECK_POLLS)])
def test_a_signal_while_the_results_are_listed(at_poll, call, conversion_polls):
    # On one worker no block of 4096 names polls while it is converted; all
    # at once, the conversion polls as often as the check.
    scorer = namescore.Scorer("Иван Петров")
    names = cyrillic_names(COUNT)
    at_poll(CHECK_POLLS + conversion_polls + 3)
    with pytest.raises(KeyboardInterrupt):
        CALLS[call](scorer, names, 1)
    assert CALLS[call](scorer, names[:3], 1) == CALLS[call](scorer, names[:3], 2)
