// The star channel shader: hard and soft edges, empty neighbourhoods, stars
// across cell borders, the star's outline and its spike cosine.
#include "materials/shaders/star_shader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "materials/noise/lattice_noise.h"
#include "materials/shaders/channel_shader_test_support.h"
#include "vector_expect.h"

namespace vorlan {
namespace {
namespace star_shader_test {

using test::LiveChannelShader;

const Vector kBackground(1.0f, 1.0f, 1.0f), kStar(0.0f, 0.0f, 0.0f);

bool Is(const Vector& c, const Vector& expected) {
  return c.x == expected.x && c.y == expected.y && c.z == expected.z;
}

// Where the stars are: a cell holds one when its presence noise is at most
// 0.55; its centre lies within the cell give or take a tenth.
bool HasStar(float x, float y) {
  return (LatticeNoise(3.0f * x - 9.5f, 7.5f + 7.0f * y, 0.0f) + 1.0f) / 2.0f <= 0.55f;
}

Vector Centre(float x, float y, float stars) {
  return Vector((x - 0.1f + 0.6f * (LatticeNoise(x + 0.5f, y + 0.5f, 0.0f) + 1.0f)) / stars,
                (y - 0.1f + 0.6f * (LatticeNoise(x + 3.5f, y + 8.5f, 0.0f) + 1.0f)) / stars, 0.0f);
}

// The cell holds a star whose neighbours' stars lie further than distance away.
bool Lonely(float x, float y, float stars, float distance) {
  if (!HasStar(x, y)) return false;
  const Vector centre = Centre(x, y, stars);
  for (int32_t i = -1; i <= 1; ++i) {
    for (int32_t j = -1; j <= 1; ++j) {
      if (!(i || j) || !HasStar(x + float(i), y + float(j))) continue;
      const Vector other = Centre(x + float(i), y + float(j), stars);
      if (std::hypot(other.x - centre.x, other.y - centre.y) <= distance) return false;
    }
  }
  return true;
}

// The distance from (u, v) to the nearest star centre of its cell and the eight
// around it.
float NearestCentre(float u, float v, float stars) {
  const float x = std::floor(u * stars), y = std::floor(v * stars);
  float nearest = 1e9f;
  for (int32_t i = -1; i <= 1; ++i) {
    for (int32_t j = -1; j <= 1; ++j) {
      if (!HasStar(x + float(i), y + float(j))) continue;
      const Vector c = Centre(x + float(i), y + float(j), stars);
      nearest = std::fmin(nearest, std::hypot(u - c.x, v - c.y));
    }
  }
  return nearest;
}

// The angle between an edge and its spike's axis, from the triangle of the
// spike's tip (outer, 0) and the inner corner at pi / points.
TEST(StarShaderTest, SpikeCosineIsTheAngleOfTheEdgeAtTheTip) {
  const struct {
    float points, inner, outer;
  } kCases[] = {
      {7, 0.03f, 0.08f}, {4, 0.1f, 0.3f}, {12, 0.05f, 0.06f}, {5, 0.0f, 0.1f}, {6, 0.2f, 0.1f}};
  for (const auto& c : kCases) {
    const double phi = std::numbers::pi / c.points;
    const double along = c.outer - c.inner * std::cos(phi), across = c.inner * std::sin(phi);
    const double expected = std::fabs(along) / std::hypot(along, across);
    EXPECT_NEAR(StarSpikeCosine(c.points, c.inner, c.outer), expected, 1e-6)
        << c.points << " " << c.inner;
  }
}

TEST(StarShaderTest, ZeroFootprintGivesHardEdgesAFootprintSoftOnes) {
  LiveChannelShader shader(kStarShaderId);
  int32_t covered = 0, soft = 0;
  for (int32_t i = 0; i < 200; ++i) {
    for (int32_t j = 0; j < 200; ++j) {
      const float u = i / 200.0f, v = j / 200.0f;
      const Vector hard = shader.Sample(u, v);
      ASSERT_TRUE(Is(hard, kBackground) || Is(hard, kStar)) << u << "," << v;
      covered += Is(hard, kStar) ? 1 : 0;
      const Vector blurred = shader.Sample(u, v, 0.01f, 0.01f);
      ASSERT_EQ(blurred.x, blurred.z);
      soft += blurred.x > 0.0f && blurred.x < 1.0f ? 1 : 0;
    }
  }
  EXPECT_GT(covered, 400);
  EXPECT_GT(soft, 400);
}

// A star alone in its neighbourhood (one cell per unit): its centre and the
// points just inside its spikes are covered, the points as far out between the
// spikes are not, nor the points just outside its inner corners.
TEST(StarShaderTest, OutlineOfALonelyStar) {
  LiveChannelShader shader(kStarShaderId);
  const float points = 7.0f, inner = 0.03f, outer = 0.08f;
  shader.values[9] = 1.0f;
  int32_t checked = 0;
  for (float x = -20.0f; x < 20.0f && checked < 20; x += 1.0f) {
    for (float y = -20.0f; y < 20.0f && checked < 20; y += 1.0f) {
      if (!Lonely(x, y, 1.0f, 2.5f * outer)) continue;
      const Vector centre = Centre(x, y, 1.0f);
      auto at = [&](float angle, float r) {
        return shader.Sample(centre.x + r * std::cos(angle), centre.y + r * std::sin(angle));
      };
      EXPECT_TRUE(Is(at(0.0f, 0.0f), kStar)) << x << "," << y;
      for (int32_t k = 0; k < int32_t(points); ++k) {
        const float spike = 2.0f * std::numbers::pi_v<float> * float(k) / points;
        const float between = spike + std::numbers::pi_v<float> / points;
        EXPECT_TRUE(Is(at(spike, 0.95f * outer), kStar)) << x << "," << y << " " << k;
        EXPECT_TRUE(Is(at(spike, 1.05f * outer), kBackground)) << x << "," << y << " " << k;
        EXPECT_TRUE(Is(at(between, 0.95f * outer), kBackground)) << x << "," << y << " " << k;
        EXPECT_TRUE(Is(at(between, 0.95f * inner), kStar)) << x << "," << y << " " << k;
        EXPECT_TRUE(Is(at(between, 1.05f * inner), kBackground)) << x << "," << y << " " << k;
      }
      ++checked;
    }
  }
  EXPECT_EQ(checked, 20);
}

// A sample that no star of its cell and the eight around it reaches is colour
// 1 exactly, footprint or not. (The lattice has no cell whose whole
// neighbourhood is empty, so this is how an empty one shows.)
TEST(StarShaderTest, UncoveredSamplesAreColourOne) {
  LiveChannelShader shader(kStarShaderId);
  int32_t uncovered = 0;
  for (int32_t i = 0; i < 300; ++i) {
    for (int32_t j = 0; j < 300; ++j) {
      const float u = i / 150.0f - 1.0f, v = j / 150.0f - 1.0f;
      // Beyond the outer radius and the widest soft edge (0.3 x the footprint).
      if (NearestCentre(u, v, 4.0f) <= 0.08f + 0.006f) continue;
      EXPECT_TRUE(Is(shader.Sample(u, v, 0.01f, 0.01f), kBackground)) << u << "," << v;
      EXPECT_TRUE(Is(shader.Sample(u, v), kBackground)) << u << "," << v;
      ++uncovered;
    }
  }
  EXPECT_GT(uncovered, 10000);
}

// Stars are not cut at cell borders: just either side of a border the colour
// is the same (a star reaching over is found from the neighbouring cell).
TEST(StarShaderTest, StarsReachAcrossCellBorders) {
  LiveChannelShader shader(kStarShaderId);
  shader.values[8] = 0.15f;  // outer radius: more than half a cell
  DeriveStarSpikeCosine(&shader.data);
  const float stars = 4.0f, eps = 1e-5f;
  int32_t across = 0, cut = 0;
  for (int32_t border = 1; border < 40; ++border) {
    for (int32_t k = 0; k < 400; ++k) {
      const float along = k / 400.0f * 10.0f, at = float(border) / stars;
      const Vector pairs[2][2] = {{shader.Sample(at - eps, along), shader.Sample(at + eps, along)},
                                  {shader.Sample(along, at - eps), shader.Sample(along, at + eps)}};
      for (const auto& pair : pairs) {
        if (Is(pair[0], kStar) && Is(pair[1], kStar)) ++across;
        if (!Is(pair[0], pair[1])) ++cut;
      }
    }
  }
  EXPECT_GT(across, 500);
  EXPECT_LT(cut, 20) << "only where an edge happens to meet a border";
}

}  // namespace star_shader_test
}  // namespace
}  // namespace vorlan
