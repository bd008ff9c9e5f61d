// The text file format. Sections: line-break normalisation; loading (cases, an untouched holder,
// repainting); saving and round trips; what a save keeps of the file (its names, owner, mode and
// attributes) and where it writes in place; failures of both, with the holder and the target
// unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#endif

#include "CodePage1250.h"
#include "HeadlessScript.h"
#include "SysUtils.h"
#include "TextFile.h"
#include "support/Files.h"

using namespace std::string_literals;

#ifndef _WIN32
// Every fsync of the process passes here on its way to the system, so that a test can see what is
// flushed, and when.
std::function<void(int)> onFsync;
extern "C" int fsync(int fd) {
  if (onFsync)
    onFsync(fd);
  return static_cast<int>(syscall(SYS_fsync, fd));
}
#endif

namespace {

// ---- Normalisation -----------------------------------------------------------------------------

struct BreakCase {
  std::string input;
  std::string expected;
};

class NormalizeLineBreaksTest : public testing::TestWithParam<BreakCase> {};

TEST_P(NormalizeLineBreaksTest, MakesEveryBreakCrLf) {
  EXPECT_EQ(NormalizeLineBreaks(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizeLineBreaksTest,
    testing::Values(BreakCase{"", ""}, BreakCase{"abc", "abc"}, BreakCase{"a\nb", "a\r\nb"},
                    BreakCase{"a\rb", "a\r\nb"}, BreakCase{"a\r\nb", "a\r\nb"},
                    BreakCase{"a\n\rb", "a\r\n\r\nb"}, BreakCase{"a\r\r\nb", "a\r\n\r\nb"},
                    BreakCase{"a\r\n\r\nb", "a\r\n\r\nb"}, BreakCase{"a\r", "a\r\n"},
                    BreakCase{"a\n", "a\r\n"}, BreakCase{"\r", "\r\n"},
                    BreakCase{"\n\n", "\r\n\r\n"}, BreakCase{"x\0y\nz"s, "x\0y\r\nz"s},
                    BreakCase{"\r\0\n"s, "\r\n\0\r\n"s}));

TEST(NormalizeLineBreaks, ReturnsTextNeedingNoChangeWithoutCopy) {
  std::string text(4096, 'a');
  text += "\r\n";
  const char* storage = text.data();
  EXPECT_EQ(NormalizeLineBreaks(std::move(text)).data(), storage);
}

TEST(NormalizeLineBreaks, WorksInTheTextsBufferWhenItHasRoom) {
  std::string text = std::string(4096, 'a') + "\n" + std::string(15, 'b') + "\r";
  text.reserve(text.size() + 2);
  const char* storage = text.data();
  const std::string normalized = NormalizeLineBreaks(std::move(text));
  EXPECT_EQ(normalized.data(), storage);
  EXPECT_EQ(normalized, std::string(4096, 'a') + "\r\n" + std::string(15, 'b') + "\r\n");
}

// Every seed of the line-break fuzz corpus against the output that Python's universal-newline
// reading gave for it (tests/fuzz/normalize_oracle.py).
TEST(NormalizeLineBreaks, AgreesWithIndependentOracleOnFuzzSeeds) {
  const std::filesystem::path fuzz = LUMTEX_FUZZ_DIR;
  int seeds = 0;
  for (const auto& seed : std::filesystem::directory_iterator(fuzz / "corpus" / "normalize")) {
    const std::filesystem::path expected = fuzz / "expected" / "normalize" / seed.path().filename();
    SCOPED_TRACE(seed.path().filename().string());
    ASSERT_TRUE(std::filesystem::exists(expected)) << "run tests/fuzz/normalize_oracle.py";
    EXPECT_EQ(NormalizeLineBreaks(support::ReadBytes(seed.path())), support::ReadBytes(expected));
    ++seeds;
  }
  EXPECT_GT(seeds, 0);
}

// ---- Loading -----------------------------------------------------------------------------------

class TextFileTest : public testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }

  // Sets the holder's text and forgets that it was set.
  void StartWith(const std::string& text) {
    ASSERT_TRUE(peer.editor.SetText(text));
    peer.view.replacements = 0;
  }

  std::string Text() const { return peer.editor.Text().Text(); }
  // Where the holder's bytes lie: the same place once a load left the text as it was.
  const char* Bytes() const { return peer.editor.Text().Pieces(0, 1).first.data(); }

  void ExpectRedrawBalanced() const {
    EXPECT_EQ(peer.redrawSwitches, 2);
    EXPECT_TRUE(peer.repaintOn);
  }

  support::TempFolder folder;
  TMemo memo{nullptr};
  TMemo::Peer& peer = memo.GetPeer();
  TStrings& lines = memo.Lines();
};

struct LoadCase {
  std::string file;
  std::string document;
};

class LoadTextFileTest : public TextFileTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTextFileTest, DocumentIsTheNormalisedTextBeforeAnyNul) {
  StartWith("previous");
  support::WriteBytes(folder / "in.txt", GetParam().file);
  LoadTextFile(lines, folder / "in.txt");
  EXPECT_EQ(Text(), GetParam().document);
  ExpectRedrawBalanced();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadTextFileTest,
    testing::Values(LoadCase{"", ""}, LoadCase{"a\nb\rc\r\nd", "a\r\nb\r\nc\r\nd"},
                    LoadCase{"x\0y\nz"s, "x"}, LoadCase{"\0abc"s, ""},
                    LoadCase{"\xEF\xBB\xBFtext", "\xEF\xBB\xBFtext"},
                    LoadCase{"\xFF\xFE\x61\x00\x62\x00"s, "\xFF\xFE\x61"},
                    LoadCase{"\tza\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB9 ja\x9F\xF1\n",
                             "\tza\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB9 ja\x9F\xF1\r\n"}));

