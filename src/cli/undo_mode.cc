// The undo run: the receipt and the file read whole, the source made from
// them, written by the safe write.
#include "cli/undo_mode.h"

#include <optional>

#include "cli/os/safe_write.h"
#include "cli/os/source_file.h"
#include "cli/os/standard_output.h"
#include "pipeline/run_messages.h"
#include "repair/receipt_undo.h"
#include "report/run_text.h"

namespace vandrel {
namespace {

// The receipt's text, or why it cannot be had: a receipt that cannot be
// opened is a list that cannot be opened, to the statuses.
Outcome read_receipt_file(const std::string& path, Receipt* receipt) {
  std::optional<ModuleImage> bytes;
  if (Outcome loaded = load_source_image(path, &bytes); !loaded.ok()) {
    if (loaded.status == ExitStatus::SourceOpenFailed) loaded.status = ExitStatus::OrdersOpenFailed;
    return loaded;
  }
  const std::span<const std::uint8_t> all = bytes->all();
  std::string problem;
  if (!read_receipt(std::string(all.begin(), all.end()), receipt, &problem)) {
    return Outcome::failure(ExitStatus::OrdersInvalid, "receipt '" + path + "': " + problem);
  }
  return Outcome::success();
}

}  // namespace

ExitStatus run_undo_mode(std::span<const std::string> operands, DescriptorConsole& console) {
  const std::string& receipt_path = operands[0];
  const std::string& file_path = operands[1];
  const std::string& output_path = operands.size() == 3 ? operands[2] : file_path;
  const bool module_out = names_standard_output(output_path);
  if (module_out) console.print_to_error_stream();
  console.print(kBanner);
  Receipt receipt;
  if (const Outcome read = read_receipt_file(receipt_path, &receipt); !read.ok()) {
    report_failure(read, console);
    return read.status;
  }
  std::optional<ModuleImage> file;
  if (const Outcome loaded = load_source_image(file_path, &file); !loaded.ok()) {
    report_failure(loaded, console);
    return loaded.status;
  }
  std::vector<std::uint8_t> source;
  if (std::string problem; !undo_repair(receipt, file->all(), &source, &problem)) {
    const Outcome refused = Outcome::failure(
        ExitStatus::OrdersInvalid,
        "'" + file_path + "' is not undone by receipt '" + receipt_path + "': " + problem);
    report_failure(refused, console);
    return refused.status;
  }
  file.reset();
  console.print(kWritingOutput);
  if (const Outcome written =
          write_output(output_path, std::as_bytes(std::span(source)), module_out);
      !written.ok()) {
    report_failure(written, console);
    return written.status;
  }
  console.print(kOutputWritten);
  return ExitStatus::Success;
}

}  // namespace vandrel
