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
// Not a key of the decoder: the break arrives as a kind of read result. A number beyond the byte
// codes marks its place among the keys.
constexpr int kBreak = 1000;  // a break key read from a stream

// `raw` bytes go in after `script`, with 0xFF taken as a byte rather than a pause.
std::vector<int> decode(const std::string& script, TerminalKind kind, const std::string& raw = {},
                        unsigned char erase_key = 127) {
  ScriptedTerminal t(script, {25, 80}, kind);
  t.type_raw(raw);
  KeyDecoder decoder;
  decoder.reset(erase_key);
  std::vector<int> keys;
  // The bound turns a decoder that never delivers kEnd into a failed test instead of a hang.
  for (int reads = 0; reads < 1000; ++reads) {
    // The decoder chooses the kind of read, and so whether a scripted pause is noticed: inside a
    // sequence the timed read reports it, elsewhere the untimed read passes over it. The clock
    // stays at 0 here, so only the choice matters, not the time left.
    const ReadResult input = t.read(decoder.wait_ms(0));
    if (input.kind == ReadResult::Kind::kBreak) keys.push_back(kBreak);
    // A break is fed as well as recorded, so the decoder sees each result of the terminal in turn.
    decoder.feed(input);
    // One result can release several keys, so the queue is emptied before the next read. On a
    // stream holding "12", the end of the input yields Enter and then kEnd.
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
     {'a', '1', ' ', '~', 13, 9, 3, 13, 19, 26, kEnd}},
    {"the erase key is Backspace", "\x7f\b", {8, 8, kEnd}},
    {"a lone Esc before a pause", std::string("\x1b") + P + "a", {27, 'a', kEnd}},
    {"a lone Esc at the end of the keys", "\x1b", {27, kEnd}},
    {"cursor key", "\x1b[Ax", {'x', kEnd}},
    {"cursor key with modifiers", "\x1b[1;5Cx", {'x', kEnd}},
    {"function key with a number", "\x1b[15~x", {'x', kEnd}},
    {"SS3 function key", "\x1bOPx", {'x', kEnd}},
    {"Linux console function key", "\x1b[[Ax", {'x', kEnd}},
    // An Esc held back by a multiplexer comes together with the key typed after it.
    {"Esc together with a digit: Esc, then the digit",
     "77\x1b"
     "3",
     {'7', '7', 27, '3', kEnd}},
    {"Esc together with a letter", "\x1bxy", {27, 'x', 'y', kEnd}},
    {"Esc together with Enter", "\x1b\r", {27, 13, kEnd}},
    {"Esc together with the erase key", "\x1b\x7f", {27, 8, kEnd}},
    {"Esc together with a cursor key", "\x1b\x1b[Ay", {27, 'y', kEnd}},
    {"Esc twice", std::string("\x1b\x1b") + P + "y", {27, 27, 'y', kEnd}},
    {"Esc together with a character of the high codes", "\x1b\u00E9", {27, 130, kEnd}},
    {"line feed is Enter", "1\n2\n\n", {'1', 13, '2', 13, 13, kEnd}},
    {"carriage return and line feed together are one Enter",
     "1\r\n2\r\n\r\n",
     {'1', 13, '2', 13, 13, kEnd}},
    {"line feed then carriage return are two", "\n\r", {13, 13, kEnd}},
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
  // With 8 as the erase key, 127 loses its meaning as Backspace and passes as its own code; with
  // the default of 127 both bytes give 8.
  EXPECT_EQ(decode("\b\x7f", TerminalKind::kScreen, {}, 8), (std::vector<int>{8, 127, kEnd}));
}

// From a stream every byte is a character, written as its key (kChar + code), never an editing
// key; only the line ends and code 3 are more.
constexpr int kChar = static_cast<int>(Key::kCharacterBase);
constexpr int kNoCode = kChar + '?';

