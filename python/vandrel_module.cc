// The compiled half of the Python package vandrel: the public calls of
// vandrel/vandrel.h over bytes-like objects, run without the interpreter's
// lock. It hands back plain tuples; vandrel/__init__.py makes them into the
// package's results and errors.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vandrel/vandrel.h"

namespace py = pybind11;

namespace {

// The bytes of an argument, held for a call that reads them without the
// interpreter's lock: a str as its UTF-8 (where str is taken), a read-only
// buffer (bytes, a memoryview of them) lent as it is, and a writable one
// (bytearray) copied and let go at once, since another thread may change it
// while the call runs.
// REQUIRES: `object` outlives this; the lock is held when this is made and
// when it goes.
class HeldBytes {
 public:
  enum class Text { kTaken, kRefused };

  HeldBytes(py::handle object, const char* what, Text text) {
    if (PyUnicode_Check(object.ptr())) {
      if (text == Text::kRefused) {
        throw py::type_error(std::string(what) + " must be a bytes-like object, not str");
      }
      Py_ssize_t size = 0;
      const char* utf8 = PyUnicode_AsUTF8AndSize(object.ptr(), &size);
      if (utf8 == nullptr) throw py::error_already_set();
      data_ = utf8;
      size_ = static_cast<std::size_t>(size);
      return;
    }
    if (PyObject_GetBuffer(object.ptr(), &view_, PyBUF_SIMPLE) != 0) throw py::error_already_set();
    data_ = view_.buf;
    size_ = static_cast<std::size_t>(view_.len);
    if (view_.readonly) {
      lent_ = true;
      return;
    }
    try {
      const auto* first = static_cast<const std::uint8_t*>(view_.buf);
      copy_.assign(first, first + size_);
    } catch (...) {
      PyBuffer_Release(&view_);
      throw;
    }
    PyBuffer_Release(&view_);
    data_ = copy_.data();
  }
  HeldBytes(const HeldBytes&) = delete;
  HeldBytes& operator=(const HeldBytes&) = delete;
  ~HeldBytes() {
    if (lent_) PyBuffer_Release(&view_);
  }

  std::span<const std::uint8_t> bytes() const {
    return {static_cast<const std::uint8_t*>(data_), size_};
  }
  std::string_view text() const { return {static_cast<const char*>(data_), size_}; }

 private:
  Py_buffer view_{};
  bool lent_ = false;
  const void* data_ = nullptr;
  std::size_t size_ = 0;
  std::vector<std::uint8_t> copy_;
};

// A new bytes object holding `data`, copied once.
py::bytes bytes_of(std::span<const std::uint8_t> data) {
  PyObject* object = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(data.size()));
  if (object == nullptr) throw py::error_already_set();
  std::copy(data.begin(), data.end(), PyBytes_AS_STRING(object));
  return py::reinterpret_steal<py::bytes>(object);
}

// What `call` returns, called without the interpreter's lock.
// REQUIRES: `call` touches no Python object
template <typename Call>
auto unlocked(Call call) {
  py::gil_scoped_release released;
  return call();
}

int exit_status(vandrel::Status status) { return vandrel::command_exit_status(status); }

// The warnings as (subject, kind, text) tuples, subject "module" or "list".
py::list warnings_of(const vandrel::Conversion& conversion) {
  py::list warnings;
  for (const vandrel::Warning& warning : conversion.warnings) {
    const char* subject = warning.subject == vandrel::Warning::Subject::kList ? "list" : "module";
    warnings.append(py::make_tuple(subject, warning.kind, warning.text));
  }
  return warnings;
}

vandrel::Conversion converted(py::handle module, py::handle orders_text, py::handle orders_name) {
  const HeldBytes data(module, "module data", HeldBytes::Text::kRefused);
  const HeldBytes orders(orders_text, "orders text", HeldBytes::Text::kTaken);
  const HeldBytes name(orders_name, "orders name", HeldBytes::Text::kTaken);
  return unlocked([&] { return vandrel::convert(data.bytes(), orders.text(), name.text()); });
}

