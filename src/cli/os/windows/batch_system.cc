// A batch on Windows, which is not built there yet: batch_available()
// refuses it before it reads anything, so that no batch reaches the other
// calls. Those refuse the same way where they return an outcome, find
// nothing where they look, and record no console event: one ends the run
// as it ends a single conversion.
#include "cli/os/batch_system.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace vandrel {
namespace {

Outcome not_built() {
  return Outcome::failure(ExitStatus::InvalidParameterCount,
                          "--batch is not built for Windows yet");
}

}  // namespace

Outcome batch_available() { return not_built(); }

std::optional<FileIdentity> identity_of(const std::string&) { return std::nullopt; }

Outcome link_backup(const std::string&, const std::string&, const FileIdentity&, bool* linked) {
  *linked = false;
  return not_built();
}

void drop_linked_backup(const std::string&, const std::string&) {}

Outcome settle_backup(const std::string&, const FileIdentity&) { return not_built(); }

// No journal file is ever opened.
struct JournalFile::SystemFile {};

JournalFile::JournalFile(JournalFile&& other) noexcept = default;

JournalFile::~JournalFile() = default;

Outcome JournalFile::open(const std::string&, Access, std::optional<JournalFile>*,
                          std::string* text) {
  text->clear();
  return not_built();
}

Outcome JournalFile::start_over(std::string_view) { return not_built(); }

Outcome JournalFile::append(std::string_view, bool) { return not_built(); }

bool remove_recorded_temporary(const std::string&) { return false; }

Outcome state_folder(bool, std::string* folder) {
  folder->clear();
  return not_built();
}

Outcome StateLock::take(const std::string&, std::optional<StateLock>*, bool* busy) {
  *busy = false;
  return not_built();
}

StateLock::StateLock(StateLock&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

StateLock::~StateLock() = default;

unsigned usable_processors() { return std::max(1u, std::thread::hardware_concurrency()); }

void record_interrupts() {}

int recorded_interrupt() { return 0; }

std::string signal_name(int signal_number) { return "signal " + std::to_string(signal_number); }

void end_by_signal(int signal_number) { std::_Exit(128 + signal_number); }

}  // namespace vandrel
