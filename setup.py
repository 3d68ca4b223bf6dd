"""Builds the Python package namescore for the interpreter that runs this.

The extension namescore._namescore is built by CMake from this tree, as the
preset `library` builds it (the same sources, flags and generated headers),
and the package is laid out by CMake's install rules of its component
`python`, so the wheel holds exactly the files that `cmake --install` and
the Debian package python3-namescore install. The version is the one of
project() in CMakeLists.txt. Needs cmake, a C++ compiler and pybind11;
NAMESCORE_BUILD_JOBS sets the build's parallel jobs (default 8).
"""
import os
import re
import subprocess
import sys
from pathlib import Path

import pybind11
from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version():
    """The version of project() in CMakeLists.txt."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"^project\(namescore VERSION ([0-9]+\.[0-9]+\.[0-9]+)",
                      text, re.MULTILINE)
    if not found:
        sys.exit("setup.py: no project(namescore VERSION x.y.z) in CMakeLists.txt")
    return found.group(1)


class CMakeBuild(build_ext):
    """Builds the extension with CMake and installs the package's files into
    the build folder, where the wheel takes them from."""

    def build_extension(self, ext):
        build_dir = Path(self.build_temp).resolve() / "cmake"
        package_root = Path(self.get_ext_fullpath(ext.name)).resolve().parent.parent
        jobs = os.environ.get("NAMESCORE_BUILD_JOBS", "8")
        subprocess.run(
            ["cmake", "-S", str(ROOT), "-B", str(build_dir),
             "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
             "-DNAMESCORE_BUILD_TESTS=OFF",
             "-DNAMESCORE_BUILD_PYTHON=ON",
             f"-DPython3_EXECUTABLE={sys.executable}",
             f"-Dpybind11_DIR={pybind11.get_cmake_dir()}",
             "-DNAMESCORE_PYTHON_INSTALL_DIR=."],
            check=True)
        subprocess.run(["cmake", "--build", str(build_dir), "--target",
                        "namescore_python", "-j", jobs], check=True)
        subprocess.run(["cmake", "--install", str(build_dir), "--component",
                        "python", "--prefix", str(package_root), "--strip"],
                       check=True)


# setuptools' own folders go beside CMake's, not into the default preset's
# build/.
os.makedirs(ROOT / "build-wheel", exist_ok=True)
setup(
    version=project_version(),
    ext_modules=[Extension("namescore._namescore", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": "build-wheel"},
             "egg_info": {"egg_base": "build-wheel"}},
)