const Case kStreamCases[] = {
    {"line feed is Enter", "12\n", {kChar + '1', kChar + '2', 13, kEnd}},
    {"carriage return and line feed are one Enter",
     "1\r\n2\r\n",
     {kChar + '1', 13, kChar + '2', 13, kEnd}},
    {"carriage return alone is Enter", "\r\r", {13, 13, kEnd}},
    {"empty lines stay lines", "\n\n\r\n\n", {13, 13, 13, 13, kEnd}},
    {"a last line without a line end is ended", "12", {kChar + '1', kChar + '2', 13, kEnd}},
    {"no input at all", "", {kEnd}},
    {"code 3 is the break key",
     "1\x03"
     "2\n",
     {kChar + '1', kBreak, kChar + '2', 13, kEnd}},
    {"control codes are characters, editing keys none",
     std::string("3\x01\x13\b\x7f\x1b[A\t\x00\x1a", 11) + "\n",
     {kChar + '3', kChar + 1, kChar + 19, kChar + 8, kChar + 127, kChar + 27, kChar + '[',
      kChar + 'A', kChar + 9, kChar + 0, kChar + 26, 13, kEnd}},
    {"an Esc at the end of a line leaves the line end",
     "3\x1b\n",
     {kChar + '3', kChar + 27, 13, kEnd}},
    {"UTF-8 of code page 437", "\u00E9\u2591\n", {kChar + 130, kChar + 176, 13, kEnd}},
    // Never dropped: what has no code, or is no character, stands as one that no answer holds.
    {"a minus sign from a web page", "\u22125\n", {kNoCode, kChar + '5', 13, kEnd}},
    {"a full-width digit", "\uFF13\n", {kNoCode, 13, kEnd}},
    {"a character shown only at a control code", "\u263A\n", {kNoCode, 13, kEnd}},
    {"malformed bytes, one each",
     "\xA9\xC0\xF5\xC3"
     "a\xE2\x96\n",
     {kNoCode, kNoCode, kNoCode, kNoCode, kChar + 'a', kNoCode, 13, kEnd}},
    {"an overlong form",
     "\xC1\xA9\xE0\x83\xA9z",
     {kNoCode, kNoCode, kNoCode, kChar + 'z', 13, kEnd}},
    {"a character cut short by the end", "5\xE2\x88", {kChar + '5', kNoCode, 13, kEnd}},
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
  // With no sequence begun there is nothing to time out, so the read may wait for ever.
  EXPECT_EQ(d.wait_ms(0), kWaitWithoutLimit);
  d.feed(ReadResult::of(0x1B, 1000));
  EXPECT_EQ(d.wait_ms(1000), KeyDecoder::kSequenceWaitMs);
  // The wait runs from the Esc's arrival: reads that come later get what is left of it.
  EXPECT_EQ(d.wait_ms(1030), 20);
  // 80 ms after the Esc the wait is over: the result stops at 0 and does not go negative.
  EXPECT_EQ(d.wait_ms(1080), 0);
  // Each byte of the sequence starts a fresh wait from its own arrival, here 1010, whatever was
  // left of the one before.
  d.feed(ReadResult::of('[', 1010));
  EXPECT_EQ(d.wait_ms(1010), KeyDecoder::kSequenceWaitMs);
  // The A completes the cursor key, so the limit is lifted again.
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
      {"a key 30 ms after the Esc: still the Esc key, then the key",
       {{0x1B, 0}, {'7', 30}},
       {27, '7'}},
      {"a line feed 30 ms after a carriage return: one Enter", {{'\r', 0}, {'\n', 30}}, {13}},
      {"a line feed 70 ms after a carriage return: two", {{'\r', 0}, {'\n', 70}}, {13, 13}},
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
  // Without the discard this A would complete the cursor key begun by Esc and the bracket, and no
  // key would come out.
  d.feed(ReadResult::of('A'));
  EXPECT_EQ(d.next(), key_of('A'));
}

}  // namespace
}  // namespace kestrum::console
