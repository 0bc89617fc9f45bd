#include "geometry/generators/generator_sheet.h"

#include "scene/application.h"

namespace vorlan {

int32_t RunGeneratorSheet(GeneratorKind kind, Document* document, DialogWindow* parent) {
  (void)kind;
  (void)document;
  (void)parent;
  if (!OptionDialogsOn()) return 1;
  return 1;
}

}  // namespace vorlan
