"""Running out of memory raises vandrel.Error with status 3 (NO_MEMORY),
never a crash: each call (a conversion, a repair and its undoing among
them) runs in a child interpreter whose address space is limited to what
it holds plus a margin, on the example padded by 64 MiB."""

import hashlib
import subprocess
import sys

import pytest

import native
import vandrel

pytestmark = pytest.mark.skipif(
    not sys.platform.startswith("linux"), reason="the address-space limit is Linux's"
)

PADDING = 64 << 20
# A repair hashes the module and its output and weighs each change against
# how libopenmpt loads the file, which takes a debug build seconds for each
# 64 MiB: a repair and its undoing are padded less.
PADDING_OF = {"repair": 8 << 20, "undo": 8 << 20}
DEMO = native.EXAMPLES / "demo.mod"
ORDERS = "[SRCONV]\nactive=0\n[CHCONV]\nactive=1\n1=2\n2=1\n"

# Limits the child's address space to what it has mapped plus the margin,
# makes the call and prints its outcome on a line; then, with the limit
# lifted, the digest of a conversion of the example.
CHILD = r"""
import hashlib, resource, sys
import vandrel

call, kind, margin, demo, padding, orders = sys.argv[1:]
with open(demo, "rb") as file:
    example = file.read()
data = example + bytes(int(padding))
if kind == "bytearray":
    data = bytearray(data)
if call in ("inspect", "repair"):
    arguments = (data,)
elif call == "undo":
    # The padding is data after the samples, which a repair keeps by
    # default: the receipt undoes the module itself.
    arguments = (vandrel.repair(data)["receipt"], data)
else:
    arguments = (data, orders)
with open("/proc/self/statm") as statm:
    mapped = int(statm.read().split()[0]) * resource.getpagesize()
hard = resource.getrlimit(resource.RLIMIT_AS)[1]
resource.setrlimit(resource.RLIMIT_AS, (mapped + int(margin), hard))
try:
    result = getattr(vandrel, call)(*arguments)
except vandrel.Error as error:
    print(int(error.status), bool(error.reason))
else:
    output = {"convert": lambda: result.output, "repair": lambda: result["module"],
              "undo": lambda: result}.get(call, lambda: data)()
    print("converted" if len(output) == len(data) else "cut short")
resource.setrlimit(resource.RLIMIT_AS, (hard, hard))
print(hashlib.sha256(vandrel.convert(example, orders).output).hexdigest())
"""


def run_limited(call, kind, paddings):
    """The outcome line of the call in a child whose margin is `paddings`
    times the call's padding, once the child has shown that its next call
    with room converts."""
    padding = PADDING_OF.get(call, PADDING)
    margin = int(padding * paddings)
    child = subprocess.run(
        [sys.executable, "-c", CHILD, call, kind, str(margin), str(DEMO), str(padding), ORDERS],
        env=native.child_environment(),
        capture_output=True,
        text=True,
    )
    assert (child.returncode, child.stderr) == (0, ""), child
    outcome, afterwards = child.stdout.splitlines()
    expected = vandrel.convert(DEMO.read_bytes(), ORDERS).output
    assert afterwards == hashlib.sha256(expected).hexdigest()
    return outcome


@pytest.mark.parametrize("kind", ["bytes", "bytearray"])
@pytest.mark.parametrize("call", ["inspect", "check", "convert", "repair"])
def test_no_room_for_a_copy_of_the_module_raises_status_3(call, kind):
    # The library copies a bytes object; the module first copies a bytearray.
    assert run_limited(call, kind, 0.5) == "3 True"


@pytest.mark.parametrize(
    "call,paddings",
    [
        pytest.param("convert", 1.5, id="convert"),
        pytest.param("repair", 1.5, id="repair"),
        # Undoing reads the file in place and makes the source.
        pytest.param("undo", 0.5, id="undo"),
    ],
)
def test_no_room_for_the_output_raises_status_3(call, paddings):
    assert run_limited(call, "bytes", paddings) == "3 True"


# A repair holds the module, its output and the outputs it weighs at once.
@pytest.mark.parametrize("call,paddings", [("convert", 4), ("repair", 8), ("undo", 4)])
def test_room_for_the_whole_run_makes_the_output(call, paddings):
    assert run_limited(call, "bytes", paddings) == "converted"
