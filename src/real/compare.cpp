// Ordering of reals: the hardware compares the doubles they are stored as.
#include "encoding.h"
#include "real/real.h"

namespace kestrum::real {

int compare(Real a, Real b) {
  const double x = detail::to_double(a);
  const double y = detail::to_double(b);
  return (x > y) - (x < y);
}

}  // namespace kestrum::real
