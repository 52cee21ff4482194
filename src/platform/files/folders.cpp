/*
 * Creates the missing folders of a path by resolving a growing prefix at each backslash, and
 * classes the storage under a path by its file-system magic number, both through FILEhostPath.
 */
#include "platform/files/folders.h"

#include <sys/stat.h>
#include <sys/vfs.h>

#include <cerrno>
#include <string>

#include "platform/files/hostpath.h"
#include "shared/sjis.h"

namespace {

// File-system magic numbers (linux/magic.h and the kernel's own).
constexpr unsigned long FsIso9660 = 0x9660, FsUdf = 0x15013346;
constexpr unsigned long FsNfs = 0x6969, FsCifs = 0xFF534D42, FsSmb = 0x517B, FsSmb2 = 0xFE534D42;
constexpr unsigned long FsTmpfs = 0x01021994, FsRamfs = 0x858458F6;

}  // namespace

int FILEmakeDirs(const char* path) {
  if (!path || !*path) return 1;
  std::string prefix;
  for (const char* p = path; *p;) {
    // The second byte of a Shift-JIS pair can be 0x5C, the code of the backslash, so pairs are
    // taken whole.
    const bool lead = SJISisLead(static_cast<unsigned char>(*p)) && p[1] != 0;
    if (!lead && *p == '\\' && p != path && p[-1] != ':') {
      std::string host;
      const HostPathResult r = FILEhostPath(prefix.c_str(), HostPathWrite | HostPathAllowMissing, &host);
      if (r == HostPathInvalid) return 0;
      struct stat st;
      if (stat(host.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) return 0;
      } else {
        // EEXIST is accepted because another thread or process may make the folder after the stat.
        if (mkdir(host.c_str(), 0755) != 0 && errno != EEXIST) return 0;
        const size_t slash = host.rfind('/');
        FILEnoteCreated(host.substr(0, slash), host.substr(slash + 1));
      }
    }
    const int n = lead ? 2 : 1;
    prefix.append(p, static_cast<size_t>(n));
    p += n;
  }
  return 1;
}

int FILEdriveKindA(const char* path) {
  std::string host;
  if (!path || FILEhostPath(path, HostPathRead, &host) != HostPathFound) return 0;
  struct statfs fs;
  if (statfs(host.c_str(), &fs) != 0) return 0;
  // f_type may be signed; the mask undoes sign extension, so 0xFF534D42 still matches its
  // constant.
  const unsigned long type = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFul;
  switch (type) {
    case FsIso9660:
    case FsUdf: return 3;
    case FsNfs:
    case FsCifs:
    case FsSmb:
    case FsSmb2: return 2;
    case FsTmpfs:
    case FsRamfs: return 4;
    default: return 1;
  }
}
