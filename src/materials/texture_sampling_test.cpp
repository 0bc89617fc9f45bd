#include "materials/texture_sampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "materials/texture_test_support.h"

namespace vorlan {
namespace {
namespace texture_sampling_test {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int32_t kMirror = WRAP_TILE | WRAP_MIRROR;

Rgb Distinct(int32_t x, int32_t y) {
  return Rgb{10 + 40 * x, 5 + 50 * y, 200 - 10 * x - 7 * y};
}

void ExpectColor(const Vector& got, Rgb want, float tolerance, const char* what) {
  EXPECT_NEAR(got.x, want.r / 255.0f, tolerance) << what;
  EXPECT_NEAR(got.y, want.g / 255.0f, tolerance) << what;
  EXPECT_NEAR(got.z, want.b / 255.0f, tolerance) << what;
}

TEST(TextureSamplingTest, WrapFoldsAnyIndexInsideThePicture) {
  struct Case {
    int32_t index, size, flags, want;
  } cases[] = {
      {-1, 8, 0, 0},
      {-1, 8, WRAP_TILE, 7},
      {-1, 8, kMirror, 1},
      {8, 8, 0, 7},
      {8, 8, WRAP_TILE, 0},
      {8, 8, kMirror, 7},
      {-9, 8, WRAP_TILE, 7},
      {23, 8, WRAP_TILE, 7},
      {3, 8, WRAP_MIRROR, 3},
      {-5, 8, WRAP_MIRROR, 0},    // mirror alone clamps
      {17, 8, WRAP_TILE | 4, 1},  // bit 2 changes nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapTexelIndex(c.index, c.size, c.flags), c.want)
        << c.index << " in " << c.size << " flags " << c.flags;
  }
  // The single reflections the filters rely on stay as they were.
  for (int32_t i = -7; i < 16; ++i) {
    const int32_t reflected = i < 0 ? -i : i >= 8 ? 15 - i : i;
    EXPECT_EQ(WrapTexelIndex(i, 8, kMirror), reflected) << i;
  }
  for (int32_t size = 1; size <= 3; ++size) {
    for (int32_t i = -20; i <= 20; ++i) {
      for (int32_t flags : {0, int32_t(WRAP_TILE), kMirror}) {
        const int32_t m = WrapTexelIndex(i, size, flags);
        EXPECT_TRUE(m >= 0 && m < size) << i << " in " << size;
      }
    }
  }
}

// Every filter, wrap rule and coordinate on pictures narrower than the kernels:
// the result lies between the picture's own colours (a read outside would not,
// and ASan would stop it), and a single texel is always returned as it is.
TEST(TextureSamplingTest, TinyPicturesAreReadOnlyInside) {
  const Rgb one{10, 200, 30};
  const Rgb pair[2] = {{0, 100, 250}, {250, 120, 0}};
  TexturePtr single = MakeUniformTexture(1, 1, one);
  TexturePtr twin = MakeTexture(2, 1, [&](int32_t x, int32_t) { return pair[x]; });
  ASSERT_TRUE(single && twin);
  for (BitmapResource* texture : {single.get(), twin.get()}) {
    ASSERT_EQ(BuildMipPyramid(texture), 1);
    ASSERT_EQ(BuildSummedAreaTable(texture), 1);
  }
  for (int32_t filter = 0; filter <= 8; ++filter) {
    for (int32_t wrap : {0, int32_t(WRAP_TILE), kMirror, kMirror | 4}) {
      for (float u = -3.0f; u <= 3.0f; u += 0.25f) {
        for (float v = -3.0f; v <= 3.0f; v += 0.5f) {
          for (float footprint : {0.0f, 0.3f, 0.7f, 4.0f}) {
            const Vector a =
                SampleTexture(*single, u, v, footprint, footprint, wrap, filter, 0.0f, 1.0f);
            ExpectColor(a, one, 1e-5f, "1 x 1");
            const Vector b =
                SampleTexture(*twin, u, v, footprint, footprint, wrap, filter, 0.0f, 1.0f);
            EXPECT_TRUE(b.x >= -1e-6f && b.x <= 250 / 255.0f + 1e-5f &&
                        b.y >= 100 / 255.0f - 1e-5f && b.y <= 120 / 255.0f + 1e-5f)
                << "2 x 1, filter " << filter << " wrap " << wrap << " u " << u;
          }
        }
      }
    }
  }
}

TEST(TextureSamplingTest, PlainFiltersFollowTheirKernels) {
  TexturePtr texture = MakeTexture(4, 4, Distinct);
  ASSERT_TRUE(texture);
  const TexelPlane& plane = texture->Picture();
  const float w = 4.0f - 0.001f;
  // "None" at u = 1 without tile reads the last column.
  ExpectColor(SampleTexture(*texture, 1.0f, 0.0f, 0, 0, 0, TEXTURE_NONE, 0, 1), Distinct(3, 0),
              1e-6f, "none at the edge");
  // "Square" exactly on a texel returns it alone.
  ExpectColor(SampleBilinear(plane, 2.0f, 1.0f, 0), Distinct(2, 1), 1e-6f, "square on a texel");
  // "Circle" at a texel centre gives the neighbours no weight.
  ExpectColor(SampleTexture(*texture, 2.5f / w, 1.5f / w, 0, 0, 0, TEXTURE_CIRCLE, 0, 1),
              Distinct(2, 1), 2e-3f, "circle at a centre");
  // Tile and mirror bring u = 1.25 to 0.75, tile alone to 0.25, no tile to 1.
  const float samples[3][2] = {{0.75f, 1.25f}, {0.25f, 1.25f}, {1.0f, 1.25f}};
  const int32_t wraps[3] = {kMirror, WRAP_TILE, 0};
  for (int32_t i = 0; i < 3; ++i) {
    const Vector direct =
        SampleTexture(*texture, samples[i][0], 0.3f, 0, 0, 0, TEXTURE_SQUARE, 0, 1);
    const Vector wrapped =
        SampleTexture(*texture, samples[i][1], 0.3f, 0, 0, wraps[i], TEXTURE_SQUARE, 0, 1);
    EXPECT_NEAR(direct.x, wrapped.x, 1e-5f) << "wrap " << wraps[i];
  }
  // The alias kernels keep a uniform grey exactly.
  TexturePtr grey = MakeUniformTexture(5, 3, Rgb{77, 77, 77});
  for (int32_t filter : {TEXTURE_ALIAS1, TEXTURE_ALIAS2, TEXTURE_ALIAS3}) {
    for (float u : {0.0f, 0.37f, 0.99f}) {
      ExpectColor(SampleTexture(*grey, u, 0.61f, 0, 0, WRAP_TILE, filter, 0, 1), Rgb{77, 77, 77},
                  1e-5f, "alias on grey");
    }
  }
  EXPECT_EQ(TexelSum(*texture, -1, 0, WRAP_TILE),
            Distinct(3, 0).r + Distinct(3, 0).g + Distinct(3, 0).b);
  EXPECT_EQ(TexelSum(*texture, 9, 9, 0), Distinct(3, 3).r + Distinct(3, 3).g + Distinct(3, 3).b);
}

TEST(TextureSamplingTest, PyramidLevelsAndMeans) {
  struct Case {
    int32_t width, height, levels, lastWidth, lastHeight;
  } cases[] = {
      {256, 256, 7, 2, 2}, {70000, 1, 14, 4, 1}, {5, 1, 1, 2, 1},
      {3, 3, 1, 1, 1},     {2, 2, 0, 2, 2},      {1, 1, 0, 1, 1},
  };
  for (const Case& c : cases) {
    TexturePtr texture = MakeTexture(c.width, c.height, [](int32_t x, int32_t y) {
      return Rgb{(x * 7 + y) % 256, (x * 3) % 256, 9};
    });
    ASSERT_TRUE(texture);
    ASSERT_EQ(BuildMipPyramid(texture.get()), 1);
    const MipPyramid* pyramid = texture->Pyramid();
    EXPECT_EQ(pyramid->levelCount, c.levels) << c.width << " x " << c.height;
    const TexelPlane& last = pyramid->levels[c.levels];
    EXPECT_EQ(last.width, c.lastWidth);
    EXPECT_EQ(last.height, c.lastHeight);
    EXPECT_GT(pyramid->mean.z, 0.0f) << "every picture gets its mean";
  }
  // 5 x 1: texel 0 averages pixels 0 and 1, texel 1 pixels 2 to 4, rounding down.
  const int32_t values[5] = {10, 21, 30, 41, 52};
  TexturePtr row = MakeTexture(5, 1, [&](int32_t x, int32_t) { return Rgb{values[x], 0, 0}; });
  ASSERT_EQ(BuildMipPyramid(row.get()), 1);
  EXPECT_EQ(TexelOf(row->Pyramid()->levels[1], 0, 0).r, 15);
  EXPECT_EQ(TexelOf(row->Pyramid()->levels[1], 1, 0).r, 41);
  // 3 x 3: one texel averaging all nine pixels.
  TexturePtr nine = MakeTexture(3, 3, [](int32_t x, int32_t y) {
    return Rgb{x * 30 + y * 90, 0, 0};
  });
  ASSERT_EQ(BuildMipPyramid(nine.get()), 1);
  EXPECT_EQ(TexelOf(nine->Pyramid()->levels[1], 0, 0).r,
            (3 * (0 + 30 + 60) + 3 * (0 + 90 + 180)) / 9);
}

TEST(TextureSamplingTest, MipFollowsTheFootprint) {
  TexturePtr texture = MakeTexture(16, 8, Distinct);
  ASSERT_EQ(BuildMipPyramid(texture.get()), 1);
  const MipPyramid* pyramid = texture->Pyramid();
  const float u = 0.43f, v = 0.71f;
  // Below one texel: "Square" at u x width, without the edge margin.
  const Vector fine = SampleTexture(*texture, u, v, 0.2f / 16, 0.2f / 8, 0, TEXTURE_MIP, 0, 1);
  const Vector square = SampleBilinear(texture->Picture(), u * 16, v * 8, 0);
  EXPECT_NEAR(fine.x, square.x, 1e-6f);
  // Larger than both sides: the mean colour.
  const Vector wide = SampleTexture(*texture, u, v, 2.0f, 2.0f, 0, TEXTURE_MIP, 0, 1);
  EXPECT_NEAR(wide.x, pyramid->mean.x, 1e-6f);
  // The blur offset and scale widen the footprint.
  const Vector blurred = SampleTexture(*texture, u, v, 0.2f / 16, 0.2f / 8, 0, TEXTURE_MIP, 1, 1);
  EXPECT_NEAR(blurred.x, pyramid->mean.x, 1e-6f);
  // A 1 x 1 red swatch stays red at every distance.
  TexturePtr red = MakeUniformTexture(1, 1, Rgb{255, 0, 0});
  ASSERT_EQ(BuildMipPyramid(red.get()), 1);
  for (float footprint : {0.5f, 1.0f, 10.0f}) {
    ExpectColor(SampleTexture(*red, 0.5f, 0.5f, footprint, 0, 0, TEXTURE_MIP, 0, 1), Rgb{255, 0, 0},
                1e-6f, "red swatch");
  }
  // No footprint falls back to "Square".
  const Vector none = SampleTexture(*texture, u, v, 0, 0, 0, TEXTURE_MIP, 0, 1);
  const Vector plain = SampleTexture(*texture, u, v, 0, 0, 0, TEXTURE_SQUARE, 0, 1);
  EXPECT_EQ(none.x, plain.x);
}

// The texel of global column i on the plane tiled with the texture, every other
// copy mirrored when mirror is set: what a summed-area rectangle covers.
int32_t TiledTexel(int32_t i, int32_t size, bool mirror) {
  const int32_t copy = i >= 0 ? i / size : -((-i + size - 1) / size);
  const int32_t local = i - copy * size;
  return mirror && (copy & 1) ? size - 1 - local : local;
}

TEST(TextureSamplingTest, SummedAreaTableSumsRectangles) {
  const int32_t W = 5, H = 4;
  TexturePtr texture = MakeTexture(W, H, Distinct);
  ASSERT_EQ(BuildSummedAreaTable(texture.get()), 1);
  const SummedAreaTable* table = texture->Table();
  double total[3] = {};
  for (int32_t y = 0; y < H; ++y) {
    for (int32_t x = 0; x < W; ++x) {
      total[0] += Distinct(x, y).r;
      total[1] += Distinct(x, y).g;
      total[2] += Distinct(x, y).b;
    }
  }
  for (int32_t c = 0; c < 3; ++c) {
    EXPECT_EQ(table->totals[c], total[c]);
    EXPECT_EQ(table->Entry(W, W - 1, H - 1, c), total[c]);
  }
  const Vector whole = SampleTexture(*texture, 0.5f, 0.5f, 1.0f, 1.0f, 0, TEXTURE_SAT, 0, 1);
  EXPECT_NEAR(whole.x, total[0] / (W * H * 255.0), 1e-6);

  // Rectangles on texel edges, across the texture's edges, against a plain sum.
  struct Case {
    int32_t x0, x1, y0, y1, wrap;
  } cases[] = {
      {1, 3, 0, 2, 0},           {-2, 2, 1, 3, WRAP_TILE}, {-2, 2, -1, 2, kMirror},
      {3, 7, 2, 5, WRAP_TILE},   {3, 7, 2, 5, kMirror},    {6, 9, 4, 6, kMirror},
      {-7, -4, -3, -1, kMirror},
  };
  for (const Case& c : cases) {
    const bool mirror = (c.wrap & WRAP_MIRROR) != 0;
    double sum = 0;
    for (int32_t y = c.y0; y < c.y1; ++y) {
      for (int32_t x = c.x0; x < c.x1; ++x) {
        sum += Distinct(TiledTexel(x, W, mirror), TiledTexel(y, H, mirror)).r;
      }
    }
    const double want = sum / ((c.x1 - c.x0) * (c.y1 - c.y0) * 255.0);
    const Vector got = SampleSummedArea(*texture, double(c.x0) / W, double(c.y0) / H,
                                        double(c.x1) / W, double(c.y1) / H, c.wrap);
    EXPECT_NEAR(got.x, want, 1e-5)
        << c.x0 << ".." << c.x1 << " x " << c.y0 << ".." << c.y1 << " wrap " << c.wrap;
  }
  // A point is widened to one texel: centred on a texel corner it averages four.
  const Vector corner = SampleSummedArea(*texture, 2.0 / W, 1.0 / H, 2.0 / W, 1.0 / H, 0);
  const double four = Distinct(1, 0).r + Distinct(2, 0).r + Distinct(1, 1).r + Distinct(2, 1).r;
  EXPECT_NEAR(corner.x, four / (4 * 255.0), 1e-5);

  TexturePtr white = MakeUniformTexture(1, 1, Rgb{255, 255, 255});
  ASSERT_EQ(BuildSummedAreaTable(white.get()), 1);
  EXPECT_EQ(white->Table()->Entry(1, 0, 0, 1), 255.0);
}

TEST(TextureSamplingTest, BrokenNumbersSampleInside) {
  TexturePtr texture = MakeTexture(6, 5, Distinct);
  ASSERT_EQ(BuildMipPyramid(texture.get()), 1);
  ASSERT_EQ(BuildSummedAreaTable(texture.get()), 1);
  const float odd[] = {kNaN, kInf, -kInf, 1e30f, -1e30f, 0.5f};
  for (int32_t filter = 0; filter <= 7; ++filter) {
    for (int32_t wrap : {0, int32_t(WRAP_TILE), kMirror}) {
      for (float a : odd) {
        for (float b : odd) {
          const Vector c = SampleTexture(*texture, a, b, b, a, wrap, filter, 0, 1);
          const Vector d = SampleTexture(*texture, 0.5f, 0.5f, 0.1f, 0.1f, wrap, filter, a, b);
          for (const Vector& e : {c, d}) {
            EXPECT_TRUE(e.x >= 0 && e.x <= 1 && e.y >= 0 && e.y <= 1 && e.z >= 0 && e.z <= 1)
                << "filter " << filter << " wrap " << wrap << " " << a << " " << b;
          }
        }
      }
    }
  }
}

TEST(TextureSamplingTest, TexelFloorBoundsTheCoordinateFirst) {
  constexpr int32_t kLimit = 1 << 24;
  struct Case {
    double x;
    int32_t index;
    double fraction;
  } cases[] = {
      {0.25, 0, 0.25},         {-0.25, -1, 0.75},       {-3.0, -3, 0.0},
      {16777215.5, kLimit - 1, 0.5},
      {4.82951e10, kLimit, 0}, {-4.82951e10, -kLimit, 0},
      {1e300, kLimit, 0},      {-kInf, -kLimit, 0},     {kInf, kLimit, 0},
      {kNaN, 0, 0},
  };
  for (const Case& c : cases) {
    double fraction = -1.0;
    EXPECT_EQ(TexelFloor(c.x, &fraction), c.index) << c.x;
    EXPECT_EQ(fraction, c.fraction) << c.x;
  }
}

// Whatever coordinates and footprints a texture tag or a projection gives,
// every filter forms its texel indices inside the picture (run under UBSan,
// a conversion out of range is reported): untiled coordinates beyond the
// picture sample its edge, tiled ones fold, non-finite ones sample the origin.
// Entries are sampled before their pyramid and table exist and after.
TEST(TextureSamplingTest, FarAndBrokenCoordinatesSampleInsideTheirPicture) {
  constexpr float kFar[] = {2.2e8f, -2.2e8f, 1e30f, -1e30f, FLT_MAX, -FLT_MAX, kInf, -kInf, kNaN};
  // The footprints that keep the lookup to about one texel, and wide ones.
  constexpr float kNarrow[] = {0.0f, 1e-4f, kNaN};
  constexpr float kWide[] = {0.3f, 1e30f, kInf, -kInf};
  constexpr float kTop = 1.00001f;
  TexturePtr texture = MakeTexture(220, 5, Distinct);
  ASSERT_NE(texture, nullptr);
  // Where a far coordinate lands: the edge untiled, the fold of a whole even
  // number (0) tiled, the origin when not finite.
  const auto landing = [](float u, int32_t wrap) {
    if (!std::isfinite(u) || (wrap & WRAP_TILE)) return 0.0f;
    return u > 0.0f ? 1.0f : 0.0f;
  };
  for (bool built : {false, true}) {
    if (built) {
      ASSERT_EQ(BuildMipPyramid(texture.get()), 1);
      ASSERT_EQ(BuildSummedAreaTable(texture.get()), 1);
    }
    for (int32_t filter = 0; filter <= 8; ++filter) {
      for (int32_t wrap : {0, 4, int32_t(WRAP_TILE), kMirror, kMirror | 4}) {
        for (float u : kFar) {
          SCOPED_TRACE(::testing::Message() << "built " << built << " filter " << filter << " wrap "
                                            << wrap << " u " << u);
          for (float d : kNarrow) {
            const Vector far = SampleTexture(*texture, u, 0.4f, d, d, wrap, filter, 0, 1);
            const Vector edge = SampleTexture(*texture, landing(u, wrap), 0.4f, d, d, wrap, filter, 0, 1);
            EXPECT_NEAR(far.x, edge.x, 1e-5f) << d;
            EXPECT_NEAR(far.y, edge.y, 1e-5f) << d;
            EXPECT_NEAR(far.z, edge.z, 1e-5f) << d;
            // The same along v.
            const Vector down = SampleTexture(*texture, 0.4f, u, d, d, wrap, filter, 0, 1);
            const Vector side = SampleTexture(*texture, 0.4f, landing(u, wrap), d, d, wrap, filter, 0, 1);
            EXPECT_NEAR(down.x, side.x, 1e-5f) << d;
            EXPECT_NEAR(down.z, side.z, 1e-5f) << d;
          }
          for (float d : kWide) {
            for (const Vector& c : {SampleTexture(*texture, u, u, d, d, wrap, filter, 0, 1),
                                    SampleTexture(*texture, 0.5f, 0.5f, d, d, wrap, filter, u, 1),
                                    SampleTexture(*texture, 0.5f, 0.5f, d, d, wrap, filter, 0, u)}) {
              EXPECT_TRUE(c.x >= 0 && c.x <= kTop && c.y >= 0 && c.y <= kTop && c.z >= 0 && c.z <= kTop)
                  << d << ": " << c.x << " " << c.y << " " << c.z;
            }
          }
        }
      }
    }
  }
}

// The filters' own entry points take any coordinates too.
TEST(TextureSamplingTest, FilterEntryPointsTakeAnyCoordinates) {
  TexturePtr texture = MakeTexture(7, 3, Distinct);
  TexturePtr bare = MakeTexture(7, 3, Distinct);
  ASSERT_EQ(BuildMipPyramid(texture.get()), 1);
  ASSERT_EQ(BuildSummedAreaTable(texture.get()), 1);
  // Far to the right and left of an untiled picture: the edge columns of row 1.
  const Rgb right = Distinct(6, 1), left = Distinct(0, 1);
  const float row = 1.0f / 3.0f;
  ExpectColor(SampleBilinear(texture->Picture(), 4.82951e10f, 1.0f, 0), right, 1e-5f, "bilinear right");
  ExpectColor(SampleBilinear(texture->Picture(), -1e30f, 1.0f, 0), left, 1e-5f, "bilinear left");
  ExpectColor(SampleMipPyramid(*texture, 2.2e8f, row, 1e-6f, 1e-6f, 0), right, 1e-5f, "mip right");
  ExpectColor(SampleMipPyramid(*texture, -kInf, row, 1e-6f, 1e-6f, 0), left, 1e-5f, "mip left");
  ExpectColor(SampleSummedArea(*bare, 2.2e8, row, 2.2e8, row, 0), right, 1e-5f, "no table, right");
  ExpectColor(SampleSummedArea(*texture, -1e300, 0.5, -1e300, 0.5, 0), left, 1e-5f, "table, left");
  ExpectColor(SampleSummedArea(*texture, 1e300, 0.5, kInf, 0.5, 0), right, 1e-5f, "table, right");

  const float oddFloats[] = {4.82951e10f, -4.82951e10f, FLT_MAX, -FLT_MAX, kInf, -kInf, kNaN};
  const double oddDoubles[] = {4.82951e10, -1e300, 1e300, -kInf, kInf, kNaN};
  const auto inside = [](const Vector& c) {
    return c.x >= 0 && c.x <= 1.00001f && c.y >= 0 && c.y <= 1.00001f && c.z >= 0 && c.z <= 1.00001f;
  };
  for (int32_t wrap : {0, int32_t(WRAP_TILE), kMirror}) {
    for (float a : oddFloats) {
      for (float b : oddFloats) {
        EXPECT_TRUE(inside(SampleBilinear(texture->Picture(), a, b, wrap))) << wrap << " " << a << " " << b;
        EXPECT_TRUE(inside(SampleMipPyramid(*texture, a, b, 0.01f, 0.01f, wrap))) << wrap << " " << a << " " << b;
        EXPECT_TRUE(inside(SampleMipPyramid(*bare, a, b, 0.5f, 0.5f, wrap))) << wrap << " " << a << " " << b;
      }
    }
    for (double a : oddDoubles) {
      for (double b : oddDoubles) {
        for (const BitmapResource* entry : {texture.get(), bare.get()}) {
          EXPECT_TRUE(inside(SampleSummedArea(*entry, a, b, a + 1e-3, b + 1e-3, wrap))) << wrap << " " << a << " " << b;
          EXPECT_TRUE(inside(SampleSummedArea(*entry, a, 0.5, b, 0.5, wrap))) << wrap << " " << a << " " << b;
        }
      }
    }
  }
}

TEST(TextureSamplingTest, SampleClearsTheFootprintOfPlainFilters) {
  TexturePtr texture = MakeTexture(4, 4, Distinct);
  for (int32_t filter : {TEXTURE_SQUARE, TEXTURE_MIP}) {
    Vector uvw(0.2f, 0.3f, 0), footprint(0.5f, 0.5f, 0.5f), out;
    texture->Sample(&out, nullptr, filter, 0, 1, &uvw, &footprint, nullptr, 0, 0);
    EXPECT_EQ(footprint.x, filter == TEXTURE_MIP ? 0.5f : 0.0f);
  }
}

}  // namespace texture_sampling_test
}  // namespace
}  // namespace vorlan
