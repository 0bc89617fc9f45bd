#pragma once
// The animation path of an object as a spline object, and a spline object as
// the keys of a new position track.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;

// A Hermite spline through the keys of the active object's position track,
// in world space, inserted and made active. 1 when inserted or when there was
// nothing to convert, 0 when refused (no active object or position track).
int32_t PositionTrackToSpline(Document* document, DialogWindow* window);

// A new position track of the active object whose keys follow the spline
// named in the object dialog over the document's whole length, in the frame
// the object's position lives in. 1 when the track was added.
int32_t SplineToPositionTrack(Document* document, DialogWindow* window);

}  // namespace vorlan
