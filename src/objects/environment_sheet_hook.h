#pragma once
// The Environment property sheet lives with the managers above this library;
// they install it here at start-up.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;
class EnviromentInfo;

// Modal sheet on its own copy of name (32 bytes) and record, both written back on
// OK only; 1 for OK.
using EnvironmentSheetHook = int32_t (*)(Document* document, DialogWindow* parent, char* name,
                                         EnviromentInfo* info);

// Answers the hook installed before.
EnvironmentSheetHook SetEnvironmentSheetHook(EnvironmentSheetHook hook);
// 1 at once while the option dialogs are off; else the sheet's answer. Without an
// installed sheet nothing can be asked, and the values stand as they are (1).
int32_t RunEnvironmentSheet(Document* document, DialogWindow* parent, char* name, EnviromentInfo* info);

}  // namespace vorlan
