// A load, a save and a second load through real files, on arbitrary file bytes. The document is
// the file's text up to its first NUL byte with its line breaks made CR LF; the saved file holds
// exactly the document; loading the saved file gives the same document again, and leaves a holder
// that has that text untouched. No input may crash or raise.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzCheck.h"
#include "HeadlessScript.h"
#include "StdCtrls.h"
#include "TextFile.h"

namespace {

// A folder of this process's own in the temporary folder, removed when the process ends normally.
class ScratchFolder {
 public:
  ScratchFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("lumtex-fuzz-roundtrip-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  std::filesystem::path operator/(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFolder folder;
  const std::filesystem::path opened = folder / "opened.txt";
  const std::filesystem::path saved = folder / "saved.txt";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  WriteFileBytes(opened, bytes);

  TMemo memo(nullptr);
  LoadTextFile(memo.Lines(), opened);
  const std::string document = memo.Lines().Text();
  FUZZ_CHECK(document.find('\0') == std::string::npos);
  FUZZ_CHECK(document == NormalizeLineBreaks(bytes.substr(0, bytes.find('\0'))));

  SaveTextFile(memo.Lines(), saved);  // replaces the previous input's file
  FUZZ_CHECK(ReadFileBytes(saved) == document);

  TMemo reloaded(nullptr);
  LoadTextFile(reloaded.Lines(), saved);
  FUZZ_CHECK(reloaded.Lines().Text() == document);

  const int textsOffered = memo.GetPeer().setTextCalls;
  LoadTextFile(memo.Lines(), saved);
  FUZZ_CHECK(memo.GetPeer().setTextCalls == textsOffered && memo.Lines().Text() == document);
  return 0;
}
