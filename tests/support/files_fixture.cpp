/*
 * Puts the file layer's global state into a known condition before a test and clears it
 * afterwards. TESTuseGameFolder points the engine's folders at one root with a host folder behind
 * it, then drops the remembered folders, mounted archives and resolve probe; FilesTest::SetUp adds
 * the scrambler key and stamp on top. Since all of this is process-wide, it has to be set again
 * for each test.
 */
#include "support/files_fixture.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "shared/environment.h"
#include "platform/files/files.h"
#include "platform/files/scramble_settings.h"
#include "support/fpk_writer.h"

namespace {
void setPath(char* dst, const char* src) {
  std::snprintf(dst, PathSize, "%s", src);
}

int deniedModes = 0;

int deniedAccess(const char* path, int mode) {
  // One shared bit is enough to deny: with W_OK denied, a query for R_OK | W_OK fails as a whole.
  // F_OK is 0, so a plain existence check still reaches access().
  if (mode & deniedModes) {
    errno = EACCES;
    return -1;
  }
  return access(path, mode);
}
}  // namespace

void TESTdenyAccess(int modes) {
  deniedModes = modes;
  SYSsetAccessProbe(modes ? deniedAccess : nullptr);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  const char* old = std::getenv(name);
  // Keeps a variable that was unset apart from one set to an empty string, so the destructor knows
  // whether to unset it.
  had_ = old != nullptr;
  // Copied before the change below, because setenv or unsetenv may invalidate the pointer from
  // getenv.
  if (old) old_ = old;
  if (value) setenv(name, value, 1);
  else unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (had_) setenv(name_.c_str(), old_.c_str(), 1);
  else unsetenv(name_.c_str());
}

void TESTuseGameFolder(const std::string& gameFolder) {
  HostGameFolder = gameFolder;
  HostUserFolder.clear();
  setPath(ModuleFolder, GameRoot);
  setPath(ProgramFolder, GameRoot);
  setPath(CurrentFolder, GameRoot);
  setPath(WritableFolder, GameRoot);
  AltFolder[0] = 0;
  TESTdenyAccess(0);
  FILEforgetFolders();
  FPKunmountAll();
  FILEsetResolveProbe(nullptr);
}

void FilesTest::SetUp() {
  EngineTest::SetUp();
  TESTuseGameFolder(game.str());
  FILEsetKeyMode(0);
  FILEsetKey(ScrambleStartKey);
  FILEsetStampMode(1);
  FILEsetStamp(0, "stamp");
  FileLastError = 0;
}

void FilesTest::TearDown() {
  TESTdenyAccess(0);
  FPKunmountAll();
  FILEsetResolveProbe(nullptr);
  FILEforgetFolders();
  HostGameFolder.clear();
  HostUserFolder.clear();
  EngineTest::TearDown();
}

void FilesTest::put(const std::string& relative, const std::vector<uint8_t>& bytes) {
  const std::string p = host(relative);
  std::filesystem::create_directories(std::filesystem::path(p).parent_path());
  // A failure here only returns from put; the calling test runs on unless it checks for fatal
  // failures.
  ASSERT_TRUE(TESTwriteFile(p, bytes)) << p;
}

void FilesTest::put(const std::string& relative, const std::string& text) { put(relative, TESTbytes(text)); }

std::vector<uint8_t> FilesTest::read(const std::string& hostPath) const {
  // A file that can't be opened gives an empty vector, just as an empty file does.
  std::ifstream in(hostPath, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FilesTest::load(const char* name) {
  uint32_t size = 0;
  void* b = FILEload(name, 1, 0, 0, &size, 0, 0);
  if (!b) return "<" + std::to_string(FileLastError) + ">";
  std::string s(static_cast<char*>(b), size);
  FILEfree(b);
  return s;
}
