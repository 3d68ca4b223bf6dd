"""The Dask example on a local cluster of two worker processes: every score
of 100,000 generated names against 10 references is the single-process
module's, and the script writes the single-process best matches, with and
without a score cutoff; an empty names file gives an empty output, and an
input that cannot be read ends the script with one line and status 2."""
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
    # Every name of every partition, as partition_best keeps them with no
    # limit and no cutoff, put back in the order of the file.
    parts = bag.map_partitions(
        lambda lines: [best_matches.partition_best(lines, 0, references,
                                                   SCAN_LIMIT, None, 0)]).compute()
    assert len(parts) > 1
    workers = cluster[1].run(lambda: os.getpid())
    assert len(workers) == 2 and os.getpid() not in workers.values()

    for r, reference in enumerate(references):
        in_file_order = [sorted(part[r], key=lambda match: match[2])
                         for part in parts]
        assert [name for part in in_file_order for *_, name in part] == names
        cluster_scores = [match[0] for part in in_file_order for match in part]
        assert cluster_scores == namescore.Scorer(reference, SCAN_LIMIT).score_many(names)


def run_script(*arguments):
    return subprocess.run([sys.executable, os.path.join(HERE, "best_matches.py"),
                           *map(str, arguments)], capture_output=True)


@pytest.mark.parametrize("cutoff", [0, 60, 100])
def test_the_script_writes_the_best_matches(files, cluster, cutoff):
    folder, names, references = files
    output = folder / "best.txt"
    script = run_script(folder / "names.txt", folder / "references.txt", output,
                        "--scheduler", cluster[0].scheduler_address,
                        "--partitions", 5, "--top", TOP,
                        "--scan-limit", SCAN_LIMIT, "--score-cutoff", cutoff)
    assert script.returncode == 0, script.stderr
    expected = []
    for r, reference in enumerate(references, start=1):
        scores = namescore.Scorer(reference, SCAN_LIMIT).score_many(names)
        kept = [i for i in range(NAMES) if scores[i] >= cutoff]
        order = sorted(kept, key=lambda i: -scores[i])[:TOP]
        expected += [b"%d\t%d\t%d\t%s\n" % (r, rank, scores[i], names[i])
                     for rank, i in enumerate(order, start=1)]
    assert output.read_bytes() == b"".join(expected)
    if cutoff == 100:
        assert len(expected) < TOP * len(references)


def test_an_empty_names_file_gives_an_empty_output(tmp_path, files, cluster):
    folder, _, _ = files
    (tmp_path / "names.txt").write_bytes(b"")
    output = tmp_path / "best.txt"
    script = run_script(tmp_path / "names.txt", folder / "references.txt",
                        output, "--scheduler", cluster[0].scheduler_address)
    assert (script.returncode, script.stdout, script.stderr) == (0, b"", b"")
    assert output.read_bytes() == b""


@pytest.mark.parametrize("which", ["names", "references"])
@pytest.mark.parametrize("problem", ["missing", "a folder"])
def test_an_input_that_cannot_be_read_ends_with_one_line_and_status_2(
        tmp_path, files, which, problem):
    folder, _, _ = files
    inputs = {"names": folder / "names.txt",
              "references": folder / "references.txt"}
    bad = tmp_path / f"{which}.txt"
    if problem == "a folder":
        bad.mkdir()
    inputs[which] = bad
    output = tmp_path / "best.txt"
    script = run_script(inputs["names"], inputs["references"], output)
    reason = b"No such file or directory" if problem == "missing" else b"Is a directory"
    assert script.returncode == 2
    assert script.stdout == b""
    assert script.stderr == b"best_matches.py: cannot read %s: %s\n" % (
        str(bad).encode(), reason)
    assert not output.exists()


@pytest.mark.parametrize("problem", ["a missing folder", "a folder",
                                     "a file as its folder"])
def test_an_output_that_cannot_be_written_ends_with_one_line_and_status_2(
        tmp_path, files, problem):
    folder, _, _ = files
    output = {"a missing folder": tmp_path / "missing" / "best.txt",
              "a folder": tmp_path,
              "a file as its folder": tmp_path / "file" / "best.txt"}[problem]
    (tmp_path / "file").write_bytes(b"")
    before = sorted(os.listdir(tmp_path))
    # No cluster: the script must end before it would start one.
    script = run_script(folder / "names.txt", folder / "references.txt",
                        output, "--scheduler", "tcp://192.0.2.1:8786")
    reason = {"a missing folder": b"No such file or directory",
              "a folder": b"Is a directory",
              "a file as its folder": b"Not a directory"}[problem]
    assert (script.returncode, script.stdout, script.stderr) == (
        2, b"", b"best_matches.py: cannot write %s: %s\n" % (
            str(output).encode(), reason))
    assert sorted(os.listdir(tmp_path)) == before


def test_a_failed_run_leaves_no_output_and_an_earlier_one_as_it_was(
        tmp_path, files):
    # The references file goes right after its check, so that the run fails
    # once it has begun, before it would reach the cluster.
    folder, _, _ = files
    references = tmp_path / "references.txt"
    references.write_bytes(b"Ivan\n")
    output = tmp_path / "best.txt"
    output.write_bytes(b"earlier\n")
    script = subprocess.run(
        [sys.executable, "-c",
         "import os, sys, best_matches\n"
         "check = best_matches.check_readable\n"
         "def check_then_remove(path):\n"
         "    check(path)\n"
         "    if path == sys.argv[2]: os.unlink(path)\n"
         "best_matches.check_readable = check_then_remove\n"
         "best_matches.main()\n",
         str(folder / "names.txt"), str(references), str(output),
         "--scheduler", "tcp://192.0.2.1:8786"],
        capture_output=True, timeout=120)
    assert script.returncode == 1
    assert b"FileNotFoundError" in script.stderr
    assert sorted(os.listdir(tmp_path)) == ["best.txt"]
    assert output.read_bytes() == b"earlier\n"


def test_a_score_cutoff_outside_0_to_100_is_refused(files):
    folder, _, _ = files
    for cutoff in (-1, 101):
        script = run_script(folder / "names.txt", folder / "references.txt",
                            folder / "unused.txt", "--score-cutoff", cutoff)
        assert script.returncode == 2
        assert b"--score-cutoff must be from 0 to 100" in script.stderr
