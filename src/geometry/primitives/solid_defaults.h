#pragma once
// The run-wide parameter records of the five solid commands: the name of the
// new object and the edge length, edited in place by their dialogs.
#include <cstdint>

#include "geometry/polygon/command_defaults.h"
#include "geometry/primitives/solid_shapes.h"

namespace vorlan {

struct SolidDefaults : CommandDefaults {
  float edgeLength;
};

static_assert(sizeof(SolidDefaults) == 36, "a solid's record is the name and one real");

extern SolidDefaults tetrahedronDefaults;
extern SolidDefaults hexahedronDefaults;
extern SolidDefaults octahedronDefaults;
extern SolidDefaults dodecahedronDefaults;
extern SolidDefaults icosahedronDefaults;

SolidDefaults* GetSolidDefaults(SolidKind kind);

// Start values and name of each record.
void FillTetrahedronDefaults(SolidDefaults* record);
void FillHexahedronDefaults(SolidDefaults* record);
void FillOctahedronDefaults(SolidDefaults* record);
void FillDodecahedronDefaults(SolidDefaults* record);
void FillIcosahedronDefaults(SolidDefaults* record);
// The five above.
void FillSolidDefaults();

}  // namespace vorlan
