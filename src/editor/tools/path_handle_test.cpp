#include "editor/tools/path_handle.h"

#include <gtest/gtest.h>

#include "editor/tools/tool_test_support.h"
#include "scene/element_factories.h"
#include "scene/key.h"
#include "scene/list_node.h"
#include "scene/psr_key_data.h"
#include "scene/sequence.h"
#include "scene/track.h"

namespace vorlan {
namespace {

class PathHandleTest : public testing::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    // The path is in the parent's frame.
    parent = testing::MakeCube(1).release();
    document.InsertObject(parent, nullptr, nullptr, 1);
    parent->SetPosition(100, -50, 0);
    cube->Unlink();
    document.InsertObject(cube, parent, nullptr, 0);
    document.SetActiveObject(cube);
  }
  Key* AddKey(Track* track, Vector value, Vector left = {}, Vector right = {}) {
    Sequence* sequence = track->GetFirstSequence();
    if (!sequence) {
      sequence = AllocSequence(track);
      Time end;
      sequence->SetEnd(end.SetSeconds(10));
      EXPECT_EQ(track->InsertSequence(sequence), 1);
    }
    Key* key = AllocKey(track);
    Time at;
    key->SetTime(at.SetSeconds(keys++));
    PSRKeyData* data = PSRKeyData::Of(key);
    EXPECT_NE(data, nullptr);
    data->value = value;
    data->left = left;
    data->right = right;
    EXPECT_EQ(sequence->InsertKey(key), 1);
    return key;
  }
  Track* AddTrack() {
    Track* track = AllocTrack(TRACK_POSITION);
    EXPECT_NE(track, nullptr);
    cube->InsertTrack(track, 0);
    return track;
  }
  // Window position of a point of the path.
  void At(const Vector& local, int32_t* x, int32_t* y) {
    Vector screen;
    Pane(0).WorldToScreen(&screen, local.x + 100, local.y - 50, local.z);
    *x = int32_t(screen.x + 0.5f);
    *y = int32_t(screen.y + 0.5f);
  }
  Key* Pick(const Vector& local, Vector** value, int32_t* handle) {
    int32_t x, y;
    At(local, &x, &y);
    return PickPathHandle(&document, cube, x, y, value, handle);
  }
  static bool Marked(Key* key) { return (key->GetFlags() & NODE_PICKED_PATH_KEY) != 0; }

  SceneObject* parent = nullptr;
  int32_t keys = 0;
};

TEST_F(PathHandleTest, TheFirstHandleInOrderWinsAndAloneIsMarked) {
  Track* first = AddTrack();
  Key* a = AddKey(first, {0, 0, 0}, {1, 0, 0}, {30, 0, 0});
  Key* b = AddKey(first, {3, 0, 0});
  Track* second = AddTrack();
  Key* c = AddKey(second, {-60, 0, 0});
  Key* d = AddKey(first, {-56, 0, 0});
  c->SetFlags(c->GetFlags() | NODE_PICKED_PATH_KEY);

  struct Case {
    const char* name;
    Vector at;
    Key* key;
    int32_t handle;
  } cases[] = {
      {"two keys overlap: the earlier in its sequence", {2, 0, 0}, a, PATH_HANDLE_VALUE},
      {"a key point beats its own tangent end", {1, 0, 0}, a, PATH_HANDLE_VALUE},
      {"a tangent end alone", {30, 0, 0}, a, PATH_HANDLE_RIGHT},
      {"the earlier track wins over a nearer key", {-60, 0, 0}, d, PATH_HANDLE_VALUE},
      {"beyond five pixels", {-40, 0, 0}, nullptr, 0},
  };
  for (const Case& c2 : cases) {
    SCOPED_TRACE(c2.name);
    Vector* value = nullptr;
    int32_t handle = -1;
    Key* hit = Pick(c2.at, &value, &handle);
    EXPECT_EQ(hit, c2.key);
    for (Key* key : {a, b, c, d}) EXPECT_EQ(Marked(key), key == c2.key);
    if (!hit) continue;
    EXPECT_EQ(handle, c2.handle);
    EXPECT_EQ(value, &PSRKeyData::Of(hit)->value);
  }
}

// A press on the path turns an Object drag into a path drag, which has no
// action yet: nothing is recorded and the press is left to picking.
TEST_F(PathHandleTest, APressOnThePathIsNoObjectDrag) {
  AddKey(AddTrack(), {0, 0, 0});
  int32_t x, y;
  At({0, 0, 0}, &x, &y);
  for (int32_t mode : {TOOL_MODE_OBJECT, TOOL_MODE_MODEL}) {
    document.SetToolMode(mode);
    EXPECT_EQ(Drag(testing::Steps(2, -10, 0), 1, x, y), 0);
    EXPECT_EQ(document.GetUndoBuffer()->CanUndo(), 0);
  }
  document.SetToolMode(TOOL_MODE_OBJECT);
  EXPECT_EQ(Drag(testing::Steps(2, -10, 0), 1, x + 20, y), 1);
}

}  // namespace
}  // namespace vorlan
