#pragma once
// The built-in element types and file formats: id, registry kind and the memory
// tag of their allocations, in registration order. The registry returns entries in
// this order, so the file formats are asked in it too.
#include <cstdint>

#include "platform/os/type_registry.h"
#include "scene/object_type_ids.h"
#include "scene/tags/tag_type_ids.h"
#include "scene/tracks/track_type_ids.h"

namespace vorlan {

struct BuiltinType {
  int32_t id;
  int32_t kind;
  int32_t memoryTag;  // 0 for hooks
};

// Tracks, sequences and keys share these numbers, in this order.
#define VORLAN_TRACK_FAMILIES(X) \
  X(TRACK_VISIBILITY, 1)         \
  X(TRACK_POSITION, 2)           \
  X(TRACK_SCALE, 3)              \
  X(TRACK_DIRECTION, 4)          \
  X(TRACK_SPLINE, 5)             \
  X(TRACK_TANGENTIAL_SPLINE, 6)  \
  X(TRACK_KINEMATIC, 7)          \
  X(TRACK_ALIGN_TO_PATH, 8)      \
  X(TRACK_ALIGN_TO_OBJECT, 9)    \
  X(TRACK_TEXTURE, 10)           \
  X(TRACK_CAMERA, 11)            \
  X(TRACK_ENVIROMENT, 12)        \
  X(TRACK_LIGHT, 13)             \
  X(TRACK_PULSATE, 14)           \
  X(TRACK_VIBRATE, 15)           \
  X(TRACK_MORPH, 16)             \
  X(TRACK_EXPLOSION, 17)         \
  X(TRACK_WIND, 18)              \
  X(TRACK_MELT, 19)              \
  X(TRACK_TAPER, 20)             \
  X(TRACK_TWIST, 21)             \
  X(TRACK_BEND, 22)              \
  X(TRACK_SHATTER, 23)           \
  X(TRACK_FORMULA, 25)           \
  X(TRACK_PLUGIN, 26)            \
  X(TRACK_BOOLE, 24)

#define VORLAN_TRACK_ROW(id, n) {id, TYPE_TRACK, 925000 + n},
#define VORLAN_SEQUENCE_ROW(id, n) {id + 100, TYPE_SEQUENCE, 925100 + n},
#define VORLAN_KEY_ROW(id, n) {id + 200, TYPE_KEY, 925200 + n},

inline constexpr BuiltinType kBuiltinTypes[] = {
    // File-type hooks before the scene formats that RegisterSceneFormats adds.
    {1000, TYPE_FILEHOOK, 0},
    {1001, TYPE_FILEHOOK, 0},
    {1002, TYPE_FILEHOOK, 0},
    {1003, TYPE_FILEHOOK, 0},
    {1004, TYPE_FILEHOOK, 0},
    {1005, TYPE_FILEHOOK, 0},
    {1006, TYPE_FILEHOOK, 0},
    {1007, TYPE_FILEHOOK, 0},
    {1008, TYPE_FILEHOOK, 0},
    {1009, TYPE_FILEHOOK, 0},
    {1015, TYPE_FILEHOOK, 0},
    // Objects. The foreground and the second FFD share one memory tag.
    {OBJECT_POLYGON, TYPE_OBJECT, 923001},
    {OBJECT_SPLINE, TYPE_OBJECT, 923002},
    {OBJECT_LIGHT, TYPE_OBJECT, 923003},
    {OBJECT_CAMERA, TYPE_OBJECT, 923004},
    {OBJECT_FLOOR, TYPE_OBJECT, 923005},
    {OBJECT_SKY, TYPE_OBJECT, 923006},
    {OBJECT_SPHERE, TYPE_OBJECT, 923007},
    {OBJECT_ENVIROMENT, TYPE_OBJECT, 923008},
    {OBJECT_FOREGROUND, TYPE_OBJECT, 923024},
    {OBJECT_BACKGROUND, TYPE_OBJECT, 923025},
    {OBJECT_LOFT_NURBS, TYPE_OBJECT, 923009},
    {OBJECT_FFD, TYPE_OBJECT, 923010},
    {OBJECT_EXTRUDE_NURBS, TYPE_OBJECT, 923019},
    {OBJECT_LATHE_NURBS, TYPE_OBJECT, 923020},
    {OBJECT_SWEEP_NURBS, TYPE_OBJECT, 923021},
    {OBJECT_BONE, TYPE_OBJECT, 923022},
    {OBJECT_BEZIER_NURBS, TYPE_OBJECT, 923023},
    {OBJECT_SECOND_FFD, TYPE_OBJECT, 923024},
    {OBJECT_EMITTER, TYPE_OBJECT, 923011},
    {OBJECT_DEFLECTOR, TYPE_OBJECT, 923012},
    {OBJECT_GRAVITY, TYPE_OBJECT, 923013},
    {OBJECT_ROTATION, TYPE_OBJECT, 923014},
    {OBJECT_WIND, TYPE_OBJECT, 923015},
    {OBJECT_FRICTION, TYPE_OBJECT, 923016},
    {OBJECT_TURBULENCE, TYPE_OBJECT, 923017},
    {OBJECT_ATTRACTOR, TYPE_OBJECT, 923018},
    {OBJECT_DESTRUCTOR, TYPE_OBJECT, 923026},
    // Tags; the 16-bit index forms only let old documents be read.
    {TAG_POINT, TYPE_TAG, 924001},
    {TAG_TRIANGLE, TYPE_TAG, 924002},
    {TAG_QUADRANGLE, TYPE_TAG, 924003},
    {TAG_EDGE, TYPE_TAG, 924004},
    {TAG_SPLINE_COEFFICIENT, TYPE_TAG, 924005},
    {TAG_ANCHOR, TYPE_TAG, 924006},
    {TAG_SPLINE_LENGTH, TYPE_TAG, 924007},
    {TAG_5640, TYPE_TAG, 924008},
    {TAG_SURFACE_INDEX, TYPE_TAG, 924010},
    {TAG_POINT_SELECTION, TYPE_TAG, 924012},
    {TAG_SMOOTHING, TYPE_TAG, 924013},
    {TAG_DISPLAY, TYPE_TAG, 924014},
    {TAG_KINEMATIC, TYPE_TAG, 924015},
    {TAG_TEXTURE, TYPE_TAG, 924016},
    {TAG_SPLINE_ACTIVE_ELEMENT, TYPE_TAG, 924017},
    {TAG_TANGENT, TYPE_TAG, 924018},
    {TAG_UV, TYPE_TAG, 924019},
    {TAG_ACTIVE_ELEMENT, TYPE_TAG, 924020},
    {TAG_PARTICLE, TYPE_TAG, 924021},
    {TAG_PROTECTION, TYPE_TAG, 924022},
    {TAG_MOTIONBLUR, TYPE_TAG, 924024},
    {TAG_SHADOW, TYPE_TAG, 924025},
    {TAG_UVW, TYPE_TAG, 924026},
    {TAG_URL, TYPE_TAG, 924027},
    {TAG_ACTIVATION, TYPE_TAG, 924028},
    {TAG_TRIANGLE16, TYPE_TAG, 924029},
    {TAG_QUADRANGLE16, TYPE_TAG, 924030},
    {TAG_EDGE16, TYPE_TAG, 924031},
    // Materials.
    {5703, TYPE_MATERIAL, 924200},
    {5705, TYPE_MATERIAL, 924201},
    // Every track before every sequence, keys last.
    VORLAN_TRACK_FAMILIES(VORLAN_TRACK_ROW) VORLAN_TRACK_FAMILIES(VORLAN_SEQUENCE_ROW)
        VORLAN_TRACK_FAMILIES(VORLAN_KEY_ROW)};

#undef VORLAN_TRACK_ROW
#undef VORLAN_SEQUENCE_ROW
#undef VORLAN_KEY_ROW
#undef VORLAN_TRACK_FAMILIES

inline constexpr int32_t kBuiltinTypeCount =
    int32_t(sizeof kBuiltinTypes / sizeof kBuiltinTypes[0]);
static_assert(kBuiltinTypeCount == 11 + 27 + 28 + 2 + 3 * 26);

// The row of the id under the kind, or -1.
constexpr int32_t FindBuiltinType(int32_t kind, int32_t id) {
  for (int32_t i = 0; i < kBuiltinTypeCount; ++i) {
    if (kBuiltinTypes[i].id == id && kBuiltinTypes[i].kind == kind) return i;
  }
  return -1;
}

// The memory tag of a built-in type; a compile error for one not in the table.
template <int32_t Kind, int32_t Id>
constexpr int32_t BuiltinMemoryTag() {
  constexpr int32_t row = FindBuiltinType(Kind, Id);
  static_assert(row >= 0, "not a built-in type");
  return kBuiltinTypes[row].memoryTag;
}

}  // namespace vorlan
