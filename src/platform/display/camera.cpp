/*
 * Keeps the view settings, the projection matrix and the camera in shared globals, next to the
 * matrix and vector helpers. A viewport or focal change first builds a trial projection from the
 * stored settings; only if that succeeds are the new settings and the matrix stored together, so
 * the two stay in step. Defaults are put in during static initialisation. The camera's position,
 * distance and angles are only stored: no matrix is built from them here.
 */
#include "platform/display/camera.h"

#include <cmath>
#include <cstring>

#include "shared/calllog.h"
#include "shared/debuglog.h"
#include "platform/display/display.h"
#include "shared/arith.h"

ViewParamsRec ViewParams;
int32_t ViewportOrigin[2];
ViewMatricesRec ViewMatrices;
CameraStateRec CameraState;

namespace {

const ViewParamsRec kInitialView = {0.5f, 1.0f, 2000.0f, 800, 600, {0, 0, 800, 600}, {0.0f, 0.0f, 1.0f, 1.0f},
                                    1.0f, 1.0f};

struct ViewInit {
  // Must stay below kInitialView and the globals, since initialisation within a file runs in order
  // of definition.
  ViewInit() { CAMresetState(); }
} viewInit;

// The perspective for a viewport and planes, or false when it is undefined.
bool perspectiveFor(Matrix4* out, float nearDist, float farDist, float fov, const int32_t vp[4]) {
  const float half = fov / 2.0f;
  const float s = std::sin(half);
  const int32_t vw = ARIsub(vp[2], vp[0]), vh = ARIsub(vp[3], vp[1]);
  // Each of these would lead to a division by zero or a NaN. The test comes before `out` is
  // touched, so a refused call leaves the matrix as it was.
  if (s == 0.0f || farDist == nearDist || vh == 0 || !std::isfinite(s)) return false;
  const float c = std::cos(half) / s;
  // Depth runs from 0 at the near plane to 1 at the far plane after the divide by w, which m[2][3]
  // sets to the view depth. At z = farDist, q * (z - nearDist) equals farDist, and divided by w
  // that is 1.
  const float q = farDist / (farDist - nearDist);
  CAMzeroMatrix(out);
  out->m[0][0] = c;
  // The angle is the horizontal one; the vertical scale follows from the viewport's shape, 4/3 of
  // c for 800 by 600.
  out->m[1][1] = c / static_cast<float>(vh) * static_cast<float>(vw);
  out->m[2][2] = q;
  out->m[2][3] = 1.0f;
  out->m[3][2] = -q * nearDist;
  return true;
}

// Focal acts as half the view's width at the near plane: 0.5 at distance 1 makes the horizontal
// scale c equal 2.
float fieldOfView(float focal, float nearDist) { return 2.0f * std::atan(focal / nearDist); }

}  // namespace

void CAMresetState() {
  ViewParams = kInitialView;
  ViewportOrigin[0] = ViewportOrigin[1] = 0;
  perspectiveFor(&ViewMatrices.projection, ViewParams.nearDist, ViewParams.farDist,
                 fieldOfView(ViewParams.focal, ViewParams.nearDist), ViewParams.viewport);
  CameraState = {};
}

// The first four arguments are fractions of the screen for left, top, right and bottom: 0.5 of a
// width of 800 is 400. The origin and pixel scales are left to DXGLsetViewport.
int DXGLcomputeViewport(float f0, float f1, float f2, float f3, float farDist) {
  const float w = static_cast<float>(ViewParams.screenWidth), h = static_cast<float>(ViewParams.screenHeight);
  const int32_t vp[4] = {ARIftoi(w * f0), ARIftoi(h * f1), ARIftoi(w * f2), ARIftoi(h * f3)};
  Matrix4 m;
  if (!perspectiveFor(&m, ViewParams.nearDist, farDist, fieldOfView(ViewParams.focal, ViewParams.nearDist), vp)) {
    SYSdebugLog(0, 0, "Viewport refused: (%d,%d,%d,%d), far %g", vp[0], vp[1], vp[2], vp[3],
                static_cast<double>(farDist));
    return 0;
  }
  ViewParams.fractions[0] = f0;
  ViewParams.fractions[1] = f1;
  ViewParams.fractions[2] = f2;
  ViewParams.fractions[3] = f3;
  std::memcpy(ViewParams.viewport, vp, sizeof vp);
  ViewParams.farDist = farDist;
  ViewMatrices.projection = m;
  return 1;
}

