#pragma once
// The Values and Tangents dialog lives above this library; the program installs
// it here at start-up so a Hermite spline point can be edited through it.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;
struct Vector;

// Modal dialog on a value and its two tangents (changed only on OK); 1 for OK.
using TangentsDialogHook = int32_t (*)(Document* document, DialogWindow* parent, Vector* value, Vector* left,
                                       Vector* right, int32_t mode);

// Answers the hook installed before.
TangentsDialogHook SetTangentsDialogHook(TangentsDialogHook hook);
// 0 (cancelled) without a hook.
int32_t CallTangentsDialog(Document* document, DialogWindow* parent, Vector* value, Vector* left, Vector* right);

}  // namespace vorlan
