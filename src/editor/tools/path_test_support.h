#pragma once
// Test support of the animation path: the active cube under a parent placed off
// the origin (the path lies in the parent's frame), and position tracks with
// keys one second apart.
#include "editor/tools/tool_test_support.h"
#include "scene/element_factories.h"
#include "scene/tracks/key.h"
#include "scene/tracks/psr_key_data.h"
#include "scene/tracks/sequence.h"
#include "scene/time.h"
#include "scene/tracks/track.h"

namespace vorlan::testing {

class PathTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    parent = MakeCube(1).release();
    document.InsertObject(parent, nullptr, nullptr, 1);
    parent->SetPosition(100, -50, 0);
    cube->Unlink();
    document.InsertObject(cube, parent, nullptr, 0);
    document.SetActiveObject(cube);
  }
  // A key at the next whole second in the track's first sequence (made when
  // there is none), or in a new ten-second sequence after the last with
  // newSequence.
  Key* AddKey(Track* track, Vector value, Vector left = {}, Vector right = {},
              int32_t newSequence = 0) {
    Sequence* sequence = track->GetFirstSequence();
    while (sequence && sequence->GetNext()) sequence = sequence->GetNext();
    if (!sequence || newSequence) {
      // Past the sequences before it.
      if (sequence) keys += 20;
      sequence = AllocSequence(track);
      Time start, end;
      sequence->SetStart(start.SetSeconds(keys));
      sequence->SetEnd(end.SetSeconds(keys + 10));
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
  Track* AddTrack(SceneObject* object = nullptr) {
    Track* track = AllocTrack(TRACK_POSITION);
    EXPECT_NE(track, nullptr);
    (object ? object : cube)->InsertTrack(track, 0);
    return track;
  }
  // Window position of a point of the path.
  void At(const Vector& local, int32_t* x, int32_t* y) {
    Vector screen;
    Pane(0).WorldToScreen(&screen, local.x + 100, local.y - 50, local.z);
    *x = int32_t(screen.x + 0.5f);
    *y = int32_t(screen.y + 0.5f);
  }

  SceneObject* parent = nullptr;
  int32_t keys = 0;
};

}  // namespace vorlan::testing
