#include "platform/host/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

int lockFd = -1;

std::string lockPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return std::string(runtime) + "/TELVORA_GAMES_CLASS.lock";
  std::string dir;
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data) {
    dir = data;
  } else {
    const char* home = std::getenv("HOME");
    dir = std::string(home ? home : "/tmp") + "/.local/share";
  }
  dir += "/qarn";
  // Create the folder chain on demand; failures surface as a failed open.
  for (size_t i = 1; i <= dir.size(); ++i)
    if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0700);
  return dir + "/TELVORA_GAMES_CLASS.lock";
}

}  // namespace

bool HOSTacquireInstanceLock() {
  if (lockFd >= 0) return true;
  int fd = open(lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  lockFd = fd;
  return true;
}

void HOSTreleaseInstanceLock() {
  if (lockFd < 0) return;
  close(lockFd);
  lockFd = -1;
}
