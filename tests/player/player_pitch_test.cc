// The pitch that retuned notes play in real players, measured from their
// audio: a module with one sine sample plays the 36 notes C-1..B-3, one per
// row; each note's fundamental is found from the zero crossings of the
// rendered audio, and set against the same player's rendering of the source
// note times rate / base_freq. With method=notes every note must be within
// 6.25 cents in libxmp, which plays equal temperament, and within 6.25 cents
// plus the deviation of libopenmpt's integer period table at the target
// note in libopenmpt. What method=periods leaves is printed beside it.
#include <libopenmpt/libopenmpt.hpp>
#if VANDREL_HAVE_LIBXMP
#include <xmp.h>
#endif

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <iostream>

#include "module/module_header.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using tools::Bytes;
using tools::ModuleBuilder;

constexpr int kBaseFreq = 8363;
constexpr int kRenderRate = 48000;
// Speed 31 at 125 beats per minute: 31 ticks of 20 ms to a row.
constexpr int kTicksPerRow = 31;
constexpr std::size_t kFramesPerRow = kRenderRate * kTicksPerRow / 50;
constexpr int kNotes = 36;  // rows 1..36; row 0 sets the speed

// libopenmpt's period table at finetune 0 (seven octaves from 3424 down to
// 28, C-1 = 856 at index 24), and its finetune rows: the twelve periods of
// the octave from 1712 for each finetune 0..7, -8..-1, which it halves for
// each octave above. It plays note i at finetune 0 with period table[i], and
// otherwise with tuned[f][i % 12] * 2 >> (i / 12). The data the deviation
// of its pitch from equal temperament is computed from.
constexpr std::array<int, 84> kOpenmptPeriods = {
    3424, 3232, 3048, 2880, 2712, 2560, 2416, 2280, 2152, 2032, 1920, 1812, 1712, 1616,
    1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960,  907,  856,  808,  762,  720,
    678,  640,  604,  570,  538,  508,  480,  453,  428,  404,  381,  360,  339,  320,
    302,  285,  269,  254,  240,  226,  214,  202,  190,  180,  170,  160,  151,  143,
    135,  127,  120,  113,  107,  101,  95,   90,   85,   80,   75,   71,   67,   63,
    60,   56,   53,   50,   47,   45,   42,   40,   37,   35,   33,   31,   30,   28};
constexpr int kOpenmptTuned[16][12] = {
    {1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 907},
    {1700, 1604, 1514, 1430, 1348, 1274, 1202, 1134, 1070, 1010, 954, 900},
    {1688, 1592, 1504, 1418, 1340, 1264, 1194, 1126, 1064, 1004, 948, 894},
    {1676, 1582, 1492, 1408, 1330, 1256, 1184, 1118, 1056, 996, 940, 888},
    {1664, 1570, 1482, 1398, 1320, 1246, 1176, 1110, 1048, 990, 934, 882},
    {1652, 1558, 1472, 1388, 1310, 1238, 1168, 1102, 1040, 982, 926, 874},
    {1640, 1548, 1460, 1378, 1302, 1228, 1160, 1094, 1032, 974, 920, 868},
    {1628, 1536, 1450, 1368, 1292, 1220, 1150, 1086, 1026, 968, 914, 862},
    {1814, 1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960},
    {1800, 1700, 1604, 1514, 1430, 1350, 1272, 1202, 1134, 1070, 1010, 954},
    {1788, 1688, 1592, 1504, 1418, 1340, 1264, 1194, 1126, 1064, 1004, 948},
    {1774, 1676, 1582, 1492, 1408, 1330, 1256, 1184, 1118, 1056, 996, 940},
    {1762, 1664, 1570, 1482, 1398, 1320, 1246, 1176, 1110, 1048, 988, 934},
    {1750, 1652, 1558, 1472, 1388, 1310, 1238, 1168, 1102, 1040, 982, 926},
    {1736, 1640, 1548, 1460, 1378, 1302, 1228, 1160, 1094, 1032, 974, 920},
    {1724, 1628, 1536, 1450, 1368, 1292, 1220, 1150, 1086, 1026, 968, 914}};

// The period libopenmpt plays note i (0..83) with at finetune -8..7, in
// quarters of a period.
double openmpt_period(int note, int finetune) {
  if (finetune == 0) return 4.0 * kOpenmptPeriods[static_cast<std::size_t>(note)];
  const int row = finetune < 0 ? finetune + 16 : finetune;
  return static_cast<double>((kOpenmptTuned[row][note % 12] << 5) >> (note / 12 + 2));
}

