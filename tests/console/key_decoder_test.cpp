// Terminal bytes to key codes, read as the console reads them: a timed read while a sequence may
// go on, an untimed one otherwise. The scripted pause is silence that only a timed read sees.
#include "console/core/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/scripted_terminal.h"

namespace kestrum::console {
namespace {

using testing::ScriptedTerminal;
using testing::TerminalKind;

constexpr char P = ScriptedTerminal::kPause;
// Keys written as their values, so the tables read as codes.
constexpr int kEnd = static_cast<int>(Key::kEnd);
constexpr int kBreak = 1000;  // a break key read from a stream

// `raw` bytes go in after `script`, with 0xFF taken as a byte rather than a pause.
std::vector<int> decode(const std::string& script, TerminalKind kind, const std::string& raw = {},
                        unsigned char erase_key = 127) {
  ScriptedTerminal t(script, {25, 80}, kind);
  t.type_raw(raw);
  KeyDecoder decoder;
  decoder.reset(erase_key);
  std::vector<int> keys;
  for (int reads = 0; reads < 1000; ++reads) {
    const ReadResult input = t.read(decoder.wait_ms(0));
    if (input.kind == ReadResult::Kind::kBreak) keys.push_back(kBreak);
    decoder.feed(input);
    while (const std::optional<Key> key = decoder.next()) {
      keys.push_back(static_cast<int>(*key));
      if (*key == Key::kEnd) return keys;
    }
  }
  ADD_FAILURE() << "the input never ended";
  return keys;
}

struct Case {
  const char* name;
  std::string script;
  std::vector<int> keys;
  std::string raw = {};
};

const Case kTerminalCases[] = {
    {"plain keys pass as their codes",
     "a1 ~\r\t\x03\n\x13\x1a",
     {'a', '1', ' ', '~', 13, 9, 3, 10, 19, 26, kEnd}},
    {"the erase key is Backspace", "\x7f\b", {8, 8, kEnd}},
    {"a lone Esc before a pause", std::string("\x1b") + P + "a", {27, 'a', kEnd}},
    {"a lone Esc at the end of the keys", "\x1b", {27, kEnd}},
    {"cursor key", "\x1b[Ax", {'x', kEnd}},
    {"cursor key with modifiers", "\x1b[1;5Cx", {'x', kEnd}},
    {"function key with a number", "\x1b[15~x", {'x', kEnd}},
    {"SS3 function key", "\x1bOPx", {'x', kEnd}},
    {"Linux console function key", "\x1b[[Ax", {'x', kEnd}},
    {"Alt with a letter", "\x1bxy", {'y', kEnd}},
    {"Alt with a cursor key", "\x1b\x1b[Ay", {'y', kEnd}},
    {"Alt with Esc", std::string("\x1b\x1b") + P + "y", {'y', kEnd}},
    {"a control byte breaks off a sequence and counts", "\x1b[1\r", {13, kEnd}},
    {"a pause breaks off a sequence", std::string("\x1b[1") + P + "2", {'2', kEnd}},
    {"a sequence is not an Esc key",
     "\x1b["
     "A\x1b",
     {27, kEnd}},
    {"UTF-8 characters of the high codes",
     "\u00E9\u00C7\u2591\u00A0\u03B1",
     {130, 128, 176, 255, 224, kEnd}},
    {"characters the page shows at control codes", "\u263A\u2302", {kEnd}},
    {"characters the page lacks", "\u20AC\U0001F600z", {'z', kEnd}},
    {"overlong forms", "\xC1\xA9\xE0\x83\xA9\xF0\x80\x83\xA9z", {'z', kEnd}},
    {"a cut-short character gives way to the next byte",
     "\xC3"
     "a\xE2\x96"
     "b",
     {'a', 'b', kEnd}},
    {"a pause cuts a character short",
     std::string("\xC3") + P +
         "\xA9"
         "c",
     {'c', kEnd}},
    {"stray and never-valid bytes", "\xA9\xC0\xF5z", {'z', kEnd}, "\xFF"},
    {"an OSC string ended by BEL", "a\x1b]11;rgb:0000/0000/0000\x07z", {'a', 'z', kEnd}},
    {"an OSC string ended by ST", "a\x1b]10;?\x1b\\z", {'a', 'z', kEnd}},
    {"a DCS string", "\x1bP1$r0m\x1b\\z", {'z', kEnd}},
    {"an APC string", "\x1b_Gi=1;OK\x1b\\z", {'z', kEnd}},
    {"UTF-8 text inside a string, 0x9C among its bytes", "\x1b]2;\u00DCber\x07z", {'z', kEnd}},
    {"an Esc that is not ST ends a string and starts a sequence", "\x1b]2;ab\x1b[Az", {'z', kEnd}},
    {"a pause breaks off a string", std::string("\x1b]2;ab") + P + "z", {'z', kEnd}},
    {"an 8-bit CSI",
     "\x9b"
     "1;5Cz",
     {'z', kEnd}},
    {"an 8-bit CSI cursor report",
     "\x9b"
     "12;40Rz",
     {'z', kEnd}},
};

TEST(KeyDecoder, TerminalBytes) {
  for (const Case& c : kTerminalCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.script, TerminalKind::kScreen, c.raw), c.keys);
  }
}

