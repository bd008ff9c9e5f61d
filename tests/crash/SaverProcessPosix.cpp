// The save loop's child process on POSIX: this program run again, its first output read through a
// pipe, and killed with SIGKILL.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "SaverProcess.h"

SaverProcess::SaverProcess(const std::filesystem::path& file) {
  int pipe[2];
  if (::pipe(pipe) != 0)
    throw std::runtime_error("no pipe");
  const std::string program = std::filesystem::read_symlink("/proc/self/exe");
  const pid_t child = ::fork();
  if (child < 0)
    throw std::runtime_error("no child process");
  if (child == 0) {
    ::dup2(pipe[1], STDOUT_FILENO);
    ::close(pipe[0]);
    ::close(pipe[1]);
    ::execl(program.c_str(), program.c_str(), "save", file.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(pipe[1]);
  process_ = child;
  output_ = pipe[0];
  char said = 0;  // the first byte of its line "saving"
  if (::read(pipe[0], &said, 1) != 1)
    throw std::runtime_error("the saver ended before it saved");
}

SaverProcess::~SaverProcess() {
  Kill();
  ::close(static_cast<int>(output_));
}

void SaverProcess::Kill() {
  if (process_ < 0)
    return;
  ::kill(static_cast<pid_t>(process_), SIGKILL);
  ::waitpid(static_cast<pid_t>(process_), nullptr, 0);
  process_ = -1;
}
