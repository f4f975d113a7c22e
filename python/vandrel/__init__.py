"""Vandrel for Python: converts tracker modules held in memory.

The calls of the vandrel library, which the vandrel command runs on files:

    inspect(data, name="")       what `vandrel --info --json` prints, as a dict
    check(data, orders_text)     what `vandrel --check --json` prints, as a dict
    convert(data, orders_text)   the converted module and the run's warnings
    repair(data)                 what `vandrel --repair --json` writes and says
    undo(receipt, file)          the repair's source, as `vandrel --undo` puts it back

`data` is the module's bytes (any bytes-like object); `orders_text` is the
conversion orders list, as str (UTF-8) or bytes. A module, list, receipt or
kind of repair that the library refuses, and running out of memory, raise
vandrel.Error, whose `status` is the exit status the command ends with (7,
5, 1 or 3); a conversion with warnings returns them. Each call lets other
Python threads run while the library works.
"""

import enum
import functools
import json
import os
from typing import NamedTuple, Optional

from . import _vandrel

__all__ = [
    "Conversion",
    "Error",
    "Message",
    "Status",
    "check",
    "convert",
    "inspect",
    "repair",
    "undo",
]

__version__ = _vandrel.version()


class Status(enum.IntEnum):
    """How a call ended, as the exit status of the vandrel command."""

    OK = _vandrel.OK
    MODULE_INVALID = _vandrel.MODULE_INVALID  # not a module the library converts
    ORDERS_INVALID = _vandrel.ORDERS_INVALID  # the list (or a receipt) is incomplete or out of range
    NO_MEMORY = _vandrel.NO_MEMORY  # no memory for the module or the work on it
    OPTIONS_INVALID = _vandrel.OPTIONS_INVALID  # a kind of repair that is none, or never made


class Error(Exception):
    """A module, orders list, receipt or kind of repair the library refuses,
    or no memory for the work.

    status: a Status, the exit status the command ends with for the same
        inputs: MODULE_INVALID (7), ORDERS_INVALID (5, also a receipt that
        does not undo the file), OPTIONS_INVALID (1, repair()'s kinds) or
        NO_MEMORY (3).
    reason: why, as the command prints it after "vandrel: " (printable
        ASCII, other bytes shown as \\xNN), except that a call in memory
        reads no file: a refused module's reason does not begin with the
        file's name as the command's does.
    report: the object the command's --json mode prints for the failure
        (the --info object with its "error" member for inspect(), the
        --check object for check() and convert()), or None when no memory
        could be had for it, and for repair() and undo(), whose failures
        the command reports in words alone.
    """

    def __init__(self, status: int, reason: str, report: Optional[dict] = None):
        super().__init__(status, reason, report)
        self.status = Status(status)
        self.reason = reason
        self.report = report

    def __str__(self) -> str:
        return self.reason


class Message(NamedTuple):
    """One warning of a conversion.

    subject: "module" (how it lies in the file, its clamped notes, how
        players play it) or "list" (the orders list, whatever module it is
        applied to).
    kind: one word to sort warnings by, such as "clamped_notes" or
        "list_line".
    text: what the command prints after "vandrel: warning: ".
    """

    subject: str
    kind: str
    text: str


class Conversion(NamedTuple):
    """A conversion that succeeded: it unpacks as (status, output, messages).

    status: Status.OK, the command's exit status for a written output.
    output: the converted module, bytes of the source's length.
    messages: the warnings, Message tuples in the order the command prints
        them.
    """

    status: Status
    output: bytes
    messages: list


# What the command says when it runs out of memory with no other reason.
_OUT_OF_MEMORY = "out of memory"


def _no_memory_raises_error(call):
    """`call`, which raises Error (NO_MEMORY) where it runs out of memory."""

    @functools.wraps(call)
    def guarded(*arguments, **keywords):
        try:
            return call(*arguments, **keywords)
        except MemoryError:
            raise Error(Status.NO_MEMORY, _OUT_OF_MEMORY) from None

    return guarded


def _report(text: bytes) -> Optional[dict]:
    """The JSON object `text`, or None for an empty text (no memory for it)."""
    return json.loads(text) if text else None


def _name(name):
    """A name as bytes: a str or path as the file system gives it (os.fsencode)."""
    return os.fsencode(name) if isinstance(name, (str, os.PathLike)) else name


def _refusal(status: int, reason: str, report_text: bytes) -> Error:
    return Error(status, reason or _OUT_OF_MEMORY, _report(report_text))