// An equal text keeps its bytes where they are, and is taken as freshly loaded all the same: the
// caret at the start, nothing to undo.
TEST_F(TextFileTest, LoadOfAnEqualTextKeepsItsBytesAndStartsAfresh) {
  StartWith("a\r\nb");
  const char* const bytes = Bytes();
  peer.editor.Select(3, 4);
  peer.editor.Type(u"x");
  peer.editor.Run(MemoEditor::Command::Undo);
  ASSERT_TRUE(peer.editor.CanRedo());
  support::WriteBytes(folder / "in.txt", "a\nb");
  LoadTextFile(lines, folder / "in.txt");
  EXPECT_EQ(Bytes(), bytes);
  EXPECT_EQ(peer.editor.Caret(), 0u);
  EXPECT_FALSE(peer.editor.HasSelection());
  EXPECT_FALSE(peer.editor.CanUndo());
  EXPECT_FALSE(peer.editor.CanRedo());
  EXPECT_EQ(peer.view.replacements, 1);
  ExpectRedrawBalanced();

  // A NUL ends the document, so the same file loaded again is equal as well.
  support::WriteBytes(folder / "ends-at-nul.txt", "a\r\nb\0c"s);
  LoadTextFile(lines, folder / "ends-at-nul.txt");
  EXPECT_EQ(Bytes(), bytes);
}

#ifndef _WIN32

// Files of the system that report a size of 0 and are made as they are read: read to their end,
// in one piece or in many.
TEST_F(TextFileTest, LoadOfAFileThatReportsSize0TakesAllItHolds) {
  for (const std::filesystem::path file : {"/proc/version", "/proc/kallsyms"}) {
    SCOPED_TRACE(file);
    if (!std::filesystem::exists(file))
      continue;  // a kernel or container that does not offer it
    ASSERT_EQ(std::filesystem::file_size(file), 0u);
    StartWith("previous");
    LoadTextFile(lines, file);
    const std::string expected = NormalizeLineBreaks(support::ReadBytes(file));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(peer.editor.Text().Length(), expected.size());
    EXPECT_TRUE(Text() == expected);
  }
}

