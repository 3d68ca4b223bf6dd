# examples/python/calls.py
import namescore

namescore.score("Ivan Petrov", "ivan petrof", 10)       # 91
scorer = namescore.Scorer("Иван Петров", scan_limit=255)
scorer.score(b"\xc8\xe2\xe0\xed")                      # 80: bytes as they are
scorer.score(bytearray(b"\xc8\xe2\xe0\xed"))           # 80: any bytes-like object
scorer.score_many(["Иван", "Петров"])                  # [80, 87]

names = ["Иван", "Петров", "Петров Иван", "Анна", "иван петров"]
scorer.score_many(names, score_cutoff=85)              # [0, 87, 0, 0, 93]
scorer.extract(names, limit=2)         # [('иван петров', 93, 4), ('Петров', 87, 1)]
scorer.extract_one(names)              # ('иван петров', 93, 4)
namescore.cdist(["Иван Петров", "Анна"], names, workers=-1)
# array([[80, 87, 78, 20, 93],
#        [20,  0, 20, 80, 20]], dtype=uint8)
