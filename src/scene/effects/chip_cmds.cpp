// The chip commands: emitters from the three presets, field access, deletion,
// the update on demand and the chip mode.
#include "scene/cells/cmd_support.h"
#include "scene/effects/chips.h"
#include "scene/effects/commands.h"

namespace {

// Field values of one preset; fields not listed stay 0.
struct PresetField {
  int field;
  int32_t value[3];  // kinds 0 (sprites), 1 (streaks), 2 (scatter)
};

// Fields 7 and 9 match in each column, so a particle is set up and stepped by the same type. Field
// 3 of 1 lets the counter run out on every update: kind 1 then tries 32 spawns, the others 2.
constexpr PresetField Presets[] = {
    {2, {1, 1, 1}},        {3, {1, 1, 1}},          {5, {2, 32, 2}},        {6, {250, 100, 400}},
    {7, {2, 3, 4}},        {8, {1, 1, 1}},          {9, {2, 3, 4}},         {15, {70, 70, 70}},
    {18, {45, 45, 45}},    {21, {95, 90, 90}},      {22, {-160, -160, -160}}, {23, {960, 960, 960}},
    {24, {-120, -120, -120}}, {25, {720, 720, 720}}, {26, {-4608, -1536, -4608}}, {27, {4608, 1536, 4608}},
    {28, {-4608, -4608, -4608}}, {29, {1536, 1536, 1536}}, {30, {-4608, -1536, -4608}}, {31, {4608, 1536, 4608}},
    {32, {0x101, 0x101, 0x101}}, {34, {-1536, -1536, 1536}}, {36, {3072, 1536, 1536}}, {37, {-1536, -1536, 1536}},
    {38, {3072, 1536, 1536}}, {49, {768, 0, 768}},   {55, {0x880048, 0, 0x880048}}, {57, {6, 64, -8}},
    {62, {4, 0, 4}},       {64, {6, 0, 4}},         {79, {256, 0, 256}},    {86, {256, 0, 256}},
};

}  // namespace

// Unlisted fields keep their contents, so the record should come fresh from CHIPalloc.
bool CHIPwritePreset(ChipRecord* record, int32_t kind) {
  if (kind < 0 || kind > 2) return false;
  for (const PresetField& p : Presets) record->f[p.field] = p.value[kind];
  return true;
}

void EXEChipMode(ArgFrame* frame) {
  int32_t mode = 0;
  EFFfetch(frame, &mode, 1);
  if (SCRreplayGuard()) return;
  ChipTable.mode = mode;
}

void EXEChipAlloc(ArgFrame* frame) {
  // reg, kind, first cell, cell step, cell end, surface, scale
  int32_t v[7] = {-1, -1, -1, 1, -1, -1, 65536};
  EFFfetch(frame, v, 7);
  if (SCRreplayGuard()) return;
  const int32_t n = CHIPalloc(0);
  if (n) {
    int32_t* f = ChipTable.records[n].f;
    const int32_t kind = v[1];
    // With another kind, such as the default -1, period and table kinds stay 0 and the emitter
    // neither steps nor spawns until EXEChipPrm sets them.
    const bool preset = CHIPwritePreset(&ChipTable.records[n], kind);
    // The end is exclusive and the step is also each particle's cell count: 100, 2, 106 gives
    // particles starting at 100, 102 and 104, the first driving 100 and 101.
    f[11] = v[2];
    f[12] = v[3];
    f[13] = v[4];
    if (kind == 0 || kind == 2) {
      f[95] = v[5];
      f[101] = v[6];
    }
    if (preset) CHIPresetCamera(&ChipTable.records[n]);
  }
  // A full table stores 0 here.
  if (v[0] >= 0) REGset(v[0], n);
}

void EXEChipPrm(ArgFrame* frame) {
  int32_t v[4] = {0, 0, 0, 0};  // chip, field, value, code
  EFFfetch(frame, v, 4);
  if (SCRreplayGuard()) return;
  if (!CHIPlive(v[0]) || v[1] < 0 || v[1] >= ChipFieldCount) return;
  int32_t* field = &ChipTable.records[v[0]].f[v[1]];
  // When SCNapplyCode returns false, the value is a register number that receives the field.
  if (!SCNapplyCode(v[3], field, v[2])) REGset(v[2], *field);
}

void EXEChipDel(ArgFrame* frame) {
  int32_t chip = -1;
  EFFfetch(frame, &chip, 1);
  if (SCRreplayGuard()) return;
  // Chip 0 clears the whole table; the default -1 deletes nothing.
  CHIPdelete(chip);
  SCNrefreshCurrentTask();
}

void EXEChipUpdate(ArgFrame* frame) {
  int32_t n = 0;
  EFFfetch(frame, &n, 1);
  if (SCRreplayGuard()) return;
  for (int32_t i = 0; i < n; ++i) CHIPupdateAll();
  SCNrefreshCurrentTask();
}
