#pragma once
// What a frame (a matrix's three axes, the offset aside) is, and the nearest
// thing a format can hold in its place: one answer, with one set of
// tolerances, for every reader and writer.
#include "platform/math/matrix.h"

namespace vorlan {

// Volume of the axes over the product of their lengths at or below which a
// frame is flat: float rounding of a frame with a lost axis stays below.
constexpr double kFlatFrame = 1e-6;
// Largest product of two unit axes that still stand at right angles in a
// frame computed in floats.
constexpr double kSquareFrame = 2e-6;
// The same for frames read from files in three decimals: rounding each
// component by 0.0005 leans unit axes by up to about 0.0015.
constexpr double kThreeDecimalSquare = 0.002;
// Largest difference of an axis component from the identity's in a frame with
// no turn and no scale, computed in floats (what is left of a matrix once its
// own turn and scale are taken out).
constexpr double kUnturnedFrame = 1e-5;
// The same for a frame composed from numbers read from a file (an axis and
// angle in six decimals, other programs' in fewer).
constexpr double kReadUnturnedFrame = 1e-4;

// Determinant of the axes, in doubles.
double FrameDeterminant(const Matrix& m);
// The cofactors of a (c[i][j] for row i, column j) and its determinant.
double Cofactors(const double a[3][3], double c[3][3]);
// A frame's axes inverted in double (the transposed cofactors over the
// determinant), to take points and axes into the frame with one rounding.
struct AxesInverse {
  explicit AxesInverse(const Matrix& frame);
  // The axes span a volume: a finite determinant other than 0.
  bool Valid() const;
  // The inverse times (x, y, z), in double; rounded once to floats.
  void IntoDouble(double x, double y, double z, double out[3]) const;
  Vector Into(double x, double y, double z) const;

  double c[3][3];
  double det;
};

// The axes span no volume (an axis of length 0, or three in one plane), or
// are no numbers: no inverse means anything.
bool IsFlatFrame(const Matrix& m);
// Not flat, and the axes turn the wrong way round (a reflection).
bool IsMirroredFrame(const Matrix& m);
// Every two axes of length stand at right angles within the tolerance
// (products of the unit axes); a sheared frame is not square.
bool IsSquareFrame(const Matrix& m, double tolerance = kSquareFrame);
// A turn with axis lengths: not flat, not mirrored, square.
bool IsTurnWithLengths(const Matrix& m, double tolerance = kSquareFrame);
// A turn with axis lengths all within the tolerance of the longest's: under
// such a frame any turn is a turn with lengths.
bool IsEvenTurn(const Matrix& m, double tolerance = kSquareFrame);
// Each axis within the tolerance of the identity's in every component (the
// offset aside): no turn, no scale.
bool IsUnturned(const Matrix& m, double tolerance = kUnturnedFrame);

// Makes unit axes u1, u2, u3 a right-handed frame when some of them are no
// unit vectors (an axis of length 0): a missing axis is the cross product of
// the two others; when only one is left, the next comes as near its own
// direction as it can, so an unturned flat object stays unturned; none left
// gives the identity's axes. False when all three were unit vectors (they stay).
bool CompleteFrame(Vector& u1, Vector& u2, Vector& u3);
// The unit axes of a frame, a flat frame's lost axes completed: the longest
// axis and the next that stands apart from it stay, the rest is made up as
// CompleteFrame does (with two directions left the third is lost even where it
// has a length). True when the frame was flat.
bool UnitAxes(const Matrix& m, Vector u[3]);
// The matrix of a flattened object (scale 0 on an axis, or axes in one plane)
// has no inverse and no turn of its own. A unit axis at right angles takes the
// lost one's place, as UnitAxes gives it, keeping the turn of the axes where
// the others allow it: the inverse then brings points of the flat object into
// its frame unchanged in its plane, and the axes give the turn the object
// shows. A matrix with an inverse is given back as it is.
Matrix RegularAxes(const Matrix& m);
// When exactly one axis is exactly zero: its index and the unit normal of the
// other two (false when they are parallel, or no axis or several are zero).
bool LostAxisNormal(const Matrix& m, int32_t* lost, Vector* normal);

// The nearest turn to the unit axes, with the axes' lengths: the frame a
// reader composing position, turn and lengths can hold. A square frame comes
// back as it is; a mirrored one is not turned round.
Matrix NearestTurnWithLengths(const Matrix& m);
// A right-handed turn whose third axis is the frame's (its second as near the
// frame's as it stands at right angles), offset kept: where a light or camera
// looks along its z axis. A flat frame looks along its own third axis where
// that has a length, else along the regular frame's.
Matrix TurnAlongThirdAxis(const Matrix& m);
// The frame as turn x stretchTurn x stretch x stretchTurn inverted (turns
// right-handed, offsets 0): a stretch below 0 is a mirror, 0 a lost axis. Any
// frame has this form, shears included.
void TurnAndStretch(const Matrix& m, Matrix* turn, Matrix* stretchTurn, Vector* stretch);
// Heading, pitch and bank of a turn (unit axes) whose HpbToMatrix gives the
// turn back to float precision, where MatrixToHpb's arc sines and cosines
// lose up to 3.5e-4 rad near a bank or heading of 0 or a quarter turn.
Vector TurnToHpb(const Matrix& turn);
// The node frame under the parent's frame p that makes p times it a plain
// turn: with p = U S V^T, the turn V with axis lengths 1 / S. Its axes stand
// at right angles, so a track holds it. Of the ways V's axes may point, those
// nearest own's axes; the offset is own's.
Matrix PlainUnder(const Matrix& p, const Matrix& own);

// Heading, pitch and bank of a frame whose axes may have lengths and lean as
// a file's rounding leaves them: heading and pitch aim the third axis, and the
// bank lays the first two nearest the frame's. Near an aim straight up or
// down the first two axes' upward parts, from which MatrixToHpb and TurnToHpb
// take the bank, are rounding; their level parts hold it. Angles within whole
// turns of MatrixToHpb's.
Vector FrameToHpb(const Matrix& m);

}  // namespace vorlan
