/*
 * Checks that a source position maps to a unit, set by the file's base name, and an offset that
 * advances a fixed step per line.
 */
#include <gtest/gtest.h>

#include "runtime/error.h"

namespace kestrum::runtime {
namespace {

// As a default argument, current() yields the caller's line, not this one.
Location here(std::source_location where = std::source_location::current()) {
  return location_of(where);
}

TEST(Location, NamesTheCallSite) {
  // Keep these calls on adjacent lines: one line between them would double the offset difference.
  const Location first = here();
  const Location second = here();
  EXPECT_EQ(first.unit, second.unit);  // one file, one unit
  EXPECT_EQ(second.offset - first.offset, Location::kSlotsPerLine);
}

TEST(Location, SlotsTellApartPointsOnOneLine) {
  const auto where = std::source_location::current();
  EXPECT_NE(location_of(where, 0), location_of(where, 1));
}

TEST(Location, UnitDependsOnTheFileNameNotItsFolder) {
  EXPECT_EQ(unit_of("/home/a/kestrum/src/app/dialogue.cpp"),
            unit_of("/tmp/x/src/app/dialogue.cpp"));
  EXPECT_EQ(unit_of("dialogue.cpp"), unit_of("/tmp/x/src/app/dialogue.cpp"));
  EXPECT_NE(unit_of("dialogue.cpp"), unit_of("computation.cpp"));
}

}  // namespace
}  // namespace kestrum::runtime
