// ColFilter and BlurFilter: the filters with the grey and sepia presets and
// the defaults of the arguments a script leaves out.
#include "scene/effects/commands.h"
#include "scene/effects/filters.h"

namespace {

constexpr int32_t Identity[4] = {255, 0, 255, 255};
constexpr int32_t GreyCurves[ColFilterParamCount] = {255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255};
constexpr int32_t SepiaCurves[ColFilterParamCount] = {255, 0, 255, 255, 128, 0, 105, 255, 128, 0, 90, 255};

}  // namespace

void EXEColFilter(ArgFrame* frame) {
  int32_t v[4 + ColFilterParamCount] = {-1, -1, 0, 0};  // destination, source, level, mode, curves
  for (int k = 0; k < ColFilterParamCount; ++k) v[4 + k] = Identity[k % 4];
  EFFfetch(frame, v, 4 + ColFilterParamCount);
  if (SCRreplayGuard()) return;
  const int32_t mode = v[3];
  if (mode == 1)
    DRAWcolFilter(v[0], v[1], v[2], 1, GreyCurves);
  else if (mode == 17)
    DRAWcolFilter(v[0], v[1], v[2], 1, SepiaCurves);
  else
    DRAWcolFilter(v[0], v[1], v[2], mode & 15, v + 4);
}

void EXEBlurFilter(ArgFrame* frame) {
  int32_t v[3 + BlurParamCount] = {0, -1, -1};  // mode, destination, source, parameters
  EFFfetch(frame, v, 1);
  v[3] = v[0] == 3 ? -1 : 0;  // the mask surface of the mask blur
  EFFfetch(frame, v + 1, 2 + BlurParamCount);
  if (SCRreplayGuard()) return;
  DRAWblurFilter(v[0], v[1], v[2], v + 3);
}
