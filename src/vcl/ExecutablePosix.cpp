// The running program's own file on Linux.
#include <system_error>

#include "Executable.h"

std::filesystem::path ExecutablePath() {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/exe", ignored);
}
