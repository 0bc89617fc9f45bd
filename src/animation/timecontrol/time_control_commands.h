#pragma once
// What the Time Control's commands do to time curves, apart from the window.
// Each works on the active sequences in the order the Time Line walks them.
#include <cstdint>
#include <vector>

namespace vorlan {

class Key;
class Sequence;
struct Vector;

using SequenceList = std::vector<Sequence*>;

// Time keys carrying the selection flag over all the sequences.
int32_t CountSelectedTimeKeys(const SequenceList& sequences);
Key* FirstSelectedTimeKey(Sequence* sequence);

// A zeroed time key holding the value, not in any curve; null without memory.
Key* NewTimeKey(const Vector& value);

// Every curve becomes the identity (no time keys).
void ClearTimeCurves(const SequenceList& sequences);
// Selected keys between the first and the last of each curve go; the ends stay,
// and no tangent is recomputed.
void DeleteSelectedTimeKeys(const SequenceList& sequences);
// Each curve's keys are spread evenly on the diagonal with straight tangents.
// The first curve with fewer than two keys ends the walk: it and every later one
// stay as they are.
void LineariseTimeCurves(const SequenceList& sequences);
// Rebuilds every curve from keyCount keys at even t with s = formula(t) limited
// to 0..1, 0 where it cannot be evaluated; one key lies at t = 0. 0 when a key
// could not be made (the curves from there on are left as far as they got).
int32_t BuildFormulaCurves(const SequenceList& sequences, const char* formula, int32_t keyCount);

}  // namespace vorlan
