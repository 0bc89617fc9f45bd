#pragma once
// Reading Wavefront object files (.obj text) into a document through the
// Wavefront file-type hook: vertices and texture vertices go into tables, the
// faces of the current object are collected, and each finished object (at
// usemtl, with "Use Groups" at g and o, and at the end) becomes one polygon
// object holding just the vertices its faces use.
#include <cstdint>

#include "scene/files/file_result.h"

namespace vorlan {

struct FileContext;

// 1 for a path ending in ".obj" (any case) whose head holds no control byte
// that a text file cannot hold.
int32_t RecognizeWavefront(const char* path, const uint8_t* head, int32_t headLength, int32_t user);
// 0; 0 with nothing read when the reader cannot be made; -2 for a missing,
// unreadable or empty file; -7 for a syntax error, a table that cannot grow or a
// short read, keeping the objects finished before. Sets materialsAdded.
FileResult LoadWavefront(FileContext* context);

}  // namespace vorlan
