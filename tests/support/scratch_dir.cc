// Scratch directories below the system's temporary directory (mkdtemp; on
// Windows a new folder under GetTempPathW). Names are UTF-8 on every system.
#include "scratch_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include <random>
#endif

namespace vandrel::testing {
namespace {

namespace fs = std::filesystem;

// Going through u8string makes the path decode the bytes as UTF-8; on Windows a plain string would
// be read in the system's code page.
fs::path utf8_path(const std::string& name) { return std::u8string(name.begin(), name.end()); }

#ifdef _WIN32
fs::path new_scratch_dir() {
  wchar_t folder[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, folder) == 0) throw std::runtime_error("GetTempPathW failed");
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path path = fs::path(folder) / ("vandrel-test-" + std::to_string(random()));
    // Creation fails on a folder that exists, so success proves the folder is new. Only a name
    // clash is worth another random number; other errors end the loop.
    if (CreateDirectoryW(path.c_str(), nullptr)) return path;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("cannot make a scratch folder");
}
#else
fs::path new_scratch_dir() {
  std::string pattern = (fs::temp_directory_path() / "vandrel-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so afterwards the pattern holds the path of the created
  // directory.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}
#endif

}  // namespace

ScratchDir::ScratchDir() : path_(new_scratch_dir()) {}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // Tests may leave read-only entries; make them removable first (on
  // Windows, read-only files cannot be removed at all).
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
#ifdef _WIN32
  // Through the \\?\ form, so that folders past the classic path limit are
  // walked and removed too, never lost for a relative name.
  const fs::path whole = L"\\\\?\\" + path_.native();
  for (fs::recursive_directory_iterator entry(whole, ec), end; !ec && entry != end;
       entry.increment(ec)) {
    fs::permissions(entry->path(), fs::perms::owner_write, fs::perm_options::add, ec);
  }
  fs::remove_all(whole, ec);
#else
  fs::remove_all(path_, ec);
#endif
  fs::remove_all(state_home(), ec);
}

fs::path ScratchDir::state_home() const {
  fs::path state = path_;
  state += ".state";
  return state;
}

std::filesystem::path ScratchDir::operator/(const std::string& name) const {
  return path_ / utf8_path(name);
}

std::filesystem::path ScratchDir::write(const std::string& name, const tools::Bytes& bytes) const {
  const auto file = *this / name;
  // Binary mode keeps line feeds as they are on Windows, and a file of that name is replaced.
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return file;
}

std::filesystem::path ScratchDir::write(const std::string& name, const std::string& text) const {
  return write(name, tools::Bytes(text.begin(), text.end()));
}

std::vector<std::string> ScratchDir::entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  // Directory iteration has no fixed order, so tests can compare the list only once it is sorted.
  std::sort(names.begin(), names.end());
  return names;
}

tools::Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  tools::Bytes bytes;
  char buffer[65536];
  // The last, short read fails but still delivers bytes, hence the gcount test. A file of 70000
  // bytes comes as 65536, then 4464, then 0, which ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
  }
  return bytes;
}

}  // namespace vandrel::testing
