// Scripts for the page command tests: the main module registers itself,
// builds the page index and runs a body; statements after "never" are only
// there for the index to find.
#pragma once
#include <functional>
#include <string>

#include "support/script_harness.h"

// Windows on cell 10 over surface 5 and on cell 11 over surface 6.
inline const char* const PageWindows =
    "SMake 5, 200, 100\nCMake 10, 5, 0, 0, 200, 100, 0, 0, 0, 10\nTSet 10, 0, 0, 0, 0, 1, 0, 0\n"
    "SMake 6, 200, 100\nCMake 11, 6, 0, 0, 200, 100, 0, 0, 0, 11\nTSet 11, 0, 0, 0, 0, 1, 0, 0\n";

inline std::string PAGETmain(const std::string& body, const std::string& never = "", bool registered = true) {
  return ":main\n" + std::string(registered ? "IFileSet 0, \"_system.zjs\"\n" : "IFileSet 0, \"other.zjs\"\n") +
         "IPageInit\n" + body + "@999 = 1\n:idle\nWait 1000\nJump \"idle\"\n:never\n" + never;
}

inline ScriptRunResult PAGETrun(const std::string& main, int frames, const std::function<void()>& start = nullptr,
                                const std::function<void(int)>& after = nullptr) {
  ScriptRunOptions o;
  o.frames = frames;
  o.afterStart = start;
  o.afterFrame = after;
  return TESTrunScripts({{"_system.zjs", main}}, o);
}
