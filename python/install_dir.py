"""Prints the folder, relative to the prefix given, that the interpreter
running this takes its extension modules from under that prefix."""
import os
import sys
import sysconfig


def platlib(scheme, base):
    return sysconfig.get_path("platlib", scheme, {"base": base, "platbase": base})


prefix = sys.argv[1]
if "deb_system" in sysconfig.get_scheme_names():
    if os.path.normpath(prefix) == "/usr":
        print(os.path.relpath(platlib("deb_system", "/usr"), "/usr"))
    else:
        # posix_local puts /usr/local/lib/python3.X/dist-packages on sys.path.
        print(os.path.relpath(platlib("posix_local", "/usr"), "/usr/local"))
else:
    print(os.path.relpath(platlib("posix_prefix", prefix), prefix))
