// The test program's entry: a known screen resolution to begin with, and a screenshot of the
// screen at the first failure of each test (while the program is still up), under artifacts/.
#include <gtest/gtest.h>

#include "Driver.h"

namespace {

class ScreenshotOnFailure : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { taken_ = false; }

  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (!result.failed() || taken_)
      return;
    taken_ = true;
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test.test_suite_name()) + "." + test.name();
    for (char& c : name) {
      if (c == '/')
        c = '_';
    }
    e2e::SaveScreenshot(e2e::ArtifactsFolder() / (name + ".bmp"));
  }

  bool taken_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  e2e::ScreenDpi::Set(96);  // a run that broke off may have left another resolution behind
  testing::UnitTest::GetInstance()->listeners().Append(new ScreenshotOnFailure);
  return RUN_ALL_TESTS();
}
