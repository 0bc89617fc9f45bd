#pragma once
// Tracks that move an object along or toward something: a named spline (5205,
// 5206), inverse kinematics toward a named object (5207), the direction of motion
// (5208) and a named object to face (5209). They evaluate their keys; what they
// apply comes with the spline and alignment behaviour.
#include <cstdint>

#include "animation/object_name_key.h"
#include "animation/track_family.h"

namespace vorlan {

class SplineTrack : public TypedTrack<TRACK_SPLINE, 6141, 1, MOVES_POSITION, 1, EVALUATE_STEPPED> {};
class SplineSequence : public TypedSequence<TRACK_SPLINE> {};
class SplineKey : public ObjectNameKey<TRACK_SPLINE, 3> {};

class TangentialSplineTrack
    : public TypedTrack<TRACK_TANGENTIAL_SPLINE, 6145, 0, MOVES_POSITION | MOVES_ROTATION, 1, EVALUATE_STEPPED> {};
class TangentialSplineSequence : public TypedSequence<TRACK_TANGENTIAL_SPLINE> {};
class SplineTangentialKey : public ObjectNameKey<TRACK_TANGENTIAL_SPLINE, 6> {};

class KinematicTrack : public TypedTrack<TRACK_KINEMATIC, 6148, 2, MOVES_ROTATION, 1, EVALUATE_STEPPED> {};
class KinematicSequence : public TypedSequence<TRACK_KINEMATIC> {};
class KinematicKey : public ObjectNameKey<TRACK_KINEMATIC, 3> {};

// The bank angle added to the alignment, blended between keys.
struct PathAngle {
  float angle = 0.0f;

  static int32_t GetVersion() { return 0; }
  void Write(DataStream* stream) const { stream->WriteReal(angle); }
  int32_t Read(DataStream* stream, int32_t level) {
    if (level >= 0) stream->ReadReal(&angle);
    return 1;
  }
  static int32_t GetValueCount() { return 1; }
  void GetValues(float* out) const { out[0] = angle; }
};

class AlignToPathTrack : public TypedTrack<TRACK_ALIGN_TO_PATH, 6268, 4, MOVES_ROTATION, 1, EVALUATE_LINEAR> {};
class AlignToPathSequence : public TypedSequence<TRACK_ALIGN_TO_PATH> {};
class AlignToPathKey : public RecordKey<TRACK_ALIGN_TO_PATH, PathAngle, KEY_VALUES_RECORD> {};

class AlignToObjectTrack
    : public TypedTrack<TRACK_ALIGN_TO_OBJECT, 6269, 4, MOVES_ROTATION, 1, EVALUATE_STEPPED> {};
class AlignToObjectSequence : public TypedSequence<TRACK_ALIGN_TO_OBJECT> {};
class AlignToObjectKey : public ObjectNameKey<TRACK_ALIGN_TO_OBJECT, 3> {};

}  // namespace vorlan
