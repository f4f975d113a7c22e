// Output writing: replace-by-rename for regular files, direct writes for
// devices and FIFOs, every error reported as OutputCreateFailed.
#include "driver/output_writer.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "driver/run_messages.h"

namespace vandrel {
namespace fs = std::filesystem;
namespace {

// Enough hops for any sane chain of links; a loop ends here too.
constexpr int kMaxLinkHops = 40;
constexpr int kTempNameAttempts = 16;

// The path that a chain of symbolic links ends at, so that the file the link
// names is replaced and the link itself stays. Unreadable links end the walk.
fs::path resolve_links(fs::path path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) break;
    const fs::path next = fs::read_symlink(path, ec);
    if (ec) break;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path;
}

// Writes all bytes and closes the stream; false if any of it fails.
bool write_and_close(std::FILE* file, std::span<const std::uint8_t> bytes) {
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool flushed = std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  return written && flushed && closed;
}

// Creates a new, exclusively opened file beside `target`. Returns nullptr
// when none can be made there.
std::FILE* create_temp_beside(const fs::path& target, fs::path* temp_path) {
  // The name only needs to be unlikely to exist already; exclusive creation
  // makes a clash harmless, and the next attempt takes another name.
  const auto ticks = static_cast<unsigned long>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    const unsigned long suffix =
        (ticks + static_cast<unsigned long>(attempt) * 0x9E3779B9ul) & 0xFFFFFFFFul;
    char name_suffix[32];
    std::snprintf(name_suffix, sizeof name_suffix, ".vandrel-%08lx", suffix);
    std::string name = ".";
    name += target.filename().string();
    name += name_suffix;
    fs::path candidate = target.parent_path() / name;
    if (std::FILE* file = std::fopen(candidate.c_str(), "wbx")) {
      *temp_path = std::move(candidate);
      return file;
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

bool write_directly(const fs::path& path, const ModuleImage& image) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  return file != nullptr && write_and_close(file, image.all());
}

// Fills a temporary file, gives it the target's permission bits and renames
// it over the target. Removes the temporary file on any failure.
bool replace_via_temp(std::FILE* temp, const fs::path& temp_path,
                      const fs::path& target, const fs::file_status& existing,
                      const ModuleImage& image) {
  std::error_code ec;
  bool ok = write_and_close(temp, image.all());
  if (ok && fs::exists(existing)) {
    fs::permissions(temp_path, existing.permissions(),
                    fs::perm_options::replace, ec);
    ok = !ec;
  }
  if (ok) {
    fs::rename(temp_path, target, ec);
    ok = !ec;
  }
  if (!ok) fs::remove(temp_path, ec);
  return ok;
}

}  // namespace

ExitStatus write_output_image(const std::string& path, const ModuleImage& image,
                              Console& console) {
  console.print(kWritingOutput);
  const fs::path target = resolve_links(path);
  std::error_code ec;
  const fs::file_status existing = fs::status(target, ec);
  const bool replaceable = existing.type() == fs::file_type::regular ||
                           existing.type() == fs::file_type::not_found;
  fs::path temp_path;
  std::FILE* temp = replaceable ? create_temp_beside(target, &temp_path) : nullptr;
  const bool ok = temp != nullptr ? replace_via_temp(temp, temp_path, target, existing, image)
                                  : write_directly(target, image);
  return ok ? ExitStatus::Success : ExitStatus::OutputCreateFailed;
}

}  // namespace vandrel
