// The words for each kind of refusal.
#include "orders/orders_problem.h"

namespace vandrel {

std::string OrdersProblem::describe() const {
  const std::string where = "[" + std::string(section) + "] ";
  const std::string setting = where + key + " = " + value;
  // Built for every kind, but only the range and number messages use it; other kinds may leave
  // `range` at 0..0.
  const std::string range_text = std::to_string(range.low) + ".." + std::to_string(range.high);
  switch (kind) {
    case Kind::MissingSection:
      return "section [" + std::string(section) + "] is missing or has no keys";
    case Kind::MissingKey:
      // `active` is required whatever its value, so it gets no condition; the other keys are
      // needed only when retuning is on.
      return where + "has no key '" + key + "'" +
             (key == "active" ? "" : ", which retuning needs when active");
    case Kind::OutOfRange:
      return setting + " is outside " + range_text;
    case Kind::NotANumber:
      return setting + " is not a number (it must be " + range_text + ")";
    case Kind::AboveChannelCount:
      // Here range.high carries the module's channel count: source 9 for key 3 with 8 channels
      // reads "[CHCONV] 3 = 9: the module has 8 channels".
      return setting + ": " + module_channels_text(static_cast<int>(range.high));
    case Kind::UnknownMethod:
      return setting + " is not a retuning method (it must be periods or notes)";
  }
  return setting;
}

std::string module_channels_text(int channels) {
  return "the module has " + std::to_string(channels) + (channels == 1 ? " channel" : " channels");
}

}  // namespace vandrel
