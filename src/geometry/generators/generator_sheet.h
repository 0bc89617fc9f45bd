#pragma once
// The parameter sheets of the six generator commands: the command's own page
// on its record and the Caps page on the record's cap block.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;

enum GeneratorKind : int32_t {
  GENERATOR_EXTRUDE = 0,
  GENERATOR_LATHE = 1,
  GENERATOR_LOFT = 2,
  GENERATOR_SKIN = 3,
  GENERATOR_PATH = 4,
  GENERATOR_PIPE = 5,
};

// 1 at once while the option dialogs are off; else the sheet's result (0 when
// cancelled, the record then as before).
int32_t RunGeneratorSheet(GeneratorKind kind, Document* document, DialogWindow* parent);

}  // namespace vorlan
