// The resources of the machine that the run of the tests hands them through the environment.
#include "Environment.h"

#include <cstdlib>

namespace support {

EnvironmentResource FromEnvironment(const char* variable, const char* reasonVariable,
                                    const std::string& what) {
  if (const char* value = std::getenv(variable))
    return {value, {}};
  const char* reason = std::getenv(reasonVariable);
  return {std::nullopt,
          what + ": " +
              (reason ? std::string(reason)
                      : std::string(variable) + " is not set (scripts/test sets it)")};
}

}  // namespace support
