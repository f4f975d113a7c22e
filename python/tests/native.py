"""The vandrel command run on files holding the bytes that the tests hand to
the package, its results read the way the package gives them; and the
inputs they share: the generated cases and the bundled examples."""

import functools
import json
import os
import pathlib
import subprocess
import tempfile
from typing import NamedTuple, Optional

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = REPOSITORY / "examples"
# The CTest test sets these; the defaults are the dev preset's build.
BINARY = os.environ.get("VANDREL_BINARY", str(REPOSITORY / "build/dev/vandrel"))
CASE_MAKER = os.environ.get("MAKE_WEB_CASES", str(REPOSITORY / "build/dev/tests/make_web_cases"))

# The name the command reads the module under.
SOURCE = "source.mod"

_WARNING = b"vandrel: warning: "
_ERROR = b"vandrel: "

# The folders made here, removed when the tests end.
_kept = []


@functools.lru_cache(maxsize=None)
def generated_cases() -> pathlib.Path:
    """A folder of modules of every layout family, damaged modules, and
    orders lists that convert, clamp, warn or are refused (make_web_cases)."""
    folder = tempfile.TemporaryDirectory(prefix="vandrel-python-cases-")
    subprocess.run([CASE_MAKER, folder.name], check=True)
    _kept.append(folder)
    return pathlib.Path(folder.name)


def child_environment() -> dict:
    """The environment for a child interpreter that imports the vandrel
    these tests import, whatever its current folder."""
    import vandrel

    package_parent = str(pathlib.Path(vandrel.__file__).resolve().parents[1])
    return {**os.environ, "PYTHONPATH": package_parent}


def files_in(folder: pathlib.Path, suffix: str) -> list:
    return sorted(folder.glob("*" + suffix))


def unnamed_copy(warning: str, output: str = "the output") -> str:
    """A warning as a call in memory gives it: the copy it names has no
    file names."""
    return warning.replace(f"{output} is a copy of {SOURCE}", "the output is a copy of the source")


def without_source_name(reason: Optional[str], name: str = SOURCE) -> Optional[str]:
    """A reason as a call in memory gives it: the module has no file name."""
    prefix = name + ": "
    return reason[len(prefix) :] if reason and reason.startswith(prefix) else reason


def _run(files: dict, arguments: list, output: Optional[str] = None):
    """Runs the command in a fresh folder holding `files` (name: bytes);
    returns the finished process and the bytes written to `output`, or None
    when it wrote none."""
    with tempfile.TemporaryDirectory(prefix="vandrel-python-run-") as folder:
        for name, data in files.items():
            pathlib.Path(folder, name).write_bytes(data)
        run = subprocess.run([BINARY, *arguments], cwd=folder, capture_output=True)
        written = pathlib.Path(folder, output) if output else None
        return run, written.read_bytes() if written and written.exists() else None


def info(module: bytes, name: str = SOURCE):
    """`vandrel --info --json NAME` on a file of `module`: (status, object)."""
    run, _ = _run({name: module}, ["--info", "--json", "--", name])
    report = json.loads(run.stdout)
    if "error" in report:
        report["error"]["reason"] = without_source_name(report["error"]["reason"], name)
    return run.returncode, report


def check(module: bytes, orders: bytes, orders_name: str):
    """`vandrel --check --json SOURCE ORDERS`: (status, object)."""
    run, _ = _run({SOURCE: module, orders_name: orders}, ["--check", "--json", SOURCE, orders_name])
    report = json.loads(run.stdout)
    report["reason"] = without_source_name(report["reason"])
    report["warnings"] = [unnamed_copy(warning) for warning in report["warnings"]]
    return run.returncode, report


class Conversion(NamedTuple):
    status: int
    output: Optional[bytes]  # None when no file was written
    warnings: list  # the text of each warning line
    reason: Optional[str]  # the first other line of the error stream


def convert(module: bytes, orders: bytes, orders_name: str) -> Conversion:
    """`vandrel SOURCE OUTPUT ORDERS`, its error stream split into warning
    lines and the reason."""
    files = {SOURCE: module, orders_name: orders}
    run, output = _run(files, [SOURCE, "output.mod", orders_name], "output.mod")
    lines = run.stderr.splitlines()
    warnings = [
        unnamed_copy(line[len(_WARNING) :].decode(), "output.mod")
        for line in lines
        if line.startswith(_WARNING)
    ]
    errors = [
        line[len(_ERROR) :].decode()
        for line in lines
        if line.startswith(_ERROR) and not line.startswith(_WARNING)
    ]
    reason = without_source_name(errors[0]) if errors else None
    return Conversion(run.returncode, output, warnings, reason)


class Repair(NamedTuple):
    status: int
    output: Optional[bytes]  # None when no file was written
    receipt: bytes  # what --json printed: the receipt and its line feed
    messages: list  # the text after "vandrel: " of each such line
    reason: Optional[str]  # the first of them, when the run failed


def _messages(stderr: bytes) -> list:
    return [line[len(_ERROR) :].decode() for line in stderr.splitlines() if line.startswith(_ERROR)]


def repair(module: bytes, also=(), only=()) -> Repair:
    """`vandrel --repair --json [--also KINDS] [--only KINDS] SOURCE OUTPUT`."""
    options = []
    for name, kinds in (("--also", also), ("--only", only)):
        options += [name, ",".join(kinds)] if kinds else []
    run, output = _run({SOURCE: module}, ["--repair", "--json", *options, SOURCE, "output.mod"], "output.mod")
    messages = _messages(run.stderr)
    reason = without_source_name(messages[0]) if run.returncode != 0 and messages else None
    return Repair(run.returncode, output, run.stdout, messages, reason)


class Undo(NamedTuple):
    status: int
    output: Optional[bytes]  # None when no file was written
    reason: Optional[str]  # the first "vandrel: " line


def undo(receipt: bytes, file: bytes) -> Undo:
    """`vandrel --undo receipt.json repaired.mod restored.mod`."""
    files = {"receipt.json": receipt, "repaired.mod": file}
    run, output = _run(files, ["--undo", "receipt.json", "repaired.mod", "restored.mod"], "restored.mod")
    messages = _messages(run.stderr)
    return Undo(run.returncode, output, messages[0] if messages else None)
