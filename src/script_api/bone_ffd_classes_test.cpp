/*
 * Runs scripts against a native bone and a native FFD lattice, and checks both what the script
 * prints and what the native object holds afterwards. The first three tests pass an object to the
 * script's test function and compare each println with the expect note beside it. println sets its
 * arguments side by side with no separator, so 116 reads as a result of 1 followed by a count of
 * 16. The last test sends the printed positions to Python instead, which works them out from the
 * counts and sizes alone.
 */
#include "script_api/bone_ffd_classes.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "objects/bones/bone_object.h"
#include "objects/deformers/ffd_object.h"
#include "python_script.h"
#include "scene/index_selection.h"
#include "scene/polygon_elements.h"
#include "script_api/script_object_fixture.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace bone_ffd_classes_test {

using test::ExpectVectorNear;
using test::LongArg;
using test::Obj;

class BoneFfdClassesTest : public test::RecordClassTest {
 protected:
  // An FFD added this way starts with the 3 x 3 x 3 lattice of the default info, the 27 points
  // that the first script counts.
  FFDObject* AddFfd() { return AddWithGrid<FFDObject>(OBJECT_FFD); }
};

// Function 5 is accepted while 6 and -1 are refused, each with a result of 0 rather than a script
// exception.
TEST_F(BoneFfdClassesTest, BoneRecordDefaultsRoundTripAndFunctionRange) {
  auto* bone = AddObject<BoneObject>(OBJECT_BONE);
  Expect(R"(
test(b) {
  var i = new(BoneInfo);
  println(i->function, i->limit_range, i->scale_strength, " ", i->min, " ", i->max, " ", i->strength, " ", i->bonelen);  // expect: 100 0.000000 50.000000 1.000000 200.000000
  println(i->pos_fix, i->scal_fix, i->rot_fix, i->len_fix);  // expect: [0.000000,0.000000,0.000000][1.000000,1.000000,1.000000][0.000000,0.000000,0.000000]200.000000
  i->function = 5; i->limit_range = 1; i->min = 10; i->max = 20; i->bonelen = 1e-30; i->rot_fix = vector(1, 2, 3);
  println(b->SetBoneInfo(i));  // expect: 1
  var j = new(BoneInfo);
  println(b->GetBoneInfo(j), j->function, j->limit_range, " ", j->max, j->rot_fix);  // expect: 151 20.000000[1.000000,2.000000,3.000000]
  j->function = 6; j->max = 99;
  println(b->SetBoneInfo(j));  // expect: 0
  j->function = -1;
  println(b->SetBoneInfo(j));  // expect: 0
}
)",
         {Obj(bone)});
  EXPECT_EQ(bone->info.function, BONE_FUNCTION_R10);
  // Still the 20 of the accepted record: the refused ones carried max = 99, so a refusal stores
  // none of the members.
  EXPECT_EQ(bone->info.max, 20.0f);
  // A bone length this close to zero is stored as given, not raised to some minimum.
  EXPECT_EQ(bone->info.bonelen, 1e-30f);
}

// Points are numbered with x running fastest, then y, then z: in a 4 x 2 x 2 lattice (1, 1, 1) is
// 1 + 1 * 4 + 1 * 4 * 2 = 13, which is why GetPoint(13) sees what SetPointXYZ wrote. The edited
// point doubles as a witness at the end, since a refused info that still rebuilt the lattice would
// have reset it.
TEST_F(BoneFfdClassesTest, SetFfdInfoRebuildsTheLattice) {
  FFDObject* ffd = AddFfd();
  Expect(R"(
test(f) {
  var i = new(FFDInfo);
  println(i->x, i->y, i->z, i->size, f->GetPointCount());  // expect: 333[300.000000,300.000000,300.000000]27
  i->x = 4; i->y = 2; i->z = 2;
  println(f->SetFFDInfo(i), f->GetPointCount());  // expect: 116
  println(f->GetPointXYZ(3, 1, 1), f->GetPointXYZ(0, 0, 0), f->GetPoint(1));  // expect: [150.000000,150.000000,150.000000][-150.000000,-150.000000,-150.000000][-50.000000,-150.000000,-150.000000]
  println(f->GetPointXYZ(4, 0, 0), f->GetPointXYZ(0, 2, 0), f->GetPointXYZ(0, 0, -1), f->GetPoint(16));  // expect: nilnilnilnil
  println(f->SetPointXYZ(1, 1, 1, vector(7, 8, 9)), f->GetPoint(13), f->SetPointXYZ(1, 1, 2, vector(0)));  // expect: 1[7.000000,8.000000,9.000000]0
  println(f->SetPoint(0, vector(1, 1, 1)), f->SetPoint(-1, vector(1, 1, 1)), f->UpdateObject());  // expect: 101
  var j = new(FFDInfo);
  println(f->GetFFDInfo(j), j->x, j->y, j->z);  // expect: 1422
  j->x = 1;
  println(f->SetFFDInfo(j), f->GetPointCount());  // expect: 016
  j->x = 21;
  println(f->SetFFDInfo(j));  // expect: 0
  j->x = 2; j->z = 0;
  println(f->SetFFDInfo(j));  // expect: 0
  println(f->GetPoint(13));  // expect: [7.000000,8.000000,9.000000]
}
)",
         {Obj(ffd)});
  // The later infos with x = 1, x = 21 and z = 0 were refused, so the record still describes the
  // 16 points.
  EXPECT_EQ(ffd->info.x, 4);
  EXPECT_EQ(ffd->info.z, 2);
}

