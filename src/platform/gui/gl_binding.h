#pragma once
// The process's OpenGL binding: a test context is made at start, and OpenGL
// counts as available only when it was made, every entry point the drawing
// uses resolved, and contexts may be used from the view-drawing thread. Without
// it every window draws in software, and nobody is told.
#include <cstdint>

class QSurfaceFormat;

namespace vorlan {

// Start-up step: binds once; later calls keep the first answer.
void LoadOpenGL();
// Teardown step: forgets the binding.
void FreeOpenGL();
// 1 when the binding is complete.
int32_t IsOpenGLAvailable();

// The entry points the drawing calls, in the order they are looked up.
inline constexpr int32_t kGlEntryPointCount = 15;
extern const char* const kGlEntryPoints[kGlEntryPointCount];
// Looks every entry point up in order: 1, or 0 at the first one missing.
using GlResolver = bool (*)(const char* name, void* user);
int32_t ResolveGlEntryPoints(GlResolver resolve, void* user);

// The pixel format windows ask for: double buffered, RGBA at the display depth,
// 32 depth bits, compatibility profile.
QSurfaceFormat GlPixelFormat();

}  // namespace vorlan
