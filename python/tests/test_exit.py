"""The process ends with its own exit status, and without an abort, whatever
it does while a bulk call runs on another thread: the interpreter's normal
end or sys.exit while a daemon thread is inside a call, os._exit or
sys.exit on another thread while the main thread is inside one. Each case
runs in a child interpreter. A thread waits for the other to be inside the
call through the GIL: the call runs no Python code and lets the GIL go
only once it scores."""
import subprocess
import sys

import pytest

PRELUDE = """
import os, sys, threading, time
import numpy  # before the call, which would import it running Python code
import namescore
names = [b"Ivan Petrov %d" % i for i in range(20000)]
scorer = namescore.Scorer(b"Ivan Petrov")
# Calls of a second or more, or (short) a tenth of that, for a call that
# runs to its end.
short = sys.argv[3] == "short"
CALLS = {
    "cdist": lambda workers: namescore.cdist(
        names[:100 if short else 3000], names, workers=workers),
    "extract": lambda workers: scorer.extract(
        names * (300 if short else 1000), workers=workers),
    "score_many": lambda workers: scorer.score_many(
        names * (300 if short else 1000), workers=workers),
}
call = CALLS[sys.argv[1]]
workers = int(sys.argv[2])
started = threading.Event()


def in_a_call():
    started.set()
    call(workers)


def once_inside():
    # Back from the sleep only with the GIL, which the caller holds until
    # its call scores.
    started.wait()
    time.sleep(0.05)
"""

CASES = {
    # A daemon thread inside the call when the interpreter ends.
    "end of the program": ("""
threading.Thread(target=in_a_call, daemon=True).start()
once_inside()
""", 0),
    "sys.exit": ("""
threading.Thread(target=in_a_call, daemon=True).start()
once_inside()
sys.exit(3)
""", 3),
    # The main thread inside the call when another thread ends the process.
    "os._exit from another thread": ("""
def end():
    once_inside()
    os._exit(4)
threading.Thread(target=end).start()
in_a_call()
print("the call returned")
""", 4),
    # sys.exit ends only the thread that calls it: the call goes on.
    "sys.exit from another thread": ("""
def end():
    once_inside()
    sys.exit(5)
ended = threading.Thread(target=end)
ended.start()
started.set()
result = call(workers)
ended.join()
print("the call returned", len(result))
""", 0),
}


@pytest.mark.parametrize("workers", [1, 2])
@pytest.mark.parametrize("call", ["cdist", "extract", "score_many"])
@pytest.mark.parametrize("case", CASES)
def test_the_process_ends_with_its_own_status(case, call, workers):
    code, status = CASES[case]
    runs_to_its_end = case == "sys.exit from another thread"
    child = subprocess.run([sys.executable, "-c", PRELUDE + code, call,
                            str(workers), "short" if runs_to_its_end else "long"],
                           capture_output=True, text=True, timeout=120)
    assert "terminate called" not in child.stdout + child.stderr
    assert (child.returncode, child.stderr) == (status, "")
    if runs_to_its_end:
        expected = {"cdist": 100, "extract": 5, "score_many": 6_000_000}
        assert child.stdout == f"the call returned {expected[call]}\n"
    else:
        assert child.stdout == ""
