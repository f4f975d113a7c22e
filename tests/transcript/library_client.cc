// A client of the public header for the behaviour transcript:
// library_client MODULE ORDERS prints every field of convert() for the
// module and the orders list read from those files (the list named ORDERS
// in messages; each warning with its subject and kind), the converted
// module as a content hash, then inspect() of the module, named MODULE.
#include <vandrel/vandrel.h>

#include <iostream>
#include <string>

#include "scratch_dir.h"
#include "transcript_text.h"

namespace {

const char* status_name(vandrel::Status status) {
  switch (status) {
    case vandrel::Status::kOk:
      return "kOk";
    case vandrel::Status::kModuleInvalid:
      return "kModuleInvalid";
    case vandrel::Status::kOrdersInvalid:
      return "kOrdersInvalid";
    case vandrel::Status::kNoMemory:
      return "kNoMemory";
    case vandrel::Status::kOptionsInvalid:
      return "kOptionsInvalid";
  }
  return "?";
}

const char* subject_name(vandrel::Warning::Subject subject) {
  switch (subject) {
    case vandrel::Warning::Subject::kModule:
      return "module";
    case vandrel::Warning::Subject::kList:
      return "list";
  }
  return "?";
}

void print_status(const char* call, vandrel::Status status, const std::string& reason) {
  std::cout << call << ": " << status_name(status) << " (the command's exit status "
            << vandrel::command_exit_status(status) << ")\nreason: " << reason << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: library_client MODULE ORDERS\n";
    return 64;
  }
  const vandrel::tools::Bytes module = vandrel::testing::read_file(argv[1]);
  const vandrel::tools::Bytes orders = vandrel::testing::read_file(argv[2]);
  const std::string orders_text(orders.begin(), orders.end());

  const vandrel::Conversion conversion = vandrel::convert(module, orders_text, argv[2]);
  print_status("convert", conversion.status, conversion.reason);
  std::cout << "console:\n"
            << conversion.console << "warnings: " << conversion.warnings.size() << '\n';
  for (const vandrel::Warning& warning : conversion.warnings) {
    std::cout << "  [" << subject_name(warning.subject) << " " << warning.kind << "] "
              << warning.text << '\n';
  }
  std::cout << "output: " << vandrel::testing::content_line(conversion.output) << '\n'
            << "check_json:\n"
            << conversion.check_json << '\n';

  const vandrel::Inspection inspection = vandrel::inspect(module, argv[1]);
  print_status("inspect", inspection.status, inspection.reason);
  std::cout << "json:\n" << inspection.json << '\n';
  return 0;
}
