"""What the calls take: module data as any bytes-like object, orders text,
receipts and names as str or bytes, from several threads at once."""

import array
import concurrent.futures
import mmap
import os
import pathlib

import pytest

import native
import vandrel

DEMO = (native.EXAMPLES / "demo.mod").read_bytes()
ORDERS = (native.EXAMPLES / "retune-and-swap.ini").read_bytes()
EXPECTED = vandrel.convert(DEMO, ORDERS)


def mapped(data: bytes) -> mmap.mmap:
    """An anonymous mapping holding `data`."""
    mapping = mmap.mmap(-1, len(data))
    mapping.write(data)
    return mapping


@pytest.mark.parametrize(
    "data",
    [
        pytest.param(bytearray(DEMO), id="bytearray"),
        pytest.param(memoryview(DEMO), id="memoryview"),
        pytest.param(memoryview(bytearray(DEMO)), id="memoryview-of-bytearray"),
        pytest.param(array.array("B", DEMO), id="array"),
        pytest.param(memoryview(DEMO + b"tail")[: len(DEMO)], id="memoryview-slice"),
        pytest.param(mapped(DEMO), id="mmap"),
    ],
)
def test_module_data_may_be_any_bytes_like_object(data):
    assert vandrel.convert(data, ORDERS) == EXPECTED
    assert vandrel.inspect(data) == vandrel.inspect(DEMO)
    assert vandrel.check(data, ORDERS) == vandrel.check(DEMO, ORDERS)
    assert vandrel.repair(data) == vandrel.repair(DEMO)
    assert vandrel.undo(vandrel.repair(DEMO)["receipt"], data) == DEMO


@pytest.mark.parametrize(
    "data,error",
    [
        pytest.param(DEMO.decode("latin-1"), TypeError, id="str"),
        pytest.param(len(DEMO), TypeError, id="int"),
        pytest.param(None, TypeError, id="None"),
        pytest.param(memoryview(DEMO)[::2], BufferError, id="not-contiguous"),
    ],
)
@pytest.mark.parametrize("call", ["inspect", "check", "convert", "repair", "undo"])
def test_module_data_that_is_no_bytes_is_refused_by_type(data, error, call):
    arguments = {
        "inspect": (data,),
        "repair": (data,),
        "undo": (vandrel.repair(DEMO)["receipt"], data),
    }.get(call, (data, ORDERS))
    with pytest.raises(error):
        getattr(vandrel, call)(*arguments)


def test_orders_text_may_be_str_or_bytes():
    for text in (ORDERS.decode(), bytearray(ORDERS), memoryview(ORDERS)):
        assert vandrel.convert(DEMO, text) == EXPECTED
    # A str is taken as its UTF-8, here in a line worth a warning.
    accented = ORDERS.decode() + "caf\u00e9 cr\u00e8me\n"
    assert vandrel.convert(DEMO, accented) == vandrel.convert(DEMO, accented.encode())
    lines = [m for m in vandrel.convert(DEMO, accented).messages if m.kind == "list_line"]
    assert lines[-1].text.endswith("caf\\xC3\\xA9 cr\\xC3\\xA8me")


def test_a_bytearray_is_let_go_after_each_call():
    for call in (lambda data: vandrel.convert(data, ORDERS), lambda data: vandrel.inspect(data)):
        data = bytearray(DEMO)
        call(data)
        with pytest.raises(vandrel.Error):
            call(data[:100])
        data.extend(b"resizable again")  # BufferError while still exported


# Bytes that are no UTF-8, in a list's lines and in its name, reach the
# library as they are: the command, given a file of that name, says the same.
LIST_NAME = b"r\xe9glages.ini"
UNREADABLE_LISTS = [
    pytest.param(b"[SRCONV]\nactive=0\n\xff\xfe=1\n[CHCONV]\nactive=0\n", id="warned"),
    pytest.param(b"[SRCONV]\nactive=0\n[CHCONV]\nactive=1\n1=9\xff\n", id="refused"),
]


def outcome(data, text, name):
    """(status, warnings, reason) of a conversion in memory."""
    try:
        status, _, messages = vandrel.convert(data, text, name)
        return status, [message.text for message in messages], None
    except vandrel.Error as error:
        return error.status, error.report["warnings"], error.reason


@pytest.mark.parametrize("text", UNREADABLE_LISTS)
@pytest.mark.parametrize("name", [LIST_NAME, os.fsdecode(LIST_NAME)], ids=["bytes", "str"])
def test_lists_and_names_that_are_no_utf8_are_shown_as_the_command_shows_them(text, name):
    expected = native.convert(DEMO, text, os.fsdecode(LIST_NAME))
    assert "\\xE9" in (expected.reason or expected.warnings[0])
    assert outcome(DEMO, text, name) == (expected.status, expected.warnings, expected.reason)


@pytest.mark.parametrize(
    "name", [b"\xff.mod", "caf\u00e9.mod", pathlib.Path("-dash.mod")], ids=["bytes", "str", "path"]
)
def test_a_module_name_is_described_as_the_command_describes_its_file(name):
    file_name = os.fsdecode(name)
    _, expected = native.info(DEMO, file_name)
    assert vandrel.inspect(DEMO, name) == expected
    assert vandrel.inspect(DEMO, name)["path"] == file_name


def test_calls_from_several_threads_at_once_give_what_each_gives_alone():
    modules = native.files_in(native.generated_cases(), ".mod")
    lists = native.files_in(native.EXAMPLES, ".ini")
    cases = [(module.read_bytes(), orders.read_bytes()) for module in modules for orders in lists]

    def result(case):
        try:
            return vandrel.convert(*case)
        except vandrel.Error as error:
            return error.status, error.reason, error.report

    alone = [result(case) for case in cases]
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        assert list(pool.map(result, cases * 4)) == alone * 4
