// The process environment: system codes, desktop, and the engine-form folders.
// Engine strings name folders under fixed roots: "Q:\GAME" is the game folder
// and "Q:\USER" the writable folder when the game folder is read-only. No host
// path ever enters an engine string; the file layer maps the roots.
#pragma once
#include <cstdint>
#include <string>

inline constexpr int PathSize = 260;
inline constexpr const char* GameRoot = "Q:\\GAME";
inline constexpr const char* UserRoot = "Q:\\USER";

extern int32_t OsVersionCode;
extern int32_t UnicodeMode;
// The desktop's depth and size, read from the host by the start-up.
extern int32_t DesktopBpp, DesktopWidth, DesktopHeight;

extern char ModuleFolder[PathSize];
extern char ProgramFolder[PathSize];
extern char CurrentFolder[PathSize];
extern char WritableFolder[PathSize];
extern char AltFolder[PathSize];

// Host folders behind the roots (absolute, no trailing slash).
extern std::string HostGameFolder;
extern std::string HostUserFolder;

// Reads the environment for the game folder in HostGameFolder. Returns 0 (with
// a line on stderr) when that folder is missing, not a folder, or may not be
// read and searched.
int SYSinitEnvironment();
int PATHclearAltFolders();

// The access(2) check behind SYSinitEnvironment's read and write tests; null
// restores access(2). Tests stand in for permissions that root ignores.
using SYSaccessProbe = int (*)(const char* path, int mode);
void SYSsetAccessProbe(SYSaccessProbe probe);

// $XDG_DATA_HOME/qarn, or ~/.local/share/qarn: the parent of every game's
// user folder.
std::string HOSTdefaultUserFolder();
// The name of one game's user folder, from the canonical path of its game
// folder: the folder's last component made safe and a hash of the whole path.
std::string HOSTuserFolderKey(const std::string& canonicalGameFolder);
