// The lookup and blur rows of each path.
#include "compositor/table_pipeline.h"

TableRowSet DRAWtableRowsFor(DrawPath path) {
  switch (path) {
    case DrawPath::Sse2: return DRAWtableRowsSse2();
    case DrawPath::Avx2: return DRAWtableRowsAvx2();
    default: return {nullptr, nullptr, 0};
  }
}