@_no_memory_raises_error
def inspect(data, name="") -> dict:
    """Describes the module `data` without changing it.

    Returns the object that `vandrel --info --json NAME` prints for a file
    of these bytes: title, layout, song, samples, warnings and health
    problems. `name` (str, bytes or a path, as os.fsencode takes it) is the
    file's name in the description. A module the library cannot describe
    raises Error with status MODULE_INVALID.
    """
    status, reason, text = _vandrel.inspect(data, _name(name))
    if status != Status.OK:
        raise _refusal(status, reason, text)
    return _report(text)


@_no_memory_raises_error
def check(data, orders_text, orders_name="orders.ini") -> dict:
    """Runs the conversion of `data` by `orders_text` and reports on it.

    Returns the object that `vandrel --check --json SOURCE ORDERS` prints:
    the run's console lines and warnings, the retuning, the remapping and
    what changed. `orders_name` names the list in reasons and warnings
    ("NAME:LINE: ..."), as the command names the file it was given; it is
    a str, bytes or a path, as os.fsencode takes it. A
    refused module or list raises Error, whose report is that object.
    """
    status, reason, text = _vandrel.check(data, orders_text, _name(orders_name))
    if status != Status.OK:
        raise _refusal(status, reason, text)
    if not text:
        raise Error(Status.NO_MEMORY, _OUT_OF_MEMORY)
    return _report(text)


@_no_memory_raises_error
def convert(data, orders_text, orders_name="orders.ini") -> Conversion:
    """Converts `data` by the orders list `orders_text`, in memory.

    Does what `vandrel SOURCE OUTPUT ORDERS` does with files of the same
    bytes, and returns Conversion(status, output, messages): Status.OK, the
    bytes the command would write, and its warnings. A refused module or
    list, or running out of memory, raises Error; warnings alone never do.
    `orders_name` names the list in reasons and warnings.
    """
    status, reason, output, warnings, text = _vandrel.convert(data, orders_text, _name(orders_name))
    if status != Status.OK:
        raise _refusal(status, reason, text)
    return Conversion(Status(status), output, [Message(*warning) for warning in warnings])


def _kinds(names, what: str) -> list:
    """The kinds of repair `names` names, as a list of str; a str alone
    would read as its letters, so it is refused."""
    if isinstance(names, (str, bytes)):
        raise TypeError(f"{what} must be an iterable of kinds of repair, not {type(names).__name__}")
    return list(names)


@_no_memory_raises_error
def repair(data, also=(), only=()) -> dict:
    """Repairs the module `data` as `vandrel --repair` repairs a file of these bytes.

    Each repair is made where it keeps the music as libopenmpt plays the
    module, or where `also` asks for it. `only` and `also` name kinds of
    repair as --only and --also do ("loop_past_end", "trailing_data", ...,
    "mods_grave"): `only` the kinds looked at (none: every kind), `also`
    the kinds made where a repair does not make them by default. Returns a
    dict:

    status: Status.OK.
    module: the repaired module, bytes: what the command writes to OUTPUT,
        the module itself when nothing was repaired.
    receipt: the receipt of every change, a str: the JSON document that
        `vandrel --repair --json` prints (the command ends it with a line
        feed); undo() puts the source back by it.
    messages: what the command prints on the error stream after
        "vandrel: ", a str a line: "repair: KIND: PLACE: ..." for each
        repair made or left undone, or "nothing to repair".

    A module the command refuses raises Error with status MODULE_INVALID;
    a name that is no kind of repair, or `also` naming a kind never made,
    with OPTIONS_INVALID.
    """
    status, reason, output, receipt, notes = _vandrel.repair(
        data, _kinds(also, "also"), _kinds(only, "only")
    )
    if status != Status.OK:
        raise Error(status, reason or _OUT_OF_MEMORY)
    return {"status": Status(status), "module": output, "receipt": receipt, "messages": notes}


@_no_memory_raises_error
def undo(receipt, file) -> bytes:
    """Puts back the source of a repair from its output `file` and its `receipt`.

    Does what `vandrel --undo RECEIPT FILE OUTPUT` does with files of the
    same bytes and returns the bytes it writes. `receipt` is the receipt's
    JSON, as str or bytes (repair()'s "receipt", or the file --receipt
    wrote); `file` is any bytes-like object. A receipt that is none, and a
    file that is not the repair's output (its size or SHA-256 differ),
    raise Error with status ORDERS_INVALID, as the command ends with the
    status of an invalid list.
    """
    status, reason, output = _vandrel.undo(receipt, file)
    if status != Status.OK:
        raise Error(status, reason or _OUT_OF_MEMORY)
    return output