// How far libopenmpt's table plays note `to` at finetune `to_finetune`
// from the equal-tempered pitch a move from note `from` at `from_finetune`
// should give, in cents; positive is sharp.
double openmpt_deviation(int from, int from_finetune, int to, int to_finetune) {
  const double eighths = 8.0 * (to - from) + to_finetune - from_finetune;
  return 1200.0 * std::log2(openmpt_period(from, from_finetune) / openmpt_period(to, to_finetune)) -
         12.5 * eighths;
}

// A 32-byte sine, looped: its fundamental is the note's frequency.
ModuleBuilder source_module(int finetune) {
  Bytes sine(32);
  for (std::size_t i = 0; i < sine.size(); ++i) {
    sine[i] = static_cast<std::uint8_t>(static_cast<std::int8_t>(
        std::lround(120.0 * std::sin(2 * std::acos(-1.0) * static_cast<double>(i) / 32))));
  }
  ModuleBuilder module;
  module.song({0}).sample(1, {"sine", sine, 64, finetune & 0x0F, 0, 32});
  module.cell(0, 0, 1, {0, 0, 0xF, kTicksPerRow});
  for (int n = 0; n < kNotes; ++n)
    module.cell(0, 1 + n, 0, {1, kOpenmptPeriods[24 + static_cast<std::size_t>(n)]});
  return module;
}

struct Player {
  const char* name;
  std::function<std::vector<float>(const Bytes&, std::size_t frames)> render;
};

std::vector<float> render_openmpt(const Bytes& bytes, std::size_t frames) {
  openmpt::module mod(bytes);
  std::vector<float> mono(frames);
  std::size_t done = 0;
  while (done < frames) {
    const std::size_t got = mod.read(kRenderRate, frames - done, mono.data() + done);
    if (got == 0) break;
    done += got;
  }
  return mono;
}

#if VANDREL_HAVE_LIBXMP
std::vector<float> render_xmp(const Bytes& bytes, std::size_t frames) {
  xmp_context context = xmp_create_context();
  std::vector<float> mono;
  if (xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size())) == 0) {
    xmp_start_player(context, kRenderRate, XMP_FORMAT_MONO);
    xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_SPLINE);
    std::vector<std::int16_t> pcm(frames);
    xmp_play_buffer(context, pcm.data(), static_cast<int>(pcm.size() * sizeof(std::int16_t)), 0);
    mono.assign(pcm.begin(), pcm.end());
    xmp_end_player(context);
    xmp_release_module(context);
  }
  xmp_free_context(context);
  return mono;
}
#endif

std::vector<Player> players() {
  std::vector<Player> list = {{"libopenmpt", render_openmpt}};
#if VANDREL_HAVE_LIBXMP
  list.push_back({"libxmp", render_xmp});
#endif
  return list;
}

// The frequency of each note's row: rising zero crossings, placed between
// samples by linear interpolation, over the row without its first quarter
// (the note's start) and last eighth.
std::array<double, kNotes> note_frequencies(const std::vector<float>& audio) {
  std::array<double, kNotes> frequencies{};
  for (int n = 0; n < kNotes; ++n) {
    const std::size_t begin = (1 + static_cast<std::size_t>(n)) * kFramesPerRow + kFramesPerRow / 4;
    const std::size_t end = (2 + static_cast<std::size_t>(n)) * kFramesPerRow - kFramesPerRow / 8;
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = begin; i + 1 < end && i + 1 < audio.size(); ++i) {
      if (audio[i] < 0 && audio[i + 1] >= 0) {
        const double at = static_cast<double>(i) + audio[i] / (audio[i] - audio[i + 1]);
        if (first < 0) first = at;
        last = at;
        ++crossings;
      }
    }
    frequencies[static_cast<std::size_t>(n)] =
        crossings < 3 ? 0 : (crossings - 1) * kRenderRate / (last - first);
  }
  return frequencies;
}

struct Conversion {
  Bytes output;
  std::string warnings;
};

Conversion convert(const Bytes& source, int rate, const std::string& method) {
  ScratchDir dir;
  dir.write("in.mod", source);
  dir.write("list.ini",
            "[SRCONV]\nactive=1\nmin_per=20\nmax_per=4095\nbase_freq=" + std::to_string(kBaseFreq) +
                "\n1=" + std::to_string(rate) + "\nmethod=" + method + "\n[CHCONV]\nactive=0\n");
  const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "list.ini"});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  return {read_file(dir / "out.mod"), run.err};
}

