#pragma once
// The services table handed to every picture module's init.
#include "platform/pictures/picture_format.h"

namespace vorlan {

// Filled once; the same table for the whole run.
const PictureServices* GetPictureServices();

}  // namespace vorlan
