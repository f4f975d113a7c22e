"""Every call of the package against the command line on the same bytes:
each generated module (every layout family, damaged files) with each
generated orders list, and the bundled example with its lists, must give
the same description, the same --check object, the same status, output
bytes, warnings and reason; each module repaired, by default and as
--also and --only ask, the same repaired bytes, receipt and lines, and its
receipt the same source back."""

import pytest

import native
import vandrel

GENERATED = native.generated_cases()
SUITES = {
    "generated": (native.files_in(GENERATED, ".mod"), native.files_in(GENERATED, ".ini")),
    "examples": (native.files_in(native.EXAMPLES, ".mod"), native.files_in(native.EXAMPLES, ".ini")),
}
MODULES = [
    pytest.param(module, id=f"{suite}-{module.name}")
    for suite, (modules, _) in SUITES.items()
    for module in modules
]
RUNS = [
    pytest.param(module, orders, id=f"{suite}-{module.name}-by-{orders.name}")
    for suite, (modules, lists) in SUITES.items()
    for module in modules
    for orders in lists
]

# The warnings' kinds of the public header, by what they are about.
KINDS = {
    "module": {
        "in_container",
        "hidden_patterns",
        "clamped_notes",
        "periods_between_notes",
        "whole_semitones_only",
        "flat_at_b3",
        "b0_as_c1",
        "disputed_notes",
        "sample_order",
        "unchanged_copy",
        "carried_damage",
        "global_effects_reordered",
        "tracker_changed",
    },
    "list": {"list_line", "list_notes_not_shown", "remap_fates"},
}


# How a repair is asked for: by default, with every kind made only when
# asked, and looking at one kind alone.
REPAIR_OPTIONS = [
    pytest.param((), (), id="default"),
    pytest.param(
        ("off_table_notes", "unplayed_patterns", "duplicate_patterns", "trailing_data"),
        (),
        id="also",
    ),
    pytest.param((), ("truncated_sample_data", "mods_grave"), id="only"),
]


def refusal(call, *arguments) -> vandrel.Error:
    with pytest.raises(vandrel.Error) as raised:
        call(*arguments)
    return raised.value


@pytest.mark.parametrize("module", MODULES)
def test_inspect_describes_a_module_as_info_json_does(module):
    data = module.read_bytes()
    status, expected = native.info(data)
    if status == 0:
        assert vandrel.inspect(data, native.SOURCE) == expected
        return
    error = refusal(vandrel.inspect, data, native.SOURCE)
    assert (error.status, error.reason, error.report) == (
        status,
        expected["error"]["reason"],
        expected,
    )


@pytest.mark.parametrize("module,orders", RUNS)
def test_check_reports_as_check_json_does(module, orders):
    data, text = module.read_bytes(), orders.read_bytes()
    status, expected = native.check(data, text, orders.name)
    if status == 0:
        assert vandrel.check(data, text, orders.name) == expected
        return
    error = refusal(vandrel.check, data, text, orders.name)
    assert (error.status, error.reason, error.report) == (status, expected["reason"], expected)


@pytest.mark.parametrize("module,orders", RUNS)
def test_convert_writes_and_warns_as_the_command_does(module, orders):
    data, text = module.read_bytes(), orders.read_bytes()
    expected = native.convert(data, text, orders.name)
    if expected.status != 0:
        error = refusal(vandrel.convert, data, text, orders.name)
        assert (error.status, error.reason) == (expected.status, expected.reason)
        assert error.report["warnings"] == expected.warnings
        return
    status, output, messages = vandrel.convert(data, text, orders.name)
    assert status == vandrel.Status.OK == 0
    assert output == expected.output
    assert [message.text for message in messages] == expected.warnings
    for message in messages:
        assert message.kind in KINDS[message.subject], message


@pytest.mark.parametrize("also,only", REPAIR_OPTIONS)
@pytest.mark.parametrize("module", MODULES)
def test_repair_writes_a_receipt_and_says_as_the_command_does(module, also, only):
    data = module.read_bytes()
    expected = native.repair(data, also, only)
    if expected.status != 0:
        error = refusal(vandrel.repair, data, also, only)
        assert (error.status, error.reason, error.report) == (expected.status, expected.reason, None)
        return
    repaired = vandrel.repair(data, also, only)
    assert repaired == {
        "status": vandrel.Status.OK,
        "module": expected.output,
        "receipt": expected.receipt.decode().removesuffix("\n"),
        "messages": expected.messages,
    }
    # The receipt puts the source back, as the command's undo does.
    assert vandrel.undo(repaired["receipt"], repaired["module"]) == data
    assert native.undo(expected.receipt, expected.output).output == data


def test_the_generated_repairs_change_modules_keep_them_and_refuse_them():
    modules, _ = SUITES["generated"]
    outcomes = set()
    for module in modules:
        for also in ((), ("trailing_data",)):
            data = module.read_bytes()
            try:
                outcomes.add("changed" if vandrel.repair(data, also)["module"] != data else "kept")
            except vandrel.Error as error:
                outcomes.add(error.status)
    assert outcomes == {"changed", "kept", vandrel.Status.MODULE_INVALID}


def test_the_generated_runs_end_in_each_way_a_run_in_memory_can():
    modules, lists = SUITES["generated"]
    statuses = set()
    for module in modules:
        for orders in lists:
            try:
                vandrel.convert(module.read_bytes(), orders.read_bytes(), orders.name)
                statuses.add(vandrel.Status.OK)
            except vandrel.Error as error:
                statuses.add(error.status)
    assert statuses == {
        vandrel.Status.OK,
        vandrel.Status.ORDERS_INVALID,
        vandrel.Status.MODULE_INVALID,
    }
