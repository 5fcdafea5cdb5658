#pragma once
// Gives a JPEG file an EXIF block holding only the orientation tag, for fixtures of tests and
// benchmarks (ImageMagick writes the tag only into pictures that came with EXIF data).

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

// Inserts an APP1 "Exif" block with the orientation `orientation` (1–8) right after the start
// marker. False when the file could not be read or written.
inline bool writeJpegOrientation(const std::filesystem::path& path, int orientation) {
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (bytes.size() <= 2)
        return false;
    const char exif[] = {'\xff', '\xe1',
                         0,      34,
                         'E',    'x',
                         'i',    'f',
                         0,      0,  // APP1 of 34 bytes, "Exif"
                         'M',    'M',
                         0,      42,
                         0,      0,
                         0,      8,  // big-endian TIFF, first IFD at 8
                         0,      1,  // one entry:
                         0x01,   0x12,
                         0,      3,
                         0,      0,
                         0,      1,  // Orientation, SHORT, one value
                         0,      char(orientation),
                         0,      0,  // the value
                         0,      0,
                         0,      0};  // no next IFD
    bytes.insert(2, exif, sizeof exif);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return bool(out);
}

}  // namespace testsupport
