"""The Dask duplicates example on a local cluster of two worker processes:
the pairs and groups that it writes for a names file cut into many blocks
are those of namescore.duplicates and namescore.groups over the whole file
in one process; an output that cannot be written ends the script with one
line and status 2 before any work."""
import os
import random
import subprocess
import sys

import pytest

import namescore

HERE = os.path.dirname(os.path.abspath(__file__))
os.environ["PYTHONPATH"] = os.pathsep.join(
    [HERE] + [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p])

from dask.distributed import Client, LocalCluster  # noqa: E402

NAMES = 9_000
BLOCK = 2_000


def generated(count, seed):
    """Names of which many are near copies of one another."""
    rng = random.Random(seed)
    parts = [b"Ivan", b"Petrov", b"Anna", b"Smith", b"\xc8\xe2\xe0\xed",
             b"Mueller", b"Olga", b"van der", b"Berg", b"Li"]
    texts = []
    for _ in range(count):
        if texts and rng.random() < 0.3:
            text = bytearray(rng.choice(texts))
            if text:
                text[rng.randrange(len(text))] = rng.randrange(97, 123)
        else:
            text = bytearray(b" ".join(rng.choice(parts)
                                       for _ in range(rng.randrange(1, 4))))
        texts.append(bytes(text))
    return texts


@pytest.fixture(scope="module")
def names_file(tmp_path_factory):
    folder = tmp_path_factory.mktemp("duplicates")
    names = generated(NAMES, seed=3)
    path = folder / "names.txt"
    # CR LF line ends, and no line end after the last name.
    path.write_bytes(b"\r\n".join(names))
    return path, names


@pytest.fixture(scope="module")
def scheduler():
    with LocalCluster(n_workers=2, threads_per_worker=2, processes=True,
                      dashboard_address=None) as local:
        with Client(local):
            yield local.scheduler_address


def run_script(*arguments):
    return subprocess.run([sys.executable, os.path.join(HERE, "duplicates.py"),
                           *map(str, arguments)], capture_output=True)


@pytest.mark.parametrize("cutoff,block", [(80, BLOCK), (95, 1_000_000), (60, 1337)])
def test_the_script_writes_the_pairs_and_groups_of_one_process(
        names_file, scheduler, tmp_path, cutoff, block):
    path, names = names_file
    found = namescore.duplicates(names, score_cutoff=cutoff)
    assert len(found.score) > 100
    labels = namescore.groups(found, len(names))
    assert len(set(labels.tolist())) < len(names)
    script = run_script(path, tmp_path / "pairs.txt", "--groups",
                        tmp_path / "groups.txt", "--score-cutoff", cutoff,
                        "--block", block, "--scheduler", scheduler)
    assert (script.returncode, script.stdout, script.stderr) == (0, b"", b"")
    assert (tmp_path / "pairs.txt").read_bytes() == b"".join(
        b"%d\t%d\t%d\n" % (i + 1, j + 1, s)
        for i, j, s in zip(found.query, found.choice, found.score))
    assert (tmp_path / "groups.txt").read_bytes() == b"".join(
        b"%d\t%d\n" % (i + 1, label + 1) for i, label in enumerate(labels))


def test_an_empty_names_file_gives_no_pairs(tmp_path, scheduler):
    (tmp_path / "names.txt").write_bytes(b"")
    script = run_script(tmp_path / "names.txt", tmp_path / "pairs.txt",
                        "--groups", tmp_path / "groups.txt",
                        "--score-cutoff", 80, "--scheduler", scheduler)
    assert (script.returncode, script.stderr) == (0, b"")
    assert (tmp_path / "pairs.txt").read_bytes() == b""
    assert (tmp_path / "groups.txt").read_bytes() == b""


@pytest.mark.parametrize("which", ["pairs", "groups"])
def test_an_output_that_cannot_be_written_ends_with_one_line_before_any_work(
        names_file, tmp_path, which):
    path, _ = names_file
    outputs = {"pairs": tmp_path / "pairs.txt", "groups": tmp_path / "groups.txt"}
    bad = tmp_path / "no such folder" / f"{which}.txt"
    outputs[which] = bad
    # No scheduler is given: the check comes before a cluster is started.
    script = run_script(path, outputs["pairs"], "--groups", outputs["groups"],
                        "--score-cutoff", 80)
    assert (script.returncode, script.stdout) == (2, b"")
    assert script.stderr == b"duplicates.py: cannot write %s: No such file or directory\n" % (
        str(bad).encode())
    assert not any(output.exists() for output in outputs.values())
    unreadable = run_script(tmp_path / "missing.txt", outputs["pairs"],
                            "--score-cutoff", 80)
    assert unreadable.returncode == 2
    assert unreadable.stderr.startswith(b"duplicates.py: cannot read ")


def test_a_failed_run_leaves_no_output_and_an_earlier_one_as_it_was(
        names_file, scheduler, tmp_path):
    # The names file goes right after its check, so that the run fails once
    # it has begun.
    path, _ = names_file
    names = tmp_path / "names.txt"
    names.write_bytes(path.read_bytes())
    pairs = tmp_path / "pairs.txt"
    pairs.write_bytes(b"earlier\n")
    script = subprocess.run(
        [sys.executable, "-c",
         "import os, sys, duplicates\n"
         "check = duplicates.check_readable\n"
         "def check_then_remove(path):\n"
         "    check(path)\n"
         "    os.unlink(path)\n"
         "duplicates.check_readable = check_then_remove\n"
         "duplicates.main()\n",
         str(names), str(pairs), "--groups", str(tmp_path / "groups.txt"),
         "--score-cutoff", "80", "--scheduler", scheduler],
        capture_output=True, timeout=120)
    assert script.returncode == 1
    assert b"FileNotFoundError" in script.stderr
    assert sorted(os.listdir(tmp_path)) == ["pairs.txt"]
    assert pairs.read_bytes() == b"earlier\n"
