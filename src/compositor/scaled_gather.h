// The column gather of the scaled copy: the source pixels of one row at
// precomputed columns. Blocks of eight destination pixels whose sources lie
// within eight consecutive pixels are planned once per call as one load and
// one permutation.
#pragma once
#include <cstdint>
#include <vector>

inline constexpr int GatherBlock = 8;

struct GatherPlan {
  std::vector<int32_t> cols;     // source column of each destination pixel
  std::vector<int32_t> base;     // per block: first source column loaded, -1 when it cannot be one load
  std::vector<int32_t> offsets;  // per block: eight offsets from base
};

// Plans the blocks of `plan.cols` for a source row of `rowWidth` pixels.
void DRAWplanGather(GatherPlan& plan, int64_t rowWidth);

// out[i] = srow[cols[i]] for every destination pixel.
using GatherFn = void (*)(uint32_t* out, const uint32_t* srow, const GatherPlan& plan);
// The planned gather where the processor can run it, else null.
GatherFn DRAWgatherAvx2();
