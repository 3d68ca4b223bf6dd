#!/usr/bin/python3
"""The best matches of many references among many names, scored with Dask.

Reads a names file and a references file, one text per line (LF ends a
line, every CR is dropped, as the batch tool reads its list), and looks
every reference up among the names with namescore, partition by partition
of the names file: each partition makes one Scorer per reference and keeps
the best names of its own with Scorer.extract. Texts are scored as bytes,
whatever their code page. Writes, for each reference in the order of the
references file, its TOP best names whose score is at least SCORE_CUTOFF,
best first, names of equal score in the order of the names file, as lines
of: reference number (from 1), rank (from 1), score, name; separated by
tabs, each line ended by LF. An empty names file gives an empty output.

A names or references file that cannot be read, and an output that cannot
be written (its folder missing or unwritable, or a folder itself), end the
script with one line naming it and exit status 2, before any work. The
output is written to a temporary file beside it, which takes its name once
it is complete: a run that fails leaves no output, and an earlier one as
it was.

Without --scheduler the script starts a Dask cluster on this machine; with
--scheduler tcp://host:8786 it runs on that cluster, whose workers must be
able to import namescore and to read the names file under the same path.
"""
import argparse
import math
import os

import dask
import dask.bag
from dask.distributed import Client, LocalCluster

import namescore
from script_files import check_readable, outputs

# A line read as Latin-1 is its bytes one to one, so that a str of it is
# scored as exactly those bytes.
BYTES_AS_TEXT = "latin-1"


def read_lines(path):
    """The lines of a file as bytes, without line ends or CR."""
    with open(path, "rb") as text:
        data = text.read()
    lines = data.split(b"\n")
    if lines[-1] == b"":
        lines.pop()
    return [line.replace(b"\r", b"") for line in lines]


def names_bag(path, partitions):
    """The names file as a bag of str, one per line, in about `partitions`
    partitions of consecutive lines."""
    size = max(os.path.getsize(path), 1)
    return dask.bag.read_text(path, blocksize=math.ceil(size / partitions),
                              encoding=BYTES_AS_TEXT, linedelimiter="\n")


def partition_names(lines):
    """The names of one partition's lines."""
    return [line.rstrip("\n").replace("\r", "") for line in lines]


def partition_best(lines, index, references, scan_limit, top, score_cutoff):
    """For each reference the `top` best names (None: all) of one partition
    whose score is at least `score_cutoff`, as (score, partition index,
    position, name as bytes), best first."""
    names = partition_names(lines)
    best = []
    for reference in references:
        scorer = namescore.Scorer(reference, scan_limit, BYTES_AS_TEXT)
        matches = scorer.extract(names, limit=top, score_cutoff=score_cutoff)
        best.append([(score, index, position, name.encode(BYTES_AS_TEXT))
                     for name, score, position in matches])
    return best


def best_matches(names_path, references, scan_limit, top, partitions,
                 score_cutoff=0):
    """For each reference its `top` best names over the whole names file
    whose score is at least `score_cutoff`, as (score, name) pairs, best
    first; needs a Dask client."""
    # Dask finds no file to read in an empty one.
    if os.path.getsize(names_path) == 0:
        return [[] for _ in references]
    parts = names_bag(names_path, partitions).to_delayed()
    per_partition = dask.compute(*[
        dask.delayed(partition_best)(part, index, references, scan_limit, top,
                                     score_cutoff)
        for index, part in enumerate(parts)])
    result = []
    for reference_index in range(len(references)):
        candidates = [match for best in per_partition
                      for match in best[reference_index]]
        candidates.sort(key=lambda match: (-match[0], match[1], match[2]))
        result.append([(score, name) for score, _, _, name in candidates[:top]])
    return result


def write_matches(out, matches):
    for reference_number, best in enumerate(matches, start=1):
        for rank, (score, name) in enumerate(best, start=1):
            out.write(b"%d\t%d\t%d\t%s\n" %
                      (reference_number, rank, score, name))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("names", help="names file, one name per line")
    parser.add_argument("references", help="references file, one per line")
    parser.add_argument("output", help="the best matches are written here")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="a Dask scheduler, e.g. tcp://host:8786 "
                             "(default: a cluster on this machine)")
    parser.add_argument("--workers", type=int, default=None,
                        help="worker processes of the local cluster")
    parser.add_argument("--partitions", type=int, default=16,
                        help="partitions of the names file (default 16)")
    parser.add_argument("--top", type=int, default=10,
                        help="best names kept per reference (default 10)")
    parser.add_argument("--scan-limit", type=int, default=255,
                        help="the scan limit of the score (default 255)")
    parser.add_argument("--score-cutoff", type=int, default=0,
                        help="only names of at least this score, 0 to 100 "
                             "(default 0: the best names whatever their "
                             "score)")
    args = parser.parse_args()
    if args.partitions < 1 or args.top < 1:
        parser.error("--partitions and --top must be at least 1")
    if not 0 <= args.score_cutoff <= 100:
        parser.error("--score-cutoff must be from 0 to 100")

    check_readable(args.names)
    check_readable(args.references)
    with outputs(args.output) as (out,):
        references = read_lines(args.references)
        if args.scheduler:
            client = Client(args.scheduler)
        else:
            client = Client(LocalCluster(n_workers=args.workers,
                                         processes=True))
        with client:
            matches = best_matches(args.names, references, args.scan_limit,
                                   args.top, args.partitions,
                                   args.score_cutoff)
        write_matches(out, matches)


if __name__ == "__main__":
    main()
