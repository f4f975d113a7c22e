// Source loading: open, seek for the size, allocate, one whole read, close.
#include "driver/source_loader.h"

#include <filesystem>

namespace vandrel {
namespace {

// The file's size from a seek to its end, or -1 when the stream cannot seek
// (a pipe, for one): then there is no usable size.
long file_size_by_seek(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return size;
}

}  // namespace

ExitStatus load_source_image(const std::string& path, RunResources& resources) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    return ExitStatus::SourceOpenFailed;
  }
  resources.source_file = std::fopen(path.c_str(), "rb");
  if (resources.source_file == nullptr) return ExitStatus::SourceOpenFailed;

  const long size = file_size_by_seek(resources.source_file);
  ModuleImage image;
  if (size < 0 || !ModuleImage::allocate(static_cast<std::size_t>(size), &image)) {
    return ExitStatus::SystemError;
  }
  resources.image = std::move(image);

  const std::size_t got =
      std::fread(resources.image->all().data(), 1, resources.image->size(),
                 resources.source_file);
  close_source_file(resources);
  // Bytes the read did not fill are never taken for module data.
  if (got != resources.image->size()) return ExitStatus::SystemError;
  return ExitStatus::Success;
}

}  // namespace vandrel
