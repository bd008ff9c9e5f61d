// The running program's own file, which every backend names the program after.
#pragma once

#include <filesystem>

// The full path of the running executable; empty when the system does not tell it.
std::filesystem::path ExecutablePath();
