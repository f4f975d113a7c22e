// The entries of a group, the same on every system: what each one is and
// what befell it; writing, flushing and renaming them is each system's
// (posix/flush_group.cc, windows/flush_group.cc).
#include "cli/os/flush_group.h"

namespace vandrel {

FlushGroup::FlushGroup() = default;

// The new files not renamed go with their entries.
FlushGroup::~FlushGroup() = default;

Outcome FlushGroup::stage(const std::string& path, std::span<const std::byte> content,
                          const TemporaryNotice& notice, std::size_t* entry) {
  Entry added;
  added.path = path;
  if (Outcome written = write_new_file(added, content, notice); !written.ok()) return written;
  added.flushed = added.kind == Entry::Kind::Written;
  *entry = entries_.size();
  entries_.push_back(std::move(added));
  return Outcome::success();
}

std::size_t FlushGroup::add_link(const std::string& path) {
  Entry added;
  added.kind = Entry::Kind::Link;
  added.path = path;
  entries_.push_back(std::move(added));
  return entries_.size() - 1;
}

Outcome FlushGroup::place(std::size_t entry) {
  Entry& placed = entries_[entry];
  if (placed.kind == Entry::Kind::Staged) placed.failure = rename_new_file(placed);
  return placed.failure;
}

const Outcome& FlushGroup::failure(std::size_t entry) const { return entries_[entry].failure; }

}  // namespace vandrel
