// The run time's failure point keeps the location that the program has always shown for it.
#include <gtest/gtest.h>

#include "error_line.h"
#include "error_locations.h"

namespace kestrum::runtime {
namespace {

TEST(ErrorLocations, DivideFaultIsFixed) {
  EXPECT_EQ(format_error_line(200, error_locations::kDivideFault, kLineEnd).view(),
            "Runtime error 200 at EDAD:01C4.\r\n");
}

}  // namespace
}  // namespace kestrum::runtime
