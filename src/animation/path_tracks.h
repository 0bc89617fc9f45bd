#pragma once
// Tracks that move an object along or toward something: a named spline (5205,
// 5206), inverse kinematics toward a named object (5207), the direction of motion
// (5208) and a named object to face (5209).
#include <cstdint>

#include "animation/object_name_key.h"
#include "animation/track_family.h"

namespace vorlan {

struct Matrix;
struct Vector;

class SplineTrack : public TypedTrack<TRACK_SPLINE, 6141, 1, MOVES_POSITION, 1, EVALUATE_STEPPED> {
 protected:
  void Apply(Document* document, SceneObject* object, Key* key, const float* values) override;
};
class SplineSequence : public TypedSequence<TRACK_SPLINE> {};
// out[0..2]: the named spline's point at the sequence fraction, in the
// coordinates of the animated object's parent.
class SplineKey : public ObjectNameKey<TRACK_SPLINE, 3> {
 public:
  int32_t GetValue(float* out, const Time& time, Key* next, float parameter) override;
  int32_t Edit(DialogWindow* window) override { return EditObjectName(this, &data, window); }
};

class TangentialSplineTrack
    : public TypedTrack<TRACK_TANGENTIAL_SPLINE, 6145, 0, MOVES_POSITION | MOVES_ROTATION, 1, EVALUATE_STEPPED> {
 protected:
  void Apply(Document* document, SceneObject* object, Key* key, const float* values) override;
};
class TangentialSplineSequence : public TypedSequence<TRACK_TANGENTIAL_SPLINE> {};
// As the spline key, then heading, pitch and bank that turn the z axis along the
// curve, the x axis toward the rail (the spline's first child) or level.
class SplineTangentialKey : public ObjectNameKey<TRACK_TANGENTIAL_SPLINE, 6> {
 public:
  int32_t GetValue(float* out, const Time& time, Key* next, float parameter) override;
  int32_t Edit(DialogWindow* window) override { return EditObjectName(this, &data, window); }
};

// Pulls the end of an inverse-kinematics chain toward the named object.
class KinematicTrack : public TypedTrack<TRACK_KINEMATIC, 6148, 2, MOVES_ROTATION, 1, EVALUATE_STEPPED> {
 protected:
  void Apply(Document* document, SceneObject* object, Key* key, const float* values) override;
};
class KinematicSequence : public TypedSequence<TRACK_KINEMATIC> {};
// out[0..2]: the world position of the named object.
class KinematicKey : public ObjectNameKey<TRACK_KINEMATIC, 3> {
 public:
  int32_t GetValue(float* out, const Time& time, Key* next, float parameter) override;
  int32_t Edit(DialogWindow* window) override { return EditObjectName(this, &data, window); }
};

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

// Faces the object along its own motion, banked by the keys' angle.
class AlignToPathTrack : public TypedTrack<TRACK_ALIGN_TO_PATH, 6268, 4, MOVES_ROTATION, 1, EVALUATE_LINEAR> {
 public:
  void Animate(Document* document, SceneObject* object, const Time& time) override;
};
class AlignToPathSequence : public TypedSequence<TRACK_ALIGN_TO_PATH> {};
class AlignToPathKey : public RecordKey<TRACK_ALIGN_TO_PATH, PathAngle, KEY_VALUES_RECORD> {};

// Aims the object's z axis at the named object; the bank stays.
class AlignToObjectTrack
    : public TypedTrack<TRACK_ALIGN_TO_OBJECT, 6269, 4, MOVES_ROTATION, 1, EVALUATE_STEPPED> {
 protected:
  void Apply(Document* document, SceneObject* object, Key* key, const float* values) override;
};
class AlignToObjectSequence : public TypedSequence<TRACK_ALIGN_TO_OBJECT> {};
class AlignToObjectKey : public ObjectNameKey<TRACK_ALIGN_TO_OBJECT, 3> {
 public:
  int32_t GetValue(float* out, const Time& time, Key* next, float parameter) override;
  int32_t Edit(DialogWindow* window) override { return EditObjectName(this, &data, window); }
};

// The object's direction of motion at a document time, from its first position
// track: a half-second look-ahead, shortened at the end of a sequence. (0, 0, 0)
// without a document or position track, or outside every sequence.
Vector& GetPathDirection(Vector& out, SceneObject* object, const Time& time);

// The global matrix of the object's parent; the identity for a first-level object.
Matrix& GetParentGlobalMatrix(Matrix& out, const SceneObject* object);

}  // namespace vorlan
