// Run-time errors of the real's guards, observed the way the program meets them: after the
// run-time start-up, in a child process that the error ends.
#pragma once

#include <gtest/gtest.h>

#include "runtime/frame.h"

// Expects `expression` to end the process with run-time error `code`.
#define EXPECT_RUN_TIME_ERROR(code, expression)                             \
  EXPECT_EXIT((::kestrum::runtime::start(), static_cast<void>(expression)), \
              ::testing::ExitedWithCode(code), "")
