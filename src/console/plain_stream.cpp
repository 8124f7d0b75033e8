#include "plain_stream.h"

#include "runtime/channels.h"

namespace kestrum::console {

ScreenControls plain_stream_controls() {
  return runtime::plain_line_ends() ? kPlainFileControls : kPlainTerminalControls;
}

}  // namespace kestrum::console
