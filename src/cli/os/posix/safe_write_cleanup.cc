// The signal handlers: the one that removes the one temporary-file name it
// may remove, and the one that records the signal for a batch
// (record_interrupts). They only call functions that are safe in a signal
// handler (unlinkat, raise).
#include "cli/os/safe_write_cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "cli/os/batch_system.h"
#include "cli/os/posix/signal_interrupts.h"

namespace vandrel {
namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// Written only while the interrupts are blocked, so the handler never sees
// a half-written name.
struct NotedTemporary {
  volatile sig_atomic_t noted = 0;
  int dir_fd = -1;
  char name[16] = {};
};
NotedTemporary noted_temporary;

// Set before any thread starts, read by every writer: whether temporaries
// are noted for the handler at all.
bool noting_temporaries = true;
// Whether the handler that removes them is installed: from the first
// temporary name on, as before it there is nothing for it to remove.
bool removal_installed = false;
// Set by the handler in whichever thread takes the signal, read by all.
std::atomic<int> recorded_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a handler may only use lock-free atomics");

void record(int signal_number) {
  int none = 0;
  recorded_signal.compare_exchange_strong(none, signal_number);
}

void remove_and_reraise(int signal_number) {
  if (noted_temporary.noted) unlinkat(noted_temporary.dir_fd, noted_temporary.name, 0);
  // SA_RESETHAND has restored the default action and SA_NODEFER leaves the
  // signal unblocked, so this ends the process the way the signal would
  // have: the caller's shell sees the usual status.
  raise(signal_number);
}

sigset_t interrupt_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kInterrupts) sigaddset(&set, signal_number);
  return set;
}

// Gives SIGINT, SIGTERM and SIGHUP to `handler`, except those the caller
// had set to be ignored.
void handle_interrupts(void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  for (const int signal_number : kInterrupts) {
    struct sigaction inherited = {};
    sigaction(signal_number, nullptr, &inherited);
    if (inherited.sa_handler != SIG_IGN) sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace

void install_interrupt_cleanup() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

InterruptsHeld::InterruptsHeld() {
  const sigset_t set = interrupt_set();
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

InterruptsHeld::~InterruptsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void note_temporary(int dir_fd, const char* name) {
  if (!noting_temporaries) return;
  if (!removal_installed) {
    handle_interrupts(remove_and_reraise, SA_RESETHAND | SA_NODEFER);
    removal_installed = true;
  }
  noted_temporary.dir_fd = dir_fd;
  std::strncpy(noted_temporary.name, name, sizeof noted_temporary.name - 1);
  noted_temporary.noted = 1;
}

void forget_temporary() {
  if (noting_temporaries) noted_temporary.noted = 0;
}

void record_interrupts() {
  noting_temporaries = false;
  handle_interrupts(record, SA_RESTART | SA_RESETHAND);
}

int recorded_interrupt() { return recorded_signal.load(); }

std::string signal_name(int signal_number) {
  switch (signal_number) {
    case SIGHUP:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "signal " + std::to_string(signal_number);
  }
}

void end_by_signal(int signal_number) {
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);  // a signal whose default is not to end the process
}

}  // namespace vandrel
