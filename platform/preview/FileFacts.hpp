#pragma once
// What the previewer knows of a file before showing it: how to show it and, for files it cannot
// show, the facts it lists (name, size, kind). Taken from the file system and the shared MIME
// database (contents first, then the name); the file is never read whole.

#include <cstdint>
#include <filesystem>
#include <string>

namespace preview {

enum class FileKind { picture, video, pdf, text, other };

struct FileFacts {
    std::string name;         // the last component of the path
    std::uintmax_t size = 0;  // bytes
    std::string mimeType;     // "image/jpeg"; "application/octet-stream" when unknown
    std::string kindName;     // the MIME database's description, e.g. "JPEG image"
    FileKind kind = FileKind::other;
};

FileFacts factsOf(const std::filesystem::path& path);

// "0 bytes", "1 byte", "1,023 bytes", "1.0 KB", "12.3 MB" (units of 1024).
std::string sizeText(std::uintmax_t bytes);

}  // namespace preview
