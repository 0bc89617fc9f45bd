#pragma once
// The Point dialog lives with the managers above this library; they install it
// here at start-up so polygon editing can edit a point through it.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;
struct Vector;

// Modal Point dialog on the coordinates (changed only on OK); 1 for OK.
using PointDialogHook = int32_t (*)(Document* document, DialogWindow* parent, Vector* point);

// Answers the hook installed before.
PointDialogHook SetPointDialogHook(PointDialogHook hook);
// 0 (cancelled) without a hook.
int32_t CallPointDialog(Document* document, DialogWindow* parent, Vector* point);

}  // namespace vorlan
