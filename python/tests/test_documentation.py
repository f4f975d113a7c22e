"""The Python examples of the README and of docs/python.md run from the top
of a copy of the tree, as a reader would run them, and do what they say."""

import re
import shutil
import subprocess
import sys

import pytest

import native

PAGES = ["README.md", "docs/python.md"]


def python_blocks(page):
    text = (native.REPOSITORY / page).read_text()
    return re.findall(r"^```python\n(.*?)^```$", text, re.MULTILINE | re.DOTALL)


EXAMPLES = [
    pytest.param(block, id=f"{page}-{number}")
    for page in PAGES
    for number, block in enumerate(python_blocks(page), 1)
]


def test_each_page_has_its_example():
    assert {example.id.rsplit("-", 1)[0] for example in EXAMPLES} == set(PAGES)


@pytest.mark.parametrize("block", EXAMPLES)
def test_the_example_runs_from_the_top_of_the_tree(block, tmp_path):
    shutil.copytree(native.EXAMPLES, tmp_path / "examples")
    (tmp_path / "build").mkdir()
    run = subprocess.run(
        [sys.executable, "-c", block],
        cwd=tmp_path,
        env=native.child_environment(),
        capture_output=True,
        text=True,
    )
    assert (run.returncode, run.stderr) == (0, ""), run.stdout
    assert "refused" not in run.stdout and "vandrel:" not in run.stdout, run.stdout
    # What each example writes is what the command writes for the same list.
    for written in (tmp_path / "build").iterdir():
        orders = "double-rate.ini" if "double" in written.name else "retune-and-swap.ini"
        expected = native.convert(
            (native.EXAMPLES / "demo.mod").read_bytes(), (native.EXAMPLES / orders).read_bytes(), orders
        )
        assert written.read_bytes() == expected.output, written.name
    assert any((tmp_path / "build").iterdir()), "the example writes its conversion"
