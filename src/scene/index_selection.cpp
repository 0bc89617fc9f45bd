#include "scene/index_selection.h"

#include <algorithm>
#include <cstring>

#include "platform/os/debug_trace.h"
#include "platform/os/memory.h"

namespace vorlan {

namespace {

// Allocation tags of the run arrays.
constexpr int32_t kTagGrow = 876374;
constexpr int32_t kTagShrink = 9876234;
constexpr int32_t kTagCopy = 298638;
constexpr int32_t kTagRebuild = 298639;

constexpr int32_t kMinCapacity = 4;

// The last index a run covers; start - 1 for an empty run.
int64_t LastOf(const IndexRun& run) {
  return run.end == -1 ? run.start : run.end;
}

IndexRun* AllocRuns(int32_t count, int32_t tag) {
  return static_cast<IndexRun*>(MemAllocArray(count, int32_t(sizeof(IndexRun)), tag));
}

thread_local int64_t runWrites = 0;

// Collects intervals [first, last] in ascending order of first as runs,
// joining those that touch or overlap.
class RunWriter {
 public:
  explicit RunWriter(IndexRun* runs) : runs_(runs) {}
  void Add(int64_t first, int64_t last) {
    if (last < first) return;
    if (count_ > 0 && first <= last_ + 1) {
      last_ = std::max(last_, last);
    } else {
      if (count_ > 0) Put();
      first_ = first;
      last_ = last;
      ++count_;
    }
  }
  // The number of runs written.
  int32_t Finish() {
    if (count_ > 0) Put();
    runWrites += count_;
    return count_;
  }

 private:
  void Put() { runs_[count_ - 1] = IndexRun{int32_t(first_), first_ == last_ ? -1 : int32_t(last_)}; }

