/*
 * Exercises the file layer from open to delete, over loose files, mounted archives, scrambled
 * entries and FBX wrappers. The tests put files in a temporary game folder or write an archive and
 * mount it, then compare what load() and readTo() return, either the contents or the failure code
 * in angle brackets. Archives must be mounted before their entries are looked up, and a mounted
 * entry wins over a loose file of the same name unless the archive argument is 0. Later tests set
 * a separate user folder, which takes the writes and is read first.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "shared/environment.h"
#include "platform/files/files.h"
#include "platform/host/host.h"
#include "support/fbx_encoder.h"
#include "support/files_fixture.h"
#include "support/fpk_writer.h"

namespace {

// Turns the outcome of a read into one string, so that a test can expect contents and error codes
// in the same way. The test contents do not begin with '<', which keeps the two apart.
class FileIoTest : public FilesTest {
 protected:
  // Loads through FILEload; "<code>" on failure.
  std::string load(const char* name, uint32_t offset = 0, uint32_t length = 0, int archives = 1) {
    // A value no test expects, so a size the call failed to set would show up in the string.
    uint32_t size = 12345;
    void* b = FILEload(name, archives, 1, 0, &size, offset, length);
    if (!b) return "<" + std::to_string(FileLastError) + ">";
    std::string s(static_cast<char*>(b), size);
    FILEfree(b);
    return s;
  }
  std::string readTo(const char* name, uint32_t capacity, uint32_t offset = 0, uint32_t length = 0) {
    // Sixteen bytes more than the call is told about, all '#', so that the failure path can tell
    // whether anything was written.
    std::vector<char> buf(capacity + 16, '#');
    uint32_t size = 0;
    FILEreadTo(name, 1, 1, 0, buf.data(), capacity, &size, offset, length);
    // Success is judged by FileLastError alone, so the call must leave it at 0 when it works. On
    // failure the whole buffer has to be untouched, or the result is "<written>".
    if (FileLastError) {
      for (size_t i = 0; i < buf.size(); ++i)
        if (buf[i] != '#') return "<written>";
      return "<" + std::to_string(FileLastError) + ">";
    }
    return std::string(buf.data(), size);
  }
  static std::string hundred() {
    std::string s;
    // The characters run from '!' to 'z' and start over at index 90, so a read from a slightly
    // wrong offset gives different text.
    for (int i = 0; i < 100; ++i) s.push_back(static_cast<char>('!' + i % 90));
    return s;
  }
};

TEST_F(FileIoTest, EntriesReadExactlyTheirIndexedSize) {
  FpkWriter().add("a.txt", "alpha").add("b.txt", "bravo-bravo").write(host("x.fpk"));
  put("a.txt", "disk alpha");
  ASSERT_EQ(FPKmount("x.fpk", 0, 0), 1);
  uint32_t size = 0;
  FileHandle* h = FILEopenA("A.TXT", 1, 0, 0, 0, &size);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(FileOpenInArchive, 1u);
  char buf[8];
  // The entry has 5 bytes; a sixth would come from whatever lies behind it in the archive, so the
  // read fails as a whole.
  EXPECT_FALSE(FILEread(h, 0, buf, 6));  // reads stay inside the entry
  FILEclose(h);
  EXPECT_EQ(load("a.txt"), "alpha");
  EXPECT_EQ(load("a.txt", 0, 0, 0), "disk alpha");
}

TEST_F(FileIoTest, EmptyFileGivesAnEmptyBlock) {
  put("e.dat", "");
  uint32_t size = 99;
  void* b = FILEload("e.dat", 1, 1, 0, &size, 0, 0);
  // An empty file gives a real block with size 0; null is kept for failure, and the caller still
  // frees the block.
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(size, 0u);
  FILEfree(b);
  put("e.fbx", FBXencode(std::vector<uint8_t>{}));
  EXPECT_EQ(load("e.fbx"), "");
}

TEST_F(FileIoTest, WrapperByExtensionOnly) {
  const std::string text = "wrapped text wrapped text wrapped text";
  const std::vector<uint8_t> w = FBXencode(TESTbytes(text));
  put("a.fbx", w);
  put("b.FbX", w);
  // The same wrapped bytes under another extension must come back unexpanded.
  put("c.bin", w);
  FpkWriter().add("d.FBX", w).write(host("w.fpk"));
  ASSERT_EQ(FPKmount("w.fpk", 0, 0), 1);
  EXPECT_EQ(load("a.fbx"), text);
  EXPECT_EQ(load("b.fbx"), text);
  EXPECT_EQ(load("d.fbx"), text);
  EXPECT_EQ(load("c.bin"), std::string(w.begin(), w.end()));
  EXPECT_EQ(readTo("a.FBX", 100), text);
  put("bad.fbx", "not a wrapper at all");
  // Code 1 means that the file was found but its wrapper did not expand; a missing file gives 32
  // even with this extension.
  EXPECT_EQ(load("bad.fbx"), "<1>");
  EXPECT_EQ(readTo("bad.fbx", 100), "<1>");
  std::vector<uint8_t> cut = w;
  cut.resize(cut.size() - 3);
  put("cut.fbx", cut);
  EXPECT_EQ(load("cut.fbx"), "<1>");
  EXPECT_EQ(load("none.fbx"), "<32>");
}

TEST_F(FileIoTest, ScrambledEntriesComeBackPlainAndDiskFilesNever) {
  const std::string h = hundred();
  FpkWriter().add("s.dat", h, true).add("w.fbx", FBXencode(TESTbytes(h)), true).write(host("s.fpk"));
  ASSERT_EQ(FPKmount("s.fpk", 0, 0), 1);
  EXPECT_EQ(load("s.dat"), h);
  // Describes the latest open on this thread, so it has to be read before the next load.
  EXPECT_EQ(FileOpenScrambled, 1u);
  EXPECT_EQ(readTo("s.dat", 100), h);
  EXPECT_EQ(load("w.fbx"), h);
  // The same scrambled bytes loose on disk stay as they are.
  std::vector<uint8_t> raw = TESTbytes(h);
  // The buffer grows to the scrambled size before the call, because FILEscramble works in place; n
  // goes in as the plain length.
  raw.resize(FILEscrambledSize(100));
  uint32_t n = 100;
  ASSERT_EQ(FILEscramble(raw.data(), &n, 0, static_cast<uint32_t>(raw.size())), 1);
  put("loose.dat", raw);
  EXPECT_EQ(load("loose.dat"), std::string(raw.begin(), raw.end()));
  // The entry loaded before had set this to 1, so a loose file must reset it.
  EXPECT_EQ(FileOpenScrambled, 0u);
}

TEST_F(FileIoTest, PartsOfFilesEntriesAndWrappers) {
  const std::string h = hundred();
  put("p.dat", h);
  put("p.fbx", FBXencode(TESTbytes(h)));
  FpkWriter().add("q.dat", h).add("r.dat", h, true).write(host("p.fpk"));
  ASSERT_EQ(FPKmount("p.fpk", 0, 0), 1);
  // The same part is asked of a loose file, a wrapper, a plain entry and a scrambled one. For the
  // last and the wrapper the offset counts plain bytes, not stored ones.
  for (const char* name : {"p.dat", "p.fbx", "q.dat", "r.dat"}) {
    // Length 0 means up to the end, and a length that runs past it is cut: offset 10 with length
    // 200 gives the last 90 bytes. An offset at or behind the end gives an empty result, not an
    // error.
    EXPECT_EQ(load(name, 10, 0), h.substr(10)) << name;
    EXPECT_EQ(load(name, 10, 200), h.substr(10)) << name;
    EXPECT_EQ(load(name, 10, 5), h.substr(10, 5)) << name;
    EXPECT_EQ(load(name, 100, 0), "") << name;
    EXPECT_EQ(load(name, 500, 3), "") << name;
    EXPECT_EQ(readTo(name, 100, 10, 200), h.substr(10)) << name;
  }
}

TEST_F(FileIoTest, CapacityIsNeverExceeded) {
  const std::string h = hundred();
  put("p.dat", h);
  put("p.fbx", FBXencode(TESTbytes(h)));
  FpkWriter().add("r.dat", h, true).write(host("p.fpk"));
  ASSERT_EQ(FPKmount("p.fpk", 0, 0), 1);
  // The file is one byte larger than the buffer. Plain and scrambled data report 33, a wrapper
  // reports 1, and in each case the buffer stays as it was.
  EXPECT_EQ(readTo("p.dat", 99), "<33>");
  EXPECT_EQ(readTo("r.dat", 99), "<33>");
  EXPECT_EQ(readTo("p.fbx", 99), "<1>");
  EXPECT_EQ(readTo("p.fbx", 99, 50, 10), "<1>");  // the whole expansion must fit
  // Only the part asked for has to fit: 100 - 10 = 90 bytes, exactly the capacity.
  EXPECT_EQ(readTo("p.dat", 90, 10), h.substr(10));
  EXPECT_EQ(readTo("none.dat", 100), "<32>");
}

TEST_F(FileIoTest, RetryBoxOnMainThreadOnly) {
  // The list of shown boxes outlives a single test, and the counts below start from empty.
  HOSTheadlessBoxesShown().clear();
  EXPECT_EQ(FILEopenA("missing.dat", 1, 1, 0, 0, nullptr), nullptr);
  EXPECT_TRUE(HOSTheadlessBoxesShown().empty());

  // Answers are queued before the call that shows the box. Retry does not loop inside FILEopenA:
  // it returns null with FileLastError left at 0, and the caller decides whether to call again.
  // Cancel sets 16.
  HOSTheadlessBoxAnswers().push_back(IDRETRY);
  FileLastError = 0;
  EXPECT_EQ(FILEopenA("missing.dat", 1, 1, 0, 1, nullptr), nullptr);
  EXPECT_EQ(FileLastError, 0u);
  HOSTheadlessBoxAnswers().push_back(IDCANCEL);
  EXPECT_EQ(FILEopenA("missing.dat", 1, 1, 0, 1, nullptr), nullptr);
  EXPECT_EQ(FileLastError, 16u);
  ASSERT_EQ(HOSTheadlessBoxesShown().size(), 2u);
  EXPECT_EQ(HOSTheadlessBoxesShown()[0].text, "Cannot open file 'missing.dat'");
  EXPECT_EQ(HOSTheadlessBoxesShown()[0].type, static_cast<unsigned>(MB_RETRYCANCEL));

  HOSTheadlessBoxAnswers().push_back(IDCANCEL);
  // Here the fourth argument asks for the box, and a cancelled load reports 32 where the open
  // reported 16.
  EXPECT_EQ(FILEload("missing.dat", 1, 1, 1, nullptr, 0, 0), nullptr);
  EXPECT_EQ(FileLastError, 32u);
  EXPECT_EQ(HOSTheadlessBoxesShown().size(), 3u);

  uint32_t code = 0;
  std::thread t([&] {
    FILEopenA("missing.dat", 1, 1, 0, 1, nullptr);
    // Copied on the worker itself, right after the call that set it; the join makes it readable
    // below.
    code = FileLastError;
  });
  t.join();
  EXPECT_EQ(code, 16u);
  // Still three: the worker asked for a box too, but off the main thread the call fails at once.
  EXPECT_EQ(HOSTheadlessBoxesShown().size(), 3u);
}

TEST_F(FileIoTest, FileTimesOfDiskFilesAndEntries) {
  put("t.dat", "t");
  FpkWriter().add("e.dat", "e").write(host("t.fpk"));
  ASSERT_EQ(FPKmount("t.fpk", 0, 0), 1);
  struct stat st;
  ASSERT_EQ(stat(host("t.fpk").c_str(), &st), 0);
  // FileTime counts 100-nanosecond steps from 1601, and 11644473600 is the number of seconds from
  // there to 1970. An entry has the time of its archive file.
  const uint64_t want = (static_cast<uint64_t>(st.st_mtim.tv_sec) + 11644473600ull) * 10000000ull +
                        static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100;
  FileTime t{};
  ASSERT_EQ(FILEgetTime(&t, "e.dat"), 1);
  EXPECT_EQ((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime, want);
  EXPECT_EQ(FILEgetTime(&t, "t.dat"), 1);
  EXPECT_EQ(FILEgetTime(&t, "nope.dat"), 0);
  EXPECT_EQ(FileLastError, 32u);
}

TEST_F(FileIoTest, ReallocationInPlaceAndByCopy) {
  uint8_t* b = static_cast<uint8_t*>(std::malloc(10));
  std::memset(b, 'a', 10);
  // The allocator may round 10 bytes up, and growth within that slack needs no move.
  const size_t usable = malloc_usable_size(b);
  // With 0x18 the block must not move, so one byte past the slack gives null and leaves the old
  // block valid. With 0x8 alone it may move.
  EXPECT_EQ(MEMrealloc(nullptr, 0x18, b, 10, static_cast<uint32_t>(usable) + 1), nullptr);
  EXPECT_EQ(b[9], 'a');
  EXPECT_EQ(MEMrealloc(nullptr, 0x18, b, 10, static_cast<uint32_t>(usable)), b);
  // The old size is passed in because the bytes from there on must read as zero.
  for (size_t i = 10; i < usable; ++i) EXPECT_EQ(b[i], 0);
  // From here c owns the memory and b must not be used or freed.
  uint8_t* c = static_cast<uint8_t*>(MEMrealloc(nullptr, 0x8, b, 10, 30));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c[9], 'a');
  for (int i = 10; i < 30; ++i) EXPECT_EQ(c[i], 0);
  // A null block makes this a plain allocation.
  uint8_t* d = static_cast<uint8_t*>(MEMrealloc(nullptr, 0x8, nullptr, 0, 4));
  ASSERT_NE(d, nullptr);
  std::free(c);
  std::free(d);
}

TEST_F(FileIoTest, CaseFoldedLookupOnDisk) {
  put("graph/BG01.png", "folded");
  EXPECT_EQ(load("Graph\\bg01.PNG"), "folded");
  // Two spellings: the exact one wins, else the smallest, and it stays so.
  put("Dat/Same.txt", "upper");
  put("Dat/same.txt", "lower");
  EXPECT_EQ(load("Dat\\Same.txt"), "upper");
  EXPECT_EQ(load("Dat\\same.txt"), "lower");
  // Neither spelling matches exactly, so the smallest in byte order is taken: 'S' (0x53) sorts
  // before 's' (0x73).
  EXPECT_EQ(load("dat\\SAME.TXT"), "upper");
  EXPECT_EQ(load("dat\\SAME.TXT"), "upper");
  // Added by someone else after the folder was indexed: seen once its mtime moves.
  EXPECT_EQ(load("Dat\\NEW.TXT"), "<32>");
  put("Dat/New.txt", "new");
  struct stat st;
  ASSERT_EQ(stat(host("Dat").c_str(), &st), 0);
  timespec times[2] = {st.st_atim, st.st_mtim};
  // Writing the file may leave the folder's mtime within the same clock tick, so it is moved on by
  // hand to make the change visible.
  times[1].tv_sec += 5;
  utimensat(AT_FDCWD, host("Dat").c_str(), times, 0);
  EXPECT_EQ(load("Dat\\NEW.TXT"), "new");
}

TEST_F(FileIoTest, OnlyRegularFilesInsideTheRootsOpen) {
  std::filesystem::create_directories(host("Graph"));
  std::filesystem::create_directories(host("sub/deeper"));
  put("top.txt", "top");
  EXPECT_EQ(FILEexistsA("Graph", 1, 1), 0);
  EXPECT_EQ(FILEexistsA("Q:\\GAME\\Graph", 0, 0), 0);
  // Going up is allowed as long as the path stays below the root; two folders down and two up ends
  // at the root itself.
  EXPECT_EQ(load("sub\\deeper\\..\\..\\top.txt"), "top");
  EXPECT_EQ(load("sub\\.\\..\\top.txt"), "top");
  EXPECT_EQ(load("..\\top.txt"), "<32>");
  EXPECT_EQ(load("sub\\..\\..\\top.txt"), "<32>");
  // Refused although it comes back to the same folder, because it leaves the root on the way.
  EXPECT_EQ(load("Q:\\GAME\\..\\GAME\\top.txt"), "<32>");
  EXPECT_EQ(load("C:\\top.txt"), "<32>");
  EXPECT_EQ(load("Q:\\OTHER\\top.txt"), "<32>");
  EXPECT_EQ(load("Q:\\USER\\top.txt"), "<32>");  // the writable folder is not separate
  EXPECT_EQ(load("\\GAME\\top.txt"), "top");
  EXPECT_EQ(load("q:/game//top.txt"), "top");
  EXPECT_EQ(load("top\x81"), "<32>");  // a lone lead byte is not valid text
}

TEST_F(FileIoTest, OverlayTakesWritesAndShadowsReads) {
  TempDir user;
  HostUserFolder = user.str() + "/data";
  std::strcpy(WritableFolder, "Q:\\USER");
  put("Save/base.dat", "game copy");
  put("ScrBin/only.zjx", "game only");
  // This test makes no Save folder on the user side; the save creates it there because the game
  // folder has one.
  ASSERT_EQ(FILEsave("Save\\base.dat", "user copy", 9), 1);
  EXPECT_EQ(read(game.str() + "/Save/base.dat"), TESTbytes("game copy"));
  EXPECT_EQ(read(HostUserFolder + "/Save/base.dat"), TESTbytes("user copy"));
  EXPECT_EQ(load("Save\\base.dat"), "user copy");
  EXPECT_EQ(load("ScrBin\\only.zjx"), "game only");
  EXPECT_EQ(FILEmakeDirs("ScrBin\\sub\\x.zjx"), 1);
  EXPECT_TRUE(std::filesystem::is_directory(HostUserFolder + "/ScrBin/sub"));
  EXPECT_FALSE(std::filesystem::exists(host("ScrBin/sub")));
  ASSERT_EQ(FILEsave("Q:\\USER\\direct.dat", "d", 1), 1);
  EXPECT_EQ(load("Q:\\USER\\direct.dat"), "d");
}

TEST_F(FileIoTest, DeletesOnlyFilesOfTheWritableFolder) {
  put("Save/a.dat", "a");
  put("Save/B.dat", "b");
  put("Save/sub/c.dat", "c");
  // Fills the index first, so the load after the delete shows that the entry is gone from it too.
  EXPECT_EQ(load("save\\b.DAT"), "b");  // the folder index knows B.dat
  struct Case {
    const char* name;
    int result;
  } cases[] = {
      {"Save\\a.dat", 1},      {"Save\\a.dat", 0},       {"save\\b.dat", 1},   {"Save\\sub", 0},
      {"Save\\none.dat", 0},   {"..\\outside.dat", 0},   {"Q:\\GAME", 0},      {"C:\\x.dat", 0},
  };
  // Order matters: the second a.dat finds nothing because the first removed it. Folders and paths
  // outside the roots give 0 like missing files.
  for (const Case& c : cases) EXPECT_EQ(FILEdelete(c.name), c.result) << c.name;
  EXPECT_FALSE(std::filesystem::exists(host("Save/a.dat")));
  EXPECT_FALSE(std::filesystem::exists(host("Save/B.dat")));
  EXPECT_EQ(load("save\\b.DAT"), "<32>");
  EXPECT_TRUE(std::filesystem::exists(host("Save/sub/c.dat")));
  // Under the overlay the user's copy goes and the game's stays.
  TempDir user;
  HostUserFolder = user.str() + "/data";
  std::strcpy(WritableFolder, "Q:\\USER");
  ASSERT_EQ(FILEsave("Save\\sub\\c.dat", "u", 1), 1);
  EXPECT_EQ(FILEdelete("Save\\sub\\c.dat"), 1);
  // The game's copy is still readable, but it is not in the writable folder, so there is nothing
  // left to delete.
  EXPECT_EQ(FILEdelete("Save\\sub\\c.dat"), 0);
  EXPECT_EQ(load("Save\\sub\\c.dat"), "c");
}

TEST_F(FileIoTest, ThreadsSeeTheirOwnOpenFlags) {
  FpkWriter().add("s.dat", hundred(), true).write(host("s.fpk"));
  put("d.dat", hundred());
  ASSERT_EQ(FPKmount("s.fpk", 0, 0), 1);
  std::atomic<int> bad{0};
  // Each thread checks the flags straight after its own load. Were they shared, the other thread's
  // opens, which expect the opposite values, would soon disturb them in 200 rounds.
  auto worker = [&](const char* name, uint32_t inArchive, uint32_t scrambled) {
    for (int i = 0; i < 200; ++i) {
      uint32_t size = 0;
      void* b = FILEload(name, 1, 0, 0, &size, 0, 0);
      if (!b || size != 100 || FileOpenInArchive != inArchive || FileOpenScrambled != scrambled) ++bad;
      FILEfree(b);
    }
  };
  std::thread a(worker, "s.dat", 1u, 1u), b(worker, "d.dat", 0u, 0u);
  a.join();
  b.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
