/*
 * Checks which handle wins when several lie near the pointer, and that the winner's key alone
 * carries the picked mark. Positions are projected to pixels and picked there; marks carry over
 * from case to case, so each pick must also clear the previous one.
 */
#include "editor/tools/path_handle.h"

#include <gtest/gtest.h>

#include "editor/tools/path_test_support.h"
#include "scene/list_node.h"

namespace vorlan {
namespace {
namespace path_handle_test {

class PathHandleTest : public testing::PathTest {
 protected:
  Key* Pick(const Vector& local, Vector** value, int32_t* handle) {
    int32_t x, y;
    At(local, &x, &y);
    return PickPathHandle(&document, cube, x, y, value, handle);
  }
  static bool Marked(Key* key) { return (key->GetFlags() & NODE_PICKED_PATH_KEY) != 0; }
};

TEST_F(PathHandleTest, TheFirstHandleInOrderWinsAndAloneIsMarked) {
  Track* first = AddTrack();
  Key* a = AddKey(first, {0, 0, 0}, {1, 0, 0}, {30, 0, 0});
  Key* b = AddKey(first, {3, 0, 0});
  Track* second = AddTrack();
  Key* c = AddKey(second, {-60, 0, 0});
  // Created last but placed in the first track, this key precedes c in the walk and wins at x =
  // -60, although c lies exactly there.
  Key* d = AddKey(first, {-56, 0, 0});
  // A mark set beforehand shows that the first pick clears it while hitting another key.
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

}  // namespace path_handle_test
}  // namespace
}  // namespace vorlan
