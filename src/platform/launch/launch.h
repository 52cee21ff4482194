// Launching programs, documents and web pages for the scripts' ShellExec.
// Web and mail links go to the desktop's opener; documents and programs are
// accepted only when they lie inside the program folder (under the overlay,
// also the user folder's files that stand over it). Nothing goes
// through a shell: every launch is a program and an argument vector.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Video;
using WindowHandle = Video*;

inline constexpr uint32_t LaunchWait = 0x80000000u;          // flag bit 31
inline constexpr uint32_t LaunchCreateProcess = 0x40000000u; // flag bit 30
inline constexpr size_t LaunchPartMax = 259;                 // bytes of a program or argument part

// Splits a command line into its program part and its arguments and runs
// the routine the flags choose; its result.
int SHELLexec(WindowHandle owner, const char* commandLine, int32_t flags);
// Open a link, a document or a program: 0 after the start. Only an
// executable ELF image or "#!" script runs; anything else goes to the
// desktop's opener.
int SHELLopen(WindowHandle owner, const char* program, const char* arguments, int show);
// The same, waiting for the end: the exit code.
int SHELLopenWait(WindowHandle owner, const char* program, const char* arguments, int show);
// Start a program of the program folder: 0 after the start. A file with the
// executable bit that is no ELF image or "#!" script, or that the system
// will not run, is opened as a document.
int SHELLrun(WindowHandle owner, const char* program, const char* arguments, int show);
// The same, waiting for the end: the exit code, or 128 + the signal number.
int SHELLrunWait(WindowHandle owner, const char* program, const char* arguments, int show);
// There is no registry: every value is unreadable (0).
int SHELLreadRegValueA(uint32_t* type, void* data, uint32_t* size, const char* name);

// The command-line split: program part (quoted, or up to white space) and
// the rest after the closing quote and white space. False when either part
// is longer than LaunchPartMax.
bool SHELLsplitCommandLine(const char* commandLine, std::string* program, std::string* arguments);
// An arguments string split by the Windows command-line rules, in engine
// bytes (double-byte characters whole).
std::vector<std::string> SHELLsplitArguments(const char* arguments);
