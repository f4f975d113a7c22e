"""A module or list the library refuses raises vandrel.Error with the
command's exit status and its reason; warnings alone never raise."""

import pickle

import pytest

import native
import vandrel

DEMO = (native.EXAMPLES / "demo.mod").read_bytes()
COPY = (native.EXAMPLES / "copy.ini").read_text()
# Retuning without the limits it needs.
BAD_LIST = "[SRCONV]\nactive=1\nbase_freq=8363\n1=16726\n[CHCONV]\nactive=0\n"
NOT_A_MODULE = b"not a module"


def refusal(call, *arguments) -> vandrel.Error:
    with pytest.raises(vandrel.Error) as raised:
        call(*arguments)
    return raised.value


@pytest.mark.parametrize(
    "call,arguments",
    [
        pytest.param(vandrel.inspect, (NOT_A_MODULE, "bad.mod"), id="inspect"),
        pytest.param(vandrel.check, (NOT_A_MODULE, COPY), id="check"),
        pytest.param(vandrel.convert, (NOT_A_MODULE, COPY), id="convert"),
        pytest.param(vandrel.convert, (DEMO[:2000], COPY), id="convert-cut-module"),
    ],
)
def test_a_bad_module_raises_status_7(call, arguments):
    error = refusal(call, *arguments)
    assert error.status == vandrel.Status.MODULE_INVALID == 7
    _, info = native.info(arguments[0])
    assert error.reason == info["error"]["reason"]


@pytest.mark.parametrize("call", [vandrel.check, vandrel.convert])
def test_a_bad_list_raises_status_5_naming_the_list(call):
    error = refusal(call, DEMO, BAD_LIST, "retune.ini")
    assert error.status == vandrel.Status.ORDERS_INVALID == 5
    assert error.reason.startswith("retune.ini: ")
    assert error.reason == native.convert(DEMO, BAD_LIST.encode(), "retune.ini").reason
    assert error.report["status"] == 5 and error.report["cells_changed"] is None


def test_the_error_reads_as_its_reason_and_survives_pickling():
    error = refusal(vandrel.convert, DEMO, BAD_LIST, "retune.ini")
    assert isinstance(error, Exception)
    assert str(error) == error.reason
    copy = pickle.loads(pickle.dumps(error))
    assert (copy.status, copy.reason, copy.report) == (error.status, error.reason, error.report)
    assert isinstance(copy.status, vandrel.Status)


def test_a_conversion_with_warnings_returns_them():
    orders = (native.EXAMPLES / "double-rate.ini").read_text()
    status, output, messages = vandrel.convert(DEMO, orders, "double-rate.ini")
    assert status == vandrel.Status.OK
    assert len(output) == len(DEMO) and output != DEMO
    # The octave takes sample 3 above period 108: both players read another tracker.
    assert [message.kind for message in messages] == ["periods_between_notes"] * 2 + [
        "tracker_changed"
    ] * 2
    assert all(message.subject == "module" for message in messages)