int DXGLsetViewport(float f0, float f1, float f2, float f3, float farDist) {
  if (!DXGLcomputeViewport(f0, f1, f2, f3, farDist)) return 0;
  DXGLfill(BackBufferSlot, nullptr, 0);
  const int32_t* vp = ViewParams.viewport;
  ViewportOrigin[0] = vp[0];
  ViewportOrigin[1] = vp[1];
  // The factors are 1/800 and 1/600, so the scales are relative to an 800 by 600 view: a width of
  // 400 gives 0.5.
  ViewParams.pixelScaleX = static_cast<float>(ARIsub(vp[2], vp[0])) * 0.00125f;
  ViewParams.pixelScaleY = static_cast<float>(ARIsub(vp[3], vp[1])) * 0.0016666667f;
  return 1;
}

int DXGLsetFov(float focal) {
  CALLrecord("DXGLsetFov(%.2f)", static_cast<double>(focal));
  return CAMsetFocal(focal);
}

int CAMsetFocal(float focal) {
  Matrix4 m;
  // Infinity needs its own test: its arctangent is a finite right angle, which perspectiveFor
  // would accept.
  if (focal == 0.0f || !std::isfinite(focal) ||
      !perspectiveFor(&m, ViewParams.nearDist, ViewParams.farDist, fieldOfView(focal, ViewParams.nearDist),
                      ViewParams.viewport)) {
    SYSdebugLog(0, 0, "Focal value %g refused", static_cast<double>(focal));
    return 0;
  }
  ViewParams.focal = focal;
  ViewMatrices.projection = m;
  return 1;
}

int DXGLsetCamera(const float position[3], float distance, const float angles[3]) {
  CALLrecord("DXGLsetCamera(%.1f,%.1f,%.1f,%.1f,%.7f,%.7f,%.1f)", static_cast<double>(position[0]),
             static_cast<double>(position[1]), static_cast<double>(position[2]), static_cast<double>(distance),
             static_cast<double>(angles[0]), static_cast<double>(angles[1]), static_cast<double>(angles[2]));
  // The caller gives three components; the fourth of each vector is carried over from the current
  // state.
  const float p[4] = {position[0], position[1], position[2], CameraState.position[3]};
  const float a[4] = {angles[0], angles[1], angles[2], CameraState.angles[3]};
  return DXGLbuildView(p, distance, a);
}

int DXGLbuildView(const float position[4], float distance, const float angles[4]) {
  // The particle view is the identity; only the camera is kept.
  std::memcpy(CameraState.position, position, sizeof CameraState.position);
  CameraState.distance = distance;
  std::memcpy(CameraState.angles, angles, sizeof CameraState.angles);
  return 1;
}

Matrix4* CAMzeroMatrix(Matrix4* m) {
  std::memset(m, 0, sizeof *m);
  return m;
}

// Angles are in radians: pitch about x, yaw about y, roll about z. For row vectors the roll
// applies first, then pitch, then yaw.
Matrix4* CAMrotationYawPitchRoll(Matrix4* out, const float angles[3]) {
  const float sp = std::sin(angles[0]), cp = std::cos(angles[0]);
  const float sy = std::sin(angles[1]), cy = std::cos(angles[1]);
  const float sr = std::sin(angles[2]), cr = std::cos(angles[2]);
  CAMzeroMatrix(out);
  out->m[0][0] = cr * cy + sr * sp * sy;
  out->m[0][1] = sr * cp;
  out->m[0][2] = sr * sp * cy - cr * sy;
  out->m[1][0] = cr * sp * sy - sr * cy;
  out->m[1][1] = cr * cp;
  out->m[1][2] = cr * sp * cy + sr * sy;
  out->m[2][0] = cp * sy;
  out->m[2][1] = -sp;
  out->m[2][2] = cp * cy;
  out->m[3][3] = 1.0f;
  return out;
}

float* CAMtransformVec4(float out[4], const float in[4], const Matrix4* m) {
  float r[4];  // out may be in
  // The vector is a row multiplied from the left, so row 3 of the matrix holds the translation,
  // scaled by in[3].
  for (int c = 0; c < 4; ++c)
    r[c] = in[0] * m->m[0][c] + in[1] * m->m[1][c] + in[2] * m->m[2][c] + in[3] * m->m[3][c];
  std::memcpy(out, r, sizeof r);
  return out;
}

float* CAMtransformNormalize(float out[4], const float in[4], const Matrix4* m) {
  CAMtransformVec4(out, in, m);
  // The length includes the fourth component: (3, 0, 0, 4) has length 5 and becomes (0.6, 0, 0,
  // 0.8).
  const float len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2] + out[3] * out[3]);
  if (len == 0.0f) return out;  // the zero vector stays zero
  for (int i = 0; i < 4; ++i) out[i] /= len;
  return out;
}

Matrix4* CAMperspective(Matrix4* out, float nearDist, float farDist, float fov) {
  // Uses the current viewport's shape but stores nothing in the view state; null means refused,
  // with `out` unchanged.
  return perspectiveFor(out, nearDist, farDist, fov, ViewParams.viewport) ? out : nullptr;
}
