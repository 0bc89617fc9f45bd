// The NURBS generators' stored records, and both types in a saved scene.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "geometry/polygon/polygon_object.h"
#include "objects/nurbs/bezier_object.h"
#include "objects/nurbs/loft_object.h"
#include "objects/nurbs/nurbs_test_support.h"
#include "objects/nurbs/sweep_object.h"
#include "platform/os/text.h"
#include "scene/documents/document_file.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/files/file_context.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace nurbs_records_test {

using testing::Bytes;
using testing::ObjectPtr;

class NurbsRecordsTest : public testing::NurbsTest {
 protected:
  // The record as written, read into a fresh object of the type and written again.
  static Bytes Rewritten(int32_t type, const Bytes& record, int32_t level = 0) {
    // A fresh object holds the type's defaults, so a value the reader skips appears in the
    // rewritten bytes as a default and not as the one in the record.
    ObjectPtr copy(AllocObject(type));
    EXPECT_EQ(testing::ReadFromBytes(record, [&](DataStream* s) { copy->ReadData(s, level, nullptr); }),
              FILE_RESULT_OK);
    return testing::WrittenBytes([&](DataStream* s) { copy->WriteData(s, nullptr); });
  }

  // The reader and the writer share this signature, so one helper runs either. Each run gets its
  // own context, and nothing carries over from saving to loading except the file.
  FileResult Run(FileResult (*step)(FileContext*), Document* d, const std::string& path) {
    FileContext context;
    // All three parts are switched on, so a scene is handled whole and not just its objects.
    context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = d;
    return step(&context);
  }
};

TEST_F(NurbsRecordsTest, RecordsAreTheCountsAFlagByteAndTheTypesOwnValues) {
  const struct {
    int32_t type;
    const char* typeName;
    Bytes bytes;
    // Rows that leave this out get 1; the Bezier row alone sets 0.
    int32_t throughHierarchy = 1;
  } kRecords[] = {
      {OBJECT_EXTRUDE_NURBS, "Extrude NURBS", {0, 0, 0, 5, 0, 0, 0, 0x14, 0, 0, 0, 0x1E, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                               0x42, 0xC8, 0, 0}},
      {OBJECT_LATHE_NURBS, "Lathe NURBS", {0, 0, 0, 5, 0, 0, 0, 0x14, 0, 0, 0, 0x1E, 1, 0x40, 0xC9, 0x0F, 0xDB}},
      {OBJECT_LOFT_NURBS, "Loft NURBS", {0, 0, 0, 5, 0, 0, 0, 0x14, 0, 0, 0, 0x1E, 1}},
      {OBJECT_SWEEP_NURBS, "Sweep NURBS", {0, 0, 0, 0x0C, 0, 0, 0, 0x14, 0, 0, 0, 0x1E, 1}},
      {OBJECT_BEZIER_NURBS, "Bezier NURBS",
       {0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0, 0x14, 0, 0, 0, 0x1E, 1, 0, 0}, 0},
  };
  for (const auto& r : kRecords) {
    ObjectPtr object(AllocObject(r.type));
    ASSERT_NE(object, nullptr);
    const Bytes bytes = testing::WrittenBytes([&](DataStream* s) { object->WriteData(s, nullptr); });
    // Comparing with fixed bytes pins the stored format. The round trip after it could not do that
    // alone, since a change made to both the writer and the reader would cancel out.
    EXPECT_EQ(bytes, r.bytes) << r.typeName;
    EXPECT_EQ(Rewritten(r.type, bytes), bytes) << r.typeName;
    char name[256] = {};
    object->GetTypeName(name);
    EXPECT_STREQ(name, r.typeName);
    ObjectInfo info;
    object->GetInfo(&info);
    EXPECT_EQ(info.worksThroughHierarchy, r.throughHierarchy) << r.typeName;
    EXPECT_EQ(info.particleModifier, 0);
    EXPECT_EQ(info.dataVersion, 0);
  }
  // Other values, a flag byte other than 1 and negative counts come back as read.
  Bytes odd = {0xFF, 0xFF, 0xFF, 0xF9, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0x7F, 0xC0, 0, 0};
  // Neither WriteNurbsInfo nor ReadNurbsInfo limits the three levels; EffectiveSubdivision raises
  // low ones only when a form is asked for, so the stored record keeps them.
  EXPECT_EQ(Rewritten(OBJECT_LATHE_NURBS, odd), odd);
  Bytes flagged = odd;
  // Three longs of four bytes come first, which puts the flag at index 12. It is handled as true
  // or false, so 7 is written back as 1.
  flagged[12] = 7;
  EXPECT_EQ(Rewritten(OBJECT_LATHE_NURBS, flagged)[12], 1);
  // A negative level reads nothing: the defaults are written.
  EXPECT_EQ(Rewritten(OBJECT_LATHE_NURBS, odd, -1), kRecords[1].bytes);
}

