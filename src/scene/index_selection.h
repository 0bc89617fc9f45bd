#pragma once
// Which elements (points, edges, triangles, quadrangles) are selected, as a sorted
// array of runs, so that selecting all of a large mesh costs one run. The runs
// live in tagged memory. An all-zero IndexSelection is a valid empty one, so
// records that hold selections may come from zeroed allocations.
#include <cstdint>

namespace vorlan {

// {start, -1} is the single index start; otherwise start..end. Deselecting inside
// a range may leave {start, start - 1}, which covers nothing and counts 0.
struct IndexRun {
  int32_t start;
  int32_t end;
};

static_assert(sizeof(IndexRun) == 8, "a run is two longs");

// Walks indices 0, 1, 2 ... in step with the runs; starts at {0, 0}.
struct SelectionCursor {
  int32_t index = 0;
  int32_t run = 0;
};

class IndexSelection {
 public:
  IndexSelection() = default;
  ~IndexSelection();
  IndexSelection(const IndexSelection&) = delete;
  IndexSelection& operator=(const IndexSelection&) = delete;

  // Selected indices.
  int32_t GetCount() const;
  int32_t IsSelected(int32_t index) const;
  // 0 only when memory runs out (the selection is then unchanged). Negative
  // indices name no element and are ignored.
  int32_t Select(int32_t index);
  int32_t Deselect(int32_t index);
  int32_t Toggle(int32_t index);
  // Toggles from..to (negative indices ignored) in one pass over the runs; 0
  // only when memory runs out (the selection is then unchanged).
  int32_t ToggleRange(int32_t from, int32_t to);
  // Selects every index of the list in one pass over the runs, so that indices
  // in any order cost no more than in ascending order. The list is sorted in
  // place; negative indices are ignored. 0 only when memory runs out (the
  // selection is then unchanged).
  int32_t SelectMany(int32_t* indices, int32_t count);
  // Clears, then selects from..to; to < from leaves the selection empty.
  int32_t SelectOnly(int32_t from, int32_t to);
  int32_t DeselectAll();
  // The destination is cleared, then gets a copy of the runs.
  int32_t CopyTo(IndexSelection& destination) const;
  // 1 when cursor.index is selected; advances the cursor by one index, except
  // past the last run, where it answers 0 and stays.
  int32_t StepNext(SelectionCursor& cursor) const;

  // The run that holds the index, or -1; *previous gets the last run whose start
  // is <= the index (-1 when none).
  int32_t FindRun(int32_t index, int32_t* previous) const;
  // Inserts {start, end} after the run (-1: at the front).
  int32_t InsertRun(int32_t after, int32_t start, int32_t end);
  int32_t RemoveRun(int32_t run);

  int32_t GetRunCount() const { return count_; }
  const IndexRun* GetRuns() const { return runs_; }

 private:
  bool Reserve(int32_t count);
  void ShrinkIfSparse();
  // The runs become the built array of count runs in room for capacity.
  void TakeRuns(IndexRun* built, int32_t count, int32_t capacity);

  IndexRun* runs_ = nullptr;
  int32_t count_ = 0;
  // Runs allocated; kept above the count so that scattered selections do not
  // reallocate on every change.
  int32_t capacity_ = 0;
};

// Runs written or moved by the edits of all selections on this thread: the
// work that the growth tests count.
int64_t IndexRunWrites();

// The four selections of a polygon or spline object, in this order.
struct ElementSelections {
  IndexSelection points;
  IndexSelection edges;
  IndexSelection triangles;
  IndexSelection quadrangles;

  void Clear();
  // A failed copy clears all four destinations and answers 0.
  int32_t CopyTo(ElementSelections& destination) const;
};

}  // namespace vorlan
