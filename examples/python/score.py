# examples/python/score.py
import namescore
namescore.score("Ivan Petrov", "ivan petrof", 10)   # 91
scorer = namescore.Scorer("Иван Петров")            # str is encoded to Windows-1251
scorer.extract(["Иван", "Анна", "иван петров"], limit=2)
# [('иван петров', 93, 2), ('Иван', 80, 0)]: (name, score, index), best first
