// Viewport, projection, camera store and the small matrix operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "shared/debuglog.h"
#include "support/surface_fixture.h"

namespace {

using CameraTest = DisplayTest;

TEST_F(CameraTest, ViewportsAndTheirProjection) {
  // Edges are left, top, right and bottom as fractions of the 800 x 600 screen. They are cut to
  // whole pixels, not rounded: 599.9 becomes 599, and the vertical scale follows the cut height,
  // 599/600.
  struct Case {
    float f[4];
    int32_t want[4];
    float scaleX, scaleY;
  } cases[] = {
      {{0, 0, 1, 1}, {0, 0, 800, 600}, 1.0f, 1.0f},
      {{0.25f, 0.25f, 0.75f, 0.75f}, {200, 150, 600, 450}, 0.5f, 0.5f},
      {{0, 0, 1, 599.9f / 600.0f}, {0, 0, 800, 599}, 1.0f, 599 * 0.0016666667f},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(DXGLsetViewport(c.f[0], c.f[1], c.f[2], c.f[3], 2000.0f), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ViewParams.viewport[i], c.want[i]);
    EXPECT_FLOAT_EQ(ViewParams.pixelScaleX, c.scaleX);
    EXPECT_FLOAT_EQ(ViewParams.pixelScaleY, c.scaleY);
    EXPECT_EQ(ViewportOrigin[0], c.want[0]);
    EXPECT_EQ(ViewportOrigin[1], c.want[1]);
    const Matrix4& m = ViewMatrices.projection;
    // The focal value is the tangent of half the field of view, so the cotangent is its
    // reciprocal.
    const float fov = 2.0f * std::atan(ViewParams.focal / 1.0f);
    const float cot = std::cos(fov / 2) / std::sin(fov / 2);
    EXPECT_FLOAT_EQ(m.m[0][0], cot);
    // The vertical scale is the horizontal one times width over height, taken from the cut pixel
    // edges: 800/600 in the first case, 800/599 in the third.
    EXPECT_FLOAT_EQ(m.m[1][1], cot / static_cast<float>(c.want[3] - c.want[1]) * static_cast<float>(c.want[2] - c.want[0]));
    // With near 1 and far 2000, depth 1 maps to 0 and depth 2000 maps to 1 after the division by
    // w, which m[2][3] fills from z.
    EXPECT_FLOAT_EQ(m.m[2][2], 2000.0f / 1999.0f);
    EXPECT_FLOAT_EQ(m.m[3][2], -2000.0f / 1999.0f);
    EXPECT_FLOAT_EQ(m.m[2][3], 1.0f);
    EXPECT_EQ(m.m[3][3], 0.0f);
  }
}

TEST_F(CameraTest, ViewportClearsTheBackBufferAndFovDoesNot) {
  DXGLfill(1001, nullptr, 0xFFFFFFFFu);
  ASSERT_EQ(DXGLsetFov(1.0f), 1);
  EXPECT_EQ(TESTrow(1001, 10)[10], 0xFFFFFFFFu);
  EXPECT_NEAR(2.0 * std::atan(1.0) * 180.0 / M_PI, 90.0, 1e-9);
  EXPECT_FLOAT_EQ(ViewMatrices.projection.m[0][0], 1.0f);
  ASSERT_EQ(DXGLsetViewport(0, 0, 1, 1, 5000.0f), 1);
  EXPECT_EQ(TESTrow(1001, 10)[10], 0u);
  EXPECT_EQ(TESTcallsMatching({"DXGLsetFov"}), std::vector<std::string>{"DXGLsetFov(1.00)"});
}

TEST_F(CameraTest, UndefinedProjectionsAreRefused) {
  int logged = 0;
  SYSsetDebugLogSink([&](int, uint32_t, const std::string&) { ++logged; });
  // Whole copies are compared below, so a refused call may not leave even one field or matrix
  // element changed.
  const ViewParamsRec before = ViewParams;
  const Matrix4 proj = ViewMatrices.projection;
  EXPECT_EQ(DXGLsetViewport(0, 0.5f, 1, 0.5f, 100.0f), 0);  // height 0
  EXPECT_EQ(DXGLsetViewport(0, 0, 1, 1, 1.0f), 0);         // far = near
  // A focal of 0 would need the cotangent of a zero angle, which is a division by zero.
  EXPECT_EQ(DXGLsetFov(0.0f), 0);
  EXPECT_EQ(logged, 3);
  EXPECT_EQ(std::memcmp(&before, &ViewParams, sizeof before), 0);
  EXPECT_EQ(std::memcmp(&proj, &ViewMatrices.projection, sizeof proj), 0);
  Matrix4 out;
  EXPECT_EQ(CAMperspective(&out, 5.0f, 5.0f, 1.0f), nullptr);
  EXPECT_EQ(CAMperspective(&out, 1.0f, 2000.0f, 0.5f), &out);
}

TEST_F(CameraTest, RotationAndTransforms) {
  const float angles[3] = {0.3f, -1.1f, 0.7f};  // pitch, yaw, roll
  Matrix4 m;
  CAMrotationYawPitchRoll(&m, angles);
  const double sp = std::sin(0.3), cp = std::cos(0.3), sy = std::sin(-1.1), cy = std::cos(-1.1),
               sr = std::sin(0.7), cr = std::cos(0.7);
  // This is roll, then pitch, then yaw for row vectors. Another order changes the products of
  // sines.
  const double want[3][3] = {{cr * cy + sr * sp * sy, sr * cp, sr * sp * cy - cr * sy},
                             {cr * sp * sy - sr * cy, cr * cp, cr * sp * cy + sr * sy},
                             {cp * sy, -sp, cp * cy}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[r][c], want[r][c], 1e-6) << r << c;
  EXPECT_EQ(m.m[3][3], 1.0f);
  // A row vector times the matrix, computed in place.
  float v[4] = {1.0f, 2.0f, 3.0f, 1.0f};
  // Source and destination are the same array, so all the components must be read before the first
  // is overwritten.
  CAMtransformVec4(v, v, &m);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(v[c], want[0][c] + 2 * want[1][c] + 3 * want[2][c], 1e-5);
  EXPECT_FLOAT_EQ(v[3], 1.0f);
  // The length is 5, hence 0.6 and 0.8.
  float u[4] = {3.0f, 0.0f, 4.0f, 0.0f}, out[4];
  Matrix4 id;
  CAMzeroMatrix(&id);
  for (int i = 0; i < 4; ++i) id.m[i][i] = 1.0f;
  CAMtransformNormalize(out, u, &id);
  EXPECT_FLOAT_EQ(out[0], 0.6f);
  EXPECT_FLOAT_EQ(out[2], 0.8f);
  const float zero[4] = {0, 0, 0, 0};
  // A zero vector has no direction and must give zeros, not NaN. The array still holds the last
  // result, so leaving it unwritten would fail too.
  CAMtransformNormalize(out, zero, &id);
  for (float f : out) EXPECT_EQ(f, 0.0f);
}

TEST_F(CameraTest, CameraAndFocalSurviveAReset) {
  const float at[3] = {1, 2, 3}, angles[3] = {0.5f, 0.25f, 0.125f};
  ASSERT_EQ(DXGLsetCamera(at, 20.0f, angles), 1);
  ASSERT_EQ(DXGLsetFov(0.25f), 1);
  // Taken after the new focal is set, so the reset has to rebuild the projection from 0.25 and not
  // from a default.
  const Matrix4 proj = ViewMatrices.projection;
  ASSERT_EQ(DXGLreset(&TESTvideo(), 800, 600, 32, 0x300), 1);
  EXPECT_EQ(CameraState.position[2], 3.0f);
  EXPECT_EQ(CameraState.distance, 20.0f);
  EXPECT_EQ(CameraState.angles[2], 0.125f);
  EXPECT_EQ(ViewParams.focal, 0.25f);
  EXPECT_EQ(std::memcmp(&proj, &ViewMatrices.projection, sizeof proj), 0);
  // About 28.07 degrees.
  EXPECT_NEAR(2.0 * std::atan(0.25) * 180.0 / M_PI, 28.07, 0.01);
}

}  // namespace
