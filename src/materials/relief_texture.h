#pragma once
// The Relief Map command samples its picture through a material channel; this
// hands the channel's binding to the command at start-up.
#include <cstdint>

namespace vorlan {

class ReliefTexture;

// Binds path as a channel texture (searched from the document path): 0 with
// *out, else the channel's error code (-101 for an empty path).
int32_t BindReliefTexture(const char* documentPath, const char* path, ReliefTexture** out);

void InstallReliefTexture();

}  // namespace vorlan
