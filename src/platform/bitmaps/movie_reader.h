#pragma once
// Single frames and the length of AVI 1.0 movies: the first video stream,
// with uncompressed or Motion-JPEG frames.
#include <cstdint>

namespace vorlan {

class Bitmap;

// Frame index modulo the stream length (negative counts as 0) into the bitmap
// (Bitmap::SetFromDib): 1, or 0 (no such stream, an empty stream, another codec,
// a frame that cannot be read).
int32_t LoadMovieFrame(const char* path, int32_t frame, Bitmap* bitmap);
// 1 when the file has a video stream: frames = its length, rate = rate / scale
// rounded; 0 (nothing filled) for none, a scale of 0 or an empty stream.
int32_t GetMovieInfo(const char* path, int32_t* frames, int32_t* rate);

}  // namespace vorlan
