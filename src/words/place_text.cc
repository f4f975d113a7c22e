// How messages name a place.
#include "words/place_text.h"

namespace vandrel {

std::string cell_place_text(const CellPlace& place) {
  // CellPlace counts channels from 0, so only the channel gets the + 1: {2, 5, 0} reads "pattern
  // 2, row 5, channel 1".
  return "pattern " + std::to_string(place.pattern) + ", row " + std::to_string(place.row) +
         ", channel " + std::to_string(place.channel + 1);
}

std::string list_place(std::string_view orders_name, std::uint32_t line) {
  std::string place(orders_name);
  if (line != 0) place += ":" + std::to_string(line);
  return place + ": ";
}

}  // namespace vandrel
