"""Runs the Python tests of the package tremo (tests/python) with pytest, for CTest.

Exits 77 (CTest's skip code here) with the reason when pytest or numpy is missing, or when pytest
collects no test; the tests that need the extension tremo._core skip by themselves, saying why,
when it is not built. Extra arguments go to pytest."""
import os
import sys

SKIP = 77


def skip(reason):
    print("python_module skipped: " + reason)
    sys.exit(SKIP)


def main():
    for module, package in (("pytest", "python3-pytest"), ("numpy", "python3-numpy")):
        try:
            __import__(module)
        except ImportError:
            skip("%s is not installed (Debian: %s)" % (module, package))
    import pytest

    try:
        import tremo._core  # noqa: F401
    except ImportError as error:
        print("python_module: the extension tremo._core cannot be imported (%s); the tests "
              "that need it are skipped" % error)
    here = os.path.dirname(os.path.abspath(__file__))
    code = pytest.main(["-q", "-rs", "-p", "no:cacheprovider", "--rootdir", here, here]
                       + sys.argv[1:])
    if code == pytest.ExitCode.NO_TESTS_COLLECTED:
        skip("pytest collected no test in " + here)
    return int(code)


if __name__ == "__main__":
    sys.exit(main())