// SelectAllPoints and DeselectAllPoints take a point index and act only when it names an existing
// point. With 27 points, 0 and 26 work, while 27 returns 0 and leaves the selection as it was.
TEST_F(BoneFfdClassesTest, LatticeSelectionNeedsAPointIndex) {
  FFDObject* ffd = AddFfd();
  Expect(R"(
test(f) {
  var pc = f->GetPointCount();
  println(f->IsAnyPointSelected(), f->SelectAllPoints(pc), f->IsAnyPointSelected());  // expect: 000
  println(f->SelectAllPoints(0), f->IsPointSelected(0), f->IsPointSelected(pc - 1), f->IsPointSelected(pc));  // expect: 1110
  println(f->DeselectPoint(5), f->IsPointSelected(5), f->DeselectAllPoints(pc), f->IsAnyPointSelected());  // expect: 1001
  println(f->DeselectAllPoints(pc - 1), f->IsAnyPointSelected(), f->SelectPoint(3), f->IsPointSelected(3));  // expect: 1011
}
)",
         {Obj(ffd)});
  // The script ended with SelectPoint(3) on an empty selection, so the native set must hold that
  // one point.
  EXPECT_EQ(ffd->GetElementSelections()->points.GetCount(), 1);
  // Without its point selection tag the lattice has nowhere to keep a selection, so the calls must
  // answer 0 even for the valid index 0.
  ffd->KillTag(TAG_POINT_SELECTION, 0);
  Expect(R"(
test(f) {
  println(f->SelectAllPoints(0), f->SelectPoint(0), f->IsPointSelected(0), f->IsAnyPointSelected());  // expect: 0000
}
)",
         {Obj(ffd)});
}

// Lattices of random counts and sizes against positions Python computes on
// its own, in doubles.
TEST_F(BoneFfdClassesTest, LatticePositionsAgreeWithAnIndependentComputation) {
  FFDObject* ffd = AddFfd();
  // The script prints one line of counts and sizes, then one bracketed line per point; the Python
  // side tells the two apart by the bracket.
  ASSERT_EQ(Compile(R"(
test(f, x, y, z, sx, sy, sz) {
  var i = new(FFDInfo), a, b, c;
  i->x = x; i->y = y; i->z = z; i->size = vector(sx, sy, sz);
  if (!f->SetFFDInfo(i)) { println("refused"); return; }
  println(x, " ", y, " ", z, " ", sx, " ", sy, " ", sz);
  for (c = 0; c < z; c++) for (b = 0; b < y; b++) for (a = 0; a < x; a++) println(a, " ", b, " ", c, " ", f->GetPointXYZ(a, b, c));
}
)"),
            1)
      << console.Text();
  std::mt19937 random(136);
  // Two is the smallest count the lattice takes, and it also keeps the divisors X - 1, Y - 1 and Z
  // - 1 in the Python formula above zero.
  std::uniform_int_distribution<int32_t> count(2, 20), size(1, 1000);
  std::string input;
  // A braced list is evaluated left to right, so the random draws reach x, y, z and the sizes in a
  // fixed order.
  for (int round = 0; round < 12; ++round)
    input += Call("test",
                  {Obj(ffd), LongArg(count(random)), LongArg(count(random)), LongArg(count(random)),
                   LongArg(size(random)), LongArg(size(random)), LongArg(size(random))});
  // Coordinates reach 500 at most, where neighbouring floats lie about 3e-5 apart, so a tolerance
  // of 1e-4 leaves room for float rounding and the six printed decimals. The points > 0 term
  // matters because worst starts at 0 and would pass with nothing compared.
  const test::PythonResult python = test::RunPythonScript(R"(
import re, sys
worst, points, grids = 0.0, 0, 0
for line in sys.stdin.read().splitlines():
    numbers = [float(v) for v in re.findall(r"-?[0-9.]+(?:e[-+]?[0-9]+)?", line)]
    if "[" not in line:
        X, Y, Z, sx, sy, sz = numbers
        grids += 1
        continue
    i, j, k, px, py, pz = numbers
    want = ((i / (X - 1) - 0.5) * sx, (j / (Y - 1) - 0.5) * sy, (k / (Z - 1) - 0.5) * sz)
    worst = max(worst, max(abs(a - b) for a, b in zip(want, (px, py, pz))))
    points += 1
print(grids, int(worst <= 1e-4), points > 0)
)",
                                                          input);
  ASSERT_TRUE(python.ran) << python.problem;
  EXPECT_EQ(python.output, "12 1 True\n") << input.substr(0, 400);
}

}  // namespace bone_ffd_classes_test
}  // namespace
}  // namespace vorlan
