// A file's identity on Windows, from GetFileInformationByHandle: the
// volume's serial number and the file index. On ReFS, whose file ids have
// 128 bits, the index is the part of it that this call gives.
#include "cli/os/batch_system.h"

#include <windows.h>

#include "cli/os/windows/file_times.h"
#include "cli/os/windows/unique_handle.h"
#include "cli/os/windows/wide_path.h"

namespace vandrel {

std::optional<FileIdentity> identity_of(const std::string& path) {
  const UniqueHandle file = open_for_attributes(wide_path(path));
  BY_HANDLE_FILE_INFORMATION information;
  if (!file.held() || GetFileType(file.get()) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(file.get(), &information)) {
    return std::nullopt;
  }
  FileIdentity identity;
  identity.device = information.dwVolumeSerialNumber;
  identity.inode = std::uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow;
  identity.size = std::uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow;
  identity.modified_ns = nanoseconds_of(information.ftLastWriteTime);
  identity.mode = information.dwFileAttributes;
  return identity;
}

}  // namespace vandrel
