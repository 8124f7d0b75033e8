// Number text's failure points keep the locations that the program has always had for them.
#include "error_locations.h"

#include <gtest/gtest.h>

namespace kestrum::numtext {
namespace {

TEST(ErrorLocations, TableIsFixed) {
  namespace at = error_locations;
  EXPECT_EQ(at::kScaleDown, (runtime::Location{0x9293, 0x00A8}));
  EXPECT_EQ(at::kScaleUp, (runtime::Location{0x9293, 0x00AC}));
  EXPECT_EQ(at::kScaleByTen, (runtime::Location{0x9293, 0x00B4}));
  EXPECT_EQ(at::kPowerOfTenStep, (runtime::Location{0x6DE8, 0x0034}));
}

}  // namespace
}  // namespace kestrum::numtext
