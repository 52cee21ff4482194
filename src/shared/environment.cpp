#include "shared/environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>


int32_t OsVersionCode;
int32_t UnicodeMode;
int32_t DesktopBpp, DesktopWidth, DesktopHeight;
char ModuleFolder[PathSize];
char ProgramFolder[PathSize];
char CurrentFolder[PathSize];
char WritableFolder[PathSize];
char AltFolder[PathSize];
std::string HostGameFolder;
std::string HostUserFolder;

namespace {
void setPath(char* dst, const char* src) {
  if (dst == src) return;
  size_t n = std::strlen(src);
  if (n > PathSize - 1) n = PathSize - 1;
  std::memmove(dst, src, n);
  dst[n] = 0;
}
}  // namespace

std::string HOSTdefaultUserFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data == '/') return std::string(data) + "/qarn";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share/qarn";
}

int PATHclearAltFolders() {
  AltFolder[0] = 0;
  return 1;
}

int SYSinitEnvironment() {
  struct stat st;
  if (HostGameFolder.empty() || stat(HostGameFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "qarn: the game folder \"%s\" does not exist or is not a folder\n", HostGameFolder.c_str());
    return 0;
  }
  // Engine text stays Shift-JIS inside; it is converted only at the OS boundary.
  UnicodeMode = 0;
  OsVersionCode = 0x30501;
  setPath(ModuleFolder, GameRoot);
  setPath(ProgramFolder, ModuleFolder);
  if (!PATHclearAltFolders()) return 0;
  setPath(CurrentFolder, ProgramFolder);

  // A read-only game folder (a disc, a system install) writes to the user's folder.
  if (access(HostGameFolder.c_str(), W_OK) == 0) {
    setPath(WritableFolder, GameRoot);
    HostUserFolder.clear();
  } else {
    setPath(WritableFolder, UserRoot);
    HostUserFolder = HOSTdefaultUserFolder();
  }
  return 1;
}
