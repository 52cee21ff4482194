// ScrSnap: the photographed surface, the overlay settings, snapshots into
// either buffer and drawing them back.
#include <cstring>

#include "scene/effects/commands.h"
#include "scene/effects/snapshots.h"
#include "scene/scene_hooks.h"

// Reads a sub-command code and its arguments, then sets a snapshot option, takes a snapshot or
// draws one back. Code 1 takes an index, an operation and a name; other codes take up to five
// integers. All arguments are fetched and the cursor stored before the replay guard may return, so
// the script position advances either way.
void EXEScrSnap(ArgFrame* frame) {
  int32_t code = -1;
  SCRgetInt(frame, &code);
  // A surface the script leaves out stays -1, which SNAPcopyScreen refuses.
  int32_t v[5] = {-1, 0, 0, 0, 0};
  char name[SnapNameSize] = "";
  if (code == 1) {
    SCRgetInt(SCRgetInt(frame, &v[0]), &v[1]);
    SCRgetStr(frame, name, sizeof name);
    ArgCursor = frame->cursor;
  } else {
    EFFfetch(frame, v, 5);
  }
  if (SCRreplayGuard()) return;
  switch (code) {
    case 0: SnapSource = v[0]; break;
    case 1:
      if (v[0] < 0 || v[0] >= SnapOverlayCount) break;
      SnapOverlayOps[v[0]] = static_cast<uint32_t>(v[1]);
      std::memcpy(SnapOverlayNames[v[0]], name, sizeof name);
      break;
    case 16:
      // Steps of 2 x 2 average four samples into each pixel.
      SNAPcopyScreen(ThumbnailBuffer, v[0], SnapWidth, SnapHeight, 2, 2, SnapOverlayOps, SnapOverlayNames);
      if (SceneHooks.snapshotThumbnail)
        if (uint8_t* block = SceneHooks.snapshotThumbnail()) std::memcpy(block, ThumbnailBuffer, SnapBufferSize);
      break;
    case 17: SNAPcopyScreen(SnapBuffer2, v[0], SnapWidth, SnapHeight, 2, 2, SnapOverlayOps, SnapOverlayNames); break;
    case 32: SNAPdraw(v[0], v[1], v[2], ThumbnailBuffer, SnapWidth, SnapHeight); break;
    case 33: SNAPdraw(v[0], v[1], v[2], SnapBuffer2, SnapWidth, SnapHeight); break;
    case 34: SNAPdrawScaled(v[0], v[1], v[2], SnapBuffer2, SnapWidth, SnapHeight, v[3], v[4]); break;
    default: break;
  }
}
