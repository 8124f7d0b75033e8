// The program under the conditions a terminal window and a Unix process meet beyond the dialogue
// itself: standard descriptors closed with nothing to fill them.
#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "dialogue_texts.h"

namespace kestrum::testing {
namespace {

// A child's status when it cannot shut itself in a folder (neither root nor a user namespace).
constexpr int kNoConfinement = 99;

// Shuts the child in `root`, where there is no /dev/null, no /dev/tty and no /proc.
void confine_to(const std::string& root) {
  if (chroot(root.c_str()) != 0 &&
      (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || chroot(root.c_str()) != 0)) {
    _exit(kNoConfinement);
  }
  if (chdir("/") != 0) _exit(kNoConfinement);
}

// With 0, 1 and 2 closed and no /dev/null, the wake pipe and the terminal must not take their
// places: the run would read its own dialogue back and wait for ever. Nothing to read and nowhere
// to write is the end of the input: a halt with 255.
TEST(Descriptors, ClosedStandardDescriptorsAndNoNullDevice) {
  const TempFolder root;
  std::filesystem::copy_file(kProgram, root.file("kestrum"));
  ChildSetup setup;  // 0, 1 and 2 closed
  setup.new_session = true;
  setup.before_exec = [&] { confine_to(root.path()); };
  Subprocess child({"/kestrum"}, setup);
  const ExitResult result = child.wait();
  if (result.status == kNoConfinement) GTEST_SKIP() << "no chroot here: neither root nor userns";
  ASSERT_TRUE(result.ended) << "still running";
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 255);
}

}  // namespace
}  // namespace kestrum::testing
