// The 8-byte unit of compiled code and of the machine's value stack. Bit 15 of
// the word at bytes 2-3 tells an operand {u16 flags, u16 kind, u32 value} from
// a command {u8 flags, u8 argument count, u16 command index, u32 value}.
#pragma once
#include <cstdint>

struct ScriptOp {
  uint16_t flags;  // operand flags, or command flags (low byte) and count (high byte)
  uint16_t kind;   // operand kind (bit 15 set), or command index
  uint32_t value;
};
static_assert(sizeof(ScriptOp) == 8, "ops are 8 bytes");

enum : uint16_t {
  OpInt = 0x8000,
  OpFloat = 0x8001,
  OpString = 0x8002,       // value: byte offset into the module's string pool
  OpGlobalRef = 0x8010,    // RegisterFile register, integer view
  OpGlobalFloat = 0x8011,  // RegisterFile register read as a float
  OpResult = 0x8020,       // compile-time result marker, never in code
  OpLocalRef = 0x8110,     // task-local register, integer view
  OpLocalFloat = 0x8111,   // task-local register read as a float
};

inline constexpr uint16_t OpFlagPoolString = 0x1;  // operand value is a pool string
inline constexpr uint8_t OpFlagSourceLine = 0x8;   // command value is a source offset

inline bool SCRisOperand(const ScriptOp& op) { return (op.kind & 0x8000) != 0; }
inline int SCRopArgCount(const ScriptOp& op) { return op.flags >> 8; }
inline int SCRopCommandFlags(const ScriptOp& op) { return op.flags & 0xFF; }

inline ScriptOp SCRmakeOperand(uint16_t kind, uint32_t value, uint16_t flags = 0) { return ScriptOp{flags, kind, value}; }
inline ScriptOp SCRmakeCommand(uint16_t index, int argCount, uint32_t value = 0, uint8_t flags = 0) {
  return ScriptOp{static_cast<uint16_t>(flags | ((argCount & 0xFF) << 8)), index, value};
}
