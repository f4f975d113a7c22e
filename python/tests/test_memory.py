"""Running out of memory raises vandrel.Error with status 3 (NO_MEMORY),
never a crash: each call runs in a child interpreter whose address space is
limited to what it holds plus a margin, on the example padded by 64 MiB."""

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
arguments = (data,) if call == "inspect" else (data, orders)
with open("/proc/self/statm") as statm:
    mapped = int(statm.read().split()[0]) * resource.getpagesize()
hard = resource.getrlimit(resource.RLIMIT_AS)[1]
resource.setrlimit(resource.RLIMIT_AS, (mapped + int(margin), hard))
try:
    result = getattr(vandrel, call)(*arguments)
except vandrel.Error as error:
    print(int(error.status), bool(error.reason))
else:
    print("converted" if call != "convert" or len(result.output) == len(data) else "cut short")
resource.setrlimit(resource.RLIMIT_AS, (hard, hard))
print(hashlib.sha256(vandrel.convert(example, orders).output).hexdigest())
"""


def run_limited(call, kind, margin):
    """The outcome line of the call in a child under the limit, once the
    child has shown that its next call with room converts."""
    child = subprocess.run(
        [sys.executable, "-c", CHILD, call, kind, str(margin), str(DEMO), str(PADDING), ORDERS],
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
@pytest.mark.parametrize("call", ["inspect", "check", "convert"])
def test_no_room_for_a_copy_of_the_module_raises_status_3(call, kind):
    # The library copies a bytes object; the module first copies a bytearray.
    assert run_limited(call, kind, PADDING // 2) == "3 True"


def test_no_room_for_the_converted_copy_raises_status_3():
    assert run_limited("convert", "bytes", PADDING * 3 // 2) == "3 True"


def test_room_for_the_whole_conversion_converts():
    assert run_limited("convert", "bytes", PADDING * 4) == "converted"
