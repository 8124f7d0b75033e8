// The compiler's 128-bit integers, named in this one place. GCC and Clang have them on every
// target the program builds for, WebAssembly included; the exact steps of the operations and the
// tables of constants use them.
#pragma once

namespace kestrum::real {

__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;

}  // namespace kestrum::real
