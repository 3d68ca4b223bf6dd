"""Scorer.score_many through Python against the C++ Scorer per name.

Generates personal names of 5 to 60 bytes (Latin, or Windows-1251 Cyrillic:
mixed case, typos, reordered and dropped parts, many near-matches of a
three-part reference), and in each round times the C++ Scorer on them
(scorer_timing, the batch run's Trim and Score per name) and score_many on
the same names as bytes and as str, each the least of a few repeats.
Prints ns/name both ways and the ratio, the median over the rounds. Usage:
  bench_score_many.py <scorer_timing> [names] [rounds]
with the module on PYTHONPATH.
"""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import namescore

LATIN = {
    "reference": "Ivan Sergeevich Petrov",
    "given": ["Ivan", "Anna", "Sergei", "Olga", "Pavel", "Maria", "Igor",
              "Elena", "Dmitri", "Natalia", "Alexander", "Tatiana"],
    "middle": ["Sergeevich", "Ivanovna", "Petrovich", "Pavlovna", "Igorevich"],
    "family": ["Petrov", "Smirnova", "Ivanov", "Kuznetsova", "Popov",
               "Sokolova", "Lebedev", "Novikova", "Morozov", "Volkova"],
}
CYRILLIC = {key: ([w.encode("cp1251").decode("cp1251") for w in words]
                  if isinstance(words, list) else words)
            for key, words in {
                "reference": "Петров Иван Сергеевич",
                "given": ["Иван", "Анна", "Сергей", "Ольга", "Павел", "Мария",
                          "Игорь", "Елена", "Дмитрий", "Наталья"],
                "middle": ["Сергеевич", "Ивановна", "Петрович", "Павловна"],
                "family": ["Петров", "Смирнова", "Иванов", "Кузнецова",
                           "Попов", "Соколова", "Лебедев", "Новикова"],
            }.items()}


def names(pools, count, seed):
    rng = random.Random(seed)
    reference = pools["reference"].split()
    result = []
    while len(result) < count:
        if rng.random() < 0.4:
            words = list(reference)
            if rng.random() < 0.3:
                rng.shuffle(words)
            if rng.random() < 0.3:
                words.pop(rng.randrange(len(words)))
        else:
            words = [rng.choice(pools["given"]), rng.choice(pools["middle"]),
                     rng.choice(pools["family"])][: rng.randrange(1, 4)]
        name = " ".join(words)
        if rng.random() < 0.3:
            name = name.upper() if rng.random() < 0.5 else name.lower()
        letters = list(name)
        for _ in range(rng.randrange(0, 3)):
            at = rng.randrange(len(letters))
            letters[at] = rng.choice(pools["given"][0] + pools["family"][0])
        name = "".join(letters)[:60]
        if len(name.encode("cp1251")) >= 5:
            result.append(name)
    return result


def least_time(function, repeats):
    """The least time of `repeats` calls: the one that other work on the
    machine disturbed least."""
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return min(times)


def threads_speedup(scorer, items, threads, repeats):
    """How much faster `threads` threads score `threads` copies of `items`
    than one thread scores them one after another: about `threads` when
    score_many lets go of the GIL, about 1 when it does not."""
    def in_threads():
        workers = [threading.Thread(target=scorer.score_many, args=(items,))
                   for _ in range(threads)]
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join()

    def in_one():
        for _ in range(threads):
            scorer.score_many(items)

    return least_time(in_one, repeats) / least_time(in_threads, repeats)


def main():
    timing = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 200_000
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 9
    repeats = 5
    print(f"{count} names, {rounds} rounds; ns/name, median over the rounds "
          f"of the least of {repeats}")
    print(f"{'case':<32}{'C++':>8}{'Python':>9}{'ratio':>8}")
    with tempfile.TemporaryDirectory() as folder:
        for label, pools, scan_limit in [("Latin, limit 255", LATIN, 255),
                                         ("Latin, limit 10", LATIN, 10),
                                         ("Cyrillic, limit 255", CYRILLIC, 255)]:
            texts = names(pools, count, seed=13)
            as_bytes = [text.encode("cp1251") for text in texts]
            reference = pools["reference"].encode("cp1251")
            path = os.path.join(folder, "names.txt")
            with open(path, "wb") as out:
                out.write(b"\n".join(as_bytes))
            scorer = namescore.Scorer(reference, scan_limit)
            results = {"bytes": [], "str": []}
            for _ in range(rounds):
                out = subprocess.run(
                    [timing, path, reference, str(scan_limit), str(repeats)],
                    check=True, capture_output=True).stdout.split()
                native, total = float(out[0]), int(out[1])
                for kind, items in (("bytes", as_bytes), ("str", texts)):
                    assert sum(scorer.score_many(items)) == total
                    python = least_time(lambda: scorer.score_many(items),
                                         repeats) * 1e9 / count
                    results[kind].append((native, python, python / native))
            for kind, rows in results.items():
                native, python, ratio = (statistics.median(column)
                                         for column in zip(*rows))
                print(f"{label + ', ' + kind:<32}{native:>8.1f}{python:>9.1f}"
                      f"{ratio:>8.2f}")
        speedup = threads_speedup(namescore.Scorer(LATIN["reference"]),
                                  names(LATIN, count, seed=13), 4, 3)
        print(f"4 threads against one: {speedup:.2f} times as fast")


if __name__ == "__main__":
    main()
