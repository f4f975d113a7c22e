// How names in the orders list compare: as whole names, without regard to
// ASCII letter case.
#ifndef VANDREL_ORDERS_NAMES_H_
#define VANDREL_ORDERS_NAMES_H_

#include <string>
#include <string_view>

namespace vandrel {

inline char fold_case(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = fold_case(c);
  return out;
}

inline bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold_case(a[i]) != fold_case(b[i])) return false;
  }
  return true;
}

}  // namespace vandrel

#endif  // VANDREL_ORDERS_NAMES_H_
