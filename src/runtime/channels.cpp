// The pending input/output result and the standard channels on top of it: while a result is
// pending every read and write does nothing, so the first failure is the one reported.
#include "runtime/channels.h"

#include "platform/process.h"
#include "platform/streams.h"
#include "platform/terminal_device.h"
#include "runtime/frame.h"
#include "termination.h"

namespace kestrum::runtime {
namespace {

std::uint16_t g_io_result = 0;

// The byte read ahead from descriptor 0 by a peek and not yet taken.
bool g_has_lookahead = false;
InputChar g_lookahead;

InputChar process_peek() {
  if (!g_has_lookahead) {
    unsigned char byte = 0;
    platform::Received got{};
    do {
      got = platform::read_some(platform::Stream::kStandardInput, {&byte, 1}, -1);
    } while (got.outcome == platform::ReadOutcome::kWoken && !platform::end_requested());
    g_lookahead = got.outcome == platform::ReadOutcome::kBytes ? InputChar{byte} : std::nullopt;
    g_has_lookahead = true;
  }
  return g_lookahead;
}
void process_take() {
  // The end of the input stays the end.
  if (g_lookahead) g_has_lookahead = false;
}
// Before the console binds itself, output that cannot be written is dropped.
void process_write(std::string_view text) {
  [[maybe_unused]] const platform::WriteResult ignored =
      platform::write_fully(platform::Stream::kStandardOutput, text);
}
void nothing() {}
Closing nothing_seen() {
  return Closing::kClean;
}

// The process's own descriptors, bound until the console binds itself.
constexpr InputChannel kProcessInput{process_peek, process_take};
constexpr OutputChannel kProcessOutput{process_write, nothing, nothing_seen};

// Bound from the first instruction, so that even an end before start-up has channels to close.
InputChannel g_input = kProcessInput;
OutputChannel g_output = kProcessOutput;

// The status of the stop a channel asked for; kNoStop while none.
constexpr int kNoStop = -1;
int g_stop = kNoStop;

// The end a channel asked for, once it has returned (or before the next call, for one asked for
// outside a channel call).
void end_if_stopped() {
  if (g_stop != kNoStop) halt(static_cast<std::uint8_t>(g_stop));
}

}  // namespace

namespace detail {

Closing close_output_channel() {
  return g_output.close();
}

}  // namespace detail

void reset_channels() {
  g_io_result = 0;
  g_has_lookahead = false;
  g_input = kProcessInput;
  g_output = kProcessOutput;
  g_stop = kNoStop;
}

std::uint16_t io_result() {
  return g_io_result;
}

void set_io_result(Error code) {
  if (g_io_result == 0) g_io_result = static_cast<std::uint16_t>(code);
}

void io_check(Location where) {
  if (g_io_result != 0) raise_error(static_cast<Error>(g_io_result), where);
}

void bind_input(InputChannel channel) {
  g_input = channel;
}
void bind_output(OutputChannel channel) {
  g_output = channel;
}

void stop_run(std::uint8_t status) {
  if (g_stop == kNoStop) g_stop = status;
}

namespace {

InputChar peek() {
  end_if_stopped();
  const InputChar c = g_input.peek();
  end_if_stopped();
  return c;
}

void take() {
  end_if_stopped();
  g_input.take();
  end_if_stopped();
}

}  // namespace

InputChar next_input_char() {
  return g_io_result != 0 ? std::nullopt : peek();
}

void take_input_char() {
  if (g_io_result == 0) take();
}

void finish_line() {
  if (g_io_result != 0) return;
  for (;;) {
    const InputChar c = peek();
    if (!c) return;
    take();
    if (c == '\r') {
      if (peek() == '\n') take();
      return;
    }
  }
}

bool plain_line_ends() {
  return !platform::standard_output_is_terminal();
}

void write_text(std::string_view text) {
  if (g_io_result != 0) return;
  end_if_stopped();
  g_output.write(text);
  end_if_stopped();
}

void write_line_end() {
  write_text(kLineEnd);
  end_write_statement();
}

void end_write_statement() {
  if (g_io_result != 0) return;
  end_if_stopped();
  g_output.end_statement();
  end_if_stopped();
}

}  // namespace kestrum::runtime
