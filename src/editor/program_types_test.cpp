#include "editor/program_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_length.h"
#include "geometry/spline/spline_object.h"
#include "geometry/spline/spline_tags.h"
#include "geometry/spline/spline_test_support.h"
#include "objects/nurbs/loft_object.h"
#include "platform/math/rotation.h"
#include "platform/os/type_registry.h"
#include "scene/builtin_types.h"
#include "scene/documents/document.h"
#include "scene/documents/document_file_test_support.h"
#include "scene/element_factories.h"
#include "scene/files/file_reader.h"
#include "scene/files/file_loading.h"
#include "scene/files/file_type.h"
#include "scene/files/file_type_hook.h"
#include "scene/object_type_ids.h"
#include "scene/tracks/key.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/tangent_tag.h"
#include "scene/time.h"
#include "scene/tags/tag_type_ids.h"
#include "scene/tracks/track.h"
#include "scene/tracks/sequence.h"

namespace vorlan {
namespace {
namespace program_types_test {

using testing::Bytes;
using testing::PromptLog;

std::vector<int32_t> RegisteredIds(int32_t kind) {
  std::vector<int32_t> ids;
  int32_t iterator = 0;
  TypeEntry* entry = nullptr;
  for (int32_t more = TypeRegistry::First(kind, &iterator, &entry); more;
       more = TypeRegistry::Next(&iterator, &entry)) {
    if (entry && entry->kind == kind && FindBuiltinType(kind, entry->id) >= 0)
      ids.push_back(entry->id);
  }
  return ids;
}

FileResult Save(Document* document, const std::string& path) {
  FileContext context;
  context.loadObjects = context.loadMaterials = context.loadEnvironment = 1;
  StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
  context.document = document;
  return DocumentWriter(&context);
}

class ProgramTypesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(RegisterProgramTypes(), 1); }
};

TEST_F(ProgramTypesTest, EveryRowIsRegisteredInTableOrderAndASecondRunKeepsThem) {
  // Earlier tests of this process registered rows of their own out of table
  // order: start, as the program does, from a registry without them.
  for (const BuiltinType& type : kBuiltinTypes) TypeRegistry::Remove(type.id);
  for (int32_t hook : {1010, 1011, 1012, 1013, 1014}) TypeRegistry::Remove(hook);
  ASSERT_EQ(RegisterProgramTypes(), 1);
  ASSERT_EQ(RegisterProgramTypes(), 1);
  for (const BuiltinType& type : kBuiltinTypes) {
    TypeEntry* entry = nullptr;
    ASSERT_TRUE(TypeRegistry::Find(type.id, &entry, type.kind)) << type.id;
    EXPECT_NE(entry->pointer, nullptr) << type.id;
  }
  // The own formats first, then the foreign ones in the filters' order.
  EXPECT_EQ(RegisteredIds(TYPE_FILEHOOK), (std::vector<int32_t>{1000, 1001, 1002, 1003, 1004, 1005,
                                                                1006, 1007, 1008, 1009, 1015}));
  std::vector<int32_t> hooks;
  int32_t iterator = 0;
  TypeEntry* entry = nullptr;
  for (int32_t more = TypeRegistry::First(TYPE_FILEHOOK, &iterator, &entry); more;
       more = TypeRegistry::Next(&iterator, &entry)) {
    if (entry->id >= 1000) hooks.push_back(entry->id);
  }
  EXPECT_EQ(hooks, (std::vector<int32_t>{1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009,
                                         1015, 1011, 1010, 1012, 1013, 1014}));
  ASSERT_TRUE(TypeRegistry::Find(1012, &entry, TYPE_FILEHOOK));
  EXPECT_NE(static_cast<FileTypeHook*>(entry->pointer)->Load, nullptr) << "VRML 2 files load";
  EXPECT_NE(static_cast<FileTypeHook*>(entry->pointer)->Save, nullptr) << "VRML 2 files are written";
  for (int32_t kind : {TYPE_OBJECT, TYPE_TAG, TYPE_MATERIAL, TYPE_TRACK, TYPE_SEQUENCE, TYPE_KEY}) {
    std::vector<int32_t> table;
    for (const BuiltinType& type : kBuiltinTypes) {
      if (type.kind == kind) table.push_back(type.id);
    }
    EXPECT_EQ(RegisteredIds(kind), table) << "kind " << kind;
  }
  EXPECT_FALSE(TypeRegistry::Find(5226, &entry, 0));
}

SceneObject* NoObject() {
  return nullptr;
}

// Every object type of the table is built by now: the Loft NURBS stands in for
// one that is not while the guard lives.
struct UnbuiltLoft {
  UnbuiltLoft() {
    const BuiltinBinding none = {TYPE_OBJECT, OBJECT_LOFT_NURBS, reinterpret_cast<void*>(&NoObject)};
    BindBuiltinTypes(&none, 1);
  }
  ~UnbuiltLoft() {
    const BuiltinBinding loft = BindingOf<SceneObject, LoftObject, TYPE_OBJECT, OBJECT_LOFT_NURBS>();
    BindBuiltinTypes(&loft, 1);
  }
};

TEST_F(ProgramTypesTest, TypesNotBuiltAnswerNullAndTheLoaderDropsThem) {
  const UnbuiltLoft unbuilt;
  TypeEntry* entry = nullptr;
  ASSERT_TRUE(TypeRegistry::Find(OBJECT_LOFT_NURBS, &entry, TYPE_OBJECT));
  EXPECT_EQ(AllocObject(OBJECT_LOFT_NURBS), nullptr);

  // A saved camera, with an object of the missing type put in front of it.
  Document saved;
  SceneObject* camera = AllocObject(OBJECT_CAMERA);
  ASSERT_NE(camera, nullptr);
  camera->SetName("Camera");
  saved.InsertObject(camera, nullptr, nullptr, 0);
  testing::TempFolder folder;
  const std::string path = folder.Path("camera.vlx");
  ASSERT_EQ(Save(&saved, path), FILE_RESULT_OK);
  Bytes file = testing::ReadFileBytes(path);
  const Bytes missing = testing::ObjectChunk(5108, 0, "Loft");
  file.insert(file.begin() + 16, missing.begin(), missing.end());
  const uint32_t length =
      ((uint32_t(file[4]) << 24) | (uint32_t(file[5]) << 16) | (uint32_t(file[6]) << 8) | file[7]) +
      uint32_t(missing.size());
  for (int32_t i = 0; i < 4; ++i) file[4 + i] = uint8_t(length >> (24 - 8 * i));

  Document document;
  PromptLog prompts;
  ASSERT_EQ(testing::LoadBytes(file, &document), FILE_RESULT_OK);
  ASSERT_NE(document.GetFirstObject(), nullptr);
  EXPECT_STREQ(document.GetFirstObject()->GetName(), "Camera");
  EXPECT_EQ(document.GetFirstObject()->GetNext(), nullptr);
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_NE(prompts.texts[0].find("Not all data has been converted."), std::string::npos);
}

TEST_F(ProgramTypesTest, NewKeysStartAtTimeZeroWithFreshStampsAndNoLinks) {
  std::set<uint64_t> stamps;
  int32_t built = 0;
  for (const BuiltinType& type : kBuiltinTypes) {
    if (type.kind != TYPE_KEY) continue;
    TypeEntry* entry = nullptr;
    ASSERT_TRUE(TypeRegistry::Find(type.id, &entry, TYPE_KEY));
    Key* key = reinterpret_cast<KeyAllocator>(entry->pointer)();
    if (!key) continue;
    ++built;
    EXPECT_EQ(key->GetTime().GetNumerator(), 0.0f) << type.id;
    EXPECT_EQ(key->GetTime().GetDenominator(), 1.0f) << type.id;
    EXPECT_NE(key->GetStamp().Value(), 0u);
    EXPECT_TRUE(stamps.insert(key->GetStamp().Value()).second) << type.id;
    EXPECT_EQ(key->GetNext(), nullptr);
    EXPECT_EQ(key->GetPrev(), nullptr);
    EXPECT_EQ(key->GetFlags(), 0);
    key->Delete(1);
  }
  EXPECT_EQ(built, 26);
}

TEST_F(ProgramTypesTest, ASavedSplineLoadsBackWithoutWarningAndEvaluatesTheSame) {
  testing::SplinePtr spline = testing::MakeSpline(testing::RegularPolygon(6), SPL_AKIMA, 1);
  ASSERT_NE(spline, nullptr);
  ASSERT_EQ(InitSplineLength(spline.get()), 1);
  ASSERT_NE(spline->GetTag(TAG_SPLINE_COEFFICIENT), nullptr);
  ASSERT_NE(spline->GetTag(TAG_SPLINE_LENGTH), nullptr);
  std::vector<Vector> before;
  for (float t : {0.0f, 0.1f, 0.37f, 0.5f, 0.93f, 1.0f})
    before.push_back(GetSplinePos(spline.get(), t));

  Document saved;
  saved.InsertObject(spline.release(), nullptr, nullptr, 0);
  testing::TempFolder folder;
  ASSERT_EQ(Save(&saved, folder.Path("spline.vlx")), FILE_RESULT_OK);

  Document loaded;
  PromptLog prompts;
  ASSERT_EQ(testing::LoadBytes(testing::ReadFileBytes(folder.Path("spline.vlx")), &loaded),
            FILE_RESULT_OK);
  EXPECT_TRUE(prompts.texts.empty());
  SceneObject* read = loaded.FindObjectByType(OBJECT_SPLINE);
  ASSERT_NE(read, nullptr);
  size_t i = 0;
  for (float t : {0.0f, 0.1f, 0.37f, 0.5f, 0.93f, 1.0f}) {
    testing::ExpectNear(GetSplinePos(read, t), before[i++], 1e-5f, "t " + std::to_string(t));
  }
}

// A document with one element of every built-in object, tag and track type
// (tracks with a sequence and a key), animated once so that emitters hold
// particles: saved, opened and saved again it gives the same bytes.
TEST_F(ProgramTypesTest, EveryObjectTagAndTrackTypeSavesOpensAndSavesTheSameBytes) {
  Document saved;
  saved.CreateDefaultCamera();
  std::vector<std::string> missing;
  SceneObject* carrier = AllocObject(OBJECT_POLYGON);
  ASSERT_NE(carrier, nullptr);
  carrier->SetName("Tags");
  saved.InsertObject(carrier, nullptr, nullptr, 0);
  for (const BuiltinType& type : kBuiltinTypes) {
    const std::string id = std::to_string(type.id);
    if (type.kind == TYPE_OBJECT) {
      SceneObject* object = AllocObject(type.id);
      if (!object) {
        missing.push_back("object " + id);
        continue;
      }
      object->SetName(("Object " + id).c_str());
      saved.InsertObject(object, nullptr, nullptr, 0);
    } else if (type.kind == TYPE_TAG) {
      // The old 16-bit element tags are read as today's 32-bit ones.
      if (type.id == TAG_TRIANGLE16 || type.id == TAG_QUADRANGLE16 || type.id == TAG_EDGE16) continue;
      if (Tag* tag = AllocTag(type.id, 0)) carrier->InsertTag(tag, nullptr);
    } else if (type.kind == TYPE_TRACK) {
      Track* track = AllocTrack(type.id);
      Sequence* sequence = track ? AllocSequence(track) : nullptr;
      Key* key = track ? AllocKey(track) : nullptr;
      if (!track || !sequence || !key) {
        missing.push_back("track " + id);
        if (key) key->Delete(1);
        if (sequence) sequence->Delete(1);
        if (track) track->Delete(1);
        continue;
      }
      Time start, end, at;
      sequence->SetStart(start.Set(0, 25));
      sequence->SetEnd(end.Set(50, 25));
      key->SetTime(at.Set(10, 25));
      sequence->InsertKey(key);
      track->InsertSequence(sequence);
      carrier->InsertTrack(track, 0);
    }
  }
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
  Time now;
  saved.SetTime(now.Set(5, 25), 1, 0, 1, 0);
  ASSERT_NE(saved.FindObjectByType(OBJECT_EMITTER), nullptr);
  ASSERT_NE(saved.FindObjectByType(OBJECT_EMITTER)->GetTag(TAG_PARTICLE), nullptr);

  testing::TempFolder folder;
  ASSERT_EQ(Save(&saved, folder.Path("first.vlx")), FILE_RESULT_OK);
  Document loaded;
  loaded.CreateDefaultCamera();
  PromptLog prompts;
  ASSERT_EQ(testing::LoadBytes(testing::ReadFileBytes(folder.Path("first.vlx")), &loaded), FILE_RESULT_OK);
  EXPECT_TRUE(prompts.texts.empty()) << ::testing::PrintToString(prompts.texts);
  ASSERT_EQ(Save(&loaded, folder.Path("second.vlx")), FILE_RESULT_OK);
  const Bytes first = testing::ReadFileBytes(folder.Path("first.vlx"));
  const Bytes second = testing::ReadFileBytes(folder.Path("second.vlx"));
  EXPECT_GT(first.size(), 2000u);
  ASSERT_EQ(first.size(), second.size());
  const auto differ = std::mismatch(first.begin(), first.end(), second.begin());
  EXPECT_TRUE(differ.first == first.end()) << "first difference at byte " << (differ.first - first.begin());

  // The emitter read back starts its particles afresh.
  Time later;
  loaded.SetTime(later.Set(10, 25), 1, 0, 1, 0);
  SceneObject* emitter = loaded.FindObjectByType(OBJECT_EMITTER);
  ASSERT_NE(emitter, nullptr);
  Tag* particles = emitter->GetTag(TAG_PARTICLE);
  ASSERT_NE(particles, nullptr);
  EXPECT_EQ(particles->GetCount(), saved.FindObjectByType(OBJECT_EMITTER)->GetTag(TAG_PARTICLE)->GetCount());
}

// Opening a scene evaluates its tracks at the current time; objects placed as
// the tools place them (a matrix, then keys taken from the object) and keyed
// at 0 F and 60 F save, open and save to the same bytes, cycle after cycle,
// between their keys and past the last one. A sheared object keeps its shear
// against the turn its track gives.
TEST_F(ProgramTypesTest, AnimatedObjectsSaveOpenAndSaveTheSameBytesAtAnyTime) {
  struct Keyed {
    int32_t type;
    Vector position, scale, hpb;  // at 60 F; at 0 F the object stands unturned at the origin
    Matrix lean;                  // axes the turn cannot express, at both keys
  };
  const Matrix shear(Vector(), Vector(1, 0, 0), Vector(0.6f, 1, 0), Vector(0.2f, -0.3f, 1.2f));
  const Matrix none;
  Matrix mirror;
  mirror.v3 = Vector(0, 0, -1);
  const Keyed objects[] = {
      {OBJECT_CAMERA, Vector(10, 20, -300), Vector(1, 1, 1), Vector(0.436332f, 0, 0), none},  // 25 degrees
      {OBJECT_LIGHT, Vector(-50, 200, 40), Vector(1, 1, 1), Vector(1.1f, -0.4f, 0.3f), none},
      {OBJECT_POLYGON, Vector(3, -7, 11), Vector(2, 0.5f, 1.5f), Vector(-2.3f, 0.7f, 3.0f), none},
      {OBJECT_POLYGON, Vector(0, -60, 0), Vector(1, 1, 1), Vector(0.9f, -0.4f, 0.6f), shear},
      {OBJECT_POLYGON, Vector(5, 5, 5), Vector(1, 2, 1), Vector(0.2f, 0.1f, 0.3f), mirror},
  };
  for (const int32_t frame : {30, 60, 90}) {
    SCOPED_TRACE("current time " + std::to_string(frame) + " F");
    Document saved;
    saved.CreateDefaultCamera();
    for (const Keyed& k : objects) {
      SceneObject* object = AllocObject(k.type);
      ASSERT_NE(object, nullptr);
      saved.InsertObject(object, nullptr, nullptr, 0);
      for (const int32_t trackType : {TRACK_POSITION, TRACK_SCALE, TRACK_DIRECTION}) {
        Track* track = AllocTrack(trackType);
        Sequence* sequence = track ? AllocSequence(track) : nullptr;
        ASSERT_NE(sequence, nullptr);
        Time start, end;
        sequence->SetStart(start.Set(0, 30));
        sequence->SetEnd(end.Set(60, 30));
        object->InsertTrack(track, 0);
        track->InsertSequence(sequence);
        for (const int32_t at : {0, 60}) {
          // Placed through its matrix, as the move, scale and rotate tools do.
          Matrix m;
          const Vector hpb = at ? k.hpb : Vector();
          HpbToMatrix(m, hpb.x, hpb.y, hpb.z);
          MatrixMul(m, m, k.lean);
          const Vector scale = at ? k.scale : Vector(1, 1, 1);
          m.v1.Scale(scale.x);
          m.v2.Scale(scale.y);
          m.v3.Scale(scale.z);
          m.offset = at ? k.position : Vector();
          object->SetMl(m);
          Key* key = AllocKey(track);
          ASSERT_NE(key, nullptr);
          Time t;
          key->SetTime(t.Set(at, 30));
          sequence->InsertKey(key);
          ASSERT_EQ(key->SetFromObject(), 1);
        }
      }
    }
    Time now;
    saved.SetTime(now.Set(frame, 30), 1, 0, 0, 0);

    testing::TempFolder folder;
    ASSERT_EQ(Save(&saved, folder.Path("0.vlx")), FILE_RESULT_OK);
    const Bytes first = testing::ReadFileBytes(folder.Path("0.vlx"));
    for (int32_t cycle = 1; cycle <= 3; ++cycle) {
      const std::string before = folder.Path(std::to_string(cycle - 1) + ".vlx");
      const std::string after = folder.Path(std::to_string(cycle) + ".vlx");
      Document loaded;
      loaded.CreateDefaultCamera();
      FileTypeHook* hook = FindFileType(before.c_str(), FILE_MASK_SCENE);
      ASSERT_NE(hook, nullptr);
      // The open the user does: read, then evaluated at the current time.
      ASSERT_EQ(LoadThroughHook(before.c_str(), hook, nullptr, &loaded, 0), 1);
      ASSERT_EQ(Save(&loaded, after), FILE_RESULT_OK);
      const Bytes again = testing::ReadFileBytes(after);
      ASSERT_EQ(again.size(), first.size());
      const auto differ = std::mismatch(first.begin(), first.end(), again.begin());
      std::string where;
      for (size_t i = 0; i < first.size(); ++i)
        if (first[i] != again[i]) where += " " + std::to_string(i) + ":" + std::to_string(int(first[i])) + "/" + std::to_string(int(again[i]));
      EXPECT_TRUE(differ.first == first.end())
          << "cycle " << cycle << ": first difference at byte " << (differ.first - first.begin()) << where;
    }
  }
}

// Every object type as the active object, with tags added after the
// activation made its selection tags: saved, opened and saved again it gives
// the same file, the tags in their order.
TEST_F(ProgramTypesTest, EveryObjectTypeActiveSavesOpensAndSavesTheSameBytes) {
  for (const BuiltinType& type : kBuiltinTypes) {
    if (type.kind != TYPE_OBJECT) continue;
    SCOPED_TRACE("object " + std::to_string(type.id));
    Document document;
    document.CreateDefaultCamera();
    SceneObject* object = AllocObject(type.id);
    ASSERT_NE(object, nullptr);
    document.InsertObject(object, nullptr, nullptr, 0);
    document.SetActiveObject(object);
    object->AddTextureTag();
    object->SetSmoothing(1, 0.7f);
    object->Update();
    // Evaluated as the views show it: an emitter holds its particles.
    Time now;
    document.SetTime(now.Set(5, 25), 1, 0, 1, 0);
    EXPECT_EQ(testing::SaveOpenSaveDifference(&document, 2), "");
  }
}

// Splines of every type built point by point as a script builds them (a point
// added, then the object updated), the active one carrying its selection
// tags, some under a generator: the scene saved, opened and saved again is the
// same file, and so is the file opened and saved once more.
TEST_F(ProgramTypesTest, SplinesBuiltPointByPointSaveOpenAndSaveTheSameBytes) {
  const Vector points[] = {{-13.1f, 40.7f, 2}, {-2.3f, 17.9f, -5.5f}, {9.7f, -6.1f, 0}, {17.3f, 9.1f, 3.3f}};
  for (const int32_t type : {SPL_LINEAR, SPL_CUBIC, SPL_AKIMA, SPL_BSPLINE, SPL_HERMITE}) {
    for (const int32_t active : {0, 1}) {
      SCOPED_TRACE("type " + std::to_string(type) + (active ? ", active" : ""));
      Document document;
      document.CreateDefaultCamera();
      SceneObject* extrude = AllocObject(OBJECT_EXTRUDE_NURBS);
      ASSERT_NE(extrude, nullptr);
      document.InsertObject(extrude, nullptr, nullptr, 0);
      for (const int32_t closed : {0, 1}) {
        SplineObject* spline = CreateSplineObject(closed ? "Closed" : "Open", 0);
        ASSERT_NE(spline, nullptr);
        SplineData data;
        data.type = type;
        data.closed = closed;
        ASSERT_EQ(SetSplineData(spline, data), 1);
        document.InsertObject(spline, closed ? extrude : nullptr, nullptr, 0);
        if (active && closed) document.SetActiveObject(spline);
        for (const Vector& p : points) {
          ASSERT_EQ(AddSplinePoint(spline, -1, p.x, p.y, p.z), 1);
          if (auto* tangents = static_cast<Tangent*>(spline->GetTagData(TAG_TANGENT, 0))) {
            tangents[spline->GetPointCount() - 1] = Tangent{Vector(-1.7f, 0.3f, 0), Vector(2.9f, -0.1f, 0.7f)};
          }
          spline->Update();
        }
      }
      Time now;
      document.SetTime(now.Set(0, 25), 1, 0, 1, 0);
      EXPECT_EQ(testing::SaveOpenSaveDifference(&document, 2), "");
    }
  }
}

}  // namespace program_types_test
}  // namespace
}  // namespace vorlan