#endif

// ---- Saving and round trips --------------------------------------------------------------------

TEST_F(TextFileTest, SaveWritesTheTextByteForByte) {
  const std::string text = "first\r\nlone\rbreaks\nkept\r\nno break at the end";
  StartWith(text);
  SaveTextFile(lines, folder / "out.txt");
  EXPECT_EQ(support::ReadBytes(folder / "out.txt"), text);
  EXPECT_EQ(peer.view.replacements, 0);
}

TEST_F(TextFileTest, SavingAnEmptyDocumentEmptiesTheFile) {
  support::WriteBytes(folder / "out.txt", "old content");
  SaveTextFile(lines, folder / "out.txt");
  EXPECT_EQ(support::ReadBytes(folder / "out.txt"), "");
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.txt"});
}

// Every byte but NUL, CR and LF survives a load, the trip to the screen's characters and back,
// and a save.
TEST_F(TextFileTest, EveryByteSurvivesLoadTableAndSave) {
  std::string bytes = "line\r\n";
  for (int byte = 1; byte < 256; ++byte)
    if (byte != '\r' && byte != '\n')
      bytes += static_cast<char>(byte);
  support::WriteBytes(folder / "in.txt", bytes);

  LoadTextFile(lines, folder / "in.txt");
  ASSERT_TRUE(lines.SetText(NarrowCp1250(WidenCp1250(lines.Text()))));
  SaveTextFile(lines, folder / "out.txt");
  EXPECT_EQ(support::ReadBytes(folder / "out.txt"), bytes);
}

TEST_F(TextFileTest, TextAfterNulIsDroppedOnSave) {
  support::WriteBytes(folder / "in.txt", "x\0y\nz"s);
  LoadTextFile(lines, folder / "in.txt");
  SaveTextFile(lines, folder / "out.txt");
  EXPECT_EQ(support::ReadBytes(folder / "out.txt"), "x");
}

// ---- What a save keeps ------------------------------------------------------------------------

// How many names (hard links) the file has.
std::uintmax_t LinkCount(const std::filesystem::path& file) {
#ifdef _WIN32
  // The C library's stat, under std::filesystem here, always answers 1.
  const HANDLE handle = CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(handle, &info);
  CloseHandle(handle);
  return known ? info.nNumberOfLinks : 0;
#else
  return std::filesystem::hard_link_count(file);
#endif
}

// A file with two names is written in place, whether its text grows or shrinks: both names see
// the new text, and it keeps its two names and its mode.
TEST_F(TextFileTest, SaveOfAFileWithTwoNamesWritesBothAndKeepsItsMode) {
  struct Case {
    const char* name;
    std::string oldText, newText;
  };
  for (const Case& c :
       {Case{"grows", "old", "new text, longer than the old"},
        Case{"shrinks", "old text, longer than the new", "new"}, Case{"empties", "old", ""}}) {
    SCOPED_TRACE(c.name);
    const auto file = folder / "out.txt", other = folder / "other name.txt";
    std::filesystem::remove(file);
    std::filesystem::remove(other);
    support::WriteBytes(file, c.oldText);
    std::filesystem::create_hard_link(file, other);
#ifndef _WIN32
    std::filesystem::permissions(file, std::filesystem::perms(0640));
#endif
    StartWith(c.newText);
    SaveTextFile(lines, file);
    EXPECT_EQ(support::ReadBytes(file), c.newText);
    EXPECT_EQ(support::ReadBytes(other), c.newText);
    EXPECT_EQ(LinkCount(file), 2u);
#ifndef _WIN32
    EXPECT_EQ(std::filesystem::status(other).permissions(), std::filesystem::perms(0640));
#endif
    EXPECT_EQ(folder.Entries(), (std::set<std::string>{"out.txt", "other name.txt"}));
  }
}

