#pragma once
// Byte order of file data. Stored data is big-endian; this machine is little-endian.
#include <cstdint>

namespace vorlan {

// In place: reverse the bytes of each 32-bit / 16-bit value.
void SwapLongs(void* array, int32_t count);
void SwapWords(void* array, int32_t count);
void SwapLongsToStored(void* array, int32_t count);
void SwapWordsToStored(void* array, int32_t count);
// Little-endian file data to native: nothing to do here.
void SwapLongsLE(void* array, int32_t count);
void SwapWordsLE(void* array, int32_t count);

float ReadFloatBE(const void* pointer);
// Copies count 32-bit values, reversing the bytes of each.
void CopySwapLongs(const void* source, void* destination, int32_t count);
// A stored double: low-order 32-bit half first, high-order second, each big-endian.
double ReadDoubleBE(const void* pointer);
void RealsToDoublesBE(const float* floats, void* doublesOut, int32_t count);

}  // namespace vorlan
