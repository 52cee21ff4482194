// The configuration command's scratch sets and the perceptual volume curve.
// The engine keeps no configuration file: the settings live in registers,
// the global data and the engine words CfgCtrl writes.
#pragma once
#include <cstdint>

#include "script/vm/vm.h"

inline constexpr int CfgSetCount = 4, CfgSetEntries = 16, CfgNameBytes = 256;

// What the configuration screens lay their choices out from; zero at start
// and never saved.
struct CfgSet {
  int32_t first[CfgSetEntries];
  char names[CfgSetEntries][CfgNameBytes];
  int32_t second[CfgSetEntries];
};
extern CfgSet CfgTable[CfgSetCount];

// Attenuation in hundredths of a decibel for a volume setting 0-100:
// -10000 at 0, else 1000 x log2(k / 100) rounded.
inline constexpr int VolumeCurveSize = 101;
extern const int32_t VolumeCurve[VolumeCurveSize];
// The class volume (percent) of a volume setting, clamped to 0-100 first.
int32_t CFGclassVolume(int32_t setting);

// The packed report of which face served face slots 0-2.
int32_t CFGfontReport();

void EXECfgCtrl(ArgFrame* frame);
