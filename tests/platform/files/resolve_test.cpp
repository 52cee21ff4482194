/*
 * Checks how FILEresolve turns a name and a kind into candidate paths, tests them in order and
 * reports the one found along with flag bits. Some tests put a recording probe in place of the
 * real existence test, so the order shows without files; others resolve against files and mounted
 * archives. The probe works through file-level variables that SetUp clears, and it must be
 * uninstalled before a test can rely on real files. The last test covers the helpers that split a
 * path.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shared/environment.h"
#include "platform/files/files.h"
#include "support/files_fixture.h"
#include "support/fpk_writer.h"

namespace {

std::vector<std::string> probed;
std::string probeHit;

// Records the candidate and reports it missing unless it equals probeHit. A hit also sets both
// archive globals, which FILEresolve turns into 0x100 (in an archive) and 0x200 (scrambled).
int recordingProbe(const char* candidate, int, int) {
  probed.push_back(candidate);
  if (candidate == probeHit) {
    FileOpenInArchive = 1;
    FileOpenScrambled = 1;
    return 1;
  }
  return 0;
}

class ResolveTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    probed.clear();
    probeHit.clear();
  }
  // While probeHit is empty no candidate matches, so the search runs to its end and the whole
  // order comes back.
  std::vector<std::string> order(const char* name, const char* kind, uint32_t flags = 0x01010100) {
    probed.clear();
    FILEsetResolveProbe(recordingProbe);
    char out[260];
    uint32_t f = 0;
    FILEresolve(out, sizeof out, &f, name, kind, flags);
    FILEsetResolveProbe(nullptr);
    return probed;
  }
};

using V = std::vector<std::string>;

TEST_F(ResolveTest, CandidateOrdersFollowTheKindTable) {
  // 13 candidates: the name as given, six from the kind's row beside the name, then six for the
  // step with the kind's folder.
  EXPECT_EQ(order("bg01", "Graph"), (V{"bg01", "bg01", "bg01", "bg01.FBX", "bg01.BMP", "bg01.PNG", "bg01.DDS", "bg01",
                                       "Graph\\bg01", "Graph\\bg01.FBX", "Graph\\bg01.BMP", "Graph\\bg01.PNG",
                                       "Graph\\bg01.DDS"}));
  // The kind is matched without regard to case, and the row's extensions replace .bmp instead of
  // being added to it.
  EXPECT_EQ(order("bg01.bmp", "graph"),
            (V{"bg01.bmp", "bg01.bmp", "bg01.bmp", "bg01.FBX", "bg01.BMP", "bg01.PNG", "bg01.DDS", "bg01.bmp",
               "Graph\\bg01.bmp", "Graph\\bg01.FBX", "Graph\\bg01.BMP", "Graph\\bg01.PNG", "Graph\\bg01.DDS"}));
  EXPECT_EQ(order("main", "ScrBin"), (V{"main", "main.FBX", "main.ZJX", "main.IPT", "ScrBin\\main.FBX",
                                        "ScrBin\\main.ZJX", "ScrBin\\main.IPT"}));
  EXPECT_EQ(order("sub\\x", "Nothing"), (V{"sub\\x"}));
  EXPECT_EQ(order("x", ""), (V{"x", "x", "x"}));  // the empty kind's row adds the name unchanged
  // Disk mode tests the absolute forms.
  EXPECT_EQ(order("main", "ScrBin", 0)[4], "Q:\\GAME\\ScrBin\\main.FBX");
  // A name with a drive is tested once, a rooted one on the program's drive.
  EXPECT_EQ(order("C:\\data\\x.png", "Graph"), (V{"C:\\data\\x.png"}));
  EXPECT_EQ(order("\\GAME\\x.png", "Graph"), (V{"Q:\\GAME\\x.png"}));
}

TEST_F(ResolveTest, FlagsTellTheStepAndTheArchiveBits) {
  struct Case {
    const char* hit;
    uint32_t flags;
  } cases[] = {
      {"bg01", 0x300},                 // step 1: archive bits only
      {"bg01.PNG", 0x10300},           // step 2
      {"Graph\\bg01.DDS", 0x10300},    // step 3
  };
  for (const Case& c : cases) {
    probeHit = c.hit;
    FILEsetResolveProbe(recordingProbe);
    char out[260];
    uint32_t f = 0;
    // The search stops at the first hit: bg01.PNG is the sixth candidate, so it belongs to step 2
    // and adds 0x10000 to the archive bits.
    EXPECT_EQ(FILEresolve(out, sizeof out, &f, "bg01", "Graph", 0x01010100), 1) << c.hit;
    EXPECT_STREQ(out, c.hit);
    EXPECT_EQ(f, c.flags) << c.hit;
  }
  FILEsetResolveProbe(nullptr);
}

TEST_F(ResolveTest, NotFoundGivesTheLastAbsoluteCandidate) {
  char out[260];
  // Starting at 77 shows that a failed search still clears the flags.
  uint32_t f = 77;
  EXPECT_EQ(FILEresolve(out, sizeof out, &f, "bg01", "Graph", 0x01010100), 0);
  EXPECT_STREQ(out, "Q:\\GAME\\Graph\\bg01.DDS");
  EXPECT_EQ(f, 0u);
  // A path that does not fit is not cut.
  char small[10];
  f = 77;
  // The absolute path has 22 characters and needs 23 bytes with its terminator, so a 10-byte
  // buffer gets an empty string.
  EXPECT_EQ(FILEresolve(small, sizeof small, &f, "bg01", "Graph", 0x01010100), 0);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(f, 0u);
  EXPECT_EQ(FILEresolve(nullptr, 10, &f, "bg01", "Graph", 0), 0);
  EXPECT_EQ(FILEresolve(out, 0, &f, "bg01", "Graph", 0), 0);
}

TEST_F(ResolveTest, FindsOnDiskAndInArchives) {
  put("Graph/bg01.PNG", "png");
  put("Graph/bg01.FBX", "fbx");
  put("bg02.bmp", "beside");
  put("Graph/bg02.bmp", "in folder");
  char out[260];
  uint32_t f = 0;
  ASSERT_EQ(FILEresolve(out, sizeof out, &f, "bg01", "Graph", 0x01010100), 1);
  EXPECT_STREQ(out, "Graph\\bg01.FBX");  // wrapped beats plain
  EXPECT_EQ(f, 0x10000u);
  ASSERT_EQ(FILEresolve(out, sizeof out, &f, "bg02.bmp", "Graph", 0x01010100), 1);
  EXPECT_STREQ(out, "bg02.bmp");  // beside the name beats the kind's folder
  EXPECT_EQ(f, 0u);
  ASSERT_EQ(FILEresolve(out, sizeof out, &f, "bg01", "Graph", 0), 1);
  EXPECT_STREQ(out, "Q:\\GAME\\Graph\\bg01.FBX");

  // The archive's folder is Graph, so only a step 3 candidate can match. Names compare without
  // case, and the result keeps the caller's ev01.
  FpkWriter("Graph\\").add("EV01.PNG", "ev", true).write(host("QARN_Grp.fpk"));
  ASSERT_EQ(FPKmount("QARN_Grp.fpk", 1, 0), 1);
  ASSERT_EQ(FILEresolve(out, sizeof out, &f, "ev01", "Graph", 0x01010100), 1);
  EXPECT_STREQ(out, "Graph\\ev01.PNG");
  EXPECT_EQ(f, 0x10300u);
}

TEST_F(ResolveTest, TrailByte5CIsNeverACut) {
  // In Shift-JIS this character's second byte is 0x5C, the same value as a backslash. A bytewise
  // search for separators would split the name there.
  const std::string hyo = "\x95\x5C";  // 表
  put("Graph/\xE8\xA1\xA8.png", "disk");  // the UTF-8 spelling on disk
  char out[260];
  uint32_t f = 0;
  ASSERT_EQ(FILEresolve(out, sizeof out, &f, hyo.c_str(), "Graph", 0x01010100), 1);
  EXPECT_EQ(std::string(out), "Graph\\" + hyo + ".PNG");
  FpkWriter("Graph\\").add(hyo + "2.PNG", "arch").write(host("a.fpk"));
  ASSERT_EQ(FPKmount("a.fpk", 0, 0), 1);
  ASSERT_EQ(FILEresolve(out, sizeof out, &f, (hyo + "2").c_str(), "Graph", 0x01010100), 1);
  EXPECT_EQ(std::string(out), "Graph\\" + hyo + "2.PNG");
  EXPECT_EQ(f, 0x10100u);
  EXPECT_EQ(order((hyo + "x").c_str(), "Nothing"), (V{hyo + "x"}));
  EXPECT_EQ(order(("d\\" + hyo).c_str(), "Nothing"), (V{"d\\" + hyo}));
}

TEST_F(ResolveTest, AlternateFolderStepsAsBuilt) {
  std::strcpy(AltFolder, "Q:\\GAME\\alt");
  V disk = order("bg01", "Dat", 0x01000000);
  // The 13 usual candidates come first, then the same 13 under AltFolder, which therefore start at
  // index 13.
  ASSERT_EQ(disk.size(), 1u + 6 + 6 + 1 + 6 + 6);
  EXPECT_EQ(disk[13], "Q:\\GAME\\alt\\bg01");
  EXPECT_EQ(disk[16], "Q:\\GAME\\alt\\bg01.FBX");
  EXPECT_EQ(disk[25], "Q:\\GAME\\alt\\Dat\\bg01.CPD");
  put("alt/Dat/bg01.TXT", "t");
  char out[260];
  uint32_t f = 0;
  ASSERT_EQ(FILEresolve(out, sizeof out, &f, "bg01", "Dat", 0x01000000), 1);
  EXPECT_STREQ(out, "Q:\\GAME\\alt\\Dat\\bg01.TXT");
  EXPECT_EQ(f, 0x1010000u);
  EXPECT_EQ(order("bg01", "Dat", 0).size(), 13u);  // without the request flag
}

TEST_F(ResolveTest, OverlongCandidatesAreMissing) {
  const std::string longName(255, 'n');
  V o = order(longName.c_str(), "Graph", 0);  // every absolute form passes 259 bytes
  EXPECT_TRUE(o.empty());
  char out[300];
  uint32_t f = 0;
  EXPECT_EQ(FILEresolve(out, sizeof out, &f, longName.c_str(), "Graph", 0), 0);
}

struct PathCase {
  const char* path;
  const char* ext;
  const char* file;
};

TEST(PathParts, ExtensionAndFileName) {
  // The extension comes without its dot; a dot in a folder name or at the start of the file name
  // begins none. A lone lead byte at the end must not carry the scan over the terminator.
  const PathCase cases[] = {
      {"a.b\\c", "", "c"},        {"c.", "", "c."},         {".zjs", "", ".zjs"},    {"x.tar.gz", "gz", "x.tar.gz"},
      {"C:", "", ""},             {"dir\\", "", ""},        {"\\file", "", "\\file"}, {"a\\b.c", "c", "b.c"},
      {"\x95\x5C", "", "\x95\x5C"}, {"d\\\x95\x5C.png", "png", "\x95\x5C.png"}, {"a\\\x95", "", "\x95"},
      {"", "", ""},               {"a..b", "b", "a..b"},
  };
  for (const PathCase& c : cases) {
    EXPECT_STREQ(PATHextA(c.path), c.ext) << c.path;
    EXPECT_STREQ(PATHfileA(c.path), c.file) << c.path;
  }
  const char* p = "ab\\cd";
  // The scan runs back from the first argument to the second, and returns the second when it finds
  // no cut.
  EXPECT_EQ(PATHlastSepA(p, p), p);
  EXPECT_EQ(PATHlastSepA(p + 5, p), p + 2);
  EXPECT_EQ(PATHlastSepA(p + 3, p), p);  // the run must be followed by a name character before end
}

}  // namespace
