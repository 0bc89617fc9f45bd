#pragma once
// Pieces the spline and polygon object classes share: the calling object,
// index bounds, point deletion and the value records' constructors.
#include <cstdint>

#include "script_api/api_call.h"

namespace vorlan {

class SceneObject;
class IndexSelection;

// The object of the instance (argument 1) after the count check; null when
// the instance names none or the object is gone.
SceneObject* ApiObject(const ApiCall& c, int32_t count);

inline bool IsIndexIn(int32_t index, int32_t count) {
  return index >= 0 && index < count;
}

// The point selection of the object's first point-selection tag; null without one.
IndexSelection* PointSelectionOf(SceneObject* object);

// Drops the point from the point tag and lets every other tag follow; 0
// without a point tag or when the tag cannot shrink.
int32_t DeleteObjectPoint(SceneObject* object, int32_t index);

// Member of an instance read as a long, or as a real; 0 when missing or no number.
int32_t MemberLong(const ScriptValue& instance, int32_t member);
float MemberReal(const ScriptValue& instance, int32_t member);

// Methods the point-carrying object classes share: UpdateObject (1), the
// point count, point i read and written (nil or 0 outside the points), and
// the point selection (0 without a selection tag or for an index outside the
// points; SelectAllPoints and DeselectAllPoints only need the index to name
// a point).
void UpdateObjectMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc);
void PointCountMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc);
void GetPointMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc);
void SetPointMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc);
void IsPointSelectedMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc);
void IsAnyPointSelectedMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc);
void SelectPointMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc);
void DeselectPointMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc);
void SelectAllPointsMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc);
void DeselectAllPointsMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc);

// The six selection methods in the order the classes register them.
inline constexpr ScriptMethodRow kPointSelectionMethods[] = {
    {"IsPointSelected", IsPointSelectedMethod}, {"IsAnyPointSelected", IsAnyPointSelectedMethod},
    {"SelectPoint", SelectPointMethod},         {"DeselectPoint", DeselectPointMethod},
    {"SelectAllPoints", SelectAllPointsMethod}, {"DeselectAllPoints", DeselectAllPointsMethod},
};

// Constructor of a record class: the instance (checked against className)
// gets each member set by fill(member index, cell), in order; nil when a
// member is missing.
void ConstructRecord(const ApiCall& c, const char* className, int32_t members,
                     void (*fill)(int32_t member, ScriptValue& cell));

// Public members, in order; 1, or 0 at the first failure.
template <size_t N>
int32_t RegisterScriptMembers(ScriptEngine* engine, ScriptClass* cls, const char* const (&names)[N]) {
  for (const char* name : names)
    if (!RegisterScriptMember(engine, name, cls, SE_MEMBER_PUBLIC)) return 0;
  return 1;
}

}  // namespace vorlan
