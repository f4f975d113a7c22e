// The words of what a batch does to each module, for its reasons and
// warnings: it converts them by a list, or repairs them.
#ifndef VANDREL_WORDS_WORK_WORDS_H_
#define VANDREL_WORDS_WORK_WORDS_H_

#include <string_view>

namespace vandrel {

struct WorkWords {
  std::string_view verb;  // "convert"
  std::string_view done;  // "converted"
  std::string_view made;  // "conversion": what a run makes of a module
  std::string_view by;    // "list": what the runs that may take each other up share
};

inline constexpr WorkWords kConversionWords{"convert", "converted", "conversion", "list"};
inline constexpr WorkWords kRepairWords{"repair", "repaired", "repair", "kinds of repair"};

inline constexpr const WorkWords& work_words(bool repair) {
  return repair ? kRepairWords : kConversionWords;
}

}  // namespace vandrel

#endif  // VANDREL_WORDS_WORK_WORDS_H_