// The new file beside the target has a short name of its own, so a target whose name is near the
// longest a folder takes (255) can be created and replaced; under Wine the full path is longer
// than 259 characters as well.
TEST_F(TextFileTest, SaveToANameOf250Characters) {
  const std::string name = std::string(246, 'n') + ".txt";
  for (const std::string text : {"first", "second"}) {
    StartWith(text);
    SaveTextFile(lines, folder / name);
    EXPECT_EQ(support::ReadBytes(folder / name), text);
    EXPECT_EQ(folder.Entries(), std::set<std::string>{name});
  }
  LoadTextFile(lines, folder / name);
  EXPECT_EQ(Text(), "second");
}

#ifdef _WIN32

// The new file takes the old one's attributes. (Its access list comes along too, but Wine makes
// a file's list up from its Linux mode and keeps none that is set, so no test here can see it.)
TEST_F(TextFileTest, SaveKeepsTheFilesAttributes) {
  const auto file = folder / "out.txt";
  support::WriteBytes(file, "old");
  const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), attributes));

  StartWith("new");
  SaveTextFile(lines, file);
  EXPECT_EQ(support::ReadBytes(file), "new");
  EXPECT_EQ(GetFileAttributesW(file.c_str()) & attributes, attributes);
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.txt"});
}

#else

TEST_F(TextFileTest, SaveAsRootKeepsTheOwnerAndGroupOfAnotherUsersFile) {
  if (geteuid() != 0)
    GTEST_SKIP() << "only root may give a file to another user";
  const auto file = folder / "out.txt";
  support::WriteBytes(file, "old");
  ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  StartWith("new");
  SaveTextFile(lines, file);
  struct stat status {};
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_gid, 65534u);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(support::ReadBytes(file), "new");
}

// Extended attributes come along, the access control list among them, where the file system
// holds them.
TEST_F(TextFileTest, SaveKeepsExtendedAttributesAndTheAccessControlList) {
  // An access list in the kernel's form: version 2, then entries of tag, permissions and id. The
  // file's owner may read and write, user 65534 and the group may read, others nothing.
  const auto entry = [](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
    return std::string(reinterpret_cast<const char*>(&tag), 2) +
           std::string(reinterpret_cast<const char*>(&permissions), 2) +
           std::string(reinterpret_cast<const char*>(&id), 4);
  };
  const std::string acl = "\x02\0\0\0"s + entry(0x01, 6, ~0u) + entry(0x02, 4, 65534) +
                          entry(0x04, 4, ~0u) + entry(0x10, 4, ~0u) + entry(0x20, 0, ~0u);
  const std::pair<std::string, std::string> attributes[] = {{"user.lumtex.note", "kept"},
                                                            {"system.posix_acl_access", acl}};

  const auto file = folder / "out.txt";
  support::WriteBytes(file, "old");
  std::vector<std::pair<std::string, std::string> > held;
  for (const auto& [name, value] : attributes)
    if (setxattr(file.c_str(), name.c_str(), value.data(), value.size(), 0) == 0)
      held.emplace_back(name, value);
  if (held.empty())
    GTEST_SKIP() << "the file system of " << folder.Path() << " holds no extended attributes";

  StartWith("new");
  SaveTextFile(lines, file);
  EXPECT_EQ(support::ReadBytes(file), "new");
  for (const auto& [name, value] : held) {
    SCOPED_TRACE(name);
    std::string got(256, '\0');
    const ssize_t size = getxattr(file.c_str(), name.c_str(), got.data(), got.size());
    ASSERT_GE(size, 0);
    got.resize(static_cast<std::size_t>(size));
    EXPECT_EQ(got, value);
  }
}

