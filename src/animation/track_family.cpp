#include "animation/track_family.h"

#include <cmath>

#include "platform/os/res_string.h"

namespace vorlan {

void LoadTrackName(int32_t nameId, char* buffer) {
  LoadResString(nameId, buffer);
}

int32_t ValuesFinite(const float* values, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) return 0;
  }
  return 1;
}

Key* FindKeyInForce(Sequence* sequence, const Time& time) {
  // A key takes over exactly at its time; before the first key the first holds.
  // The lookup walks on from the thread's last, so frame by frame is linear.
  Key* key = sequence->FindKeyBefore(time, 1);
  return key ? key : sequence->GetFirstKey();
}

int32_t EvaluateStepped(Sequence* sequence, const Time& time, float* out) {
  Key* key = FindKeyInForce(sequence, time);
  if (!key) return 0;
  // The parameter runs over the whole sequence, not between keys.
  return key->GetValue(out, time, key->GetNext(), sequence->TimeToFraction(time));
}

int32_t EvaluateFraction(Sequence* sequence, const Time& time, float* out) {
  out[0] = sequence->TimeToFraction(time);
  return 1;
}

int32_t EvaluateLocalTime(Sequence*, const Time& time, float* out) {
  out[0] = time.GetNumerator();
  out[1] = time.GetDenominator();
  return 1;
}

int32_t EvaluateLinearAndTime(Sequence* sequence, const Time& time, float* out, int32_t count) {
  out[count] = time.Get();
  return Track::EvaluateKeys(sequence, time, out);
}

}  // namespace vorlan
