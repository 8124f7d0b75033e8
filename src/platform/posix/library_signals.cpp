#include "library_signals.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace kestrum::platform::detail {
namespace {

// The kernel's first real-time signal; SIGRTMIN is the C library's, above the ones it keeps.
constexpr int kKernelRealTimeMin = 32;

}  // namespace

bool is_library_signal(int number) {
  return number >= kKernelRealTimeMin && number < SIGRTMIN;
}

void send_to_this_thread(int number) {
  syscall(SYS_tgkill, getpid(), syscall(SYS_gettid), number);
}

}  // namespace kestrum::platform::detail

#if defined(__x86_64__)

// The return from a handler: the kernel's rt_sigreturn, where the kernel's frame sends the
// handler's return. The C library's own is not reachable from here.
extern "C" void kestrum_return_from_signal();
asm(R"(
  .text
  .p2align 4
  .globl kestrum_return_from_signal
  .hidden kestrum_return_from_signal
  .type kestrum_return_from_signal, @function
kestrum_return_from_signal:
  movq $15, %rax
  syscall
  hlt
  .size kestrum_return_from_signal, .-kestrum_return_from_signal
)");

namespace kestrum::platform::detail {
namespace {

// The kernel's own form of a disposition on this architecture.
struct KernelAction {
  void (*handler)(int, siginfo_t*, void*);
  unsigned long flags;
  void (*restorer)();
  unsigned long mask;
};

constexpr unsigned long kRestorer = 0x04000000;  // SA_RESTORER: `restorer` returns from it
constexpr unsigned long kKernelMaskBytes = sizeof(unsigned long);

KernelAction g_found[_NSIG];

long set_action(int number, const KernelAction* action, KernelAction* previous) {
  return syscall(SYS_rt_sigaction, number, action, previous, kKernelMaskBytes);
}

}  // namespace

bool install_library_signal(int number, void (*handler)(int, siginfo_t*, void*)) {
  if (!is_library_signal(number)) return false;
  KernelAction found{};
  if (set_action(number, nullptr, &found) != 0) return false;
  // Only where the default would end the process: anything the C library put there stays.
  if (reinterpret_cast<void*>(found.handler) != reinterpret_cast<void*>(SIG_DFL)) return false;
  g_found[number] = found;
  const KernelAction ours{handler, SA_SIGINFO | kRestorer, kestrum_return_from_signal, 0};
  return set_action(number, &ours, nullptr) == 0;
}

void end_by_library_signal(int number) {
  set_action(number, &g_found[number], nullptr);
  send_to_this_thread(number);
}

}  // namespace kestrum::platform::detail

#else

namespace kestrum::platform::detail {

bool install_library_signal(int, void (*)(int, siginfo_t*, void*)) {
  return false;
}

void end_by_library_signal(int) {}

}  // namespace kestrum::platform::detail

#endif
