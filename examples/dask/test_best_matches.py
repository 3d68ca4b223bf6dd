"""The Dask example on a local cluster of two worker processes: every score
of 100,000 generated names against 10 references is the single-process
module's, and the script writes the single-process best matches."""
import os
import random
import subprocess
import sys

import pytest

import namescore

HERE = os.path.dirname(os.path.abspath(__file__))
# The workers import namescore and this folder's script as this process does.
os.environ["PYTHONPATH"] = os.pathsep.join(
    [HERE] + [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p])

import best_matches  # noqa: E402
from dask.distributed import Client, LocalCluster  # noqa: E402

NAMES = 100_000
SCAN_LIMIT = 12
TOP = 5


def generated(count, seed):
    rng = random.Random(seed)
    parts = [b"Ivan", b"ivan", b"Petrov", b"PETROV", b"Anna", b"Smith",
             b"\xc8\xe2\xe0\xed", b"\xcf\xc5\xd2\xd0\xce\xc2", b"Ol'ga",
             b"\xa8\xeb\xea\xe0", b"van der", b"Mueller", b"\t", b" "]
    texts = []
    for _ in range(count):
        words = [rng.choice(parts) for _ in range(rng.randrange(0, 5))]
        text = bytearray(b" ".join(words))
        for _ in range(rng.randrange(0, 3)):      # typos
            if text:
                text[rng.randrange(len(text))] = rng.randrange(33, 256)
        texts.append(bytes(text).replace(b"\n", b"n").replace(b"\r", b"r"))
    return texts


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("dask")
    names = generated(NAMES, seed=1)
    references = generated(10, seed=2)
    (folder / "names.txt").write_bytes(b"".join(n + b"\n" for n in names))
    (folder / "references.txt").write_bytes(
        b"".join(r + b"\r\n" for r in references))
    return folder, names, references


@pytest.fixture(scope="module")
def cluster():
    with LocalCluster(n_workers=2, threads_per_worker=2, processes=True,
                      dashboard_address=None) as local:
        with Client(local) as client:
            yield local, client


def test_every_score_is_the_single_process_score(files, cluster):
    folder, names, references = files
    assert best_matches.read_lines(str(folder / "references.txt")) == references
    bag = best_matches.names_bag(str(folder / "names.txt"), partitions=7)
    parts = bag.map_partitions(
        lambda lines: [best_matches.partition_scores(lines, references,
                                                     SCAN_LIMIT)]).compute()
    assert len(parts) > 1
    workers = cluster[1].run(lambda: os.getpid())
    assert len(workers) == 2 and os.getpid() not in workers.values()

    scored_names = [name.encode("latin-1") for part, _ in parts for name in part]
    assert scored_names == names
    for r, reference in enumerate(references):
        cluster_scores = [s for _, scores in parts for s in scores[r]]
        assert cluster_scores == namescore.Scorer(reference, SCAN_LIMIT).score_many(names)


def test_the_script_writes_the_best_matches(files, cluster):
    folder, names, references = files
    output = folder / "best.txt"
    subprocess.run([sys.executable, os.path.join(HERE, "best_matches.py"),
                    str(folder / "names.txt"), str(folder / "references.txt"),
                    str(output), "--scheduler", cluster[0].scheduler_address,
                    "--partitions", "5", "--top", str(TOP),
                    "--scan-limit", str(SCAN_LIMIT)], check=True)
    expected = []
    for r, reference in enumerate(references, start=1):
        scores = namescore.Scorer(reference, SCAN_LIMIT).score_many(names)
        order = sorted(range(NAMES), key=lambda i: -scores[i])[:TOP]
        expected += [b"%d\t%d\t%d\t%s\n" % (r, rank, scores[i], names[i])
                     for rank, i in enumerate(order, start=1)]
    assert output.read_bytes() == b"".join(expected)
