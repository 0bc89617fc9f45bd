#pragma once
// Heading-pitch-bank angles and axis-angle form of rotations. Left-handed, y up:
// heading turns about y (z towards -x), pitch about x (z towards +y), bank about z;
// bank is applied first, then pitch, then heading. Every subsystem relies on this.
#include "platform/math/dvector.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace vorlan {

// RotY(h) RotX(p) RotZ(b), offset 0.
Matrix& HpbToMatrix(Matrix& out, float h, float p, float b);
// Heading and pitch of a direction, bank 0; the heading lies in -pi/2 ... 3pi/2.
Vector& VectorToHpb(Vector& out, float x, float y, float z);
// Angles of a rotation's axes: heading in [0, 2pi), bank in [0, 2pi].
Vector& AxesToHpb(Vector& out, float v1x, float v1y, float v1z, float v2x, float v2y,
                  float v2z, float v3x, float v3y, float v3z);
Vector& MatrixToHpb(Vector& out, const Matrix& m);

// Heading, pitch and bank of unit axes by arc tangents, precise where
// MatrixToHpb's arc sines and cosines lose up to 3.5e-4 rad (a bank near 0 or
// pi, a heading near a quarter turn, an aim near vertical). Heading and pitch
// aim the third axis. The bank lays the given ones of the first two axes (null
// for one left out) nearest HpbToMatrix's: from both, a frame whose axes lean
// by rounding keeps the bank their level parts hold, where their upward parts
// are only rounding. A third axis whose level length is below `vertical` points
// straight up or down: heading 0 and the whole turn in the bank. Angles in
// atan2's ranges (a half-turn bank +pi in double). False when the given axes hold no bank (they lie along the
// third); the bank is then atan2's of zeros.
bool AxesToHpbPrecise(DVector& out, const DVector* first, const DVector* second,
                      const DVector& third, double vertical);
// The same worked in float, for callers whose stored angles were made so.
bool AxesToHpbPrecise(Vector& out, const Vector* first, const Vector* second,
                      const Vector& third, float vertical);

// Moves the angle by whole turns into [reference - pi, reference + pi) and answers
// angle - reference.
float WrapAngleNear(float reference, float angle);
// Of the new triple and its equivalent (h + pi, pi - p, b + pi), each wrapped near
// the reference, the one that changes less; keyed angles then do not jump by turns.
Vector& HpbNearest(Vector& out, const Vector& reference, const Vector& angles);

// Axis and angle of the normalised axes, in the right-handed sense (callers that
// turn the other way negate the angle); no rotation gives (0, 1, 0) and 0.
void MatrixToAxisAngle(const Matrix& m, Vector& axis, float& angle);
// Rotation about the normalised axis through the origin, turning the way MatrixRotY
// turns about +y; a zero axis gives the identity.
Matrix& AxisAngleToMatrix(Matrix& out, float x, float y, float z, float angle);

}  // namespace vorlan
