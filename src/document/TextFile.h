// The text file format: a file is the document's bytes exactly, no header and no byte-order
// mark; on reading, CR LF, a lone CR and a lone LF all become CR LF, and the text ends before the
// first NUL byte.
#pragma once

#include <filesystem>
#include <string>

#include "Classes.h"

// Makes every line break CR LF: a lone CR or a lone LF becomes CR LF, CR LF stays. NUL bytes
// pass unchanged. Text that needs no change is returned as it came, without a copy; so is text
// whose buffer has room for the bytes added, normalised in that buffer.
std::string NormalizeLineBreaks(std::string text);

// Replaces `lines` by the text of the file. Raises EFOpenError when the file cannot be opened or
// is too large for the format, EReadError on a short read, EOutOfMemory, or EInvalidOperation
// when the holder has no room for the text. On EFOpenError, EReadError and EOutOfMemory the
// holder keeps its text; when the text equals the holder's, the holder is not touched.
void LoadTextFile(TStrings& lines, const std::filesystem::path& fileName);

// Writes the text of `lines` to the file, byte for byte. The text is written to a new file
// beside the target, which takes the target's place only once every byte is written: on any
// failure the target is as it was and the new file is gone. A file with several names, or one in
// a folder that refuses new files, is written in place instead (file_access::ReplaceFileContents).
// Raises EFCreateError when the file cannot be created or replaced, EWriteError on a short write
// or a disk without room, or EOutOfMemory.
void SaveTextFile(TStrings& lines, const std::filesystem::path& fileName);
