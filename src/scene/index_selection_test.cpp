#include "scene/index_selection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/debug_trace.h"
#include "platform/os/memory.h"

namespace vorlan {
namespace {
namespace index_selection_test {

using Runs = std::vector<std::pair<int32_t, int32_t>>;

Runs RunsOf(const IndexSelection& s) {
  Runs runs;
  for (int32_t i = 0; i < s.GetRunCount(); ++i) runs.push_back({s.GetRuns()[i].start, s.GetRuns()[i].end});
  return runs;
}

// Operations as text: "+3" selects, "-3" deselects, "~3" toggles, "t0:3" toggles a
// range, "o7:5" selects only a range, "m9:2:-1:3" selects the listed indices at once.
void Apply(IndexSelection& s, const std::vector<std::string>& ops) {
  for (const std::string& op : ops) {
    const int32_t a = std::stoi(op.substr(1));
    const size_t colon = op.find(':');
    const int32_t b = colon == std::string::npos ? a : std::stoi(op.substr(colon + 1));
    std::vector<int32_t> list;
    for (size_t at = 0; op[0] == 'm' && at != std::string::npos; at = op.find(':', at + 1)) {
      list.push_back(std::stoi(op.substr(at + 1)));
    }
    int32_t ok = 0;
    switch (op[0]) {
      case 'm': ok = s.SelectMany(list.data(), int32_t(list.size())); break;
      case '+': ok = s.Select(a); break;
      case '-': ok = s.Deselect(a); break;
      case '~': ok = s.Toggle(a); break;
      case 't': ok = s.ToggleRange(a, b); break;
      case 'o': ok = s.SelectOnly(a, b); break;
    }
    ASSERT_EQ(ok, 1) << op;
  }
}

TEST(IndexSelection, RunsAfterEdits) {
  struct Case {
    std::vector<std::string> ops;
    Runs runs;
    int32_t count;
  } cases[] = {
      {{}, {}, 0},
      {{"+3", "+5", "+4"}, {{3, 5}}, 3},
      {{"+4", "+3"}, {{3, 4}}, 2},
      {{"+3", "+4", "+5", "-4"}, {{3, 3}, {5, 5}}, 2},
      {{"+3", "+4", "+5", "-3"}, {{3, 2}, {4, 5}}, 2},
      {{"+3", "+4", "+5", "-3", "+3"}, {{3, 5}}, 3},
      {{"+3", "+4", "+5", "-5"}, {{3, 4}, {6, 5}}, 2},
      {{"+9", "+2", "+5"}, {{2, -1}, {5, -1}, {9, -1}}, 3},
      {{"+2", "-2"}, {}, 0},
      {{"+2", "+2", "-7"}, {{2, -1}}, 1},
      {{"o7:7"}, {{7, -1}}, 1},
      {{"+1", "o7:5"}, {}, 0},
      {{"o0:9"}, {{0, 9}}, 10},
      {{"+2", "t0:3"}, {{0, 1}, {3, -1}}, 3},
      {{"+2", "~2", "~2"}, {{2, -1}}, 1},
      {{"t4:2"}, {}, 0},
      {{"o0:9", "t3:5"}, {{0, 2}, {6, 9}}, 7},
      {{"o0:9", "t0:9"}, {}, 0},
      {{"+1", "+3", "+5", "+6", "t0:7"}, {{0, -1}, {2, -1}, {4, -1}, {7, -1}}, 4},
      {{"+-5", "t-3:1"}, {{0, 1}}, 2},
      {{"o0:5", "-2", "-3", "t2:3"}, {{0, 5}}, 6},
      {{"m9:2:5:2"}, {{2, -1}, {5, -1}, {9, -1}}, 3},
      {{"+3", "+5", "+6", "+7", "m4:8:0:-2"}, {{0, -1}, {3, 8}}, 7},
      {{"m-1:-4"}, {}, 0},
      // Deselecting the first index of a range at 0 must not leave {0, -1}, which
      // would read as the single index 0.
      {{"o0:5", "-0"}, {{1, 5}}, 5},
      {{"+0", "+1", "-0", "-1"}, {{1, 0}, {2, 1}}, 0},
      {{"+0", "+1", "-0", "+0"}, {{0, 1}}, 2},
      // Negative indices name no element.
      {{"+-3", "~-1"}, {}, 0},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& op : c.ops) name += op + " ";
    SCOPED_TRACE(name);
    IndexSelection s;
    Apply(s, c.ops);
    EXPECT_EQ(RunsOf(s), c.runs);
    EXPECT_EQ(s.GetCount(), c.count);
  }
}

TEST(IndexSelection, StepNextWalksInStepWithTheRuns) {
  IndexSelection s;
  Apply(s, {"o2:4"});
  SelectionCursor cursor;
  std::vector<int32_t> answers;
  for (int i = 0; i < 10; ++i) answers.push_back(s.StepNext(cursor));
  EXPECT_EQ(answers, (std::vector<int32_t>{0, 0, 1, 1, 1, 0, 0, 0, 0, 0}));
  // Past the last run the cursor stays.
  EXPECT_EQ(cursor.index, 5);
  IndexSelection empty;
  SelectionCursor start;
  EXPECT_EQ(empty.StepNext(start), 0);
}

TEST(IndexSelection, FindRunReportsThePreviousRun) {
  IndexSelection s;
  Apply(s, {"o3:5", "+9"});
  int32_t previous = 99;
  EXPECT_EQ(s.FindRun(1, &previous), -1);
  EXPECT_EQ(previous, -1);
  EXPECT_EQ(s.FindRun(4, &previous), 0);
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(s.FindRun(7, &previous), -1);
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(s.FindRun(9, &previous), 1);
  EXPECT_EQ(s.FindRun(20, &previous), -1);
  EXPECT_EQ(previous, 1);
}

// Random edits against a set of indices: membership, count, the sequential walk
// and the run order always agree.
TEST(IndexSelection, AgreesWithASetUnderRandomEdits) {
  std::mt19937 rng(17);
  for (int round = 0; round < 20; ++round) {
    IndexSelection s;
    std::set<int32_t> model;
    const int32_t span = round < 10 ? 12 : 200;
    std::uniform_int_distribution<int32_t> index(0, span - 1), op(0, 9);
    for (int step = 0; step < 400; ++step) {
      int32_t i = index(rng), j = index(rng);
      switch (op(rng)) {
        case 0: case 1: case 2: ASSERT_EQ(s.Select(i), 1); model.insert(i); break;
        case 3: case 4: case 5: ASSERT_EQ(s.Deselect(i), 1); model.erase(i); break;
        case 6: case 7:
          ASSERT_EQ(s.Toggle(i), 1);
          if (!model.erase(i)) model.insert(i);
          break;
        case 8:
          if (j < i) std::swap(i, j);
          if (step % 2) j = std::min(j, i + 5);
          ASSERT_EQ(s.ToggleRange(i, j), 1);
          for (int32_t k = i; k <= j; ++k) {
            if (!model.erase(k)) model.insert(k);
          }
          break;
        case 9: {
          std::vector<int32_t> list{i, j, index(rng), i + 1, j - 1};
          ASSERT_EQ(s.SelectMany(list.data(), int32_t(list.size())), 1);
          for (int32_t k : list) {
            if (k >= 0) model.insert(k);
          }
          break;
        }
      }
      if (op(rng) == 0 && op(rng) == 0) {  // rarely: it wipes everything
        if (j < i) std::swap(i, j);
        ASSERT_EQ(s.SelectOnly(i, j), 1);
        model.clear();
        for (int32_t k = i; k <= j; ++k) model.insert(k);
      }
      ASSERT_EQ(s.GetCount(), int32_t(model.size()));
      SelectionCursor cursor;
      for (int32_t k = 0; k < span + 2; ++k) {
        ASSERT_EQ(s.IsSelected(k), int32_t(model.count(k))) << "index " << k;
        ASSERT_EQ(s.StepNext(cursor), int32_t(model.count(k))) << "walk at " << k;
      }
      for (int32_t r = 1; r < s.GetRunCount(); ++r) {
        const IndexRun& a = s.GetRuns()[r - 1];
        ASSERT_LT(a.end == -1 ? a.start : a.end, s.GetRuns()[r].start);
      }
    }
  }
}

// Inverting a scattered selection and selecting scattered indices at once
// write each run a bounded number of times, where index-by-index edits move
// the runs behind every change.
TEST(IndexSelection, BulkEditsWriteEachRunOnce) {
  constexpr int32_t n = 20000;
  IndexSelection s;
  std::vector<int32_t> scrambled;
  // 7919 is prime to n: every index once, far from the one before.
  for (int32_t i = 0; i < n; ++i) scrambled.push_back(int32_t(int64_t(i) * 7919 % n));
  std::vector<int32_t> even;
  for (int32_t i : scrambled) {
    if (i % 2 == 0) even.push_back(i);
  }
  int64_t before = IndexRunWrites();
  ASSERT_EQ(s.SelectMany(even.data(), int32_t(even.size())), 1);
  EXPECT_EQ(s.GetRunCount(), n / 2);
  EXPECT_LE(IndexRunWrites() - before, n / 2);
  before = IndexRunWrites();
  ASSERT_EQ(s.ToggleRange(0, n - 1), 1);
  EXPECT_LE(IndexRunWrites() - before, n / 2);
  EXPECT_EQ(s.GetCount(), n / 2);
  EXPECT_EQ(s.IsSelected(1), 1);
  EXPECT_EQ(s.IsSelected(2), 0);
  // Toggling the gaps back makes one run.
  ASSERT_EQ(s.ToggleRange(0, n - 1), 1);
  std::vector<int32_t> all = scrambled;  // sorted by the call
  ASSERT_EQ(s.SelectMany(all.data(), n), 1);
  EXPECT_EQ(RunsOf(s), (Runs{{0, n - 1}}));

  // The same selection index by index, for scale: the scattered order makes
  // the moves grow with the square of the runs.
  IndexSelection one;
  before = IndexRunWrites();
  for (int32_t i = 0; i < n; ++i) {
    if (scrambled[size_t(i)] % 2 == 0) one.Select(scrambled[size_t(i)]);
  }
  EXPECT_GT(IndexRunWrites() - before, int64_t(n) * n / 100);
}

TEST(IndexSelection, CopiesAndReleasesItsMemory) {
  const MemUsage before = MemGetTotalUsage();
  {
    IndexSelection a, b;
    for (int32_t i = 0; i < 1000; i += 2) ASSERT_EQ(a.Select(i), 1);
    Apply(b, {"+1"});
    ASSERT_EQ(a.CopyTo(b), 1);
    EXPECT_EQ(RunsOf(b), RunsOf(a));
    EXPECT_EQ(b.GetCount(), 500);
    // The copy is independent.
    b.Select(1);
    EXPECT_EQ(a.IsSelected(1), 0);
    ElementSelections e, f;
    Apply(e.points, {"o0:9"});
    Apply(e.quadrangles, {"+4"});
    Apply(f.edges, {"+2"});
    ASSERT_EQ(e.CopyTo(f), 1);
    EXPECT_EQ(f.points.GetCount(), 10);
    EXPECT_EQ(f.edges.GetCount(), 0);
    EXPECT_EQ(f.quadrangles.IsSelected(4), 1);
    for (int32_t i = 0; i < 1000; i += 2) ASSERT_EQ(a.Deselect(i), 1);
    EXPECT_EQ(a.GetRunCount(), 0);
  }
  EXPECT_EQ(MemGetTotalUsage().blocks, before.blocks);
}

// Runs the edit with every allocation failing.
template <class Edit>
int32_t WithoutMemory(Edit edit) {
  SetAllocFailureCountdown(1, -1);
  const int32_t result = edit();
  SetAllocFailureCountdown(0);
  return result;
}

// Repeats an edit that adds a run (edit(k) for k = 0, 1, ...) with every allocation
// failing, until the run array has no room left: that edit answers 0 and leaves the
// runs as they were.
template <class Edit>
void ExpectFailedEditLeavesRuns(IndexSelection& s, Edit edit) {
  bool failed = false;
  for (int32_t k = 0; k < 100000 && !failed; ++k) {
    const Runs before = RunsOf(s);
    if (!WithoutMemory([&] { return edit(k); })) {
      failed = true;
      EXPECT_EQ(RunsOf(s), before) << "edit " << k;
    }
  }
  EXPECT_TRUE(failed);
}

TEST(IndexSelection, OutOfMemoryLeavesTheSelectionUnchanged) {
  IndexSelection singles, range;
  Apply(singles, {"+1000", "+2000", "+2001"});
  ExpectFailedEditLeavesRuns(singles, [&](int32_t k) { return singles.Select(3 * k); });
  // Deselecting inside a range splits it in two.
  Apply(range, {"o0:299999"});
  ExpectFailedEditLeavesRuns(range, [&](int32_t k) { return range.Deselect(2 * k + 1); });
  // The bulk edits build a new run array and keep the old one until it is done.
  for (int32_t step = 0; step < 2; ++step) {
    const Runs before = RunsOf(singles);
    int32_t list[] = {7, 1, 4};
    EXPECT_EQ(WithoutMemory([&] { return step ? singles.SelectMany(list, 3) : singles.ToggleRange(0, 9); }), 0);
    EXPECT_EQ(RunsOf(singles), before);
  }

  // A failed copy of the whole record clears all four destinations.
  ElementSelections source, destination;
  Apply(source.points, {"+1", "+5"});
  Apply(destination.triangles, {"+3"});
  const int32_t copied = WithoutMemory([&] { return source.CopyTo(destination); });
  EXPECT_EQ(copied, 0);
  EXPECT_EQ(destination.points.GetCount() + destination.edges.GetCount() +
                destination.triangles.GetCount() + destination.quadrangles.GetCount(),
            0);
}

// A count without a run array is reported and treated as empty.
TEST(IndexSelection, CountWithoutRunsIsReportedAsError1) {
  static_assert(sizeof(IndexSelection) == 16, "runs pointer, count, capacity");
  std::string traced;
  SetDebugTraceSink([](const char* text, void* user) { *static_cast<std::string*>(user) += text; },
                    &traced);
  IndexSelection s;
  const int32_t damagedCount = 3;
  std::memcpy(reinterpret_cast<char*>(&s) + sizeof(void*), &damagedCount, sizeof damagedCount);
  EXPECT_EQ(s.InsertRun(-1, 5, -1), 1);
  SetDebugTraceSink(nullptr, nullptr);
  EXPECT_NE(traced.find("Error1"), std::string::npos);
  EXPECT_EQ(RunsOf(s), (Runs{{5, -1}}));
}

}  // namespace index_selection_test
}  // namespace
}  // namespace vorlan
