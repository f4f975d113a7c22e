// A group's flush on Windows: FlushFileBuffers of each file in a row, as
// Windows has no call that flushes a whole volume for a program without
// privileges; then each new file moved over its output with
// MOVEFILE_WRITE_THROUGH, which writes the folder's entry through, so that
// no folder is flushed apart (nor could be: that too needs a privilege).
#include "cli/os/flush_group.h"

#include <windows.h>

#include "cli/os/failure_reason.h"
#include "cli/os/standard_output.h"
#include "cli/os/windows/backup_steps.h"
#include "cli/os/windows/handle_io.h"
#include "cli/os/windows/replacement_file.h"
#include "cli/os/windows/wide_path.h"
#include "cli/os/windows/windows_error.h"

namespace vandrel {

struct FlushGroup::NewFile {
  ReplacementFile replacement;
};

void FlushGroup::NewFileDeleter::operator()(NewFile* file) const { delete file; }

namespace {

// Flushes the link `path`.
Outcome flush_link(const std::string& path) {
  const UniqueHandle file = open_for_flush(wide_path(path));
  if (!file.held() || !FlushFileBuffers(file.get())) {
    return windows_failure(ExitStatus::OutputCreateFailed,
                           "cannot flush " + in_quotes(path) + " to the disk", GetLastError());
  }
  return Outcome::success();
}

}  // namespace

Outcome FlushGroup::write_new_file(Entry& entry, std::span<const std::byte> content,
                                   const TemporaryNotice& notice) {
  if (names_standard_output(entry.path)) return standard_output_taken(entry.path);
  OutputTarget target;
  if (Outcome opened = open_output_target(entry.path, &target); !opened.ok()) return opened;
  if (target.kind == OutputTarget::Kind::Stream) {
    entry.kind = Entry::Kind::Written;
    if (!write_all(target.file.get(), content.data(), content.size())) {
      return windows_failure(ExitStatus::OutputCreateFailed,
                             "cannot write " + in_quotes(entry.path), GetLastError());
    }
    return Outcome::success();
  }
  entry.file.reset(new NewFile);
  return entry.file->replacement.write(target, entry.path, content, notice);
}

void FlushGroup::give_attributes(std::size_t entry, const FileIdentity& original) {
  if (entries_[entry].kind != Entry::Kind::Staged) return;  // written through
  give_original_attributes(entries_[entry].file->replacement.handle(), original);
}

void FlushGroup::flush() {
  for (Entry& entry : entries_) {
    if (entry.flushed || !entry.failure.ok()) continue;
    entry.flushed = true;
    entry.failure =
        entry.kind == Entry::Kind::Link ? flush_link(entry.path) : entry.file->replacement.flush();
  }
}

Outcome FlushGroup::rename_new_file(Entry& entry) { return entry.file->replacement.move(); }

// Each move was written through, and a link's name with its file's flush.
void FlushGroup::flush_folders(std::span<const std::size_t>) {}

}  // namespace vandrel
