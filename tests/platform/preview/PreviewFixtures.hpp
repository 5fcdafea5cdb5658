#pragma once
// Files for the previewer's tests, made by the tests themselves: pictures with Qt or ImageMagick,
// videos with ffmpeg, a PDF written out by hand.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace previewtest {

namespace fs = std::filesystem;

inline std::string quoted(const fs::path& path) {
    std::string text = "'";
    for (char c : path.native())
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

inline bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string output(const std::string& command) {
    std::string result;
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            result += buffer;
        ::pclose(pipe);
    }
    return result;
}

inline std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

inline void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A picture of one colour.
inline fs::path makePicture(const fs::path& path, int width, int height,
                            QColor colour = QColor(255, 255, 255)) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
    return path;
}

// `seconds` of a test pattern at 25 frames a second with a key frame every `keyEvery` frames,
// and a sine tone, as H.264 and AAC in MP4.
inline fs::path makeVideo(const fs::path& path, double seconds, int keyEvery = 12) {
    std::string command = "ffmpeg -y -v error -f lavfi -i testsrc=size=160x120:rate=25:duration=" +
                          std::to_string(seconds) +
                          " -f lavfi -i sine=frequency=440:duration=" + std::to_string(seconds) +
                          " -c:v libx264 -preset ultrafast -g " + std::to_string(keyEvery) +
                          " -pix_fmt yuv420p -c:a aac -shortest " + quoted(path);
    EXPECT_TRUE(run(command)) << command;
    return path;
}

// A video without sound, `first` for `firstSeconds` then `then` for `thenSeconds` (colours by
// ffmpeg's names), 25 frames a second with a key frame every 12, H.264 in MP4.
inline fs::path makeTwoColourVideo(const fs::path& path, const std::string& first,
                                   double firstSeconds, const std::string& then,
                                   double thenSeconds) {
    auto colour = [](const std::string& name, double seconds) {
        return " -f lavfi -i color=c=" + name +
               ":size=160x120:rate=25:duration=" + std::to_string(seconds);
    };
    std::string command = "ffmpeg -y -v error" + colour(first, firstSeconds) +
                          colour(then, thenSeconds) +
                          " -filter_complex concat=n=2:v=1:a=0 -c:v libx264 -preset ultrafast "
                          "-g 12 -pix_fmt yuv420p " +
                          quoted(path);
    EXPECT_TRUE(run(command)) << command;
    return path;
}

// The container's length in seconds as ffprobe reads it.
inline std::optional<double> probedSeconds(const fs::path& path) {
    std::string text =
        output("ffprobe -v error -show_entries format=duration -of csv=p=0 " + quoted(path));
    try {
        return std::stod(text);
    } catch (...) {
        return std::nullopt;
    }
}

// The video frames a player shows (decoded and not hidden by an edit list), as ffprobe counts.
inline int shownFrames(const fs::path& path) {
    std::string text = output(
        "ffprobe -v error -count_frames -select_streams v "
        "-show_entries stream=nb_read_frames -of csv=p=0 " +
        quoted(path));
    return std::atoi(text.c_str());
}

// Whether the first video packet is a key frame (a player can decode from the start).
inline bool startsWithKeyFrame(const fs::path& path) {
    return output(
               "ffprobe -v error -select_streams v -show_entries packet=flags "
               "-read_intervals %+#1 -of csv=p=0 " +
               quoted(path))
               .rfind('K', 0) == 0;
}

// A PDF of the given objects (numbered from 1, the first the catalogue), with its cross-reference
// table.
inline fs::path writePdf(const fs::path& path, const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    writeBytes(path, pdf);
    return path;
}

// A PDF of `pages` empty pages.
inline fs::path makePdf(const fs::path& path, int pages) {
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < pages; ++i)
        kids += std::to_string(3 + i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
                      " >>");
    for (int i = 0; i < pages; ++i)
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>");
    return writePdf(path, objects);
}

// A stream object holding `content`.
inline std::string pdfStream(const std::string& dictionary, const std::string& content) {
    return "<< " + dictionary + " /Length " + std::to_string(content.size()) + " >>\nstream\n" +
           content + "\nendstream";
}

// A PDF of one 200 × 300 page whose content is `content`, drawing with the given resources.
inline fs::path writeOnePagePdf(const fs::path& path, const std::string& content,
                                const std::string& resources = "<< >>",
                                std::vector<std::string> more = {}) {
    std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 4 0 R /Resources " +
            resources + " >>",
        pdfStream("", content)};
    objects.insert(objects.end(), more.begin(), more.end());
    return writePdf(path, objects);
}

// A page filled with one colour (red, green and blue from 0 to 1).
inline fs::path makeColouredPdf(const fs::path& path, double red, double green, double blue) {
    const std::string colour =
        std::to_string(red) + " " + std::to_string(green) + " " + std::to_string(blue);
    return writeOnePagePdf(path, colour + " rg 0 0 200 300 re f");
}

// A page that draws a form that draws the next form twice, `depth` forms deep: a few kilobytes
// that make a reader draw 2^depth squares.
inline fs::path makeNestedFormsPdf(const fs::path& path, int depth) {
    constexpr int firstForm = 5;  // after the catalogue, the page tree, the page and its content
    auto formResources = [](int form) {
        return "<< /XObject << /F " + std::to_string(form) + " 0 R >> >>";
    };
    std::vector<std::string> forms;
    for (int level = 0; level < depth; ++level) {
        const bool last = level + 1 == depth;
        const std::string dictionary =
            "/Type /XObject /Subtype /Form /BBox [0 0 200 300]" +
            (last ? std::string() : " /Resources " + formResources(firstForm + level + 1));
        forms.push_back(pdfStream(dictionary, last ? "0 0 1 rg 10 10 20 20 re f"
                                                   : "q 0.99 0 0 0.99 1 1 cm /F Do Q /F Do"));
    }
    return writeOnePagePdf(path, "/F Do", formResources(firstForm), forms);
}

// Names in `folder` that a replacement left behind.
inline std::vector<std::string> leftovers(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".tallowmark-", 0) == 0)
            found.push_back(entry.path().filename().string());
    return found;
}

}  // namespace previewtest
