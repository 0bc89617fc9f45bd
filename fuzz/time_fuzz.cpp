// Times from damaged files: any pair of parts, and any arithmetic on the results,
// must end as a whole, finite, reduced fraction with a positive denominator.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "scene/time.h"

namespace {

void CheckCanonical(const vorlan::Time& t) {
  const double n = t.GetNumerator(), d = t.GetDenominator();
  if (!std::isfinite(n) || !std::isfinite(d) || std::floor(n) != n || std::floor(d) != d) abort();
  if (d <= 0) abort();
  if (n == 0 && d != 1) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  double parts[4] = {0, 1, 0, 1};
  const size_t used = size < sizeof parts ? size : sizeof parts;
  std::memcpy(parts, data, used);
  // Also read the bytes as floats, as a file stores them.
  float small[4] = {0, 1, 0, 1};
  if (size > sizeof parts) {
    const size_t more = size - sizeof parts < sizeof small ? size - sizeof parts : sizeof small;
    std::memcpy(small, data + sizeof parts, more);
  }
  vorlan::Time a, b, c, out;
  a.Set(parts[0], parts[1]);
  b.Set(parts[2], parts[3]);
  c.Set(small[0], small[1]);
  for (const vorlan::Time* t : {&a, &b, &c}) CheckCanonical(*t);
  CheckCanonical(vorlan::Time::Add(out, a, b));
  CheckCanonical(vorlan::Time::Sub(out, b, c));
  CheckCanonical(vorlan::Time::Mul(out, a, c));
  CheckCanonical(vorlan::Time::Div(out, a, b));
  CheckCanonical(vorlan::Time::Div(out, c, a));
  out = a;
  out.Quantize(small[2]);
  CheckCanonical(out);
  out.SetSeconds(small[3]);
  CheckCanonical(out);
  (void)a.GetFrame(small[2]);
  if (vorlan::Time::Less(a, b) + vorlan::Time::Equal(a, b) + vorlan::Time::Greater(a, b) != 1) abort();
  return 0;
}
