#pragma once
// Turns the sample lines of one pixel row into output pixels with the
// context's antialiasing kernel.
#include <cstdint>

namespace vorlan {

struct RenderContext;

// Filters pixel row a of the region from the ring of sample rows into the output
// picture, its alpha and depth channels and the glow image's intensity bytes,
// then asks the output window to redraw the row. With antialiasing None the
// line loop wrote the pixels itself and only the redraw is sent.
void DownsampleRow(RenderContext* context, int32_t a);

}  // namespace vorlan
