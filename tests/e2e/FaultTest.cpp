// Files that cannot be read or written, and files that are no text, through the real editor:
// each failure shows the command's notice and loses nothing: the edit area keeps its text, the
// document stays tied to the file the commands say, and every file on disk keeps its bytes. And
// saves that must not fail, because writing the file over would succeed: a name near the longest
// a folder takes, and a folder that refuses new files.
//
// Sections: helpers; saving; opening; binary files.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#include "Driver.h"
#include "Fixture.h"
#include "support/Environment.h"

// --- helpers ------------------------------------------------------------------------------------
namespace {

const std::wstring kOpenFailed = L"Plik nie istnije lub jest uszkodzony!";
const std::wstring kSaveFailed = L"Błąd zapisu!";

// A sparse file: its length is set, nothing is written.
void MakeSparseFile(const std::filesystem::path& file, LONGLONG size) {
  struct Closer {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
  };
  const std::unique_ptr<void, Closer> handle(CreateFileW(
      file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_NE(handle.get(), INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetFilePointerEx(handle.get(), LARGE_INTEGER{.QuadPart = size}, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(handle.get()));
}

}  // namespace

class FaultTest : public LumtexTest {
 protected:
  void Open(const std::filesystem::path& file) {
    app.ChooseFile(L"Open", file);
    app.WaitUntilIdle();
  }
  void Save() { app.User().Click(app.Button(L"Save")); }

  // Runs `command`, which must fail with `notice` and leave the edit area's text and the files in
  // `watched` as they were, with no file added.
  void ExpectRefused(const std::function<void()>& command, const std::wstring& notice,
                     const std::filesystem::path& watched) {
    const std::wstring text = app.MemoText();
    const auto files = support::FolderContents(watched);
    command();
    EXPECT_EQ(DismissNotice(), notice);
    EXPECT_EQ(app.MemoText(), text);
    EXPECT_EQ(support::FolderContents(watched), files);
  }
};

// Tests that fill a disk: each gets a fresh folder on the small file system that scripts/test
// mounts, and is skipped where there is none.
class FullDiskTest : public FaultTest {
 protected:
  void SetUp() override {
    const auto root = support::FromEnvironment("LUMTEX_FULL_DISK", "LUMTEX_FULL_DISK_MISSING",
                                               "no small file system to fill");
    if (!root.value)
      GTEST_SKIP() << root.whyMissing;
    disk_.emplace(e2e::FromLinuxPath(*root.value));
  }

  const support::TempFolder& Disk() const { return *disk_; }

 private:
  std::optional<support::TempFolder> disk_;
};

// --- saving -------------------------------------------------------------------------------------
// A file with two names is written in place, only once the disk has room for what it grows by:
// on a full disk both names keep the old bytes.
TEST_F(FullDiskTest, SaveOfAFileWithTwoNamesKeepsTheOldBytes) {
  const support::TempFolder& disk = Disk();
  // 4090 bytes: within one block of the disk, which the text outgrows by the 10 typed below.
  std::string old_bytes;
  while (old_bytes.size() < 4088)
    old_bytes += "Ala ma kota.\r\n";
  old_bytes += "ok";
  ASSERT_EQ(old_bytes.size(), 4090u);
  const auto file = disk / L"doc.txt", other = disk / L"other name.txt";
  support::WriteBytes(file, old_bytes);
  ASSERT_TRUE(CreateHardLinkW(other.c_str(), file.c_str(), nullptr));
  Open(file);
  TypeIntoMemo(L"0123456789");
  {
    // Whatever room is left, taken.
    std::ofstream(disk / L"filler.bin", std::ios::binary) << std::string(64 * 1024, 'f');
  }

  ExpectRefused([&] { Save(); }, kSaveFailed, disk.Path());
  EXPECT_EQ(support::ReadBytes(other), old_bytes);

  std::filesystem::remove(disk / L"filler.bin");
  Save();
  EXPECT_TRUE(NoDialogIsOpen());
  const std::string new_bytes = old_bytes + "0123456789";
  EXPECT_EQ(support::FolderContents(disk.Path()),
            (support::Contents{{L"doc.txt", new_bytes}, {L"other name.txt", new_bytes}}));
}

TEST_F(FaultTest, SaveOntoAFileHeldByAnotherProgramKeepsTheFile) {
  const auto file = folder / L"doc.txt";
  support::WriteBytes(file, "old");
  Open(file);
  TypeIntoMemo(L" new");

  // Each puts something in the way of a save and takes it away again when its result goes.
  using Obstacle = std::function<std::shared_ptr<void>()>;
  auto held = [&](DWORD access, DWORD share) -> Obstacle {
    return
        [&file, access, share] { return std::make_shared<e2e::FileHeldOpen>(file, access, share); };
  };
  struct Case {
    const char* name;
    Obstacle put;
  };
  // (A read-only file: SaveFaultTest in tests/stories.)
  const Case cases[] = {
      {"read by another program that shares reading", held(GENERIC_READ, FILE_SHARE_READ)},
      {"written by another program that shares reading", held(GENERIC_WRITE, FILE_SHARE_READ)},
      {"read by another program that shares nothing", held(GENERIC_READ, 0)},
      {"read by another program that shares everything",
       held(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The save has ended when its notice is up; the obstacle goes before the files are compared.
    ExpectRefused(
        [&] {
          const auto obstacle = c.put();
          Save();
        },
        kSaveFailed, folder.Path());
  }

  Save();  // nothing in the way now, and still tied to the file
  EXPECT_TRUE(NoDialogIsOpen());
  EXPECT_EQ(support::ReadBytes(file), "old new");
}

TEST_F(FaultTest, SaveAndSaveAsIntoARemovedFolderKeepTheName) {
  const auto subfolder = folder / L"sub";
  std::filesystem::create_directory(subfolder);
  app.User().Type(L"text");
  app.ChooseFile(L"Save As...", subfolder / L"doc.txt");
  app.WaitUntilIdle();
  ASSERT_EQ(support::ReadBytes(subfolder / L"doc.txt"), "text");

  std::filesystem::remove_all(subfolder);
  ExpectRefused([&] { Save(); }, kSaveFailed, folder.Path());  // the folder is not made again
  // Save As into the missing folder fails alike, and ties the document to the new name all the
  // same.
  ExpectRefused([&] { app.ChooseFile(L"Save As...", subfolder / L"other.txt"); }, kSaveFailed,
                folder.Path());

  std::filesystem::create_directory(subfolder);
  Save();
  EXPECT_TRUE(NoDialogIsOpen());
  EXPECT_EQ(support::FolderContents(subfolder), (support::Contents{{L"other.txt", "text"}}));
}

// The new file that a save writes beside the target has a short name of its own, so a name near
// the longest a folder takes (255) can be saved. The path stays within 259 characters, in the
// shortest folder at hand: Wine's file dialog overflows on a longer one. (The unit tests save to
// a longer path under Wine.)
TEST_F(FaultTest, SaveAsAndSaveToANameOf250Characters) {
  // Wine's process ids repeat from one prefix to the next: a random part keeps two runs apart.
  const std::wstring start = L"lumtex-e2e-" + std::to_wstring(std::random_device()()) + L"-";
  const auto file =
      e2e::FromLinuxPath("/tmp") / (start + std::wstring(246 - start.size(), L'n') + L".txt");
  ASSERT_EQ(file.filename().native().size(), 250u);
  const std::shared_ptr<void> remove(nullptr, [&](void*) { std::filesystem::remove(file); });
  app.User().Type(L"first");
  app.ChooseFile(L"Save As...", file);
  app.WaitUntilIdle();
  EXPECT_TRUE(NoDialogIsOpen());
  EXPECT_EQ(support::ReadBytes(file), "first");

  TypeIntoMemo(L" second");
  Save();
  EXPECT_TRUE(NoDialogIsOpen());
  EXPECT_EQ(support::ReadBytes(file), "first second");
}

// The user may write the file but not create another beside it: Save writes the file in place.
TEST_F(FaultTest, SaveIntoAFolderThatRefusesNewFilesWritesTheFile) {
  const auto locked = folder / L"locked";
  std::filesystem::create_directory(locked);
  const auto file = locked / L"doc.txt";
  support::WriteBytes(file, "old");
  Open(file);
  TypeIntoMemo(L" new");

  const auto linux_folder = e2e::LinuxPath(locked);
  if (!linux_folder)
    GTEST_SKIP() << "no Linux side here to take the right to create files from the folder";
  if (e2e::LinuxCommandOutput("id -u") == "0\n")
    GTEST_SKIP() << "Wine runs as root, whom the folder's permissions do not bind";
  const std::string quoted = "'" + *linux_folder + "'";
  ASSERT_EQ(e2e::LinuxCommandOutput("chmod a-w " + quoted), "");
  const std::shared_ptr<void> unlock(
      nullptr, [&](void*) { e2e::LinuxCommandOutput("chmod u+w " + quoted); });
  // The folder does refuse new files.
  EXPECT_FALSE(std::ofstream(locked / L"probe.txt"));

  Save();
  EXPECT_TRUE(NoDialogIsOpen());
  EXPECT_EQ(support::FolderContents(locked), (support::Contents{{L"doc.txt", "old new"}}));
}

// --- opening ------------------------------------------------------------------------------------
TEST_F(FaultTest, OpenOfAnUnreadableFileKeepsTheTextAndTheName) {
  const auto named = folder / L"named.txt";
  support::WriteBytes(named, "kept");
  Open(named);
  TypeIntoMemo(L"!");

  const auto missing = folder / L"missing.txt", held = folder / L"held.txt";
  support::WriteBytes(held, "held");
  const e2e::FileHeldOpen writer(held, GENERIC_WRITE, FILE_SHARE_READ);
  // In a folder of its own, which the comparisons do not read.
  const auto huge = folder / L"huge" / L"huge.txt";
  constexpr LONGLONG kHugeSize = 3LL << 30;
  std::filesystem::create_directory(huge.parent_path());
  MakeSparseFile(huge, kHugeSize);

  struct Case {
    const char* name;
    std::filesystem::path file;
  };
  for (const Case& c :
       {Case{"missing", missing}, Case{"written by another program", held}, Case{"3 GiB", huge}}) {
    SCOPED_TRACE(c.name);
    ExpectRefused([&] { app.ChooseFile(L"Open", c.file); }, kOpenFailed, folder.Path());
  }
  EXPECT_EQ(std::filesystem::file_size(huge), static_cast<std::uintmax_t>(kHugeSize));

  // A folder's name never reaches the editor: the dialog shows that folder and stays open.
  app.ChooseFile(L"Open", huge.parent_path());
  e2e::PressDialogButton(app.WaitForFileDialog(), IDCANCEL);
  app.WaitUntilIdle();
  EXPECT_EQ(app.MemoText(), L"kept!");

  Save();  // still tied to the file opened last with success
  EXPECT_TRUE(NoDialogIsOpen());
  EXPECT_EQ(support::ReadBytes(named), "kept!");
}

// --- binary files -------------------------------------------------------------------------------
TEST_F(FaultTest, OpenOfABinaryFileTakesItsBytesUpToTheFirstNulAndSaveWritesThem) {
  struct Case {
    const char* name;
    std::string file;
    std::wstring text;  // the bytes as Windows-1250 characters
    std::string saved;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"NUL inside", "x\0y\nz"s, L"x", "x"},
      {"NUL first", "\0ab"s, L"", ""},
      {"UTF-16 with its byte-order mark",
       "\xff\xfe"
       "a\0b\0"s,
       L"˙ţa",
       "\xff\xfe"
       "a"},
      {"UTF-8 byte-order mark",
       "\xef\xbb\xbf"
       "a\nb",
       L"ď»ża\r\nb",
       "\xef\xbb\xbf"
       "a\r\nb"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = folder / (L"binary" + std::to_wstring(++number) + L".txt");
    support::WriteBytes(file, c.file);
    Open(file);
    EXPECT_EQ(app.MemoText(), c.text);
    Save();
    EXPECT_TRUE(NoDialogIsOpen());
    EXPECT_EQ(support::ReadBytes(file), c.saved);
  }
}

// Every byte from 1 to 255, the line break as CR LF, opens, shows each byte as its letter, and
// saves back byte for byte, whatever face the edit area got (Wine's text shaping has crashed on
// the spacing accents of some faces).
TEST_F(FaultTest, OpenShowsAndSavesEveryByteButNul) {
  std::string bytes;
  for (int value = 1; value < 256; ++value) {
    if (value == '\n')
      continue;  // after '\r'
    bytes += static_cast<char>(value);
    if (value == '\r')
      bytes += '\n';
  }
  const auto file = folder / L"bytes.txt";
  support::WriteBytes(file, bytes);
  Open(file);
  app.WaitUntilPainted();
  EXPECT_EQ(e2e::Windows1250(app.MemoText()), bytes);
  Save();
  EXPECT_TRUE(NoDialogIsOpen());
  EXPECT_EQ(support::ReadBytes(file), bytes);
}
