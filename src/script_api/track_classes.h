#pragma once
// The script classes of an object's animation: the TRACK_ constants,
// BaseTrack, SequenceInfo, BaseSequence and BaseKey. They change the live
// scene without undo steps; a sequence or key they destroy (or that undo or a
// replacing key destroys) leaves every instance of it answering nil or 0.
#include <cstdint>

#include "scene/time.h"

namespace vorlan {

class ScriptEngine;

// Registration step 15, in its order; 1, or 0 at the first failure.
int32_t RegisterTrackClasses(ScriptEngine* engine);

// A script's time for a new or moved key or sequence: a twentieth of a frame
// is added, so a value a hair below a frame lands on it, then whole
// milliseconds, then down to the start of the frame.
Time SnapScriptTime(double seconds, int32_t fps);

}  // namespace vorlan
