/*
 * Holds the one shared instance of each modelling record and puts them all back to their defaults.
 */
#include "geometry/functions/modelling_settings.h"

namespace vorlan {

ResetSystemSettings resetSystemSettings;
ArrangeSettings arrangeSettings;
TransferSettings transferSettings;
DeformSettings deformSettings;
SubdivideSettings subdivideSettings;
MirrorSettings mirrorSettings;
CrumpleSettings crumpleSettings;
WrapSettings wrapSettings;
RandomiseSettings randomiseSettings;
CentreSettings centreSettings;
DuplicateSettings duplicateSettings;
ConvertSettings convertSettings;
OptimiseSettings optimiseSettings;

// A freshly made record carries the initialisers of its struct, so a default is changed in the
// header alone. A new record needs its own line here, or it would keep its last values.
void FillModellingDefaults() {
  resetSystemSettings = ResetSystemSettings();
  arrangeSettings = ArrangeSettings();
  transferSettings = TransferSettings();
  deformSettings = DeformSettings();
  subdivideSettings = SubdivideSettings();
  mirrorSettings = MirrorSettings();
  crumpleSettings = CrumpleSettings();
  wrapSettings = WrapSettings();
  randomiseSettings = RandomiseSettings();
  centreSettings = CentreSettings();
  duplicateSettings = DuplicateSettings();
  convertSettings = ConvertSettings();
  optimiseSettings = OptimiseSettings();
}

}  // namespace vorlan
