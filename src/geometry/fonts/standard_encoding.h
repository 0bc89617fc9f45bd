#pragma once
// The Type 1 StandardEncoding as the font loader and seac use it.

namespace vorlan {

// Names with their leading "/", "-" for unused codes.
extern const char* const kStandardEncoding[256];

}  // namespace vorlan
