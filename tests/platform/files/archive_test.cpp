/*
 * Builds small archives byte by byte, mounts them into numbered slots and checks which names can
 * then be found and what their contents are. FPKmount returns how many slots it filled, nested
 * archives included, and callers add that to a running total to get the next slot. Lookups go
 * through the mounted slots before loose files on disk. FpkSlotTable and FileLastError are shared
 * by all mounts, so tests unmount or clear them between cases. In these tests code 240 stands for
 * a missing file, 241 for data that ends too early and 243 for a table or slot that is refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "shared/calllog.h"
#include "platform/files/files.h"
#include "support/files_fixture.h"
#include "support/fpk_writer.h"

namespace {

class ArchiveTest : public FilesTest {
 protected:
  // Clears the last error first, so a code read afterwards comes from this mount and not from an
  // earlier one.
  int mountAt(const char* name, int slot) {
    FileLastError = 0;
    return FPKmount(name, 0, slot);
  }
  // Asks one slot only; unlike load, it cannot be satisfied by another archive or by a loose file.
  bool found(const char* name, int slot) {
    uint32_t i;
    return FPKfindA(name, &i, slot) == 1;
  }
};

// The order is the priority: archives mounted earlier get lower slots, and lower slots win, so AD9
// overrides AD8 and both override Sys.
const char* const StartupOrder[14] = {
    "QARN_AD9.fpk", "QARN_AD8.fpk", "QARN_AD7.fpk", "QARN_AD6.fpk", "QARN_AD5.fpk",
    "QARN_AD4.fpk", "QARN_AD3.fpk", "QARN_AD2.fpk", "QARN_AD1.fpk", "QARN_Sys.fpk",
    "QARN_Grp.fpk", "QARN_Snd.fpk", "QARN_Vo1.fpk", "QARN_Bgm.fpk",
};

TEST_F(ArchiveTest, LowerSlotWinsInStartUpOrder) {
  FpkWriter().add("x.txt", "nine").write(host("QARN_AD9.fpk"));
  FpkWriter().add("x.txt", "eight").add("y.txt", "eight-y").write(host("QARN_AD8.fpk"));
  FpkWriter().add("y.txt", "sys-y").add("z.txt", "sys-z").write(host("QARN_Sys.fpk"));
  FpkWriter().add("z.txt", "grp-z").add("w.txt", "grp-w").write(host("QARN_Grp.fpk"));
  put("w.txt", "disk-w");
  put("v.txt", "disk-v");
  int total = 0;
  // A missing archive adds 0, so the next name tries the same slot and no gaps appear. Four of the
  // fourteen exist: AD9 takes slot 0, AD8 slot 1, AD7 down to AD1 each fail at slot 2, then Sys
  // takes it and Grp gets 3. The last name is therefore tried at slot 4.
  for (const char* a : StartupOrder) total += FPKmount(a, 0, total);
  EXPECT_EQ(total, 4);
  EXPECT_EQ(load("x.txt"), "nine");
  EXPECT_EQ(load("y.txt"), "eight-y");
  EXPECT_EQ(load("z.txt"), "sys-z");
  EXPECT_EQ(load("w.txt"), "grp-w");  // an archive over a loose file
  EXPECT_EQ(load("v.txt"), "disk-v");
  EXPECT_EQ(FileOpenInArchive, 0u);
  const auto mounts = TESTcallsMatching({"FPKmount("});
  ASSERT_EQ(mounts.size(), 14u);
  EXPECT_EQ(mounts[0], "FPKmount(QARN_AD9.fpk,0,0)");
  EXPECT_EQ(mounts[2], "FPKmount(QARN_AD7.fpk,0,2)");
  EXPECT_EQ(mounts[13], "FPKmount(QARN_Bgm.fpk,0,4)");
  FPKunmountAll();
  EXPECT_FALSE(found("x.txt", 0));
  EXPECT_EQ(TESTcallsMatching({"FPKunmountAll"}).size(), 2u);  // the fixture's and this one
}

TEST_F(ArchiveTest, PrefixesComeFromTheHeaderAndTheMountFolder) {
  FpkWriter("Graph\\").add("BG01.PNG", "png").write(host("g.fpk"));
  ASSERT_EQ(mountAt("g.fpk", 0), 1);
  EXPECT_TRUE(found("graph\\bg01.png", 0));
  EXPECT_TRUE(found("GRAPH\\BG01.PNG", 0));
  // The header's prefix is part of every entry's name, so the bare name does not match.
  EXPECT_FALSE(found("bg01.png", 0));
  EXPECT_FALSE(found("Graph\\bg01.pn", 0));

  put("sub/.keep", "");
  FpkWriter("Graph\\").add("BG02.PNG", "png2").write(host("sub/x.fpk"));
  ASSERT_EQ(mountAt("sub\\x.fpk", 1), 1);
  // The folder of the mounted path comes first, then the header's prefix.
  EXPECT_STREQ(FpkSlotTable[1].prefix, "sub\\Graph\\");
  EXPECT_STREQ(FpkSlotTable[1].pathA, "sub\\x.fpk");
  EXPECT_EQ(load("sub\\graph\\bg02.png"), "png2");
}

TEST_F(ArchiveTest, NestedArchivesMountBreadthFirstWithJoinedPrefixes) {
  FpkWriter deepest("R\\");
  deepest.add("deep.txt", "deepest");
  FpkWriter inner("Q\\");
  inner.add("inner.txt", "inside").add("a.txt", "q-a").nest("Z.FPK", deepest);
  FpkWriter second("S\\");
  second.add("s.txt", "second");
  FpkWriter outer("P\\");
  outer.add("top.txt", "top").nest("X.FPK", inner).nest("y.fpk", second).gap(100).reverseData();
  outer.write(host("outer.fpk"));
  // The outer archive fills slot 2, its two children 3 and 4, and only then comes the grandchild
  // in 5. Going depth first would have put Z.FPK in 4, ahead of y.fpk, and changed which one wins
  // for a shared name.
  ASSERT_EQ(mountAt("outer.fpk", 2), 4);
  EXPECT_STREQ(FpkSlotTable[2].prefix, "P\\");
  EXPECT_STREQ(FpkSlotTable[3].prefix, "P\\Q\\");
  EXPECT_STREQ(FpkSlotTable[4].prefix, "P\\S\\");
  EXPECT_STREQ(FpkSlotTable[5].prefix, "P\\Q\\R\\");
  EXPECT_EQ(load("P\\Q\\inner.txt"), "inside");
  EXPECT_EQ(load("p\\q\\r\\deep.txt"), "deepest");
  EXPECT_EQ(load("P\\S\\s.txt"), "second");
  EXPECT_EQ(load("P\\top.txt"), "top");
  // The outer prefix is required as well, so the inner archive's own prefix is not enough. "<32>"
  // is what load gives for a name found nowhere.
  EXPECT_EQ(load("Q\\inner.txt"), "<32>");
}

TEST_F(ArchiveTest, NamesOfTwelveBytesMatchWholeAndThirteenNever) {
  // The name field in an index entry is 12 bytes, so the longer name fills it and leaves no room
  // for a terminator. Comparing must stop at 12 bytes, yet still reject a thirteenth byte in the
  // name asked for.
  FpkWriter().add("ABCDEFGH.TXT", "twelve").add("ABCDEFGH.TX", "eleven").write(host("n.fpk"));
  ASSERT_EQ(mountAt("n.fpk", 0), 1);
  EXPECT_EQ(load("abcdefgh.txt"), "twelve");
  EXPECT_EQ(load("abcdefgh.tx"), "eleven");
  EXPECT_FALSE(found("ABCDEFGH.TXT1", 0));
  EXPECT_FALSE(found("ABCDEFGH.T", 0));
}

TEST_F(ArchiveTest, NamesBetweenUpperAndLowerCaseSortWithLowerCaseFolding) {
  const std::vector<std::string> names = {"A_1", "A[2", "A^3", "Ab4", "AZ5", "A]6", "A`7", "a\\8", "AA9", "A@0"};
  FpkWriter w;
  for (const auto& n : names) w.add(n, n);
  w.write(host("s.fpk"));
  ASSERT_EQ(mountAt("s.fpk", 0), 1);
  for (const auto& n : names) EXPECT_EQ(load(n.c_str()), n);

  // The same index sorted with upper-case folding loses names.
  std::vector<uint8_t> b = w.bytes();
  std::vector<std::string> upper = names;
  std::sort(upper.begin(), upper.end(), [](const std::string& a, const std::string& c) {
    std::string x = a, y = c;
    for (auto& ch : x) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (auto& ch : y) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return x < y;
  });
  // The index starts at the header size stored at byte 8. Entries are 24 bytes with the name at
  // offset 12; only names are rewritten here, so they no longer belong to their data and the check
  // below looks them up without loading.
  const uint32_t hs = FPKTgetU32(b, 8);
  for (size_t i = 0; i < upper.size(); ++i) {
    std::memset(&b[hs + 24 * i + 12], 0, 12);
    std::memcpy(&b[hs + 24 * i + 12], upper[i].data(), upper[i].size());
  }
  TESTwriteFile(host("u.fpk"), b);
  ASSERT_EQ(mountAt("u.fpk", 1), 1);
  int lost = 0;
  for (const auto& n : names) lost += found(n.c_str(), 1) ? 0 : 1;
  EXPECT_GT(lost, 0);
}

TEST_F(ArchiveTest, EmptyOrFailedIndexLeavesTheSlotForTheNextMount) {
  FpkWriter().write(host("empty.fpk"));
  FpkWriter().add("a.txt", "a").write(host("a.fpk"));
  std::vector<uint8_t> bad = FpkWriter().add("b.txt", "b").bytes();
  bad.resize(bad.size() - 30);  // the index is cut
  TESTwriteFile(host("cut.fpk"), bad);
  // Neither the empty nor the cut archive may raise the total or leave entries behind; otherwise
  // a.fpk would not land in slot 0.
  int total = 0;
  total += FPKmount("empty.fpk", 0, total);
  EXPECT_EQ(total, 0);
  total += FPKmount("cut.fpk", 0, total);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(FileLastError, 241u);
  EXPECT_EQ(FpkSlotTable[0].entries, nullptr);
  total += FPKmount("a.fpk", 0, total);
  EXPECT_EQ(total, 1);
  EXPECT_EQ(load("a.txt"), "a");
  EXPECT_EQ(FPKmount("missing.fpk", 0, 1), 0);
  EXPECT_EQ(FileLastError, 240u);
}

TEST_F(ArchiveTest, MalformedTablesGiveTheirCodes) {
  const std::vector<uint8_t> good = FpkWriter("P\\").add("a.txt", "aaaa").add("b.txt", "bb").bytes();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t code;
  };
  std::vector<Case> cases;
  // Patches one 32-bit field in a fresh copy, so each case has a single fault. The magic is at
  // byte 0, the version at 4, the header size at 8 and the entry count at 12.
  auto patched = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> b = good;
    FPKTputU32(b, at, v);
    return b;
  };
  // The prefix begins at byte 20, so even a header size of 20 leaves no room for its terminator.
  for (uint32_t hs : {0u, 11u, 12u, 20u}) cases.push_back({"small header size", patched(8, hs), 243});
  cases.push_back({"header size past the end", patched(8, 0x7FFFFFF0u), 241});
  // This count times 24 is 2^32 + 8, which wraps to 8 in 32 bits and would pass for a tiny index.
  cases.push_back({"huge count", patched(12, 0x0AAAAAABu), 241});
  cases.push_back({"count past the end", patched(12, 3), 241});
  cases.push_back({"bad magic", patched(0, 0x004B5047u), 243});
  cases.push_back({"bad version", patched(4, 0x30303230u), 243});
  {
    std::vector<uint8_t> b = good;
    b[22] = 'x';  // overwrite the prefix terminator (prefix "P\" at 20..21)
    cases.push_back({"unterminated prefix", b, 243});
  }
  {
    std::string longPrefix(250, 'p');
    cases.push_back({"prefix too long", FpkWriter(longPrefix).add("a", "a").bytes(), 243});
  }
  cases.push_back({"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 10), 241});
  {
    // An entry that names its own archive nests without end.
    std::vector<uint8_t> b = FpkWriter().add("SELF.FPK", "placeholder").bytes();
    FPKTputU32(b, FPKTgetU32(b, 8) + 4, 0);
    FPKTputU32(b, FPKTgetU32(b, 8) + 8, static_cast<uint32_t>(b.size()));
    cases.push_back({"self-nesting", b, 243});
  }
  for (const Case& c : cases) {
    TESTwriteFile(host("bad.fpk"), c.bytes);
    EXPECT_EQ(mountAt("bad.fpk", 0), 0) << c.what;
    EXPECT_EQ(FileLastError, c.code) << c.what;
    EXPECT_EQ(FpkSlotTable[0].entries, nullptr) << c.what;
    FPKunmountAll();
  }
  TESTwriteFile(host("good.fpk"), good);
  // Valid slots run from 0 to 63, so 64 is the first one past the table.
  for (int slot : {-1, 64, 1000}) {
    EXPECT_EQ(mountAt("good.fpk", slot), 0) << slot;
    EXPECT_EQ(FileLastError, 243u);
  }
  // The last slot still takes a plain archive.
  EXPECT_EQ(mountAt("good.fpk", 63), 1);
  EXPECT_TRUE(found("P\\a.txt", 63));
}

// A slot counts as filled exactly when it has entries, which makes slots left behind by a refused
// mount visible.
int filledSlots() {
  int n = 0;
  for (const FpkSlot& s : FpkSlotTable) n += s.entries != nullptr ? 1 : 0;
  return n;
}

// Nested archives must lie inside their entries, past their parent's start;
// a refused nesting releases every slot its mount filled.
TEST_F(ArchiveTest, NestedArchivesOutsideTheirEntriesAreRefusedAndReleased) {
  FpkWriter inner("Q\\");
  inner.add("in.txt", "inside");
  const std::vector<uint8_t> good = FpkWriter("P\\").add("a.txt", "a").nest("X.FPK", inner).bytes();
  const uint32_t hs = FPKTgetU32(good, 8);
  // Entries are 24 bytes, so this is the second one; its data offset is at +4 and its size at +8.
  const size_t xEntry = hs + 24;  // a.txt sorts before X.FPK
  auto patched = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> b = good;
    FPKTputU32(b, at, v);
    return b;
  };
  // Every entry an archive at the parent's own offset: each would mount the
  // whole index again, into every slot.
  std::vector<uint8_t> selfNesting = FpkWriter().add("A.FPK", "a").add("B.FPK", "b").add("C.FPK", "c").bytes();
  // Offset 0 with the full file size makes each entry the archive itself. Unrefused, the levels
  // would hold 1, 3, 9, 27 and 81 archives, more than the 64 slots.
  for (uint32_t i = 0; i < 3; ++i) {
    FPKTputU32(selfNesting, FPKTgetU32(selfNesting, 8) + 24 * i + 4, 0);
    FPKTputU32(selfNesting, FPKTgetU32(selfNesting, 8) + 24 * i + 8, static_cast<uint32_t>(selfNesting.size()));
  }
  // An inner archive whose own nested entry points at the inner's start.
  std::vector<uint8_t> innerSelf = FpkWriter("R\\").add("Y.FPK", "y").bytes();
  // Offsets in a nested archive count from that archive's own start, so 0 is the inner archive
  // again, not the outer file.
  FPKTputU32(innerSelf, FPKTgetU32(innerSelf, 8) + 4, 0);
  FPKTputU32(innerSelf, FPKTgetU32(innerSelf, 8) + 8, static_cast<uint32_t>(innerSelf.size()));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t code;
  } cases[] = {
      {"nested at the parent's offset", selfNesting, 243},
      {"nested in a nested one at its offset", FpkWriter().add("a.txt", "a").add("X.FPK", innerSelf).bytes(), 243},
      {"entry too short for its index", patched(xEntry + 8, 30), 241},
      {"entry past the end of the file", patched(xEntry + 8, 4000), 243},
      {"entry starting past the end", patched(xEntry + 4, 0x7FFFFFFF), 243},
  };
  FpkWriter().add("keep.txt", "kept").write(host("keep.fpk"));
  for (const Case& c : cases) {
    FPKunmountAll();
    // An unrelated archive in slot 0 shows that a refused mount releases its own slots and no
    // others.
    ASSERT_EQ(mountAt("keep.fpk", 0), 1);
    ASSERT_EQ(filledSlots(), 1);
    TESTwriteFile(host("bad.fpk"), c.bytes);
    EXPECT_EQ(mountAt("bad.fpk", 1), 0) << c.what;
    EXPECT_EQ(FileLastError, c.code) << c.what;
    EXPECT_EQ(filledSlots(), 1) << c.what;  // only the archive mounted before
    EXPECT_EQ(load("keep.txt"), "kept") << c.what;
    // The parent goes too: its a.txt is intact, but a refused child undoes the whole mount.
    EXPECT_EQ(load("P\\a.txt"), "<32>") << c.what;
  }
  // The unpatched archive mounts whole.
  TESTwriteFile(host("good.fpk"), good);
  EXPECT_EQ(mountAt("good.fpk", 1), 2);
  EXPECT_EQ(load("P\\Q\\in.txt"), "inside");
}

TEST_F(ArchiveTest, AnEntryPastTheEndExistsButFailsToLoad) {
  std::vector<uint8_t> b = FpkWriter().add("a.txt", "aaaa").add("b.txt", "bbbb").bytes();
  const uint32_t hs = FPKTgetU32(b, 8);
  // The second entry's size field. Unlike an oversized nested archive, an oversized plain entry
  // does not stop the mount; it matters only when that entry is loaded.
  FPKTputU32(b, hs + 24 + 8, 4000);  // b.txt's size passes the end of the file
  TESTwriteFile(host("p.fpk"), b);
  ASSERT_EQ(mountAt("p.fpk", 0), 1);
  EXPECT_EQ(FILEexistsA("b.txt", 1, 0), 1);
  // "<33>" differs from the "<32>" of an unknown name: the index has the entry, but its data
  // cannot be read. Its neighbour is unaffected.
  EXPECT_EQ(load("b.txt"), "<33>");
  EXPECT_EQ(load("a.txt"), "aaaa");
}

}  // namespace