TEST_F(NurbsRecordsTest, SavedGeneratorsComeBackWithTheirSplinesAndTheSameForm) {
  ExtrudeObject* extrude = AddExtrude();
  extrude->SetName("Band");
  // All four values differ from the defaults of 5, 20, 30 and 1, so a field lost on the way cannot
  // pass unnoticed.
  extrude->data.nurbs = NURBSInfo{7, 9, 11, 0};
  extrude->data.extrusion = Vector(1.5f, -2.0f, 30.0f);
  AddSpline(extrude, {Vector(0, 0, 0), Vector(10, 0, 0), Vector(10, 10, 0)}, 1);
  LatheObject* lathe = AddLathe();
  lathe->SetName("Vase");
  lathe->SetPosition(5.0f, 0.0f, 0.0f);
  lathe->data.angle = -2.5f;
  AddSpline(lathe, {Vector(10, 0, 0), Vector(30, 40, 0), Vector(5, 80, 0)});

  ASSERT_EQ(RegisterDocumentFileType(), 1);
  testing::TempFolder folder;
  const std::string path = folder.Path("nurbs.vlx");
  ASSERT_EQ(Run(&DocumentWriter, &document, path), FILE_RESULT_OK);
  // The scene is read into a second document, so the objects found below cannot be the originals.
  Document loaded;
  ASSERT_EQ(Run(&DocumentReader, &loaded, path), FILE_RESULT_OK);

  // The casts give both list entries one type, which the loop needs to deduce its list.
  for (SceneObject* original : {static_cast<SceneObject*>(extrude), static_cast<SceneObject*>(lathe)}) {
    SCOPED_TRACE(original->GetName());
    // Objects are matched by name, so the names set above have to stay different from each other.
    SceneObject* read = loaded.FindObject(original->GetName());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetType(), original->GetType());
    ASSERT_NE(read->GetDown(), nullptr);
    EXPECT_EQ(read->GetDown()->GetType(), OBJECT_SPLINE);
    // The loop sees only SceneObject, so the length of the record to compare has to be picked by
    // type.
    const size_t size = original->GetType() == OBJECT_EXTRUDE_NURBS ? sizeof(ExtrudeData) : sizeof(LatheData);
    EXPECT_EQ(std::memcmp(read->GetData(), original->GetData(), size), 0);
    // A request of 0 stands for the stored sub_ray, which makes the two forms depend on the saved
    // record as well as on the splines.
    ObjectPtr before(original->MakePolygonObject(original, 0, nullptr));
    ObjectPtr after(read->MakePolygonObject(read, 0, nullptr));
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    // This has to stop the test on a difference: the comparison below reads as many points from
    // both arrays as the first one has.
    ASSERT_EQ(after->GetPointCount(), before->GetPointCount());
    EXPECT_EQ(std::memcmp(after->GetPoints(), before->GetPoints(), sizeof(Vector) * before->GetPointCount()), 0);
    Matrix a, b;
    EXPECT_TRUE(MatrixSameBits(after->GetLocalMatrix(a), before->GetLocalMatrix(b)));
  }
}

TEST_F(NurbsRecordsTest, LoftSweepAndBezierComeBackWithTheirChildrenOrControlPoints) {
  auto* loft = AddGenerator<LoftObject>(OBJECT_LOFT_NURBS);
  loft->SetName("Skin");
  // Again no value is a default, and the sub_ray of 6 keeps the compared form small.
  loft->data.nurbs = NURBSInfo{3, 4, 6, 0};
  AddSpline(loft, {Vector(0, 0, 0), Vector(10, 0, 0), Vector(10, 10, 0)}, 1);
  AddSpline(loft, {Vector(0, 0, 9), Vector(20, 0, 9), Vector(20, 20, 9)}, 1);
  auto* sweep = AddGenerator<SweepObject>(OBJECT_SWEEP_NURBS);
  sweep->SetName("Rope");
  AddSpline(sweep, {Vector(-5, 0, 0), Vector(5, 0, 0)});
  AddSpline(sweep, {Vector(0, 0, 0), Vector(0, 30, 60), Vector(0, 0, 120)});
  AddSpline(sweep, {Vector(20, 0, 0), Vector(25, 30, 60), Vector(20, 0, 120)});
  auto* bezier = AddGenerator<BezierObject>(OBJECT_BEZIER_NURBS);
  bezier->SetName("Sheet");
  // The counts are changed before BuildGrid and the point after it, so the point is set in the
  // grid that belongs to the new counts.
  bezier->data.n = 4;
  bezier->data.closed_m = 1;
  ASSERT_EQ(bezier->BuildGrid(), 1);
  bezier->GetPoints()[5] = Vector(1.25f, -3.5f, 99.0f);

  ASSERT_EQ(RegisterDocumentFileType(), 1);
  testing::TempFolder folder;
  const std::string path = folder.Path("more.vlx");
  ASSERT_EQ(Run(&DocumentWriter, &document, path), FILE_RESULT_OK);
  Document loaded;
  ASSERT_EQ(Run(&DocumentReader, &loaded, path), FILE_RESULT_OK);
  // Each object comes with the size of its own data struct, as the loop handles all three through
  // the base class.
  const struct {
    SceneObject* original;
    size_t size;
  } kObjects[] = {{loft, sizeof(LoftData)}, {sweep, sizeof(SweepData)}, {bezier, sizeof(BezierInfo)}};
  for (const auto& o : kObjects) {
    SCOPED_TRACE(o.original->GetName());
    SceneObject* read = loaded.FindObject(o.original->GetName());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetType(), o.original->GetType());
    EXPECT_EQ(std::memcmp(read->GetData(), o.original->GetData(), o.size), 0);
    ObjectPtr before(o.original->MakePolygonObject(o.original, 0, nullptr));
    // Children and control points are not in the compared structs; equal forms show that they came
    // back too.
    ObjectPtr after(read->MakePolygonObject(read, 0, nullptr));
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    ASSERT_EQ(after->GetPointCount(), before->GetPointCount());
    EXPECT_EQ(std::memcmp(after->GetPoints(), before->GetPoints(), sizeof(Vector) * before->GetPointCount()), 0);
  }
  // The moved control point is read directly, since the form shows it only through the surface
  // made from it.
  EXPECT_EQ(loaded.FindObject("Sheet")->GetPoints()[5].z, 99.0f);
}

