#!/usr/bin/python3
"""The duplicates of a names file too large for one worker, scored with Dask.

Reads a names file, one name per line (LF ends a line, every CR is dropped,
as the batch tool reads its list), and finds every pair of lines i < j whose
score, with the earlier line as the reference, is at least SCORE_CUTOFF:
the file is cut into blocks of BLOCK lines, and each block is scored against
itself (namescore.duplicates) and against every later block (namescore.pairs)
as a Dask task that reads only its two blocks, so that no worker holds more
than two blocks of names. Names are scored as bytes, whatever their code
page. Writes the pairs to PAIRS as lines of: line number of the earlier name
(from 1), line number of the later one, score; in the order of the first,
then the second, separated by tabs, each line ended by LF; exactly the pairs
of namescore.duplicates over the whole file. With --groups, writes the group
of every line there too: line number, and the line number of the first line
of its group (names linked by pairs, directly or through other names, are a
group; a name of no pair is its own), as namescore.groups gives them.

A names file that cannot be read, or an output that cannot be written, ends
the script with one line naming it and exit status 2, before any work; a run
that fails later leaves no output, and an earlier one as it was.

Without --scheduler the script starts a Dask cluster on this machine; with
--scheduler tcp://host:8786 it runs on that cluster, whose workers must be
able to import namescore and to read the names file under the same path.
"""
import argparse

import dask
import numpy
from dask.distributed import Client, LocalCluster

import namescore
from script_files import check_readable, outputs

# A line read as Latin-1 is its bytes one to one, so that a str of it is
# scored as exactly those bytes.
BYTES_AS_TEXT = "latin-1"


def block_offsets(path, block):
    """The byte offsets at which the blocks of `block` lines begin, and the
    file's size, read a megabyte at a time (the names are never all held)."""
    offsets = [0]
    lines = 0
    at = 0
    with open(path, "rb") as text:
        while True:
            data = text.read(1 << 20)
            if not data:
                break
            start = 0
            while True:
                end = data.find(b"\n", start)
                if end < 0:
                    break
                lines += 1
                if lines % block == 0:
                    offsets.append(at + end + 1)
                start = end + 1
            at += len(data)
    if offsets[-1] != at:
        offsets.append(at)
    return offsets


def read_block(path, begin, end):
    """The names of the lines from byte `begin` to byte `end`, as str."""
    with open(path, "rb") as text:
        text.seek(begin)
        data = text.read(end - begin)
    lines = data.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    return [line.replace(b"\r", b"").decode(BYTES_AS_TEXT) for line in lines]


def block_pairs(path, offsets, row, column, block, score_cutoff, scan_limit):
    """The pairs of block `row` against block `column` (row <= column), as
    two arrays of line indexes (from 0) and one of scores."""
    queries = read_block(path, offsets[row], offsets[row + 1])
    if row == column:
        found = namescore.duplicates(queries, score_cutoff=score_cutoff,
                                     scan_limit=scan_limit,
                                     encoding=BYTES_AS_TEXT)
    else:
        choices = read_block(path, offsets[column], offsets[column + 1])
        found = namescore.pairs(queries, choices, score_cutoff=score_cutoff,
                                scan_limit=scan_limit, encoding=BYTES_AS_TEXT)
    return (found.query + row * block, found.choice + column * block,
            found.score)


def row_in_order(parts):
    """The pairs of one row of blocks, in the order of the first line, then
    the second: each part is in that order, and the parts of later columns
    hold later second lines."""
    first = numpy.concatenate([part[0] for part in parts])
    second = numpy.concatenate([part[1] for part in parts])
    score = numpy.concatenate([part[2] for part in parts])
    order = numpy.argsort(first, kind="stable")
    return first[order], second[order], score[order]


def duplicates(path, block, score_cutoff, scan_limit, pairs_out):
    """Writes the pairs of the file to the open file `pairs_out`, row of
    blocks by row, and returns the number of lines and the pairs' two
    arrays of line indexes; needs a Dask client."""
    offsets = block_offsets(path, block)
    blocks = len(offsets) - 1
    lines = 0
    if blocks > 0:
        lines = (blocks - 1) * block + len(
            read_block(path, offsets[-2], offsets[-1]))
    tasks = {(row, column): dask.delayed(block_pairs)(
                 path, offsets, row, column, block, score_cutoff, scan_limit)
             for row in range(blocks) for column in range(row, blocks)}
    firsts, seconds = [], []
    # A row of blocks at a time, so that the client holds only its pairs'
    # text while it writes them.
    for row in range(blocks):
        parts = dask.compute(*[tasks[row, column]
                               for column in range(row, blocks)])
        first, second, score = row_in_order(parts)
        pairs_out.write(b"".join(b"%d\t%d\t%d\n" % (i + 1, j + 1, s)
                                 for i, j, s in zip(first.tolist(),
                                                    second.tolist(),
                                                    score.tolist())))
        firsts.append(first)
        seconds.append(second)
    if not firsts:
        return lines, numpy.empty(0, numpy.intp), numpy.empty(0, numpy.intp)
    return lines, numpy.concatenate(firsts), numpy.concatenate(seconds)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("names", help="names file, one name per line")
    parser.add_argument("pairs", help="the pairs are written here")
    parser.add_argument("--groups", metavar="FILE",
                        help="the group of every line is written here")
    parser.add_argument("--score-cutoff", type=int, required=True,
                        help="the least score of a pair, 1 to 100")
    parser.add_argument("--scan-limit", type=int, default=255,
                        help="the scan limit of the score (default 255)")
    parser.add_argument("--block", type=int, default=50_000,
                        help="lines of a block (default 50000)")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="a Dask scheduler, e.g. tcp://host:8786 "
                             "(default: a cluster on this machine)")
    parser.add_argument("--workers", type=int, default=None,
                        help="worker processes of the local cluster")
    args = parser.parse_args()
    if not 1 <= args.score_cutoff <= 100:
        parser.error("--score-cutoff must be from 1 to 100")
    if args.block < 1:
        parser.error("--block must be at least 1")

    check_readable(args.names)
    paths = [args.pairs] + ([args.groups] if args.groups else [])
    with outputs(*paths) as files:
        if args.scheduler:
            client = Client(args.scheduler)
        else:
            client = Client(LocalCluster(n_workers=args.workers,
                                         processes=True,
                                         dashboard_address=None))
        with client:
            lines, first, second = duplicates(args.names, args.block,
                                              args.score_cutoff,
                                              args.scan_limit, files[0])
        if args.groups:
            labels = namescore.groups((first, second), lines)
            files[1].write(b"".join(
                b"%d\t%d\n" % (i + 1, label + 1)
                for i, label in enumerate(labels.tolist())))


if __name__ == "__main__":
    main()
