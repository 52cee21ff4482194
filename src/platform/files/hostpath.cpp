/*
 * Maps engine paths on drive Q, in CP932 and any letter case, to host paths. splitEngine makes a
 * name absolute and cuts it into a root and components, walk matches these against the disk, and
 * walkInside refuses a result that leads out of the root's folder. FILEhostPath chooses the host
 * folder; with the overlay active, writes go to the user folder and its files hide those of the
 * game folder. Folder listings are cached under indexLock, and the note functions update them
 * after the engine's own changes.
 */
#include "platform/files/hostpath.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "shared/debuglog.h"
#include "shared/environment.h"
#include "shared/cp932.h"
#include "shared/sjis.h"

namespace {

// Folds only ASCII capitals. Bytes of multi-byte UTF-8 characters are all above that range and
// stay as they are.
std::string fold(std::string_view s) {
  std::string f(s);
  for (char& c : f)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return f;
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Folded listings of host folders, refreshed when a folder's mtime moves.
struct FolderIndex {
  timespec mtime{};
  // Device and inode reveal a different folder that has taken over the same path, even if its time
  // is equal.
  dev_t dev = 0;
  ino_t ino = 0;
  std::unordered_map<std::string, std::vector<std::string>> byFold;
};

std::mutex indexLock;
std::unordered_map<std::string, FolderIndex> folders;

void addName(FolderIndex& idx, const std::string& name) {
  auto& v = idx.byFold[fold(name)];
  if (std::find(v.begin(), v.end(), name) == v.end()) {
    v.push_back(name);
    // Sorting makes the choice among names that differ only in case independent of the readdir
    // order: "A.txt" comes before "a.txt" and is the one taken.
    std::sort(v.begin(), v.end());
  }
}

bool rebuild(const std::string& folder, const struct stat& st, FolderIndex& idx) {
  idx = FolderIndex{};
  // This time was read before the listing, so a change made while the folder is being read shows
  // as a newer time and causes another rebuild.
  idx.mtime = st.st_mtim;
  idx.dev = st.st_dev;
  idx.ino = st.st_ino;
  DIR* d = opendir(folder.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    addName(idx, e->d_name);
  }
  closedir(d);
  return true;
}

// The spelling on disk of `component` in `folder`, or "" when there is none.
std::string matchComponent(const std::string& folder, const std::string& component) {
  struct stat st;
  // An exact spelling needs neither the lock nor a listing. lstat also finds a dangling link,
  // which walkInside judges later.
  if (lstat((folder + "/" + component).c_str(), &st) == 0) return component;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  std::lock_guard<std::mutex> g(indexLock);
  // A folder seen for the first time gets a blank entry here, whose zero fields do not match the
  // real ones and so trigger the rebuild.
  FolderIndex& idx = folders[folder];
  if (!sameTime(idx.mtime, st.st_mtim) || idx.dev != st.st_dev || idx.ino != st.st_ino) {
    if (!rebuild(folder, st, idx)) {
      folders.erase(folder);
      return {};
    }
  }
  auto it = idx.byFold.find(fold(component));
  if (it == idx.byFold.end() || it->second.empty()) return {};
  if (it->second.size() > 1)
    SYSdebugLog(0, 0x1000000, "File names differing only in case in %s: taking %s for %s\n", folder.c_str(),
                it->second.front().c_str(), component.c_str());
  return it->second.front();
}

// Splits the engine path, made absolute, into its root name and components.
bool splitEngine(const char* name, const char* base, std::string* root, std::vector<std::string>* parts) {
  std::string full;
  const bool hasDrive = name[0] != 0 && !SJISisLead(static_cast<unsigned char>(name[0])) && name[1] == ':';
  const bool rooted = name[0] == '\\' || name[0] == '/';
  if (hasDrive) {
    full = name;
  } else if (rooted) {
    if (!(base[0] != 0 && base[1] == ':')) return false;
    full = std::string(base, 2) + name;
  } else {
    full = std::string(base) + "\\" + name;
  }
  std::string utf8;
  if (!HOSTcp932ToUtf8(full, &utf8)) return false;
  // After conversion a 0x5C trail byte is inside a multi-byte character, so
  // splitting on the ASCII separators is safe.
  if (utf8.size() < 2 || utf8[1] != ':') return false;
  const char drive = utf8[0];
  if (drive != 'Q' && drive != 'q') return false;
  std::vector<std::string> comps;
  size_t i = 2;
  bool haveRoot = false;
  while (i <= utf8.size()) {
    size_t j = utf8.find_first_of("\\/", i);
    if (j == std::string::npos) j = utf8.size();
    std::string c = utf8.substr(i, j - i);
    i = j + 1;
    if (c.empty() || c == ".") continue;
    // The first component names the root and is folded; the rest keep their spelling.
    // "Q:\Game\data\..\A.txt" gives root "game" and the single component "A.txt".
    if (!haveRoot) {
      if (c == "..") return false;
      *root = fold(c);
      haveRoot = true;
      continue;
    }
    if (c == "..") {
      if (comps.empty()) return false;  // above the root
      comps.pop_back();
      continue;
    }
    comps.push_back(std::move(c));
  }
  if (!haveRoot) return false;
  *parts = std::move(comps);
  return true;
}

// Walks the components down from a host root folder. *existing is the length
// of the part of *out that exists (before the first missing component).
HostPathResult walk(const std::string& rootFolder, const std::vector<std::string>& parts, bool allowMissing,
                    std::string* out, size_t* existing) {
  std::string path = rootFolder;
  size_t have = path.size();
  bool missing = false;
  for (const std::string& c : parts) {
    // Below a missing component nothing can exist, so the rest is appended as spelled, without a
    // lookup.
    std::string found = missing ? std::string() : matchComponent(path, c);
    if (found.empty()) {
      if (!allowMissing) return HostPathInvalid;
      missing = true;
      found = c;
    }
    path += "/";
    path += found;
    if (!missing) have = path.size();
  }
  *out = std::move(path);
  *existing = have;
  return missing ? HostPathMissing : HostPathFound;
}

std::string canonical(const std::string& host) {
  char buf[PATH_MAX];
  // realpath fails on a path that does not exist, and the empty string then makes walkInside
  // refuse it.
  return realpath(host.c_str(), buf) ? std::string(buf) : std::string();
}

bool below(const std::string& root, const std::string& path) {
  if (root == "/") return true;
  // The character after the prefix must be a separator, so root "/a/game" accepts "/a/game/x" but
  // not "/a/game2".
  return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

// Walks, then follows the links of what exists: a link (or a dangling one)
// that leads out of the root's folder would let reads and writes escape it.
HostPathResult walkInside(const std::string& rootFolder, const std::vector<std::string>& parts, int use,
                          std::string* out) {
  if ((use & HostPathReplace) && parts.empty()) return HostPathInvalid;
  std::string path;
  size_t existing = 0;
  const HostPathResult r = walk(rootFolder, parts, (use & HostPathAllowMissing) != 0, &path, &existing);
  if (r == HostPathInvalid) return r;
  std::string check = path.substr(0, existing);
  // Rename and unlink act on the name itself and do not follow a link there, so only the parent
  // folder has to lie inside the root.
  if ((use & HostPathReplace) && r == HostPathFound) check = path.substr(0, path.rfind('/'));
  const std::string root = canonical(rootFolder), real = canonical(check);
  if (root.empty() || real.empty() || !below(root, real)) return HostPathInvalid;
  *out = std::move(path);
  return r;
}

}  // namespace

bool FILEoverlayActive() { return std::strcmp(WritableFolder, UserRoot) == 0 && !HostUserFolder.empty(); }

HostPathResult FILEhostPath(const char* name, int use, std::string* out, const char* base) {
  if (!name || !out) return HostPathInvalid;
  if (!base) base = CurrentFolder;
  std::string root;
  std::vector<std::string> parts;
  if (!splitEngine(name, base, &root, &parts)) return HostPathInvalid;
  const bool overlay = FILEoverlayActive();
  if (root == "user") {
    if (HostUserFolder.empty()) return HostPathInvalid;
    if (use & HostPathWrite) {
      std::error_code ec;
      // walkInside needs the folder to exist for realpath. An error is ignored here because that
      // check then fails and refuses the path.
      std::filesystem::create_directories(HostUserFolder, ec);
    }
    return walkInside(HostUserFolder, parts, use, out);
  }
  if (root != "game" || HostGameFolder.empty()) return HostPathInvalid;
  if (overlay) {
    if (use & HostPathWrite) {
      std::error_code ec;
      std::filesystem::create_directories(HostUserFolder, ec);
      return walkInside(HostUserFolder, parts, use, out);
    }
    // What the engine wrote shadows the game folder.
    if (walkInside(HostUserFolder, parts, use & ~HostPathAllowMissing, out) == HostPathFound) return HostPathFound;
  }
  // Reached for reads the overlay did not satisfy, and for every use when no overlay is active.
  // walkInside sets *out only on success, so the failed overlay try left nothing in it.
  return walkInside(HostGameFolder, parts, use, out);
}

namespace {

// Applies the engine's own change to the cached listing of a folder, if it
// has one, and takes the folder's new time so the listing stays.
template <class Change>
void noteChange(const std::string& folder, Change change) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return;
  std::lock_guard<std::mutex> g(indexLock);
  auto it = folders.find(folder);
  // A folder without a cached listing needs no change, since its first lookup will read the disk.
  if (it == folders.end()) return;
  change(it->second);
  it->second.mtime = st.st_mtim;
}

}  // namespace

void FILEnoteCreated(const std::string& folder, const std::string& leaf) {
  noteChange(folder, [&](FolderIndex& idx) { addName(idx, leaf); });
}

void FILEnoteRemoved(const std::string& folder, const std::string& leaf) {
  noteChange(folder, [&](FolderIndex& idx) {
    auto names = idx.byFold.find(fold(leaf));
    // Removes just this spelling, so a twin in another case stays findable. The list may become
    // empty, which matchComponent treats as no match.
    if (names != idx.byFold.end()) std::erase(names->second, leaf);
  });
}

void FILEforgetFolders() {
  std::lock_guard<std::mutex> g(indexLock);
  // Later lookups that need a listing read it from the disk again.
  folders.clear();
}
