"""The bulk calls through Python, as ratios taken in one run.

A search: one reference against generated distinct personal names (Latin,
mixed case, typos), of which about one in a thousand is a near match of
the reference; extract(limit=10, score_cutoff=80) against score_many over
all names (no sort), and extract at cutoff 0 against score_many, single
threaded, with the names as bytes and as str; the same search on names
prepared once (namescore.Names) from str, bytes and a numpy array of
bytes, and the making of each against score_many. A matrix: cdist of
references x names on 1 and on 8 workers. Each figure is the least of a
few repeats, the calls taken in turn. Usage:
  bench_bulk.py [names] [cdist_references] [cdist_names] [repeats]
with the package on PYTHONPATH.
"""
import os
import random
import sys
import time

import namescore

GIVEN = ["Ivan", "Anna", "Sergei", "Olga", "Pavel", "Maria", "Igor", "Elena",
         "Dmitri", "Natalia", "Alexander", "Tatiana", "Mikhail", "Irina",
         "Nikolai", "Svetlana", "Andrei", "Yulia", "Boris", "Galina"]
FAMILY = ["Petrov", "Smirnova", "Ivanov", "Kuznetsova", "Popov", "Sokolova",
          "Lebedev", "Novikova", "Morozov", "Volkova", "Fedorov", "Orlova",
          "Makarov", "Zaitseva", "Nikitin", "Belova", "Romanov", "Egorova"]
REFERENCE = "Ivan Sergeevich Petrov"


def typo(rng, text):
    """The text with one letter changed, dropped or doubled."""
    i = rng.randrange(len(text))
    kind = rng.randrange(3)
    if kind == 0:
        return text[:i] + rng.choice("abcdefghijklmnopqrstuvwxyz") + text[i + 1:]
    if kind == 1:
        return text[:i] + text[i + 1:]
    return text[:i] + text[i] + text[i:]


def generated_names(count, seed):
    """`count` distinct names; about one in a thousand near the reference."""
    rng = random.Random(seed)
    names = set()
    while len(names) < count:
        if rng.random() < 0.001:
            name = typo(rng, REFERENCE)
            if rng.random() < 0.5:
                name = name.upper()
        else:
            parts = [rng.choice(GIVEN), rng.choice(GIVEN) + "ovich",
                     rng.choice(FAMILY)]
            if rng.random() < 0.5:
                parts = [parts[0], parts[2]]
            name = " ".join(parts)
            for _ in range(rng.randrange(0, 3)):
                name = typo(rng, name)
        names.add(name)
    return sorted(names, key=lambda _: rng.random())


def least(repeats, call):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
    references = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    columns = int(sys.argv[3]) if len(sys.argv) > 3 else 100_000
    repeats = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    print(f"cores the process may use: {len(os.sched_getaffinity(0))}")
    # As a names file gives them: each object made in the order of the list
    # (objects shuffled over the heap are read more slowly).
    names = "\n".join(generated_names(count, seed=1)).split("\n")
    scorer = namescore.Scorer(REFERENCE)
    near = sum(score >= 80 for score in scorer.score_many(names))
    print(f"{count} names, {near} of score 80 or more")
    for kind, given in (("bytes", [name.encode("cp1251") for name in names]),
                        ("str", names)):
        times = {}
        for _ in range(repeats):
            for label, call in (
                    ("score_many", lambda: scorer.score_many(given)),
                    ("extract cutoff 80", lambda: scorer.extract(
                        given, limit=10, score_cutoff=80)),
                    ("extract cutoff 0", lambda: scorer.extract(given, limit=10))):
                times[label] = min(times.get(label, float("inf")), least(1, call))
        base = times["score_many"]
        print(f"{kind}: score_many {base * 1e3:.1f} ms; "
              f"extract(limit=10, score_cutoff=80) {times['extract cutoff 80'] * 1e3:.1f} ms, "
              f"{base / times['extract cutoff 80']:.2f}x as fast; "
              f"extract(limit=10) {times['extract cutoff 0'] * 1e3:.1f} ms, "
              f"{times['extract cutoff 0'] / base:.3f} times score_many")
    # Names prepared once: made from str, from bytes and from a numpy array
    # of bytes (read from its buffer); extract on each against 1.1's
    # extract on the plain list of bytes.
    import numpy
    encoded = [name.encode("cp1251") for name in names]
    array = numpy.array(encoded, dtype="S")
    made = {}
    prepared = {}
    for _ in range(repeats):
        for label, given in (("str", names), ("bytes", encoded),
                             ("numpy S array", array)):
            start = time.perf_counter()
            prepared[label] = namescore.Names(given)
            made[label] = min(made.get(label, float("inf")),
                              time.perf_counter() - start)
    base = least(repeats, lambda: scorer.score_many(encoded))
    plain = least(repeats, lambda: scorer.extract(encoded, limit=10,
                                                  score_cutoff=80))
    print("making the list: " + ", ".join(
        f"from {label} {seconds * 1e3:.1f} ms ({seconds / base:.2f} times "
        f"score_many)" for label, seconds in made.items()))
    searched = {label: least(repeats, lambda: scorer.extract(
        prepared[label], limit=10, score_cutoff=80)) for label in ("str", "bytes")}
    print(f"extract(limit=10, score_cutoff=80) on the list from bytes "
          f"{searched['bytes'] * 1e3:.2f} ms, {plain / searched['bytes']:.2f}x "
          f"1.1's extract on bytes, {base / searched['bytes']:.2f}x score_many; "
          f"from str {searched['str'] * 1e3:.2f} ms, "
          f"{searched['str'] / searched['bytes']:.2f} times the list from bytes")
    rows = generated_names(references, seed=2)
    matrix_names = names[:columns]
    times = {}
    for _ in range(repeats):
        for workers in (1, 8):
            times[workers] = min(times.get(workers, float("inf")), least(
                1, lambda: namescore.cdist(rows, matrix_names, workers=workers)))
    print(f"cdist {references} x {columns}: 1 worker {times[1]:.2f} s, "
          f"8 workers {times[8]:.2f} s, {times[1] / times[8]:.2f}x as fast")


if __name__ == "__main__":
    main()
