// CreateProcessW with stdout and stderr captured through temporary files
// (no pipe deadlock for any output size) and stdin optionally fed from a
// pipe; the Windows side of run_process.h. The options that only POSIX
// systems have (limits, descriptors, launchers, environments) are refused.
#include <windows.h>

#include <filesystem>
#include <stdexcept>

#include "run_process.h"

namespace vandrel::testing {
namespace {

std::wstring wide(const std::string& text) {
  const std::u8string utf8(text.begin(), text.end());
  return std::filesystem::path(utf8).native();
}

// `arg` quoted as CommandLineToArgvW and the C runtime split it back.
std::wstring quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    text += c;
  }
  text.append(2 * backslashes, L'\\');  // before the closing quote
  return text + L"\"";
}

// A temporary file that the child may inherit, deleted once closed.
HANDLE capture_file() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"vcp", 0, name) == 0) {
    throw std::runtime_error("no temporary file for the capture");
  }
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  const HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                                  CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open the capture file");
  return file;
}

std::string slurp_and_close(HANDLE file) {
  std::string text;
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(file);
  return text;
}

// The test's own environment with `set` over it, as CreateProcessW takes
// one: NAME=value strings, each ended by a NUL, then one more; empty when
// nothing is set, for the child to inherit the test's as it is.
std::wstring environment_block(const std::vector<std::pair<std::string, std::string>>& set) {
  if (set.empty()) return {};
  std::vector<std::wstring> entries;
  const auto is_set = [&set](std::wstring_view entry) {
    for (const auto& [name, value] : set) {
      const std::wstring wide_name = wide(name);
      if (entry.size() > wide_name.size() && entry[wide_name.size()] == L'=' &&
          CompareStringOrdinal(entry.data(), static_cast<int>(wide_name.size()), wide_name.data(),
                               static_cast<int>(wide_name.size()), TRUE) == CSTR_EQUAL) {
        return true;
      }
    }
    return false;
  };
  wchar_t* inherited = GetEnvironmentStringsW();
  for (const wchar_t* entry = inherited; *entry != L'\0'; entry += wcslen(entry) + 1) {
    if (!is_set(entry)) entries.emplace_back(entry);
  }
  FreeEnvironmentStringsW(inherited);
  for (const auto& [name, value] : set) entries.push_back(wide(name) + L"=" + wide(value));
  std::wstring block;
  for (const std::wstring& entry : entries) {
    block += entry;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

}  // namespace

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const ProcessOptions& options) {
  if (options.file_size_limit || options.address_space_limit ||
      !options.closed_descriptors.empty() || options.descriptor_3 || options.stdout_path ||
      !options.launcher.empty() || !options.wrapper.empty()) {
    throw std::runtime_error("run_process: limits, descriptors and launchers are POSIX-only");
  }
  std::vector<std::wstring> words;
  for (const std::string& word : options.emulator) words.push_back(wide(word));
  words.push_back(std::filesystem::absolute(wide(program)).native());
  for (const std::string& arg : args) words.push_back(wide(arg));
  std::wstring command_line;
  for (const std::wstring& word : words) {
    if (!command_line.empty()) command_line += L' ';
    command_line += quoted(word);
  }

  const HANDLE out = capture_file();
  const HANDLE err = capture_file();
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE in_read = nullptr;
  HANDLE in_write = nullptr;
  if (options.stdin_pipe) {
    if (!CreatePipe(&in_read, &in_write, &inherit, 0)) throw std::runtime_error("pipe failed");
    SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  } else {
    in_read = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          OPEN_EXISTING, 0, nullptr);
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process = {};
  const std::wstring directory = options.working_dir.native();
  std::wstring environment = environment_block(options.environment);
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE,
                      CREATE_UNICODE_ENVIRONMENT,
                      environment.empty() ? nullptr : environment.data(),
                      directory.empty() ? nullptr : directory.c_str(), &startup, &process)) {
    throw std::runtime_error("CreateProcessW failed: error " + std::to_string(GetLastError()));
  }
  CloseHandle(process.hThread);
  CloseHandle(in_read);
  if (options.stdin_pipe) {
    // The child may stop reading early; then the write fails and ends.
    const std::string& text = *options.stdin_pipe;
    std::size_t sent = 0;
    DWORD put = 0;
    while (sent < text.size() &&
           WriteFile(in_write, text.data() + sent, static_cast<DWORD>(text.size() - sent), &put,
                     nullptr) &&
           put > 0) {
      sent += put;
    }
    CloseHandle(in_write);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  ProcessResult result;
  result.exit_code = static_cast<int>(code);
  result.out = slurp_and_close(out);
  result.err = slurp_and_close(err);
  return result;
}

}  // namespace vandrel::testing
