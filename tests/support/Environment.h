// The resources of the machine that the run of the tests hands them through the environment
// (scripts/test sets them up: a full disk, a printer's folder): each named by a variable, and where
// the run has none, the reason in a second variable, for the test to skip with.
#pragma once

#include <optional>
#include <string>

namespace support {

struct EnvironmentResource {
  std::optional<std::string> value;  // none: the run has no such resource
  std::string whyMissing;
};

// The resource in `variable`; where it is not set, why: `what` is missing, for the reason in
// `reasonVariable`, or because the tests run without scripts/test.
//   const auto disk = support::FromEnvironment("LUMTEX_FULL_DISK", "LUMTEX_FULL_DISK_MISSING",
//                                              "no full disk");
//   if (!disk.value) GTEST_SKIP() << disk.whyMissing;
EnvironmentResource FromEnvironment(const char* variable, const char* reasonVariable,
                                    const std::string& what);

}  // namespace support