// Runs `save` as a user whom permissions bind: this process where it is no superuser, else a
// child process that has become user 65534. Whether the save succeeded.
bool SavedAsUnprivileged(const std::function<void()>& save) {
  if (geteuid() != 0) {
    save();
    return true;
  }
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0)
      _exit(2);
    try {
      save();
    } catch (const Exception&) {
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// A folder that refuses the user a new file in the place of the target, though the user may write
// the file: one where the user may not create files, and a sticky one (like /tmp) where only a
// file's owner may replace it. The file is written in place, with nothing left beside it.
TEST_F(TextFileTest, SaveIntoAFolderThatRefusesTheNewFileWritesTheFileInPlace) {
  struct Case {
    const char* name;
    mode_t folderMode;
  };
  for (const Case& c : {Case{"no right to create files", 0555}, Case{"sticky", 01777}}) {
    SCOPED_TRACE(c.name);
    if (c.folderMode & S_ISVTX && geteuid() != 0)  // the last case
      GTEST_SKIP() << "only root may give the file to another user, as the sticky case needs";
    const auto locked = folder / c.name;
    const auto file = locked / "doc.txt";
    std::filesystem::create_directory(locked);
    support::WriteBytes(file, "old content");
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(chmod(locked.c_str(), c.folderMode), 0);
    StartWith("new content, longer than the old");
    EXPECT_TRUE(SavedAsUnprivileged([&] { SaveTextFile(lines, file); }));
    EXPECT_EQ(support::ReadBytes(file), "new content, longer than the old");
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0666));
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(std::set<std::filesystem::path>(std::filesystem::directory_iterator(locked), {}),
              std::set<std::filesystem::path>{file});
  }
}

// Once the new file has the target's name, the folder is flushed, so that the name outlives a
// power loss.
TEST_F(TextFileTest, SaveFlushesTheFolderAfterTheNewFileTookTheName) {
  const auto file = folder / "doc.txt";
  support::WriteBytes(file, "old");
  struct stat folderStatus {};
  ASSERT_EQ(stat(folder.Path().c_str(), &folderStatus), 0);
  std::vector<std::string> fileAtFolderFlush;
  onFsync = [&](int fd) {
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_ino == folderStatus.st_ino)
      fileAtFolderFlush.push_back(support::ReadBytes(file));
  };
  StartWith("new");
  SaveTextFile(lines, file);
  onFsync = nullptr;
  EXPECT_EQ(fileAtFolderFlush, std::vector<std::string>{"new"});
}

// A symbolic link whose file is missing: the save creates the file it leads to, and the link
// stays. A second save writes the same file.
TEST_F(TextFileTest, SaveThroughALinkToAMissingFileCreatesThatFileAndKeepsTheLink) {
  std::filesystem::create_directory(folder / "sub");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::filesystem::path> > links;  // first the one saved to
    std::filesystem::path file;
  };
  const Case cases[] = {
      {"beside it", {{"link", "doc.txt"}}, folder / "doc.txt"},
      {"absolute, into a subfolder",
       {{"link", folder / "sub" / "doc.txt"}},
       folder / "sub" / "doc.txt"},
      {"through another link",
       {{"link", "second"}, {"second", "sub/doc.txt"}},
       folder / "sub" / "doc.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [name, leadsTo] : c.links)
      std::filesystem::create_symlink(leadsTo, folder / name);
    for (const std::string text : {"first", "second save"}) {
      StartWith(text);
      SaveTextFile(lines, folder / "link");
      EXPECT_EQ(support::ReadBytes(c.file), text);
    }
    for (const auto& [name, leadsTo] : c.links)
      EXPECT_EQ(std::filesystem::read_symlink(folder / name), leadsTo);
    for (const auto& [name, leadsTo] : c.links)
      std::filesystem::remove(folder / name);
    std::filesystem::remove(c.file);
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"sub"});
  }
}

#endif

// ---- Failures ----------------------------------------------------------------------------------

TEST_F(TextFileTest, LoadOfAMissingFileOrAFolderFailsToOpenAndTouchesNothing) {
  StartWith("kept");
  EXPECT_THROW(LoadTextFile(lines, folder / "missing.txt"), EFOpenError);
  EXPECT_THROW(LoadTextFile(lines, folder.Path()), EFOpenError);
  EXPECT_EQ(Text(), "kept");
  EXPECT_EQ(peer.view.replacements, 0);
  EXPECT_EQ(peer.redrawSwitches, 0);
}

