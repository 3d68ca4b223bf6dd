"""The figures of what users run, for scripts/plot-figures: the time of one
search (Scorer.extract with limit=10 and score_cutoff=80, one worker, the
names as str) against the length of the list, and the time of a score
matrix (cdist of references x names) against the number of workers. The
names are those of bench_bulk.py; each time is the least of a few repeats.
Usage:
  bench_figures.py search.csv matrix.csv [names] [references] [columns]
with the package on PYTHONPATH, run with python3 -P (the package of this
folder is the source, not the built one).
"""
import os
import sys

import namescore

sys.path.append(os.path.dirname(os.path.abspath(__file__)))
from bench_bulk import REFERENCE, generated_names, least  # noqa: E402


def main():
    search_csv, matrix_csv = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 1_000_000
    references = int(sys.argv[4]) if len(sys.argv) > 4 else 200
    columns = int(sys.argv[5]) if len(sys.argv) > 5 else 100_000
    names = "\n".join(generated_names(count, seed=1)).split("\n")
    scorer = namescore.Scorer(REFERENCE)
    with open(search_csv, "w") as out:
        out.write("names,extract_ms,score_many_ms\n")
        size = 1000
        while size <= count:
            part = names[:size]
            repeats = 5 if size < 100_000 else 3
            extract = least(repeats, lambda: scorer.extract(part, limit=10, score_cutoff=80))
            plain = least(repeats, lambda: scorer.score_many(part))
            out.write(f"{size},{extract * 1e3:.4f},{plain * 1e3:.4f}\n")
            size *= 10
    cores = len(os.sched_getaffinity(0))
    rows, matrix_names = generated_names(references, seed=2), names[:columns]
    with open(matrix_csv, "w") as out:
        out.write("workers,cdist_s,cores\n")
        for workers in (1, 2, 4, 6, 8, 12):
            if workers > cores:
                break
            seconds = least(2, lambda: namescore.cdist(rows, matrix_names, workers=workers))
            out.write(f"{workers},{seconds:.4f},{cores}\n")


if __name__ == "__main__":
    main()