int signed_nibble(std::uint8_t byte) {
  return (byte & 0x0F) < 8 ? byte & 0x0F : (byte & 0x0F) - 16;
}

// The table notes libopenmpt loads the module's rows as, from 0 (3424).
std::array<int, kNotes> loaded_notes(const Bytes& bytes) {
  const openmpt::module mod(bytes);
  std::array<int, kNotes> notes{};
  for (int n = 0; n < kNotes; ++n) {
    notes[static_cast<std::size_t>(n)] =
        mod.get_pattern_row_channel_command(0, 1 + n, 0, openmpt::module::command_note) - 25;
  }
  return notes;
}

struct Case {
  int rate;
  int finetune;  // the source sample's
};

// The rates of the list: common recording rates, the exact octaves, and
// odd ones, among them two that keep every note within C-1..B-3 (8,500 Hz)
// or move C-1 to B-0 (7,893 Hz), where the players' own limits apply.
const Case kCases[] = {{11025, 0}, {16000, 0}, {16726, 0}, {22050, 0}, {44100, 0},
                       {4181, 0},  {12147, 0}, {30000, 0}, {9999, 0},  {6000, 0},
                       {8500, 0},  {7893, 0},  {22050, 3}, {11025, -6}};

TEST(PlayerPitch, NotesMethodPlaysTheIntendedPitchAndPeriodsMethodIsRecorded) {
  for (const Player& player : players()) {
    std::cout << player.name << ": the worst note, in cents from the intended pitch\n";
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(player.name) + ", rate " + std::to_string(c.rate) + ", finetune " +
                   std::to_string(c.finetune));
      const Bytes source = source_module(c.finetune).build();
      const std::size_t frames = (2 + kNotes) * kFramesPerRow;
      const std::array<double, kNotes> before = note_frequencies(player.render(source, frames));
      const double ratio = static_cast<double>(c.rate) / kBaseFreq;
      // Notes whose move stays a note inside the table; the others are clamped.
      const double shift = 12 * std::log2(ratio);
      const std::array<int, kNotes> source_notes = loaded_notes(source);

      std::string line =
          "  " + std::to_string(c.rate) + " Hz, finetune " + std::to_string(c.finetune);
      for (const std::string method : {"periods", "notes"}) {
        const Conversion converted = convert(source, c.rate, method);
        const std::array<double, kNotes> after =
            note_frequencies(player.render(converted.output, frames));
        const std::array<int, kNotes> output_notes = loaded_notes(converted.output);
        const int finetune =
            signed_nibble(converted.output[instrument_record_at(1) + kRecordFinetuneOffset]);
        double worst = 0;
        for (int n = 0; n < kNotes; ++n) {
          const auto i = static_cast<std::size_t>(n);
          const double target = source_notes[i] + shift;
          if (target < 1 || target > 82) continue;
          // libopenmpt holds the source itself within 113..856 (its notes all
          // lie in C-1..B-3): B-3 with a positive finetune plays flat there,
          // so its rendering is not the pitch intended.
          if (std::string(player.name) == "libopenmpt" && c.finetune > 0 && source_notes[i] == 59) {
            continue;
          }
          ASSERT_GT(before[i], 0);
          ASSERT_GT(after[i], 0);
          const double error = 1200 * std::log2(after[i] / (before[i] * ratio));
          if (std::fabs(error) > std::fabs(worst)) worst = error;
          if (method == "periods") continue;
          const int to = output_notes[i];
          double bound = 6.25 + 0.5;  // and half a cent for the measurement
          if (std::string(player.name) == "libopenmpt") {
            bound += std::fabs(openmpt_deviation(source_notes[i], c.finetune, to, finetune));
          }
          // The players' limits, which the conversion warned of.
          const bool openmpt_b3 =
              std::string(player.name) == "libopenmpt" && to == 59 &&
              converted.warnings.find("libopenmpt plays its") != std::string::npos;
          const bool xmp_b0 = std::string(player.name) == "libxmp" && to == 23 &&
                              converted.warnings.find("libxmp plays its") != std::string::npos;
          if (openmpt_b3 || xmp_b0) {
            EXPECT_GT(std::fabs(error), bound) << "a limit the warning named, note " << n;
            continue;
          }
          EXPECT_LE(std::fabs(error), bound)
              << "note " << n << " moved to " << to << " finetune " << finetune;
        }
        char figure[64];
        std::snprintf(figure, sizeof figure, ", %s %+.1f", method.c_str(), worst);
        line += figure;
      }
      std::cout << line << "\n";
    }
  }
}

}  // namespace
}  // namespace vandrel::testing
