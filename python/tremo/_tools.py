"""What the package's commands (tremo-plot, tremo-trmsfit, tremo-export) share: the rule for the
files they write (an output may not replace an input, and two outputs may not share one file,
checked before anything is written) and the --version option."""
import os

__all__ = ["OutputClash", "refuse_clashes", "version_text", "add_version_option"]


class OutputClash(ValueError):
    """An output names an input, or another output."""


def _same_file(a, b):
    """Whether two names reach one file: the same path once links and ".." are resolved, or, for
    files that exist, the same inode (a hard link)."""
    if os.path.realpath(a) == os.path.realpath(b):
        return True
    try:
        return os.path.samefile(a, b)
    except OSError:  # one of them does not exist (yet)
        return False


def refuse_clashes(outputs, inputs):
    """Raises OutputClash when an output is an input or another output.

    outputs, inputs: sequences of (role, path), e.g. ("picture", "f.svg"); a path of None is
    skipped. The message names both roles and paths, as the programs word it."""
    outputs = [(role, os.fspath(p)) for role, p in outputs if p is not None]
    inputs = [(role, os.fspath(p)) for role, p in inputs if p is not None]
    for k, (role, path) in enumerate(outputs):
        for in_role, in_path in inputs:
            if _same_file(path, in_path):
                raise OutputClash('the %s "%s" is the %s "%s": an output may not replace an '
                                  "input" % (role, path, in_role, in_path))
        for other_role, other in outputs[:k]:
            if _same_file(path, other):
                raise OutputClash('the %s "%s" is the %s "%s": two outputs may not share one '
                                  "file" % (role, path, other_role, other))


def version_text(tool, version=None):
    """The line of TOOL --version: the tool and the suite's version (`version`, from the build
    that wrote the command's script, else that of the extension)."""
    if version is None:
        try:
            from ._core import __version__ as version
        except ImportError:
            version = "unknown (the extension tremo._core cannot be imported)"
    return "%s, TREMO version %s" % (tool, version)


def add_version_option(parser, version=None):
    """--version on an argparse parser whose prog is the tool's name."""
    parser.add_argument("--version", action="version", version=version_text(parser.prog, version),
                        help="show the version and exit")