// (status, reason, json) of vandrel::inspect, the status as the command's
// exit status and the JSON as UTF-8 bytes.
py::tuple inspect(py::handle module, py::handle name) {
  const HeldBytes data(module, "module data", HeldBytes::Text::kRefused);
  const HeldBytes held_name(name, "name", HeldBytes::Text::kTaken);
  const vandrel::Inspection inspection =
      unlocked([&] { return vandrel::inspect(data.bytes(), held_name.text()); });
  return py::make_tuple(exit_status(inspection.status), inspection.reason,
                        py::bytes(inspection.json));
}

// (status, reason, check_json) of vandrel::convert.
py::tuple check(py::handle module, py::handle orders_text, py::handle orders_name) {
  const vandrel::Conversion conversion = converted(module, orders_text, orders_name);
  return py::make_tuple(exit_status(conversion.status), conversion.reason,
                        py::bytes(conversion.check_json));
}

// (status, reason, output, warnings, check_json) of vandrel::convert.
py::tuple convert(py::handle module, py::handle orders_text, py::handle orders_name) {
  const vandrel::Conversion conversion = converted(module, orders_text, orders_name);
  return py::make_tuple(exit_status(conversion.status), conversion.reason,
                        bytes_of(conversion.output), warnings_of(conversion),
                        py::bytes(conversion.check_json));
}

// (status, reason, output, receipt, notes) of vandrel::repair, the receipt
// as a str and the notes as a list of str.
py::tuple repair(py::handle module, const std::vector<std::string>& also,
                 const std::vector<std::string>& only) {
  const HeldBytes data(module, "module data", HeldBytes::Text::kRefused);
  vandrel::RepairOptions options;
  options.also = also;
  options.only = only;
  const vandrel::Repair repaired = unlocked([&] { return vandrel::repair(data.bytes(), options); });
  py::list notes;
  for (const std::string& note : repaired.notes) notes.append(note);
  return py::make_tuple(exit_status(repaired.status), repaired.reason, bytes_of(repaired.output),
                        repaired.receipt, notes);
}

// (status, reason, output) of vandrel::undo.
py::tuple undo(py::handle receipt, py::handle file) {
  const HeldBytes text(receipt, "receipt", HeldBytes::Text::kTaken);
  const HeldBytes data(file, "file data", HeldBytes::Text::kRefused);
  const vandrel::Undo undone = unlocked([&] { return vandrel::undo(text.text(), data.bytes()); });
  return py::make_tuple(exit_status(undone.status), undone.reason, bytes_of(undone.output));
}

}  // namespace

PYBIND11_MODULE(_vandrel, module) {
  module.doc() = "The vandrel library's calls; the package vandrel is their interface.";
  module.def("version", [] { return std::string(vandrel::version()); });
  module.def("inspect", &inspect, py::arg("module"), py::arg("name"));
  module.def("check", &check, py::arg("module"), py::arg("orders_text"), py::arg("orders_name"));
  module.def("convert", &convert, py::arg("module"), py::arg("orders_text"),
             py::arg("orders_name"));
  module.def("repair", &repair, py::arg("module"), py::arg("also"), py::arg("only"));
  module.def("undo", &undo, py::arg("receipt"), py::arg("file"));
  module.attr("OK") = exit_status(vandrel::Status::kOk);
  module.attr("MODULE_INVALID") = exit_status(vandrel::Status::kModuleInvalid);
  module.attr("ORDERS_INVALID") = exit_status(vandrel::Status::kOrdersInvalid);
  module.attr("NO_MEMORY") = exit_status(vandrel::Status::kNoMemory);
  module.attr("OPTIONS_INVALID") = exit_status(vandrel::Status::kOptionsInvalid);
}
