// Every public call when memory runs out: each allocation that a call makes
// fails in turn, through a replacement of the global operator new in all
// its forms, and the call still returns, saying kNoMemory, while the same
// call with every allocation granted ends as it should. A failed request
// of the nothrow forms may also be done without (the standard library's
// stable sort, say, then sorts in place): the call must then give what it
// gives with every allocation granted. The replacement serves the whole
// program, so this suite is a program of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "module_builder.h"
#include "vandrel/vandrel.h"

namespace {

// While armed, allocations are counted from 0, and the one numbered
// `fail_at` fails.
struct Allocations {
  bool armed = false;
  std::size_t made = 0;
  std::size_t fail_at = SIZE_MAX;
  bool failed = false;
  bool failed_nothrow = false;  // the failed request was of a nothrow form
};
Allocations allocations;

bool may_allocate(bool nothrow) {
  if (!allocations.armed || allocations.made++ != allocations.fail_at) return true;
  allocations.failed = true;
  allocations.failed_nothrow = nothrow;
  return false;
}

void* take(std::size_t size, bool nothrow) {
  return may_allocate(nothrow) ? std::malloc(size == 0 ? 1 : size) : nullptr;
}

// An aligned block keeps the address malloc gave just below itself.
void* take_aligned(std::size_t size, std::align_val_t alignment, bool nothrow) {
  if (!may_allocate(nothrow)) return nullptr;
  const std::size_t align = static_cast<std::size_t>(alignment);
  std::size_t space = size + align + sizeof(void*);
  void* raw = std::malloc(space);
  if (raw == nullptr) return nullptr;
  void* block = static_cast<char*>(raw) + sizeof(void*);
  space -= sizeof(void*);
  std::align(align, size, block, space);
  std::memcpy(static_cast<char*>(block) - sizeof(void*), &raw, sizeof raw);
  return block;
}

void give_back_aligned(void* block) {
  if (block == nullptr) return;
  void* raw;
  std::memcpy(&raw, static_cast<char*>(block) - sizeof(void*), sizeof raw);
  std::free(raw);
}

void* take_or_throw(void* block) {
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

void* operator new(std::size_t size) { return take_or_throw(take(size, false)); }
void* operator new[](std::size_t size) { return take_or_throw(take(size, false)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return take(size, true); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return take(size, true); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return take_or_throw(take_aligned(size, alignment, false));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return take_or_throw(take_aligned(size, alignment, false));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return take_aligned(size, alignment, true);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return take_aligned(size, alignment, true);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { give_back_aligned(block); }
void operator delete[](void* block, std::align_val_t) noexcept { give_back_aligned(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  give_back_aligned(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  give_back_aligned(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  give_back_aligned(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  give_back_aligned(block);
}

namespace vandrel {
namespace {

// How one run of a call went, allocation `fail_at` failing.
template <typename Result>
struct CallRun {
  std::optional<Result> result;  // none when an exception left the call
  std::size_t made = 0;          // allocations asked for
  bool failed = false;           // allocation `fail_at` was asked for, and failed
  bool failed_nothrow = false;   // by a nothrow form
};

template <typename Call>
auto run_call(Call call, std::size_t fail_at) {
  CallRun<decltype(call())> run;
  allocations = {true, 0, fail_at, false, false};
  try {
    run.result.emplace(call());
  } catch (...) {
  }
  allocations.armed = false;
  run.made = allocations.made;
  run.failed = allocations.failed;
  run.failed_nothrow = allocations.failed_nothrow;
  return run;
}

// Whether a caller sees the same in `a` as in `b`, the result of the call
// with every allocation granted.
bool same(const Conversion& a, const Conversion& b) {
  // check_json is empty when no memory could be had for the report alone.
  return a.status == b.status && a.console == b.console && a.reason == b.reason &&
         a.warnings == b.warnings && a.output == b.output &&
         (a.check_json == b.check_json || a.check_json.empty());
}
bool same(const Inspection& a, const Inspection& b) {
  return a.status == b.status && a.reason == b.reason && a.json == b.json;
}
bool same_cells(const std::vector<Cell>& a, const std::vector<Cell>& b) {
  const auto same_cell = [](const Cell& x, const Cell& y) {
    return x.period == y.period && x.note == y.note && x.sample == y.sample &&
           x.effect == y.effect && x.parameter == y.parameter && x.changed == y.changed &&
           x.clamped == y.clamped;
  };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same_cell);
}
bool same(const PatternComparison& a, const PatternComparison& b) {
  const auto same_note = [](const ClampedNote& x, const ClampedNote& y) {
    return x.row == y.row && x.channel == y.channel && x.sample == y.sample &&
           x.period == y.period && x.retuned == y.retuned && x.written == y.written;
  };
  return a.status == b.status && a.reason == b.reason && a.patterns == b.patterns &&
         a.channels == b.channels && a.source_channel == b.source_channel &&
         same_cells(a.source, b.source) && same_cells(a.converted, b.converted) &&
         std::equal(a.clamped.begin(), a.clamped.end(), b.clamped.begin(), b.clamped.end(),
                    same_note) &&
         a.changed_cells == b.changed_cells && a.clamped_notes == b.clamped_notes;
}
bool same(const SampleData& a, const SampleData& b) {
  const auto same_span = [](std::span<const std::uint8_t> x, std::span<const std::uint8_t> y) {
    return x.data() == y.data() && x.size() == y.size();
  };
  return a.status == b.status && a.reason == b.reason &&
         std::equal(a.samples.begin(), a.samples.end(), b.samples.begin(), b.samples.end(),
                    same_span);
}
bool same(const OrdersSettings& a, const OrdersSettings& b) {
  std::vector<const OrdersSetting*> x{&a.retune_active, &a.min_per, &a.max_per,
                                      &a.base_freq,     &a.method,  &a.remap_active};
  std::vector<const OrdersSetting*> y{&b.retune_active, &b.min_per, &b.max_per,
                                      &b.base_freq,     &b.method,  &b.remap_active};
  for (std::size_t i = 0; i < a.sample_rate.size(); ++i) {
    x.push_back(&a.sample_rate[i]);
    y.push_back(&b.sample_rate[i]);
  }
  for (std::size_t i = 0; i < a.source_channel.size(); ++i) {
    x.push_back(&a.source_channel[i]);
    y.push_back(&b.source_channel[i]);
  }
  const auto same_setting = [](const OrdersSetting* s, const OrdersSetting* t) {
    return s->state == t->state && s->value == t->value;
  };
  return a.status == b.status && std::equal(x.begin(), x.end(), y.begin(), y.end(), same_setting);
}
bool same(const WrittenOrders& a, const WrittenOrders& b) {
  return a.status == b.status && a.text == b.text;
}

// Runs `call` once with every allocation granted, expecting `granted`, and
// once more for each allocation it made, that one failing.
template <typename Call>
void fail_each_allocation(const char* name, Call call, Status granted) {
  SCOPED_TRACE(name);
  const auto all_granted = run_call(call, SIZE_MAX);
  ASSERT_TRUE(all_granted.result.has_value()) << "an exception escaped";
  EXPECT_EQ(all_granted.result->status, granted);
  ASSERT_GT(all_granted.made, 0u);
  // The allocations whose failure the call let an exception out of, or
  // answered with neither kNoMemory nor (a nothrow request) what it gives
  // with every allocation granted.
  std::size_t wrong = 0;
  std::string first;
  for (std::size_t fail_at = 0; fail_at < all_granted.made; ++fail_at) {
    const auto refused = run_call(call, fail_at);
    const bool answered = refused.result.has_value() &&
                          (refused.result->status == Status::kNoMemory ||
                           (refused.failed_nothrow && same(*refused.result, *all_granted.result)));
    if (refused.failed && answered) continue;
    if (wrong++ > 0) continue;
    first = "allocation " + std::to_string(fail_at);
    if (!refused.failed) {
      first += ", never asked for";
    } else if (!refused.result) {
      first += ", an exception escaped";
    } else {
      first += ", status " + std::to_string(command_exit_status(refused.result->status));
    }
  }
  EXPECT_EQ(wrong, 0u) << "of " << all_granted.made << " allocations; the first: " << first;
}

tools::Bytes song() {
  return tools::ModuleBuilder()
      .tag("M.K.")
      .song({0, 1})
      .cell(0, 0, 0, tools::Note{1, 428, 0, 0})
      .cell(1, 5, 2, tools::Note{2, 1700, 0, 0})
      .sample(1, tools::Sample{"one", tools::Bytes(64)})
      .sample(2, tools::Sample{"two", tools::Bytes(32)})
      .build();
}

// Retunes (clamping a note), remaps, and warns of a stray line.
constexpr std::string_view kList =
    "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n1=16726\n2=4181\n"
    "method=notes\nstray\n[CHCONV]\nactive=1\n1=2\n2=1\n";
constexpr std::string_view kInvalidList = "[SRCONV]\nactive=1\nmin_per=5\n[CHCONV]\nactive=0\n";

TEST(NoMemory, ConvertSaysSoAndThrowsNothing) {
  const tools::Bytes module = song();
  const tools::Bytes short_module(100);
  fail_each_allocation(
      "by a list", [&] { return convert(module, kList, "list.ini"); }, Status::kOk);
  fail_each_allocation(
      "by an invalid list", [&] { return convert(module, kInvalidList, "l.ini"); },
      Status::kOrdersInvalid);
  fail_each_allocation(
      "a short module", [&] { return convert(short_module, kList, "l.ini"); },
      Status::kModuleInvalid);
  fail_each_allocation(
      "a pattern compared", [&] { return compare_pattern(module, kList, "list.ini", 1); },
      Status::kOk);
}

TEST(NoMemory, DescriptionsSaySoAndThrowNothing) {
  const tools::Bytes module = song();
  const tools::Bytes short_module(100);
  fail_each_allocation(
      "inspect", [&] { return inspect(module, "song.mod"); }, Status::kOk);
  fail_each_allocation(
      "inspect a short module", [&] { return inspect(short_module, "s.mod"); },
      Status::kModuleInvalid);
  fail_each_allocation(
      "sample_data", [&] { return sample_data(module); }, Status::kOk);
}

TEST(NoMemory, OrdersSettingsSaySoAndThrowNothing) {
  fail_each_allocation(
      "read_orders", [&] { return read_orders(kList); }, Status::kOk);
  OrdersSettings settings;
  settings.retune_active = {OrdersSetting::State::kNumber, 1};
  settings.min_per = {OrdersSetting::State::kNumber, 54};
  settings.sample_rate[4] = {OrdersSetting::State::kNumber, 22050};
  settings.method = {OrdersSetting::State::kNumber, kNotesMethod};
  settings.source_channel[1] = {OrdersSetting::State::kNumber, 3};
  fail_each_allocation(
      "write_orders", [&] { return write_orders(settings); }, Status::kOk);
}

TEST(NoMemory, CallsThatAllocateNothing) {
  const auto status = run_call([] { return command_exit_status(Status::kOrdersInvalid); }, 0);
  EXPECT_EQ(status.made, 0u);
  EXPECT_EQ(status.result, 5);
  const auto named = run_call([] { return version(); }, 0);
  EXPECT_EQ(named.made, 0u);
  EXPECT_EQ(named.result, VANDREL_VERSION);
}

}  // namespace
}  // namespace vandrel
