// Data files read into registers: arbitrary file bytes, plain or in the
// compressed wrapper, with fuzzed destination, count, maximum and offset,
// never write outside the registers they were given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "shared/environment.h"
#include "platform/files/files.h"
#include "script/commands/handlers.h"
#include "script/commands/register_cmds.h"
#include "shared/registers.h"
#include "script/script_op.h"
#include "script/vm/vm.h"
#include "support/fbx_encoder.h"

namespace {

int32_t word(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The folder's path for the exit handler, in storage that no static
// destructor ends before the handler runs.
char FolderPath[4096];

void removeFolder() {
  std::error_code ec;
  if (FolderPath[0]) std::filesystem::remove_all(FolderPath, ec);
}

const std::filesystem::path& gameFolder() {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path d = std::filesystem::temp_directory_path() / ("qarn_regload_" + std::to_string(getpid()));
    std::filesystem::create_directories(d / "Dat");
    std::snprintf(FolderPath, sizeof FolderPath, "%s", d.c_str());
    // libFuzzer and the replay both leave through exit().
    std::atexit(removeFolder);
    // The game folder behind "Q:\GAME", no archives.
    HostGameFolder = d.string();
    HostUserFolder.clear();
    for (char* f : {ModuleFolder, ProgramFolder, CurrentFolder, WritableFolder}) std::strcpy(f, GameRoot);
    AltFolder[0] = 0;
    FILEforgetFolders();
    FPKunmountAll();
    return d;
  }();
  return dir;
}

// Every register outside [from, from + count) must be as it was.
void checkOutside(const std::vector<int32_t>& before, int64_t from, int64_t count) {
  for (int64_t i = 0; i < RegisterCount; ++i)
    if ((i < from || i >= from + count) && RegisterFile[i] != before[static_cast<size_t>(i)]) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 17 || size > (1u << 16)) return 0;
  const uint8_t mode = data[0];
  int32_t dst = word(data + 1), n = word(data + 5);
  const int32_t maxBytes = word(data + 9), offset = word(data + 13);
  std::vector<uint8_t> body(data + 17, data + size);
  if (mode & 2) body = FBXencode(body);
  const char* name = (mode & 1) ? "fz.FBX" : "fz.dat";
  std::ofstream(gameFolder() / "Dat" / name, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));

  // RegLoad's own checks, then the loader with the fuzzed maximum and offset.
  std::vector<int32_t> before(RegisterFile, RegisterFile + RegisterCount);
  int32_t cut = n;
  if (SCRstoreRange(dst, &cut)) {
    SCRloadDatFile(REGbytes(dst), static_cast<uint32_t>(cut) * 4, maxBytes, name, offset);
    checkOutside(before, dst, cut);
  } else {
    SCRloadDatFile(nullptr, 0, maxBytes, name, offset);
  }

  // The command itself, its file name given as a register string.
  REGclearAll();
  std::memcpy(REGbytes(4990), name, std::strlen(name) + 1);
  before.assign(RegisterFile, RegisterFile + RegisterCount);
  ValueStack.entries[0] = SCRmakeOperand(OpInt, static_cast<uint32_t>(dst));
  ValueStack.entries[1] = SCRmakeOperand(OpInt, static_cast<uint32_t>(n));
  ValueStack.entries[2] = SCRmakeOperand(OpInt, 4990);
  ArgFrame frame{0, 3, 0, 0, 0};
  ValueStack.count = 0;
  EXERegLoad(&frame);
  cut = n;
  if (SCRstoreRange(dst, &cut))
    checkOutside(before, dst, cut);
  else
    checkOutside(before, 0, 0);
  REGclearAll();
  return 0;
}

void qarnFuzzSeeds(std::vector<std::vector<uint8_t>>& out) {
  auto seed = [&](uint8_t mode, int32_t dst, int32_t n, int32_t maxBytes, int32_t offset, const std::string& body) {
    std::vector<uint8_t> s(17);
    s[0] = mode;
    std::memcpy(&s[1], &dst, 4);
    std::memcpy(&s[5], &n, 4);
    std::memcpy(&s[9], &maxBytes, 4);
    std::memcpy(&s[13], &offset, 4);
    s.insert(s.end(), body.begin(), body.end());
    out.push_back(s);
  };
  seed(0, 100, 4, 0, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  seed(0, 4998, 10, 0, 3, "abcdefghijklmnop");
  seed(3, 0, 5000, 100, 7, std::string(300, 'x'));
  seed(1, 10, 2, -1, 0, "FBX\x01garbage");
  seed(0, -1, 2, 0, 0, "abc");
  seed(0, 20, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, "abc");
  seed(2, 4999, 1, 2, -5, "hello");
}
