// The running program's own file on Windows.
#include <windows.h>

#include <string>

#include "Executable.h"

// The path may be longer than MAX_PATH: the buffer grows until the whole path fits.
std::filesystem::path ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}
