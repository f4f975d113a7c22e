// Reading the orders list's file whole, for the reader over its text.
#ifndef VANDREL_CLI_OS_ORDERS_LIST_FILE_H_
#define VANDREL_CLI_OS_ORDERS_LIST_FILE_H_

#include <filesystem>
#include <optional>
#include <string>

#include "orders/orders_list_reader.h"

namespace vandrel {

struct OrdersListFile {
  enum class OpenResult {
    Opened,
    CannotOpen,
    NoMemory,
    NameTooLong,  // the path is longer than the system takes
  };

  // Reads the regular file at `path` whole into a reader. On failure leaves
  // *out empty and sets *why to the reason (the system's, or "not a regular
  // file"); a file of OrdersListReader::kMaxTextBytes or more is NoMemory.
  static OpenResult open(const std::filesystem::path& path, std::optional<OrdersListReader>* out,
                         std::string* why);
};

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_ORDERS_LIST_FILE_H_
