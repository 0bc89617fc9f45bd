#include "platform/pictures/picture_modules.h"

namespace vorlan {

// Each module fills its entries here when it lands.
const PictureModule kPictureModules[kPictureModuleCount] = {
    {PICTURE_SLOT_IFF, nullptr},
    {PICTURE_SLOT_TIFF, nullptr},
    {PICTURE_SLOT_TIFF, nullptr},
    {PICTURE_SLOT_BMP, nullptr},
    {PICTURE_SLOT_JPEG, nullptr},
    {PICTURE_SLOT_TARGA, nullptr},
    {PICTURE_SLOT_TARGA, nullptr},
};

const PictureModuleEntries kPictureModuleEntries = {nullptr, nullptr, nullptr};

}  // namespace vorlan
