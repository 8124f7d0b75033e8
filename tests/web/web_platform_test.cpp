// The platform's web implementation on a scripted page: the page's events become the signals the
// program caught, each ending one wait, the break key ahead of the keys queued before it, and
// writes reach the page's channels whole.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "page.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "platform/streams.h"
#include "platform/terminal_device.h"

namespace {

using kestrum::platform::ReadOutcome;
using kestrum::platform::Signal;
using kestrum::platform::Stream;
namespace page = kestrum::platform::page;

/// The page: what the program has written on each channel, the keys and events it holds.
struct ScriptedPage {
  std::array<std::string, 3> written;
  std::deque<unsigned char> keys;
  int events = 0;
  int reads = 0;
  int ended_with = -1;
};
ScriptedPage g_page;

}  // namespace

extern "C" {
int kestrum_page_size() {
  return (25 << 8) | 80;
}
void kestrum_page_write(int channel, const char* bytes, std::size_t length) {
  g_page.written.at(static_cast<std::size_t>(channel)).append(bytes, length);
}
int kestrum_page_events() {
  const int events = g_page.events;
  g_page.events = 0;
  return events;
}
void kestrum_page_discard() {
  g_page.keys.clear();
}
int kestrum_page_read(unsigned char* into, int capacity, int) {
  ++g_page.reads;
  if (g_page.events != 0) return page::kWokenByEvent;
  int count = 0;
  while (count < capacity && !g_page.keys.empty()) {
    into[count++] = g_page.keys.front();
    g_page.keys.pop_front();
  }
  return count;  // 0: the timeout
}
void kestrum_page_end(int status) {
  g_page.ended_with = status;
  throw status;  // the page never returns; the test takes the status here
}
}

namespace {

class WebPlatform : public ::testing::Test {
 protected:
  void SetUp() override { g_page = {}; }

  kestrum::platform::Received read(std::vector<unsigned char>& into) {
    into.assign(16, 0);
    return kestrum::platform::read_some(Stream::kTerminal, into, -1);
  }
};

TEST_F(WebPlatform, BreakKeyComesAheadOfQueuedKeysAndEndsTheRun) {
  ASSERT_TRUE(
      kestrum::platform::catch_signal(Signal::kInterruptKey, kestrum::platform::Reaction::kEndRun));
  g_page.keys = {'4', '5'};
  g_page.events = page::kBreakEvent;
  std::vector<unsigned char> into;
  EXPECT_EQ(read(into).outcome, ReadOutcome::kWoken);
  EXPECT_EQ(kestrum::platform::take_arrived(), kestrum::platform::bit(Signal::kInterruptKey));
  EXPECT_TRUE(kestrum::platform::end_requested());
  // The event ended one wait; the keys come at the next.
  const auto next = read(into);
  EXPECT_EQ(next.outcome, ReadOutcome::kBytes);
  EXPECT_EQ(std::string(into.begin(), into.begin() + static_cast<long>(next.count)), "45");
}

TEST_F(WebPlatform, ResizeIsNotedAndAnUncaughtEventEndsNoWait) {
  g_page.events = page::kResizeEvent;
  g_page.keys = {'7'};
  std::vector<unsigned char> into;
  // Nothing caught the window's size yet: the event is dropped and the key read.
  EXPECT_EQ(read(into).outcome, ReadOutcome::kBytes);
  ASSERT_TRUE(
      kestrum::platform::catch_signal(Signal::kWindowSize, kestrum::platform::Reaction::kNote));
  g_page.events = page::kResizeEvent;
  EXPECT_EQ(read(into).outcome, ReadOutcome::kWoken);
  EXPECT_EQ(kestrum::platform::take_arrived(), kestrum::platform::bit(Signal::kWindowSize));
  EXPECT_EQ(kestrum::platform::take_arrived(), 0u);
}

TEST_F(WebPlatform, NoOtherSignalCanBeCaught) {
  for (const Signal s : {Signal::kTerminate, Signal::kHangUp, Signal::kStopKey, Signal::kContinue,
                         Signal::kArithmeticFault, Signal::kBrokenPipe}) {
    EXPECT_FALSE(kestrum::platform::catch_signal(s, kestrum::platform::Reaction::kNote));
  }
}

TEST_F(WebPlatform, StreamsAndTheTerminal) {
  std::vector<unsigned char> into(4);
  EXPECT_EQ(kestrum::platform::read_some(Stream::kStandardInput, into, -1).outcome,
            ReadOutcome::kEnd);
  EXPECT_EQ(g_page.reads, 0);
  for (const auto& [stream, channel] :
       {std::pair{Stream::kTerminal, page::Channel::kScreen},
        std::pair{Stream::kStandardOutput, page::Channel::kStandardOutput},
        std::pair{Stream::kStandardError, page::Channel::kStandardError}}) {
    const auto result = kestrum::platform::write_fully(stream, "ab");
    EXPECT_EQ(result.outcome, kestrum::platform::WriteOutcome::kWritten);
    EXPECT_EQ(g_page.written[static_cast<std::size_t>(channel)], "ab");
  }
  // The page's screen: always there and raw, its break key a signal, no stop, the query answered.
  const auto capabilities = kestrum::platform::terminal_capabilities();
  EXPECT_TRUE(capabilities.present);
  EXPECT_EQ(capabilities.key_signals, kestrum::platform::bit(Signal::kInterruptKey));
  EXPECT_FALSE(capabilities.job_control);
  EXPECT_TRUE(capabilities.answers_cursor_query);
  EXPECT_EQ(capabilities.erase_key, 127);
  const auto size = kestrum::platform::terminal_size();
  EXPECT_EQ(size.rows, 25);
  EXPECT_EQ(size.columns, 80);
  EXPECT_TRUE(kestrum::platform::standard_output_is_terminal());
}

TEST_F(WebPlatform, TheExitStatusGoesToThePage) {
  EXPECT_THROW(kestrum::platform::exit_process(106), int);
  EXPECT_EQ(g_page.ended_with, 106);
}

}  // namespace
