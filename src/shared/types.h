// Small records shared across subsystems.
#pragma once
#include <cstdint>

// A rectangle with exclusive right and bottom edges.
struct Rect {
  int32_t left, top, right, bottom;
};

// Dates in the field order of the engine's stored records (weekday 0 = Sunday).
struct SysTime {
  uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};
