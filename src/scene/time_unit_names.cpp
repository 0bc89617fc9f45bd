/*
 * Keeps four unit texts in one function-local static that starts with English defaults and is
 * filled from string resources. The getters hand out pointers into its buffers, so a later load
 * changes the text behind them.
 */
#include "scene/time_unit_names.h"

#include "platform/os/res_string.h"

namespace vorlan {

namespace {

struct UnitNames {
  char frameLetter[kResStringSize] = "F";
  char secondLetter[kResStringSize] = "S";
  char frames[kResStringSize] = "Frames";
  char seconds[kResStringSize] = "Seconds";
};

UnitNames& Names() {
  static UnitNames names;
  return names;
}

}  // namespace

int32_t LoadTimeUnitNames() {
  UnitNames& names = Names();
  int32_t ok = LoadResString(6043, names.frameLetter);
  // Combining with &= runs the remaining loads even after one has failed.
  ok &= LoadResString(6099, names.secondLetter);
  ok &= LoadResString(6322, names.frames);
  ok &= LoadResString(6321, names.seconds);
  return ok;
}

const char* GetFrameUnitLetter() {
  return Names().frameLetter;
}

const char* GetSecondUnitLetter() {
  return Names().secondLetter;
}

const char* GetFramesUnitName() {
  return Names().frames;
}

const char* GetSecondsUnitName() {
  return Names().seconds;
}

}  // namespace vorlan
