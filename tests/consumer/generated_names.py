#!/usr/bin/env python3
"""Writes a reference and generated names for the library's consumers.

    generated_names.py <count> <seed> <latin|cyrillic> <scan limit> <folder>

writes into <folder> the consumer's input, input.txt (line 1 the
reference, each later line a name, LF-ended), and the batch run's
settings.txt (list file people, the reference, the scan limit) and
people.txt (records numbered from 1), CR LF-ended. Texts are bytes
(Cyrillic in Windows-1251). The names are near-matches of the reference
(case changed, letters dropped, doubled or swapped, parts reordered), other
names, blanks and control bytes at their ends, empty names, and names past
the 255 bytes that count. No name holds LF, CR or Ctrl-Z (26), which end or are dropped
from a line. The same arguments give the same bytes on every machine.
"""
import random
import sys

PARTS = {
    "latin": ["Ivan", "Petrov", "Anna", "Smith", "Maria", "Sidorova", "Oleg",
              "Kuznetsov", "John", "Mary-Ann", "O'Brien", "Petrova"],
    "cyrillic": ["Иван", "Петров", "Анна", "Сидорова", "Мария", "Олег",
                 "Кузнецов", "Ёлкин", "Петрова", "Юрий", "ЩУКИН", "эмма"],
}
REFERENCE = {"latin": "Ivan Petrov", "cyrillic": "Иван Петрович Сидоров"}
ENDS = [b" ", b"\t", b"\x01", b"\x1f", b"  ", b"\x00"]


def near(rng, text):
    letters = list(text)
    for _ in range(rng.randrange(3)):
        i = rng.randrange(len(letters))
        change = rng.randrange(4)
        if change == 0:
            del letters[i]
        elif change == 1:
            letters.insert(i, letters[i])
        elif change == 2 and i + 1 < len(letters):
            letters[i], letters[i + 1] = letters[i + 1], letters[i]
        else:
            letters[i] = letters[i].swapcase()
    text = "".join(letters)
    if rng.randrange(4) == 0:
        text = " ".join(reversed(text.split(" ")))
    return text


def main():
    count, seed, script = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    scan_limit, folder = int(sys.argv[4]), sys.argv[5]
    rng = random.Random(seed)
    parts = PARTS[script]
    reference = REFERENCE[script]
    names = []
    for _ in range(count):
        kind = rng.randrange(20)
        if kind < 8:
            name = near(rng, reference)
        elif kind < 18:
            name = " ".join(rng.choice(parts) for _ in range(rng.randrange(1, 4)))
        elif kind < 19:
            name = " ".join(rng.choice(parts) for _ in range(40))
        else:
            name = ""
        data = name.encode("cp1251")
        if rng.randrange(5) == 0:
            data = rng.choice(ENDS) + data + rng.choice(ENDS)
        names.append(data)
    encoded = reference.encode("cp1251")
    with open(folder + "/input.txt", "wb") as out:
        out.write(b"".join(line + b"\n" for line in [encoded] + names))
    with open(folder + "/settings.txt", "wb") as out:
        out.write(b"people\r\n%s\r\n%d\r\n" % (encoded, scan_limit))
    with open(folder + "/people.txt", "wb") as out:
        out.write(b"".join(b"%d\r\n%s\r\n" % (number, name)
                           for number, name in enumerate(names, 1)))


main()
