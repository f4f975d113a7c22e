// The fixed standard-output texts of a run that more than one mode prints.
// Scripts match them byte for byte, so the banner and the spelling
// "Writting" stay exactly as they are, on purpose.
#ifndef VANDREL_PIPELINE_RUN_MESSAGES_H_
#define VANDREL_PIPELINE_RUN_MESSAGES_H_

#include <string_view>

#include "vandrel/version.h"

namespace vandrel {

inline constexpr std::string_view kBanner =
    "Vandrel V" VANDREL_VERSION_MAJOR "." VANDREL_VERSION_MINOR " by Quarnby.\n\n";
inline constexpr std::string_view kSourceLoaded = "Source ProTracker file loaded ...\n";
inline constexpr std::string_view kOrdersLoaded = "Conversion orders loaded ...\n";
inline constexpr std::string_view kConvertingPeriods = "Converting periods ... ";
inline constexpr std::string_view kPeriodsDone = "done\n";
inline constexpr std::string_view kPeriodsOutOfLimits = "done, some periods out of limits\n";
inline constexpr std::string_view kChannelSwap = "Channel swap ... ";
inline constexpr std::string_view kChannelSwapDone = "done\n";
inline constexpr std::string_view kWritingOutput = "Writting output file ... ";
// Completes the writing line of a successful run.
inline constexpr std::string_view kOutputWritten = "done\n\n";

}  // namespace vandrel

#endif  // VANDREL_PIPELINE_RUN_MESSAGES_H_
