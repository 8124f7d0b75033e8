// An MPFR number that owns its storage, for the proof tools; each tool names its own working
// precision as the default.
#pragma once

#include <mpfr.h>

template <mpfr_prec_t kDefaultPrecision>
class BasicMp {
 public:
  explicit BasicMp(mpfr_prec_t precision = kDefaultPrecision) { mpfr_init2(value_, precision); }
  BasicMp(const BasicMp&) = delete;
  BasicMp& operator=(const BasicMp&) = delete;
  ~BasicMp() { mpfr_clear(value_); }
  mpfr_ptr operator*() { return value_; }

 private:
  mpfr_t value_;
};