TEST_F(TextFileTest, LoadOfAFileOf2GiBFailsToOpenAndKeepsTheText) {
  StartWith("kept");
  {
    support::WriteBytes(folder / "huge.txt", "");
    std::filesystem::resize_file(folder / "huge.txt", std::uintmax_t{1} << 31);  // sparse
  }
  EXPECT_THROW(LoadTextFile(lines, folder / "huge.txt"), EFOpenError);
  EXPECT_EQ(Text(), "kept");
  ExpectRedrawBalanced();
}

TEST_F(TextFileTest, LoadBeyondTheHoldersCapacityFailsAndRepaintsAgain) {
  StartWith("kept");
  peer.editor.SetMaxLength(3);
  support::WriteBytes(folder / "in.txt", "four");
  EXPECT_THROW(LoadTextFile(lines, folder / "in.txt"), EInvalidOperation);
  EXPECT_EQ(Text(), "kept");
  ExpectRedrawBalanced();
}

TEST_F(TextFileTest, SaveIntoAMissingFolderFailsToCreate) {
  StartWith("text");
  EXPECT_THROW(SaveTextFile(lines, folder / "missing" / "out.txt"), EFCreateError);
  EXPECT_TRUE(folder.Entries().empty());
}

TEST_F(TextFileTest, SaveOverAReadOnlyFileFailsToCreateAndLeavesIt) {
  StartWith("new text");
  support::WriteBytes(folder / "out.txt", "old content");
  std::filesystem::permissions(folder / "out.txt",
                               std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  EXPECT_THROW(SaveTextFile(lines, folder / "out.txt"), EFCreateError);
  EXPECT_EQ(support::ReadBytes(folder / "out.txt"), "old content");
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.txt"});
}

// A holder whose text cannot be taken for want of memory.
class TextBeyondMemory : public TStrings {
 public:
  std::size_t TextLength() const override { return 1; }
  std::string Text() const override { throw std::bad_alloc(); }
  void TakeAsLoaded() override {}

 protected:
  bool DoSetText(std::string) override { return true; }
  void SetUpdateState(bool) override {}
};

TEST_F(TextFileTest, SaveWithoutMemoryForTheTextFailsAndLeavesTheFile) {
  TextBeyondMemory holder;
  support::WriteBytes(folder / "out.txt", "old content");
  EXPECT_THROW(SaveTextFile(holder, folder / "out.txt"), EOutOfMemory);
  EXPECT_EQ(support::ReadBytes(folder / "out.txt"), "old content");
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.txt"});
}

#ifdef _WIN32

// Another program's hold on a file, with the share mode it grants.
struct HeldFile {
  HeldFile(const std::filesystem::path& path, DWORD access, DWORD share)
      : handle(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  ~HeldFile() { CloseHandle(handle); }
  HANDLE handle;
};

TEST_F(TextFileTest, LoadOfAFileThatAnotherHoldsForWritingFailsToOpen) {
  StartWith("kept");
  support::WriteBytes(folder / "in.txt", "text");
  HeldFile writer(folder / "in.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(writer.handle, INVALID_HANDLE_VALUE);
  EXPECT_THROW(LoadTextFile(lines, folder / "in.txt"), EFOpenError);
  EXPECT_EQ(Text(), "kept");
}

TEST_F(TextFileTest, SaveOverAFileThatAnotherHoldsOpenFailsToCreateAndLeavesIt) {
  StartWith("new text");
  support::WriteBytes(folder / "out.txt", "old content");
  {
    HeldFile holder(folder / "out.txt", GENERIC_READ, 0);
    ASSERT_NE(holder.handle, INVALID_HANDLE_VALUE);
    EXPECT_THROW(SaveTextFile(lines, folder / "out.txt"), EFCreateError);
  }
  EXPECT_EQ(support::ReadBytes(folder / "out.txt"), "old content");
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.txt"});
}

// A name that the system maps to a device: Open and Save fail, and nothing is made.
TEST_F(TextFileTest, OpenAndSaveOfADeviceNameFail) {
  StartWith("text");
  for (const char* name : {"NUL", "nul.txt"}) {
    SCOPED_TRACE(name);
    const HANDLE probe = CreateFileW((folder / name).c_str(), GENERIC_READ, 0, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool device = probe != INVALID_HANDLE_VALUE && GetFileType(probe) == FILE_TYPE_CHAR;
    CloseHandle(probe);
    if (!device)
      continue;  // a system that takes it for a file's name
    EXPECT_THROW(LoadTextFile(lines, folder / name), EFOpenError);
    EXPECT_THROW(SaveTextFile(lines, folder / name), EFCreateError);
    EXPECT_EQ(Text(), "text");
    EXPECT_TRUE(folder.Entries().empty());
  }
}

#else

// A file descriptor, closed when it goes.
struct FileHandleForTest {
  explicit FileHandleForTest(int descriptor) : fd(descriptor) {}
  FileHandleForTest(const FileHandleForTest&) = delete;
  FileHandleForTest& operator=(const FileHandleForTest&) = delete;
  ~FileHandleForTest() { close(fd); }
  int fd;
};

// Open and Save of a named pipe or a device fail without opening it, since opening a device can
// set off what it drives: no open of it is seen, though a pipe has a reader and a writer that
// would take the bytes or give them.
TEST_F(TextFileTest, OpenAndSaveOfAPipeOrADeviceFailWithoutOpeningIt) {
  const auto pipe = folder / "pipe", device = folder / "device";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
  const FileHandleForTest reader(open(pipe.c_str(), O_RDONLY | O_NONBLOCK));
  const FileHandleForTest writer(open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
  std::vector<std::filesystem::path> targets = {pipe};
  if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)  // the null device; root only
    targets.push_back(device);
  StartWith("text");
  for (const auto& target : targets) {
    SCOPED_TRACE(target);
    const FileHandleForTest watch(inotify_init1(IN_NONBLOCK));
    ASSERT_GE(inotify_add_watch(watch.fd, target.c_str(), IN_OPEN), 0);
    EXPECT_THROW(LoadTextFile(lines, target), EFOpenError);
    EXPECT_THROW(SaveTextFile(lines, target), EFCreateError);
    char event[sizeof(inotify_event) + NAME_MAX + 1];
    EXPECT_EQ(read(watch.fd, event, sizeof event), -1) << "the target was opened";
    EXPECT_EQ(Text(), "text");
  }
}

// Lowers the largest file this process may write, so that a write past it is cut short.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : previousHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit lowered = previous_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int);
};

TEST_F(TextFileTest, ShortWriteFailsAndLeavesTheOldFileAndNoOther) {
  StartWith(std::string(1 << 20, 'x'));
  support::WriteBytes(folder / "out.txt", "old content");
  {
    FileSizeLimit limit(64 * 1024);
    EXPECT_THROW(SaveTextFile(lines, folder / "out.txt"), EWriteError);
  }
  EXPECT_EQ(support::ReadBytes(folder / "out.txt"), "old content");
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.txt"});
}

// In place as well: the growth is written first, and where it comes up short the file is cut
// back to its old bytes, which both names still show.
TEST_F(TextFileTest, ShortWriteIntoAFileWithTwoNamesLeavesTheOldBytes) {
  StartWith(std::string(1 << 20, 'x'));
  support::WriteBytes(folder / "out.txt", "old content");
  std::filesystem::create_hard_link(folder / "out.txt", folder / "other.txt");
  {
    FileSizeLimit limit(64 * 1024);
    EXPECT_THROW(SaveTextFile(lines, folder / "out.txt"), EWriteError);
  }
  EXPECT_EQ(support::ReadBytes(folder / "out.txt"), "old content");
  EXPECT_EQ(support::ReadBytes(folder / "other.txt"), "old content");
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"out.txt", "other.txt"}));
}

#endif

}  // namespace
