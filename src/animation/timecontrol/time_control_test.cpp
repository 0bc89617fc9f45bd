#include "animation/timecontrol/time_control.h"

#include "animation/timecontrol/time_control_test_support.h"

namespace vorlan {
namespace {

using TimeControlTest = testing::TimeControlFixture;

TEST_F(TimeControlTest, Scratch) {
  Sequence* s = AddSequence(AddTrack(Add()), 0, 60);
  AddStraightCurve(s);
  OpenAt(400, 200);
  printf("size %d %d client %d %d margins %d %d %d %d\n", window->Width(), window->Height(), window->clientWidth,
         window->clientHeight, window->marginLeft, window->marginRight, window->marginTop, window->marginBottom);
  SetTimeKeyFlags(s->GetFirstTimeKey(), TIME_KEY_SELECTED);
  Picture().save("/tmp/tc107.png");
}

}  // namespace
}  // namespace vorlan
