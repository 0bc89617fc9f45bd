#include <cmath>

#include "objects/particles/emitter_object.h"
#include "scene/application.h"

namespace vorlan {

int32_t MaxBirthRate(double lifetimeSeconds) {
  if (!(lifetimeSeconds > 0.001)) return 10000;
  const double rate = std::trunc(50000.0 / (lifetimeSeconds * 0.2));
  return rate > double(kMaxDialogBirthRate) ? kMaxDialogBirthRate : int32_t(rate);
}

int32_t RunEmitterSheet(Document*, DialogWindow*, EmitterDefaults*) {
  if (!OptionDialogsOn()) return 1;
  return 0;
}

}  // namespace vorlan
