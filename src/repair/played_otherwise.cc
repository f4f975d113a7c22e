// The values of the first difference of two loadings.
#include "repair/played_otherwise.h"

#include <array>

namespace vandrel {

// Puts into values how two loadings of a module differ, for a difference already found. The modes
// are compared flag by flag in a fixed order and the first that differs is named, with the tempo
// looked at only if the flags agree. That result joins the reader, channels and restart of both
// sides, and for a sample its length and loop.
std::optional<std::pair<OpenmptMode, bool>> mode_difference(const OpenmptModes& before,
                                                            const OpenmptModes& after) {
  // The order decides which mode is named when several differ: protracker comes before all the
  // others.
  const std::array<std::pair<OpenmptMode, bool OpenmptModes::*>, 13> flags = {{
      {OpenmptMode::kProtracker, &OpenmptModes::protracker},
      {OpenmptMode::kAmigaResampler, &OpenmptModes::amiga_resampler},
      {OpenmptMode::kIgnorePanning, &OpenmptModes::ignore_panning},
      {OpenmptMode::kOneShotLoops, &OpenmptModes::one_shot_loops},
      {OpenmptMode::kSampleSwap, &OpenmptModes::sample_swap},
      {OpenmptMode::kTremoloRamp, &OpenmptModes::tremolo_ramp},
      {OpenmptMode::kVblank, &OpenmptModes::vblank},
      {OpenmptMode::kMayTakeVblank, &OpenmptModes::may_take_vblank},
      {OpenmptMode::kBreaksToRowZero, &OpenmptModes::breaks_to_row_zero},
      {OpenmptMode::kSevenBitPanning, &OpenmptModes::seven_bit_panning},
      {OpenmptMode::kStartrekkerEffects, &OpenmptModes::startrekker_effects},
      {OpenmptMode::kNoisetrackerFinetunes, &OpenmptModes::noisetracker_finetunes},
      {OpenmptMode::kDeltaSamples, &OpenmptModes::delta_samples},
  }};
  for (const auto& [mode, flag] : flags) {
    if (before.*flag != after.*flag) return std::pair{mode, before.*flag};
  }
  // The tempo is no flag, so the second value is simply true here and tells nothing about
  // `before`.
  if (before.tempo != after.tempo) return std::pair{OpenmptMode::kTempo, true};
  return std::nullopt;
}

PlayedOtherwise played_otherwise(const OpenmptLoading& before, const OpenmptLoading& after,
                                 const OpenmptDifference& difference) {
  PlayedOtherwise played;
  played.aspect = difference.aspect;
  played.reader_before = before.reader;
  played.reader_after = after.reader;
  played.channels_before = before.channels;
  played.channels_after = after.channels;
  played.restart_before = before.restart;
  played.restart_after = after.restart;
  played.scanned_cells = before.scanned_cells;
  // Filled in whatever the aspect is; if the modes agree, the fields keep their defaults.
  if (const auto mode = mode_difference(before.modes, after.modes)) {
    played.mode = mode->first;
    played.mode_before = mode->second;
  }
  if (difference.aspect == OpenmptAspect::kSample) {
    played.sample = difference.sample;
    // Samples are numbered from 1, so sample 3 is at index 2. A number of 0 would wrap to a huge
    // index, which both checks below turn away.
    const std::size_t index = static_cast<std::size_t>(difference.sample - 1);
    if (index < before.samples.size()) {
      const OpenmptSample& sample = before.samples[index];
      played.played_before = sample.data.size();
      played.loop_start_before = sample.loop_start;
      played.loop_end_before = sample.loop_end;
    }
    // Checked apart from `before`, since a sample may exist on one side only; the other side's
    // values then stay at their defaults.
    if (index < after.samples.size()) {
      const OpenmptSample& sample = after.samples[index];
      played.played_after = sample.data.size();
      played.loop_start_after = sample.loop_start;
      played.loop_end_after = sample.loop_end;
    }
  }
  return played;
}

}  // namespace vandrel
