// How messages name a place: a cell of the grid, a line of the orders list.
#ifndef VANDREL_WORDS_PLACE_TEXT_H_
#define VANDREL_WORDS_PLACE_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "findings/finding.h"

namespace vandrel {

// "pattern P, row R, channel C": patterns and rows counted from 0,
// channels from 1.
std::string cell_place_text(const CellPlace& place);

// "LIST:LINE: " before what is said about a line of the list named
// `orders_name`, "LIST: " for line 0, the list as a whole.
std::string list_place(std::string_view orders_name, std::uint32_t line);

}  // namespace vandrel

#endif  // VANDREL_WORDS_PLACE_TEXT_H_
