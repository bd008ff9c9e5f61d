// A save loop in a child process of this program (`program save FILE`), to be killed at any
// instant. One implementation per platform (SaverProcessPosix.cpp, SaverProcessWin32.cpp).
#pragma once

#include <cstdint>
#include <filesystem>

class SaverProcess {
 public:
  // Starts the loop on `file` and returns once it says it has begun to save.
  explicit SaverProcess(const std::filesystem::path& file);
  SaverProcess(const SaverProcess&) = delete;
  SaverProcess& operator=(const SaverProcess&) = delete;
  ~SaverProcess();

  // Ends the process as abruptly as the system can (SIGKILL, TerminateProcess): it gets no chance
  // to clean up. Returns once the process is gone.
  void Kill();

 private:
  std::intptr_t process_ = -1;  // a process id or a process handle
  std::intptr_t output_ = -1;   // the reading end of a pipe from its standard output
};
