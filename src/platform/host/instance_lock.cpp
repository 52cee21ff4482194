#include "platform/host/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "shared/environment.h"

namespace {

constexpr const char* kLockName = "/TELVORA_GAMES_CLASS.lock";

int lockFd = -1;

enum class Attempt { Held, Busy, Failed };

// Locks the file at path; *why says what failed.
Attempt tryLock(const std::string& path, std::string* why) {
  // No FIFO, device or terminal may stand in for the lock file: opening one
  // could block or take a controlling terminal.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) {
    *why = path + ": " + std::strerror(errno);
    return Attempt::Failed;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    *why = path + ": not a regular file";
    return Attempt::Failed;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    close(fd);
    // Only a held lock means another copy; ENOLCK and the like mean this
    // file system cannot lock.
    if (e == EWOULDBLOCK) return Attempt::Busy;
    *why = path + ": " + std::strerror(e);
    return Attempt::Failed;
  }
  lockFd = fd;
  return Attempt::Held;
}

// Makes the folder chain (0700); false with *why when the last link is not
// a folder in the end.
bool makeFolders(const std::string& dir, std::string* why) {
  for (size_t i = 1; i <= dir.size(); ++i)
    if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0700);
  struct stat st;
  if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  *why = dir + ": cannot be made a folder";
  return false;
}

}  // namespace

InstanceLock HOSTacquireInstanceLock(std::string* detail) {
  if (lockFd >= 0) return InstanceLock::Held;
  std::string why, runtimeWhy = "$XDG_RUNTIME_DIR is not set";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') {
    const std::string path = std::string(runtime) + kLockName;
    switch (tryLock(path, &runtimeWhy)) {
      case Attempt::Held: return InstanceLock::Held;
      case Attempt::Busy:
        if (detail) *detail = path;
        return InstanceLock::Busy;
      case Attempt::Failed: break;
    }
  } else if (runtime && *runtime) {
    runtimeWhy = "$XDG_RUNTIME_DIR is not an absolute path";
  }
  const std::string user = HOSTdefaultUserFolder();
  if (makeFolders(user, &why)) {
    const std::string path = user + kLockName;
    switch (tryLock(path, &why)) {
      case Attempt::Held: return InstanceLock::Held;
      case Attempt::Busy:
        if (detail) *detail = path;
        return InstanceLock::Busy;
      case Attempt::Failed: break;
    }
  }
  if (detail) *detail = runtimeWhy + "; " + why;
  return InstanceLock::Unavailable;
}

void HOSTreleaseInstanceLock() {
  if (lockFd < 0) return;
  close(lockFd);
  lockFd = -1;
}
