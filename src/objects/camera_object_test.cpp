/*
 * Tests the camera record by itself and the camera as a registered object type. Records travel
 * through an in-memory byte stream, so a test can store values that the setter would have clamped
 * and see what reading makes of them. The camera type is registered before a document is asked for
 * its default camera. From then on the focal length is read and set through the scene's own
 * functions, not through the camera class.
 */
#include "objects/camera_object.h"

#include <gtest/gtest.h>

#include <limits>

#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace camera_object_test {

using testing::Bytes;
using testing::ReadFromBytes;
using testing::WrittenBytes;

TEST(CameraObjectTest, FocalClampsByProjection) {
  struct Case {
    int32_t projection;
    float focal, expected;
  };
  for (const Case& c :
       {Case{PROJECTION_CENTRAL, 0.5f, 1.0f}, Case{PROJECTION_CENTRAL, 20000.0f, 10000.0f},
        Case{PROJECTION_PARALLEL, 0.5f, 0.5f}, Case{PROJECTION_PARALLEL, 0.00001f, 0.0001f},
        Case{5, 35.0f, 35.0f}}) {
    CameraInfo info;
    // The projection goes in first because SetFocal takes its lower limit from the projection
    // stored at that moment: 0.5 is raised to 1 under the central one but stays 0.5 under the
    // parallel one.
    info.SetProjection(c.projection);
    info.SetFocal(c.focal);
    EXPECT_FLOAT_EQ(info.GetFocal(), c.expected) << c.projection << " " << c.focal;
  }

  CameraInfo info;
  // In the order focal, front, sharpness, rear. The front distance of 3000 lies beyond both
  // others, so sharpness (1000) and rear (500) are raised to 3000 to keep the three in order.
  const float values[] = {0.5f, 3000.0f, 1000.0f, 500.0f};
  info.SetValues(values);
  float back[4];
  info.GetValues(back);
  EXPECT_FLOAT_EQ(back[0], 1.0f);
  EXPECT_FLOAT_EQ(back[1], 3000.0f);
  EXPECT_FLOAT_EQ(back[2], 3000.0f);
  EXPECT_FLOAT_EQ(back[3], 3000.0f);
}

TEST(CameraObjectTest, RecordStoredFormAndRegistration) {
  CameraInfo info;
  info.focal = 35.0f;
  info.pro = 3;
  info.dof = 2;
  const Bytes written = WrittenBytes([&](DataStream* s) { info.Write(s); });
  ASSERT_EQ(written.size(), 40u);
  // 0x3F is the top byte of 1.0f (0x3F800000), so reals are stored with the most significant byte
  // first.
  EXPECT_EQ(written[4], 0x3F);  // the unused real is written 1.0
  CameraInfo read;
  EXPECT_EQ(ReadFromBytes(written, [&](DataStream* s) { EXPECT_EQ(read.Read(s, 0), 1); }),
            FILE_RESULT_OK);
  EXPECT_FLOAT_EQ(read.focal, 35.0f);
  EXPECT_EQ(read.pro, 3);
  EXPECT_EQ(read.dof, 2);
  // Ten of the forty bytes cut the record short. The failure is looked for in the stream's result,
  // not in what Read returns.
  EXPECT_NE(ReadFromBytes(Bytes(written.begin(), written.begin() + 10),
                          [&](DataStream* s) { read.Read(s, 0); }),
            FILE_RESULT_OK);

  ASSERT_EQ(RegisterCameraType(), 1);
  EXPECT_EQ(RegisterCameraType(), 1);
  Document document;
  ASSERT_EQ(document.CreateDefaultCamera(), 1);
  SceneObject* camera = document.GetDefaultCamera();
  EXPECT_EQ(camera->GetType(), OBJECT_CAMERA);
  EXPECT_FLOAT_EQ(GetCameraFocalLength(camera), 50.0f);
  // Below the central minimum of 1, so the value is clamped and the call still reports success.
  EXPECT_EQ(SetCameraFocalLength(camera, 0.1f), 1);
  EXPECT_FLOAT_EQ(GetCameraFocalLength(camera), 1.0f);
  SceneObject* clone = camera->Clone(0, nullptr, 0);
  ASSERT_NE(clone, nullptr);
  EXPECT_FLOAT_EQ(GetCameraFocalLength(clone), 1.0f);
  clone->Delete(1);
}

// A record whose focal, projection and sharpness are given, the rest default.
Bytes CameraRecord(float focal, int32_t projection, float sharpness = 1000.0f) {
  // The fields are assigned directly, past the clamping setters, so that out-of-range values
  // really reach the bytes.
  CameraInfo info;
  info.focal = focal;
  info.pro = projection;
  info.s_focus = sharpness;
  return WrittenBytes([&](DataStream* s) { info.Write(s); });
}

TEST(CameraObjectTest, StoredFocalsThatWouldDivideByZeroOrAreNoNumberReadClamped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float stored;
    int32_t projection;
    float expected;
  };
  // Numbers out of range go to the nearer limit, while a NaN has no nearer limit and gives the
  // default of 50 under either projection.
  for (const Case& c : {Case{0.0f, PROJECTION_CENTRAL, 1.0f}, Case{-5.0f, PROJECTION_PARALLEL, 0.0001f},
                        Case{nan, PROJECTION_CENTRAL, 50.0f}, Case{nan, PROJECTION_PARALLEL, 50.0f},
                        Case{1e30f, PROJECTION_TOP, 10000.0f}, Case{35.0f, PROJECTION_CENTRAL, 35.0f}}) {
    CameraInfo read;
    EXPECT_EQ(ReadFromBytes(CameraRecord(c.stored, c.projection), [&](DataStream* s) { read.Read(s, 0); }),
              FILE_RESULT_OK);
    EXPECT_EQ(read.focal, c.expected) << c.stored << " " << c.projection;
  }
  // Distances that are no number keep their defaults.
  CameraInfo read;
  ReadFromBytes(CameraRecord(50.0f, PROJECTION_CENTRAL, nan), [&](DataStream* s) { read.Read(s, 0); });
  EXPECT_EQ(read.s_focus, 1000.0f);
  // A negative level reads nothing.
  CameraInfo untouched;
  ReadFromBytes(CameraRecord(35.0f, 1), [&](DataStream* s) { untouched.Read(s, -1); });
  EXPECT_EQ(untouched.focal, 50.0f);
}

}  // namespace camera_object_test
}  // namespace
}  // namespace vorlan
