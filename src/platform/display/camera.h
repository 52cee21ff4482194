// Camera and projection state for the particle effects: a viewport on the
// screen, a perspective matrix (row-vector convention) and a stored camera.
#pragma once
#include <cstdint>

struct ViewParamsRec {
  float focal, nearDist, farDist;
  int32_t screenWidth, screenHeight;
  int32_t viewport[4];   // left, top, right, bottom in pixels
  float fractions[4];
  float pixelScaleX, pixelScaleY;
};
extern ViewParamsRec ViewParams;
extern int32_t ViewportOrigin[2];

struct Matrix4 {
  float m[4][4];
};
struct ViewMatricesRec {
  Matrix4 projection;
};
extern ViewMatricesRec ViewMatrices;

struct CameraStateRec {
  float position[4];
  float distance;
  float angles[4];  // x pitch, y yaw, z roll (radians)
};
extern CameraStateRec CameraState;

// Puts the projection state back to its values at process start.
void CAMresetState();

int DXGLsetViewport(float left, float top, float right, float bottom, float farDist);
int DXGLcomputeViewport(float left, float top, float right, float bottom, float farDist);
int DXGLsetFov(float focal);
// DXGLsetFov without its call record (the display reset re-applies it).
int CAMsetFocal(float focal);
int DXGLsetCamera(const float position[3], float distance, const float angles[3]);
int DXGLbuildView(const float position[4], float distance, const float angles[4]);

Matrix4* CAMzeroMatrix(Matrix4* m);
// angles: x pitch, y yaw, z roll.
Matrix4* CAMrotationYawPitchRoll(Matrix4* out, const float angles[3]);
float* CAMtransformVec4(float out[4], const float in[4], const Matrix4* m);
float* CAMtransformNormalize(float out[4], const float in[4], const Matrix4* m);
// Null when the far and near planes or the viewport make it undefined.
Matrix4* CAMperspective(Matrix4* out, float nearDist, float farDist, float fov);
