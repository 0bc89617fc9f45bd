#include "filters/kit/frame_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/math/rotation.h"

namespace vorlan {
namespace {
namespace frame_rules_test {

Matrix Columns(const Vector& x, const Vector& y, const Vector& z) {
  return Matrix(Vector(7.0f, 8.0f, 9.0f), x, y, z);
}

Matrix TurnedAndScaled(const Vector& hpb, const Vector& lengths) {
  Matrix m;
  HpbToMatrix(m, hpb.x, hpb.y, hpb.z);
  m.v1.Scale(lengths.x);
  m.v2.Scale(lengths.y);
  m.v3.Scale(lengths.z);
  m.offset = Vector(7.0f, 8.0f, 9.0f);
  return m;
}

// m times the axes of n (offsets aside).
Matrix Times(const Matrix& m, const Matrix& n) {
  Matrix a = m, b = n, out;
  a.offset = b.offset = Vector();
  return MatrixMul(out, a, b);
}

void ExpectSameAxes(const Matrix& got, const Matrix& want, double tolerance, const char* what) {
  const Vector* g[3] = {&got.v1, &got.v2, &got.v3};
  const Vector* w[3] = {&want.v1, &want.v2, &want.v3};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(g[i]->x, w[i]->x, tolerance) << what << " axis " << i;
    EXPECT_NEAR(g[i]->y, w[i]->y, tolerance) << what << " axis " << i;
    EXPECT_NEAR(g[i]->z, w[i]->z, tolerance) << what << " axis " << i;
  }
}

// A right-handed frame of unit axes at right angles.
void ExpectTurn(const Matrix& m, const char* what) {
  EXPECT_NEAR(Vector::Length(m.v1), 1.0f, 1e-5) << what;
  EXPECT_NEAR(Vector::Length(m.v2), 1.0f, 1e-5) << what;
  EXPECT_NEAR(Vector::Length(m.v3), 1.0f, 1e-5) << what;
  EXPECT_TRUE(IsSquareFrame(m, 1e-5)) << what;
  EXPECT_GT(FrameDeterminant(m), 0.0) << what;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every question about a frame, one row per kind of frame the scenes make.
struct Kind {
  const char* what;
  Matrix m;
  bool flat, mirrored, square, turn;
};
const Kind kKinds[] = {
    {"identity", Columns({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), false, false, true, true},
    {"turned, uneven lengths", TurnedAndScaled({0.7f, -0.4f, 0.1f}, {2, 0.5f, 3}), false, false, true, true},
    {"turned, tiny length", TurnedAndScaled({0.3f, 0.2f, 0.1f}, {1, 1e-3f, 1}), false, false, true, true},
    {"mirrored", TurnedAndScaled({0.5f, 0.3f, 0.2f}, {1, 1, -1}), false, true, true, false},
    {"an axis of length 0", TurnedAndScaled({0.3f, 0.2f, 0.1f}, {0, 1, 1}), true, false, true, false},
    {"three axes in one plane", Columns({1, 0, 0}, {0, 1, 0}, {1, 1, 0}), true, false, false, false},
    {"three turned axes in one plane", Columns({0.6f, 0.8f, 0}, {0, 0, 2}, {1.2f, 1.6f, 3}), true, false, false,
     false},
    {"sheared", Columns({1, 0, 0}, {0.5f, 1, 0}, {0, 0, 1}), false, false, false, false},
    {"sheared and mirrored", Columns({1, 0, 0}, {0.5f, 1, 0}, {0, 0.3f, -2}), false, true, false, false},
    {"leaning as three decimals round", Columns({1, 0, 0}, {0.0012f, 1, 0}, {0, 0, 1}), false, false, false, false},
    // Normalising drops the axis that is no number: nothing leans.
    {"no numbers", Columns({kNaN, 0, 0}, {0, 1, 0}, {0, 0, 1}), true, false, true, false},
};

TEST(FrameRulesTest, EveryKindOfFrameGetsOneAnswer) {
  for (const Kind& k : kKinds) {
    EXPECT_EQ(IsFlatFrame(k.m), k.flat) << k.what;
    EXPECT_EQ(IsMirroredFrame(k.m), k.mirrored) << k.what;
    EXPECT_EQ(IsSquareFrame(k.m), k.square) << k.what;
    EXPECT_EQ(IsTurnWithLengths(k.m), k.turn) << k.what;
  }
  // Read from three decimals, a frame that leans by their rounding is a turn.
  EXPECT_TRUE(IsTurnWithLengths(kKinds[9].m, kThreeDecimalSquare));
  EXPECT_FALSE(IsTurnWithLengths(kKinds[7].m, kThreeDecimalSquare));
  // Of the kinds only the identity is a turn of even lengths; a turned frame
  // scaled evenly is one too.
  for (const Kind& k : kKinds) EXPECT_EQ(IsEvenTurn(k.m), &k == &kKinds[0]) << k.what;
  EXPECT_TRUE(IsEvenTurn(TurnedAndScaled({0.7f, -0.4f, 0.1f}, {2.5f, 2.5f, 2.5f})));
  // Only the identity is unturned; float rounding leaves it so, and the
  // rounding of six decimals does where the frame was read from a file.
  for (const Kind& k : kKinds) EXPECT_EQ(IsUnturned(k.m), &k == &kKinds[0]) << k.what;
  EXPECT_TRUE(IsUnturned(Columns({1, 4e-6f, 0}, {0, 1, -3e-6f}, {0, 0, 1.000005f})));
  const Matrix sixDecimals = Columns({1, 5e-5f, 0}, {0, 0.99995f, 0}, {0, 0, 1});
  EXPECT_FALSE(IsUnturned(sixDecimals));
  EXPECT_TRUE(IsUnturned(sixDecimals, kReadUnturnedFrame));
}

// What a format holds in a frame's place: a turn with lengths (tracks), a
// turn and a stretch along turned axes (VRML 2's scale orientation), a turn
// along the third axis (a light's aim).
TEST(FrameRulesTest, NearestFramesAFormatCanHold) {
  for (const Kind& k : kKinds) {
    if (k.what == std::string("no numbers")) continue;
    Matrix turn, stretchTurn;
    Vector stretch;
    TurnAndStretch(k.m, &turn, &stretchTurn, &stretch);
    ExpectTurn(turn, k.what);
    ExpectTurn(stretchTurn, k.what);
    Matrix lengths;
    MatrixScaling(lengths, stretch);
    Matrix inverse;
    MatrixInvert(inverse, stretchTurn);
    ExpectSameAxes(Times(turn, Times(stretchTurn, Times(lengths, inverse))), k.m, 2e-5, k.what);
    EXPECT_EQ(stretch.x < 0 || stretch.y < 0 || stretch.z < 0, k.mirrored) << k.what;

    const Matrix regular = RegularAxes(k.m);
    EXPECT_FALSE(IsFlatFrame(regular)) << k.what;
    const Matrix nearest = NearestTurnWithLengths(regular);
    EXPECT_TRUE(IsSquareFrame(nearest)) << k.what;
    EXPECT_EQ(nearest.offset.x, 7.0f) << k.what;
    EXPECT_NEAR(Vector::Length(nearest.v2), Vector::Length(regular.v2), 1e-5) << k.what;
    if (k.square && !k.flat) {
      EXPECT_TRUE(MatrixSameBits(nearest, k.m)) << k.what << ": kept as it is";
    }
    if (!k.mirrored) {
      EXPECT_GT(FrameDeterminant(nearest), 0.0) << k.what;
    }

    const Matrix aimed = TurnAlongThirdAxis(k.m);
    ExpectTurn(aimed, k.what);
    Vector z;
    Vector::Normalized(z, regular.v3);
    EXPECT_NEAR(VectorDot(aimed.v3, z), 1.0f, 1e-5) << k.what;
  }
}

// A light under a flattened holder: its frame's axes lie in one plane and the
// regular frame puts the plane's normal in the third axis's place, but the
// light still looks along its own third axis.
TEST(FrameRulesTest, AFlatFrameLooksAlongItsOwnThirdAxis) {
  const Matrix solid = Columns({2, 0, 0}, {1, 1, 0}, {0, 0.6f, 0.8f});
  const Matrix inPlane = Columns({2, 0, 0}, {0, 1, 1}, {0, 0.6f, 0.6f});
  ASSERT_TRUE(IsFlatFrame(inPlane));
  for (const Matrix& m : {solid, inPlane}) {
    const Matrix aimed = TurnAlongThirdAxis(m);
    ExpectTurn(aimed, "flat");
    Vector z;
    Vector::Normalized(z, m.v3);
    EXPECT_NEAR(VectorDot(aimed.v3, z), 1.0f, 1e-5);
  }
  // With no third axis left, the regular frame's stands in.
  const Matrix lost = Columns({1, 0, 0}, {0, 1, 0}, {0, 0, 0});
  EXPECT_NEAR(std::fabs(TurnAlongThirdAxis(lost).v3.z), 1.0f, 1e-6);
}

// A child under p takes PlainUnder(p): p times it is a plain turn.
TEST(FrameRulesTest, PlainUnderMakesTheChainAPlainTurn) {
  for (const Kind& k : kKinds) {
    if (k.flat) continue;
    Matrix own;
    own.offset = Vector(1, 2, 3);
    const Matrix under = PlainUnder(k.m, own);
    EXPECT_EQ(under.offset.y, 2.0f) << k.what;
    EXPECT_TRUE(IsSquareFrame(under, 1e-5)) << k.what;
    const Matrix chain = Times(k.m, under);
    EXPECT_TRUE(IsSquareFrame(chain, 1e-5)) << k.what;
    EXPECT_NEAR(Vector::Length(chain.v1), 1.0f, 1e-5) << k.what;
    EXPECT_NEAR(Vector::Length(chain.v3), 1.0f, 1e-5) << k.what;
  }
}

// Axes of uneven lengths at right angles to their rounding: whichever way the
// rounding leans them, the frame planned under them from one planned before
// is that frame, not one with two axes turned round.
TEST(FrameRulesTest, PlainUnderKeepsTheWaysOfTheOwnAxesWhateverTheRounding) {
  const float lean = 2e-7f;
  const Matrix leanings[] = {Columns({5.4f, lean, 0}, {0, 0.36f, 0}, {0, 0, 7.47f}),
                             Columns({5.4f, -lean, 0}, {0, 0.36f, 0}, {0, 0, 7.47f}),
                             Columns({5.4f, 0, lean}, {0, 0.36f, -lean}, {0, lean, 7.47f}),
                             Columns({5.4f, 0, -lean}, {0, 0.36f, lean}, {0, -lean, 7.47f})};
  const Matrix turned = Columns({0, 0, -1}, {1, 0, 0}, {0, -1, 0});
  for (const Matrix& first : leanings) {
    const Matrix planned = PlainUnder(first, turned);
    for (const Matrix& again : leanings) {
      const Matrix replanned = PlainUnder(again, planned);
      const Vector* a[3] = {&planned.v1, &planned.v2, &planned.v3};
      const Vector* b[3] = {&replanned.v1, &replanned.v2, &replanned.v3};
      for (int32_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(a[k]->x, b[k]->x, 1e-5f) << k;
        EXPECT_NEAR(a[k]->y, b[k]->y, 1e-5f) << k;
        EXPECT_NEAR(a[k]->z, b[k]->z, 1e-5f) << k;
      }
    }
  }
}

TEST(FrameRulesTest, OneLostAxisGivesTheNormalOfTheOthers) {
  int32_t lost = -1;
  Vector normal;
  ASSERT_TRUE(LostAxisNormal(Columns({2, 0, 0}, {0, 0, 0}, {0, 0, 3}), &lost, &normal));
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(normal.y, 1.0f) << "z x x, the cyclic order";
  EXPECT_FALSE(LostAxisNormal(Columns({1, 0, 0}, {0, 0, 0}, {0, 0, 0}), &lost, &normal)) << "two lost";
  EXPECT_FALSE(LostAxisNormal(Columns({1, 0, 0}, {0, 0, 0}, {2, 0, 0}), &lost, &normal)) << "parallel";
  EXPECT_FALSE(LostAxisNormal(Columns({1, 0, 0}, {0, 1, 0}, {1, 1, 0}), &lost, &normal)) << "none exactly zero";
}

// Flat frames get unit axes at right angles in place of the lost ones, turning
// the right way round; frames with an inverse stay as they are.
TEST(FrameRulesTest, RegularAxesReplaceOnlyLostAxes) {
  const float c = std::cos(0.5f), s = std::sin(0.5f);
  const struct {
    Matrix in;
    Matrix expected;
    const char* what;
  } cases[] = {
      {Columns({2, 0, 0}, {0, 3, 0}, {0, 0, -4}), Columns({2, 0, 0}, {0, 3, 0}, {0, 0, -4}), "mirrored, kept"},
      {Columns({1, 0, 0}, {0, 0, 0}, {0, 0, 1}), Columns({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), "y lost"},
      {Columns({c, s, 0}, {-2 * s, 2 * c, 0}, {0, 0, 0}), Columns({c, s, 0}, {-2 * s, 2 * c, 0}, {0, 0, 1}),
       "turned, z lost"},
      {Columns({0, 0, 0}, {0, 5, 0}, {0, 0, 0}), Columns({1, 0, 0}, {0, 5, 0}, {0, 0, 1}), "only y left"},
      {Columns({0, 0, 0}, {0, 0, 0}, {0, 0, 0}), Columns({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), "nothing left"},
      {Columns({1, 0, 0}, {0, 1, 0}, {1, 1, 0}), Columns({1, 0, 0}, {0, 0, -1}, {1, 1, 0}),
       "three axes in one plane: the longest and the next apart stay"},
      {Columns({0, 0, 0}, {-5 * s, 5 * c, 0}, {0, 0, 0}), Columns({c, s, 0}, {-5 * s, 5 * c, 0}, {0, 0, 1}),
       "a turned line keeps its turn"},
  };
  for (const auto& k : cases) {
    const Matrix out = RegularAxes(k.in);
    EXPECT_EQ(out.offset.x, 7.0f) << k.what;
    const Vector* got[3] = {&out.v1, &out.v2, &out.v3};
    const Vector* want[3] = {&k.expected.v1, &k.expected.v2, &k.expected.v3};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(got[i]->x, want[i]->x, 1e-6) << k.what << " axis " << i;
      EXPECT_NEAR(got[i]->y, want[i]->y, 1e-6) << k.what << " axis " << i;
      EXPECT_NEAR(got[i]->z, want[i]->z, 1e-6) << k.what << " axis " << i;
    }
  }
}

// Flattened frames, turned or not: a right-handed unit frame keeping every
// axis that was there.
TEST(FrameRulesTest, CompleteFrameKeepsEveryAxisThatWasThere) {
  struct Case {
    Vector scale, rotation;
  };
  const Case cases[] = {
      {{1, 0, 1}, {}},         {{0, 1, 1}, {}},          {{1, 1, 0}, {}},       {{0, 0, 1}, {}},
      {{0, 0, 0}, {}},         {{1, 0, 1}, {0.5f, 0, 0}}, {{2, 0, 3}, {0.3f, 0.2f, 0.1f}},
      {{-1, 0, 1}, {}},        {{0, 2, 0}, {1, -0.5f, 0.25f}},
  };
  for (const Case& c : cases) {
    Vector u1, u2, u3;
    Matrix r;
    HpbToMatrix(r, c.rotation.x, c.rotation.y, c.rotation.z);
    const Vector* axes[] = {&r.v1, &r.v2, &r.v3};
    const float lengths[] = {c.scale.x, c.scale.y, c.scale.z};
    Vector* out[] = {&u1, &u2, &u3};
    for (int32_t i = 0; i < 3; ++i) {
      Vector scaled;
      Vector::Normalized(*out[i], VectorMulReal(scaled, *axes[i], lengths[i]));
    }
    EXPECT_TRUE(CompleteFrame(u1, u2, u3));
    Vector cross;
    EXPECT_NEAR(VectorDot(VectorCross(cross, u1, u2), u3), 1.0f, 1e-5);
    for (int32_t i = 0; i < 3; ++i) {
      if (lengths[i] == 0.0f) continue;
      Vector kept;
      VectorMulReal(kept, *axes[i], lengths[i] > 0 ? 1.0f : -1.0f);
      EXPECT_NEAR(VectorDot(*out[i], kept), 1.0f, 1e-5) << i;
    }
  }
}

}  // namespace frame_rules_test
}  // namespace
}  // namespace vorlan
