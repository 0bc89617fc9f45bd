#pragma once
// The Name dialog lives with the managers above this library; they install it
// here at start-up so object types can rename through it.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;

// Modal Name dialog on name (32 bytes, changed only on OK); 1 for OK.
using NameDialogHook = int32_t (*)(Document* document, DialogWindow* parent, char* name);

// Answers the hook installed before.
NameDialogHook SetNameDialogHook(NameDialogHook hook);
// 0 without a hook.
int32_t CallNameDialog(Document* document, DialogWindow* parent, char* name);

}  // namespace vorlan
