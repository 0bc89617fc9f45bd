#pragma once
// A registered file format; the record itself is the platform layer's, whose
// picture formats register theirs before the scene exists.
#include "platform/os/file_type_hook.h"
#include "scene/files/file_result.h"
