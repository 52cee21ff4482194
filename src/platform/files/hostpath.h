// The one place where an engine path (CP932, '\' separators, under the roots
// "Q:\GAME" and "Q:\USER") becomes a host path. Every disk operation of the
// engine goes through FILEhostPath.
#pragma once
#include <string>

enum : int {
  HostPathRead = 0,          // every component must exist
  HostPathWrite = 1,         // a write: under the overlay it lands in the writable folder
  HostPathAllowMissing = 2,  // components that do not exist are taken as spelled
  HostPathReplace = 4,       // a save: a rename replaces the last component, so only its folder
                             // must lie inside, and a root itself is refused
};

enum HostPathResult : int {
  HostPathInvalid = 0,  // unknown root, climbing above a root, bad text, or (reading) not found
  HostPathFound = 1,    // every component exists
  HostPathMissing = 2,  // with HostPathAllowMissing: some trailing components do not exist yet
};

// Maps `name` to a host path in *out. A relative name is joined onto `base`
// (CurrentFolder when null); a name with a leading separator onto the base's
// drive. Components are matched exactly first, else without regard to ASCII
// letter case. The part of the path that exists must resolve (symbolic links
// followed) to the root's folder or below it; anything else is invalid.
HostPathResult FILEhostPath(const char* name, int use, std::string* out, const char* base = nullptr);

// Tells the folder index that the engine created or renamed `leaf` in the
// host folder `folder`, so lookups see it at once.
void FILEnoteCreated(const std::string& folder, const std::string& leaf);
// Tells the folder index that the engine deleted `leaf` from `folder`.
void FILEnoteRemoved(const std::string& folder, const std::string& leaf);
// Drops every cached folder listing (tests that swap the game folder).
void FILEforgetFolders();
// True while the writable folder is the separate "Q:\USER".
bool FILEoverlayActive();
