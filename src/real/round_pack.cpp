/*
 * Raises overflow out of line for the inline round_pack.
 */
#include "round_pack.h"

#include "runtime/error.h"

namespace kestrum::real::detail {

void raise_overflow(Where where) {
  // This call must not return, as the declaration is noreturn.
  runtime::raise_error(runtime::Error::kOverflow, where);
}

}  // namespace kestrum::real::detail
