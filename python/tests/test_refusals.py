"""A module, list, receipt or kind of repair the library refuses raises
vandrel.Error with the command's exit status and its reason; warnings
alone never raise, and a healthy module has nothing to repair."""

import json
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


def test_a_healthy_module_has_nothing_to_repair():
    repaired = vandrel.repair(DEMO)
    assert repaired["messages"] == native.repair(DEMO).messages == ["nothing to repair"]
    assert repaired["module"] == DEMO
    assert json.loads(repaired["receipt"])["changes"] == []


@pytest.mark.parametrize(
    "also,only",
    [
        pytest.param(("bogus",), (), id="no-kind-in-also"),
        pytest.param((), ("loop_past_end", "bogus"), id="no-kind-in-only"),
        pytest.param(("notes_on_empty_sample",), (), id="also-a-kind-never-made"),
    ],
)
def test_a_kind_of_repair_the_command_refuses_raises_status_1(also, only):
    error = refusal(vandrel.repair, DEMO, also, only)
    assert error.status == vandrel.Status.OPTIONS_INVALID == 1
    assert error.reason == native.repair(DEMO, also, only).reason
    assert error.report is None


def test_kinds_given_as_one_str_are_refused_by_type():
    with pytest.raises(TypeError):
        vandrel.repair(DEMO, also="trailing_data")


def test_a_module_the_repair_refuses_raises_status_7():
    error = refusal(vandrel.repair, DEMO[:2000])
    assert error.status == vandrel.Status.MODULE_INVALID
    assert error.reason == native.repair(DEMO[:2000]).reason


# The demo cut short in its last sample: the repair completes it.
CUT = DEMO[:5000]
REPAIRED = vandrel.repair(CUT)


def changed_byte(data: bytes) -> bytes:
    return data[:-1] + bytes([data[-1] ^ 1])


# How the command and the call begin the reason of each refusal: the
# command names its files where the call says what they are.
RECEIPT_REFUSED = ("receipt 'receipt.json': ", "the receipt: ")
FILE_REFUSED = (
    "'repaired.mod' is not undone by receipt 'receipt.json': ",
    "the file is not undone by the receipt: ",
)


@pytest.mark.parametrize(
    "receipt,file,beginnings",
    [
        pytest.param(b"not json", REPAIRED["module"], RECEIPT_REFUSED, id="no-json"),
        pytest.param(b'{"changes": []}', REPAIRED["module"], RECEIPT_REFUSED, id="no-receipt"),
        pytest.param(REPAIRED["receipt"], CUT, FILE_REFUSED, id="not-its-output"),
        pytest.param(
            REPAIRED["receipt"], changed_byte(REPAIRED["module"]), FILE_REFUSED, id="changed-file"
        ),
    ],
)
def test_a_receipt_that_does_not_undo_the_file_raises_status_5(receipt, file, beginnings):
    error = refusal(vandrel.undo, receipt, file)
    assert error.status == vandrel.Status.ORDERS_INVALID == 5
    expected = native.undo(receipt.encode() if isinstance(receipt, str) else receipt, file)
    assert (expected.status, expected.output) == (5, None)
    command, call = beginnings
    assert expected.reason.startswith(command)
    assert error.reason == call + expected.reason[len(command) :]


def test_the_receipt_undoes_as_str_bytes_and_as_the_command_wrote_it():
    receipt = REPAIRED["receipt"]
    assert REPAIRED["module"] != CUT
    for text in (receipt, receipt.encode(), receipt + "\n", native.repair(CUT).receipt):
        assert vandrel.undo(text, REPAIRED["module"]) == CUT