  IndexRun* runs_;
  int32_t count_ = 0;
  int64_t first_ = 0;
  int64_t last_ = 0;
};

// Room for a rebuilt array of count runs (count > 0), or null.
IndexRun* AllocRebuilt(int64_t count) {
  if (count > INT32_MAX / int32_t(sizeof(IndexRun))) return nullptr;
  return AllocRuns(int32_t(count), kTagRebuild);
}

}  // namespace

IndexSelection::~IndexSelection() {
  DeselectAll();
}

int32_t IndexSelection::GetCount() const {
  int64_t total = 0;
  for (int32_t i = 0; i < count_; ++i) total += LastOf(runs_[i]) - runs_[i].start + 1;
  return total > INT32_MAX ? INT32_MAX : int32_t(total);
}

int32_t IndexSelection::IsSelected(int32_t index) const {
  int32_t previous;
  return FindRun(index, &previous) >= 0 ? 1 : 0;
}

int32_t IndexSelection::FindRun(int32_t index, int32_t* previous) const {
  // Binary search for the last run whose start is <= the index.
  int32_t lo = 0, hi = count_;
  while (lo < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    if (runs_[mid].start <= index) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  int32_t c = lo - 1;
  if (previous) *previous = c;
  return c >= 0 && index <= LastOf(runs_[c]) ? c : -1;
}

bool IndexSelection::Reserve(int32_t count) {
  if (count <= capacity_) return true;
  int64_t wanted = capacity_ < kMinCapacity ? kMinCapacity : int64_t(capacity_) * 2;
  if (wanted < count) wanted = count;
  if (wanted > INT32_MAX / int32_t(sizeof(IndexRun))) wanted = count;
  IndexRun* grown = AllocRuns(int32_t(wanted), kTagGrow);
  if (!grown) return false;
  if (count_ > 0) std::memcpy(grown, runs_, size_t(count_) * sizeof(IndexRun));
  MemFreePtr(&runs_);
  runs_ = grown;
  capacity_ = int32_t(wanted);
  return true;
}

void IndexSelection::ShrinkIfSparse() {
  if (count_ == 0) {
    MemFreePtr(&runs_);
    capacity_ = 0;
    return;
  }
  // Halving at a quarter keeps the cost of alternating growth and shrinking low.
  if (capacity_ <= kMinCapacity * 4 || count_ > capacity_ / 4) return;
  IndexRun* shrunk = AllocRuns(capacity_ / 2, kTagShrink);
  if (!shrunk) return;  // keeping the larger array is harmless
  std::memcpy(shrunk, runs_, size_t(count_) * sizeof(IndexRun));
  MemFreePtr(&runs_);
  runs_ = shrunk;
  capacity_ /= 2;
}

int32_t IndexSelection::InsertRun(int32_t after, int32_t start, int32_t end) {
  if (count_ > 0 && !runs_) {
    DebugTrace("Error1");
    count_ = 0;
    capacity_ = 0;
  }
  if (after < -1 || after >= count_) return 0;
  if (!Reserve(count_ + 1)) return 0;
  int32_t at = after + 1;
  runWrites += count_ - at + 1;
  std::memmove(runs_ + at + 1, runs_ + at, size_t(count_ - at) * sizeof(IndexRun));
  runs_[at] = IndexRun{start, end};
  ++count_;
  return 1;
}

int32_t IndexSelection::RemoveRun(int32_t run) {
  if (run < 0 || run >= count_) return 0;
  runWrites += count_ - run - 1;
  std::memmove(runs_ + run, runs_ + run + 1, size_t(count_ - run - 1) * sizeof(IndexRun));
  --count_;
  ShrinkIfSparse();
  return 1;
}

int32_t IndexSelection::Select(int32_t index) {
  if (index < 0) return 1;
  if (count_ == 0) return InsertRun(-1, index, -1);
  int32_t c;
  if (FindRun(index, &c) >= 0) return 1;
  const int64_t i = index;
  const bool hasNext = c + 1 < count_;
  const int64_t next = hasNext ? runs_[c + 1].start : -1;
  if (c >= 0) {
    IndexRun& run = runs_[c];
    const bool extendsRun = i == LastOf(run) + 1;
    if (extendsRun && hasNext && next == i + 1) {
      // The index closes the gap: run c absorbs run c+1.
      run.end = int32_t(LastOf(runs_[c + 1]));
      RemoveRun(c + 1);
      return 1;
    }
    if (extendsRun) {
      run.end = index;
      return 1;
    }
  }
  if (hasNext && next == i + 1) {
    // The following run grows downward.
    IndexRun& following = runs_[c + 1];
    if (following.end == -1) following.end = following.start;
    following.start = index;
    return 1;
  }
  return InsertRun(c, index, -1);
}

int32_t IndexSelection::Deselect(int32_t index) {
  int32_t previous;
  const int32_t c = FindRun(index, &previous);
  if (c < 0) return 1;
  IndexRun& run = runs_[c];
  if (run.end == -1) return RemoveRun(c);
  if (index == 0) {
    // {0, -1} would read as the single index 0: drop the empty left part.
    run.start = 1;
    return 1;
  }
  // {s, e} becomes {s, i - 1} and {i + 1, e}; either may be empty. The insertion
  // comes first so that a failure leaves the selection as it was.
  const int32_t end = run.end;
  if (!InsertRun(c, index + 1, end)) return 0;
  runs_[c].end = index - 1;
  return 1;
}

int32_t IndexSelection::Toggle(int32_t index) {
  return IsSelected(index) ? Deselect(index) : Select(index);
}

int32_t IndexSelection::ToggleRange(int32_t from, int32_t to) {
  if (from < 0) from = 0;
  if (to < from) return 1;
  // Inside the range the gaps between the runs become the runs. Each run gives
  // at most its parts before and after the range and the gap before it; the
  // last gap comes on top.
  const int64_t room = 2 * int64_t(count_) + 1;
  IndexRun* built = AllocRebuilt(room);
  if (!built) return 0;
  RunWriter out(built);
  int64_t next = from;  // the first index of the range not yet written
  for (int32_t r = 0; r < count_; ++r) {
    const int64_t a = runs_[r].start, b = LastOf(runs_[r]);
    if (b < a) continue;
    out.Add(a, std::min<int64_t>(b, int64_t(from) - 1));
    if (next <= to && a > next) {
      out.Add(next, std::min<int64_t>(a - 1, to));
      next = std::min<int64_t>(a - 1, to) + 1;
    }
    if (a <= to && b >= from) next = std::max<int64_t>(next, std::min<int64_t>(b, to) + 1);
    out.Add(std::max<int64_t>(a, int64_t(to) + 1), b);
  }
  out.Add(next, to);
  TakeRuns(built, out.Finish(), int32_t(room));
  return 1;
}

int32_t IndexSelection::SelectMany(int32_t* indices, int32_t count) {
  if (!indices || count <= 0) return 1;
  std::sort(indices, indices + count);
  const int32_t* first = std::lower_bound(indices, indices + count, 0);
  const int32_t* end = indices + count;
  if (first == end) return 1;
  const int64_t room = int64_t(count_) + (end - first);
  IndexRun* built = AllocRebuilt(room);
  if (!built) return 0;
  // Runs and indices merge in order of their starts.
  RunWriter out(built);
  int32_t r = 0;
  for (const int32_t* i = first; i < end || r < count_;) {
    if (r < count_ && (i == end || runs_[r].start <= *i)) {
      out.Add(runs_[r].start, LastOf(runs_[r]));
      ++r;
    } else {
      out.Add(*i, *i);
      ++i;
    }
  }
  TakeRuns(built, out.Finish(), int32_t(room));
  return 1;
}

void IndexSelection::TakeRuns(IndexRun* built, int32_t count, int32_t capacity) {
  MemFreePtr(&runs_);
  runs_ = built;
  count_ = count;
  capacity_ = capacity;
  ShrinkIfSparse();
}

int32_t IndexSelection::SelectOnly(int32_t from, int32_t to) {
  DeselectAll();
  if (from < 0) from = 0;
  if (to < from) return 1;
  return InsertRun(-1, from, from == to ? -1 : to);
}

int32_t IndexSelection::DeselectAll() {
  MemFreePtr(&runs_);
  count_ = 0;
  capacity_ = 0;
  return 1;
}

int32_t IndexSelection::CopyTo(IndexSelection& destination) const {
  if (&destination == this) return 1;
  destination.DeselectAll();
  if (count_ == 0 || !runs_) return 1;
  IndexRun* copy = AllocRuns(count_, kTagCopy);
  if (!copy) return 0;
  std::memcpy(copy, runs_, size_t(count_) * sizeof(IndexRun));
  destination.runs_ = copy;
  destination.count_ = count_;
  destination.capacity_ = count_;
  return 1;
}

int32_t IndexSelection::StepNext(SelectionCursor& cursor) const {
  if (count_ == 0) return 0;
  int32_t r = cursor.run < 0 ? 0 : cursor.run;
  while (r < count_ && LastOf(runs_[r]) < cursor.index) ++r;
  if (r >= count_) return 0;
  cursor.run = r;
  const int32_t selected = cursor.index >= runs_[r].start ? 1 : 0;
  if (cursor.index < INT32_MAX) ++cursor.index;
  return selected;
}

int64_t IndexRunWrites() { return runWrites; }

void ElementSelections::Clear() {
  points.DeselectAll();
  edges.DeselectAll();
  triangles.DeselectAll();
  quadrangles.DeselectAll();
}

int32_t ElementSelections::CopyTo(ElementSelections& destination) const {
  if (points.CopyTo(destination.points) && edges.CopyTo(destination.edges) &&
      triangles.CopyTo(destination.triangles) && quadrangles.CopyTo(destination.quadrangles)) {
    return 1;
  }
  destination.Clear();
  return 0;
}

}  // namespace vorlan
