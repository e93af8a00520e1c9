// The platform layer as a fuzz build compiles it: a failed check and an
// internal fault both abort, so that the fuzzer keeps the input.
#include "Platform.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(PlatformFuzzBuildDeathTest, FailedCheckAborts) {
  EXPECT_EXIT(VV_ASSERT(1 == 2), testing::KilledBySignal(SIGABRT),
              "Assertion failed: 1 == 2, file .*PlatformFuzzBuildTest.cpp, line [0-9]+");
}

TEST(PlatformFuzzBuildDeathTest, InternalFaultAborts) {
  EXPECT_EXIT(platform::internalFault("cOutput.verify()", "LinkDriver.cpp", 7),
              testing::KilledBySignal(SIGABRT),
              "Assertion failed: cOutput.verify\\(\\), file LinkDriver.cpp, line 7");
}

}  // namespace