TEST(KeyDecoder, TerminalEraseKeyOtherThan127) {
  EXPECT_EQ(decode("\b\x7f", TerminalKind::kScreen, {}, 8), (std::vector<int>{8, 127, kEnd}));
}

const Case kStreamCases[] = {
    {"line feed is Enter", "12\n", {'1', '2', 13, kEnd}},
    {"carriage return and line feed are one Enter", "1\r\n2\r\n", {'1', 13, '2', 13, kEnd}},
    {"carriage return alone is Enter", "\r\r", {13, 13, kEnd}},
    {"empty lines stay lines", "\n\n\r\n\n", {13, 13, 13, 13, kEnd}},
    {"a last line without a line end is ended", "12", {'1', '2', 13, kEnd}},
    {"no input at all", "", {kEnd}},
    {"code 3 is the break key",
     "1\x03"
     "2\n",
     {'1', kBreak, '2', 13, kEnd}},
    {"sequences told by their bytes alone",
     std::string("\x1b[Aa\x1b") + P + "b\n",
     {'a', 13, kEnd}},
    {"an Esc with nothing after it", "ab\x1b", {'a', 'b', 27, 13, kEnd}},
    {"an Esc at the end of a line leaves the line end",
     "3\x1b\n7\x1b\r\n",
     {'3', 27, 13, '7', 27, 13, kEnd}},
    {"UTF-8 as on a terminal", "\u00E9\n", {130, 13, kEnd}},
};

TEST(KeyDecoder, NoTerminalBytes) {
  for (const Case& c : kStreamCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.script, TerminalKind::kStream, c.raw), c.keys);
  }
}

TEST(KeyDecoder, WaitsAreTimedOnlyInsideASequence) {
  KeyDecoder d;
  d.reset(127);
  EXPECT_EQ(d.wait_ms(0), kWaitWithoutLimit);
  d.feed(ReadResult::of(0x1B, 1000));
  EXPECT_EQ(d.wait_ms(1000), KeyDecoder::kSequenceWaitMs);
  // The wait runs from the Esc's arrival: reads that come later get what is left of it.
  EXPECT_EQ(d.wait_ms(1030), 20);
  EXPECT_EQ(d.wait_ms(1080), 0);
  d.feed(ReadResult::of('[', 1010));
  EXPECT_EQ(d.wait_ms(1010), KeyDecoder::kSequenceWaitMs);
  d.feed(ReadResult::of('A', 1020));
  EXPECT_EQ(d.wait_ms(1020), kWaitWithoutLimit);
}

// Bytes with their arrival times: a pause is told by the arrivals, whenever the bytes are read.
TEST(KeyDecoder, PausesAreMeasuredBetweenArrivals) {
  const struct {
    const char* name;
    std::vector<std::pair<unsigned char, std::int64_t>> bytes;
    std::vector<int> keys;
  } cases[] = {
      {"a key 70 ms after the Esc: the Esc key, then the key", {{0x1B, 0}, {'7', 70}}, {27, '7'}},
      {"a key 30 ms after the Esc: Alt with the key", {{0x1B, 0}, {'7', 30}}, {}},
      // The window's edge: a byte that arrives when it is exactly over comes after a pause.
      {"a [ at exactly the window after the Esc: the Esc key, then [",
       {{0x1B, 0}, {'[', KeyDecoder::kSequenceWaitMs}},
       {27, '['}},
      {"a [ just inside the window after the Esc: a sequence",
       {{0x1B, 0}, {'[', KeyDecoder::kSequenceWaitMs - 1}, {'A', KeyDecoder::kSequenceWaitMs + 5}},
       {}},
      {"each byte of a sequence within the wait of the one before",
       {{0x1B, 0}, {'[', 40}, {'1', 80}, {'A', 120}},
       {}},
      {"a sequence broken off by a pause", {{0x1B, 0}, {'[', 10}, {'A', 70}}, {'A'}},
      {"a string broken off by a pause", {{0x1B, 0}, {']', 1}, {'2', 2}, {'z', 60}}, {'z'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder d;
    d.reset(127);
    std::vector<int> keys;
    for (const auto& [byte, at] : c.bytes) {
      d.feed(ReadResult::of(byte, at));
      while (const std::optional<Key> key = d.next())
        keys.push_back(static_cast<int>(*key));
    }
    EXPECT_EQ(keys, c.keys);
  }
}

TEST(KeyDecoder, DiscardForgetsASequenceAndQueuedKeys) {
  KeyDecoder d;
  d.reset(127);
  d.feed(ReadResult::of(0x1B));
  d.feed(ReadResult::of('['));
  d.discard();
  d.feed(ReadResult::of('A'));
  EXPECT_EQ(d.next(), key_of('A'));
}

}  // namespace
}  // namespace kestrum::console
