// A load, a save and a second load through real files, on arbitrary file bytes. The document is
// the file's text up to its first NUL byte with its line breaks made CR LF; the saved file holds
// exactly the document; loading the saved file gives the same document again, and leaves a holder
// that has that text untouched. No input may crash or raise.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzCheck.h"
#include "HeadlessScript.h"
#include "StdCtrls.h"
#include "TextFile.h"
#include "support/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const support::TempFolder folder;  // one for the whole run, removed at its normal end
  const std::filesystem::path opened = folder / "opened.txt";
  const std::filesystem::path saved = folder / "saved.txt";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  support::WriteBytes(opened, bytes);

  TMemo memo(nullptr);
  LoadTextFile(memo.Lines(), opened);
  const std::string document = memo.Lines().Text();
  FUZZ_CHECK(document.find('\0') == std::string::npos);
  FUZZ_CHECK(document == NormalizeLineBreaks(bytes.substr(0, bytes.find('\0'))));

  SaveTextFile(memo.Lines(), saved);  // replaces the previous input's file
  FUZZ_CHECK(support::ReadBytes(saved) == document);

  TMemo reloaded(nullptr);
  LoadTextFile(reloaded.Lines(), saved);
  FUZZ_CHECK(reloaded.Lines().Text() == document);

  // Loading the same file again keeps the text's bytes where they are.
  const TextBuffer& text = memo.GetPeer().editor.Text();
  const char* const bytesAt = text.Pieces(0, text.Length()).first.data();
  LoadTextFile(memo.Lines(), saved);
  FUZZ_CHECK(text.Pieces(0, text.Length()).first.data() == bytesAt &&
             memo.Lines().Text() == document);
  return 0;
}