TEST_F(NurbsRecordsTest, ACutRecordIsRefusedAndBadValuesLoadHarmlessly) {
  testing::PromptLog prompts;
  // The lathe's record ends inside sub_ray: the chunk is damaged.
  Bytes cut;
  // Only 10 of the 17 bytes of a lathe record are present.
  testing::PutChunk(cut, OBJECT_LATHE_NURBS, {0, 0, 0, 5, 0, 0, 0, 0x14, 0, 0});
  // The base and end chunks are complete, so the short record is the one thing that can make the
  // load fail.
  Bytes base = testing::BaseChunk(0, "Cut");
  cut.insert(cut.end(), base.begin(), base.end());
  testing::PutEndChunk(cut);
  Bytes object;
  testing::PutChunk(object, 5020, cut);
  Document damaged;
  // Any result other than success will do; the test does not fix which error is reported.
  EXPECT_NE(testing::LoadBytes(testing::DocumentFile({object}), &damaged), FILE_RESULT_OK);
  // So is a Bezier record that ends before its closed flags.
  Bytes cutBezier;
  // The whole record has 23 bytes. These 21 stop after the shared flag byte, with the last two
  // missing.
  testing::PutChunk(cutBezier, OBJECT_BEZIER_NURBS,
                    {0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0, 0x14, 0, 0, 0, 0x1E, 1});
  base = testing::BaseChunk(0, "Cut");
  cutBezier.insert(cutBezier.end(), base.begin(), base.end());
  testing::PutEndChunk(cutBezier);
  Bytes bezierObject;
  testing::PutChunk(bezierObject, 5020, cutBezier);
  Document damagedBezier;
  EXPECT_NE(testing::LoadBytes(testing::DocumentFile({bezierObject}), &damagedBezier), FILE_RESULT_OK);

  // Whole records with counts and angles no dialog allows load and stay usable.
  Bytes wild;
  testing::PutChunk(wild, OBJECT_LATHE_NURBS,
                    {0x80, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 1, 0x7F, 0x7F, 0xFF, 0xFF});
  base = testing::BaseChunk(0, "Wild");
  wild.insert(wild.end(), base.begin(), base.end());
  testing::PutEndChunk(wild);
  Bytes wildObject;
  testing::PutChunk(wildObject, 5020, wild);
  Document loaded;
  // Values are not checked against a range while loading, so the record counts as whole and the
  // limits apply when it is used.
  ASSERT_EQ(testing::LoadBytes(testing::DocumentFile({wildObject}), &loaded), FILE_RESULT_OK);
  auto* lathe = static_cast<LatheObject*>(loaded.FindObject("Wild"));
  ASSERT_NE(lathe, nullptr);
  EXPECT_EQ(lathe->data.nurbs.sub_iso, INT32_MIN);
  // The loaded lathe has no child in this file, so it gets its spline here before a form is asked
  // for.
  AddSpline(lathe, {Vector(10, 0, 0), Vector(10, 50, 0)});
  // 0 is replaced by the stored sub_ray, and a grid of that size is refused with null instead of
  // being allocated.
  EXPECT_EQ(lathe->MakePolygonObject(lathe, 0, nullptr), nullptr) << "sub_ray past every bound";
  // -1 is not replaced by sub_ray but raised to 2, so the same object still gives a form.
  ObjectPtr small(lathe->MakePolygonObject(lathe, -1, nullptr));
  EXPECT_NE(small, nullptr) << "shading at 2 in place of -1";
  testing::RecordingView view;
  DisplayInfo display;
  // Drawing is expected to return 1 even though the negative level leaves it no line to draw.
  EXPECT_EQ(lathe->Draw(&view, lathe, &display, Matrix(), nullptr, nullptr), 1);
  EXPECT_TRUE(view.lines.empty()) << "no arcs for a negative sub_iso";
}

}  // namespace nurbs_records_test
}  // namespace
}  // namespace vorlan
