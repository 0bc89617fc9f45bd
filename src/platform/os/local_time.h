#pragma once
#include <cstdint>

namespace vorlan {

// Year, month, day, hour, minute, second of the local time; a null out does nothing.
void GetLocalDateTime(int32_t* out);

}  // namespace vorlan
