// Any sequence of selection edits agrees with a plain set of indices, and the runs
// stay sorted and disjoint.
#include <cstdint>
#include <cstdlib>
#include <set>

#include "scene/index_selection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorlan::IndexSelection s;
  std::set<int32_t> model;
  for (size_t i = 0; i + 2 < size; i += 3) {
    // Bytes 0 to 255 become -8 to 247; the model never holds a negative index.
    const int32_t a = data[i + 1] - 8;  // a few negative indices too
    const int32_t b = data[i + 2] - 8;
    switch (data[i] % 6) {
      case 0: s.Select(a); if (a >= 0) model.insert(a); break;
      case 1: s.Deselect(a); model.erase(a); break;
      case 2:
        s.Toggle(a);
        if (a >= 0 && !model.erase(a)) model.insert(a);
        break;
      case 3:
        s.ToggleRange(a, b);
        // Both ends count: -3 to 2 flips 0, 1 and 2, and a > b flips nothing.
        for (int32_t k = a; k <= b; ++k) {
          if (k >= 0 && !model.erase(k)) model.insert(k);
        }
        break;
      case 4:
        s.SelectOnly(a, b);
        model.clear();
        // A reversed or wholly negative range leaves the model empty.
        for (int32_t k = a < 0 ? 0 : a; k <= b; ++k) model.insert(k);
        break;
      default: {
        // The model stays as it is, since the selection must survive being copied out, cleared and
        // copied back.
        vorlan::IndexSelection copy;
        if (!s.CopyTo(copy)) abort();
        s.DeselectAll();
        if (!copy.CopyTo(s)) abort();
        break;
      }
    }
  }
  if (s.GetCount() != int32_t(model.size())) abort();
  vorlan::SelectionCursor cursor;
  // Runs past 247, the highest index an edit can name; the cursor moves one index per pass, in
  // step with k.
  for (int32_t k = 0; k < 260; ++k) {
    const int32_t in = int32_t(model.count(k));
    if (s.IsSelected(k) != in || s.StepNext(cursor) != in) abort();
  }
  for (int32_t r = 1; r < s.GetRunCount(); ++r) {
    const vorlan::IndexRun& p = s.GetRuns()[r - 1];
    // An end of -1 marks a run of one index; touching runs such as 3 and 4 pass.
    if ((p.end == -1 ? p.start : p.end) >= s.GetRuns()[r].start) abort();
  }
  return 0;
}
