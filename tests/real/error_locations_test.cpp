// The real's own failure points keep the locations that the program has always had for them.
#include "error_locations.h"

#include <gtest/gtest.h>

namespace kestrum::real {
namespace {

TEST(ErrorLocations, TableIsFixed) {
  EXPECT_EQ(error_locations::kSineReduction, (Where{0x1F9D, 0x0170}));
  EXPECT_EQ(error_locations::kCosineReduction, (Where{0x1F9D, 0x019C}));
}

}  // namespace
}  // namespace kestrum::real
