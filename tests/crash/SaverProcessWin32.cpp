// The save loop's child process on Windows: this program started again, its first output read
// through a pipe, and ended with TerminateProcess.
#include <windows.h>

#include <stdexcept>
#include <string>

#include "SaverProcess.h"

namespace {

HANDLE Handle(std::intptr_t native) {
  return reinterpret_cast<HANDLE>(native);
}

}  // namespace

SaverProcess::SaverProcess(const std::filesystem::path& file) {
  SECURITY_ATTRIBUTES inherited{};
  inherited.nLength = sizeof(inherited);
  inherited.bInheritHandle = TRUE;
  HANDLE reading = nullptr;
  HANDLE writing = nullptr;
  if (!::CreatePipe(&reading, &writing, &inherited, 0))
    throw std::runtime_error("no pipe");
  ::SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
  output_ = reinterpret_cast<std::intptr_t>(reading);

  std::wstring program(MAX_PATH, L'\0');
  program.resize(::GetModuleFileNameW(nullptr, program.data(), MAX_PATH));
  std::wstring command = L"\"" + program + L"\" save \"" + file.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writing;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  const bool ok = ::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                   nullptr, nullptr, &startup, &started);
  ::CloseHandle(writing);
  if (!ok)
    throw std::runtime_error("no child process");
  ::CloseHandle(started.hThread);
  process_ = reinterpret_cast<std::intptr_t>(started.hProcess);
  char said = 0;  // the first byte of its line "saving"
  DWORD read = 0;
  if (!::ReadFile(reading, &said, 1, &read, nullptr) || read != 1)
    throw std::runtime_error("the saver ended before it saved");
}

SaverProcess::~SaverProcess() {
  Kill();
  ::CloseHandle(Handle(output_));
}

void SaverProcess::Kill() {
  if (process_ < 0)
    return;
  ::TerminateProcess(Handle(process_), 1);
  ::WaitForSingleObject(Handle(process_), INFINITE);
  ::CloseHandle(Handle(process_));
  process_ = -1;
}
