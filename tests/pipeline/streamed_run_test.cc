// The run sequence over a module handed over in parts (ModuleStream),
// against the same run over the module whole (the library's convert): the
// same console, warnings, status and output, whatever the head holds. A
// head too short for the checks of other formats gets the module read
// whole; otherwise nothing past the pattern data is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "module_builder.h"
#include "pipeline/conversion_run.h"
#include "pipeline/run_messages.h"
#include "report/run_text.h"
#include "random_grid.h"
#include "vandrel/vandrel.h"

namespace vandrel {
namespace {

// A module in memory, read in parts; what it hands on is kept.
class MemoryStream final : public ModuleStream {
 public:
  explicit MemoryStream(const std::vector<std::uint8_t>& module) : module_(module) {}

  std::size_t size() const override { return module_.size(); }
  Outcome read(std::size_t offset, std::span<std::uint8_t> bytes) override {
    std::copy_n(module_.begin() + static_cast<std::ptrdiff_t>(offset), bytes.size(), bytes.begin());
    read_to = std::max(read_to, offset + bytes.size());
    return Outcome::success();
  }
  Outcome write(std::span<const std::uint8_t> bytes) override {
    output.insert(output.end(), bytes.begin(), bytes.end());
    return Outcome::success();
  }
  Outcome pass_rest(std::size_t offset) override {
    output.insert(output.end(), module_.begin() + static_cast<std::ptrdiff_t>(offset),
                  module_.end());
    return Outcome::success();
  }

  std::vector<std::uint8_t> output;
  std::size_t read_to = 0;  // one past the last byte read

 private:
  const std::vector<std::uint8_t>& module_;
};

// The module as a head of `head_bytes`, the rest through the stream.
class StreamedInputs final : public RunInputs {
 public:
  StreamedInputs(const std::vector<std::uint8_t>& module, std::size_t head_bytes,
                 const std::string& list)
      : stream_(module), head_bytes_(head_bytes), list_(list) {}

  std::string_view module_name() const override { return {}; }
  std::string_view orders_name() const override { return "list.ini"; }
  Outcome load_module(std::optional<ModuleImage>* image) override {
    ModuleImage head;
    EXPECT_TRUE(
        ModuleImage::allocate_head(std::min(head_bytes_, stream_.size()), stream_.size(), &head));
    *image = std::move(head);
    return stream_.read(0, (*image)->all());
  }
  ModuleStream* module_stream() override { return &stream_; }
  Outcome open_orders(std::optional<OrdersListReader>* reader) override {
    reader->emplace(OrdersListReader::from_text(list_));
    return Outcome::success();
  }

  MemoryStream stream_;

 private:
  std::size_t head_bytes_;
  const std::string& list_;
};

const std::string kBoth =
    "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n1=16726\n2=4181\n3=22050\n"
    "[CHCONV]\nactive=1\n1=2\n2=1\n";

struct Streamed {
  CapturedConsole console;
  Outcome outcome;
  ConversionRun run;
};

Streamed run_streamed(StreamedInputs& inputs) {
  Streamed result;
  result.outcome = run_conversion(inputs, false, &result.run);
  print_run(result.run.report, {inputs.module_name(), inputs.orders_name()}, result.console);
  return result;
}

void expect_as_whole(const std::vector<std::uint8_t>& module, const Streamed& got,
                     const std::vector<std::uint8_t>& output) {
  const Conversion expected = convert(module, kBoth, "list.ini");
  std::string console = got.console.out;
  if (got.outcome.ok()) console += std::string(kWritingOutput) + std::string(kOutputWritten);
  EXPECT_EQ(console, expected.console);
  std::vector<std::string> expected_warnings;
  for (const Warning& warning : expected.warnings) expected_warnings.push_back(warning.text);
  EXPECT_EQ(got.console.warnings, expected_warnings);
  EXPECT_EQ(got.outcome.ok(), expected.status == Status::kOk) << got.outcome.reason;
  if (got.outcome.ok()) {
    EXPECT_EQ(output, expected.output);
  }
}

// A module of random cells, after a header a tracker could have written.
std::vector<std::uint8_t> random_cells_module(std::mt19937& random, int channels, int patterns) {
  tools::ModuleBuilder builder;
  builder.tag(channels == 4 ? "M.K." : std::to_string(channels) + "CHN")
      .channels(channels)
      .song({0, patterns - 1});
  builder.sample(1, {"lead", tools::Bytes(6000, 7), 64, 3, 0, 0});
  std::vector<std::uint8_t> bytes = builder.build();
  testing::fill_random_cells(
      random, std::span(bytes).subspan(1084, static_cast<std::size_t>(patterns) * 256 * channels),
      2);
  return bytes;
}

TEST(StreamedRun, StreamsTheGridAndPassesTheRestOn) {
  std::mt19937 random(20261231);
  for (const int channels : {4, 8}) {
    const std::vector<std::uint8_t> module = random_cells_module(random, channels, 40);
    StreamedInputs inputs(module, kStreamHeadBytes, kBoth);
    const Streamed got = run_streamed(inputs);
    EXPECT_TRUE(got.run.streamed);
    expect_as_whole(module, got, inputs.stream_.output);
    // The samples were passed on, never read.
    EXPECT_EQ(inputs.stream_.read_to, 1084 + 40u * 256 * static_cast<std::size_t>(channels));
  }
}

// Random bytes, on which the checks of other formats read past the first
// 1084 bytes: with a head of that size the file is read whole, and refused
// as a run over the whole file refuses it.
TEST(StreamedRun, HeadTooShortForTheChecksGetsTheFileReadWhole) {
  std::mt19937 random(20261232);
  std::vector<std::uint8_t> noise(270000);
  for (std::uint8_t& byte : noise) byte = static_cast<std::uint8_t>(random());
  StreamedInputs inputs(noise, kMinimumImageSize, kBoth);
  const Streamed got = run_streamed(inputs);
  EXPECT_FALSE(got.outcome.ok());
  EXPECT_EQ(inputs.stream_.read_to, noise.size());
  const Conversion whole = convert(noise, kBoth, "list.ini");
  ASSERT_EQ(got.console.errors.size(), 1u);
  EXPECT_EQ(got.console.errors[0], whole.reason);
  expect_as_whole(noise, got, {});
}

}  // namespace
}  // namespace vandrel
