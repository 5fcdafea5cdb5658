/*
 * Gives share tests a FreshData base with path helpers, raw byte reading and writing, a UTF-32
 * decoder for exported text, and one builder per memo kind. Each builder makes a memo with
 * memoOf(kind code, text). For media kinds it also writes the content where sharing code looks.
 * Photo, video and location go to the memo's image folder, found through AudioHelper from its
 * identifier string. Voice goes to documents/AudioFiles and imported files to documents/Files.
 */
#pragma once
// A fresh documents folder with memos whose media files the tests write where the memo keeps
// them.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Tallowmark/audio/AudioHelper.hpp"
#include "platform/foundation/Paths.hpp"
#include "support/FreshData.hpp"
#include "support/MemoBuilder.hpp"

namespace sharetest {

namespace fs = std::filesystem;

class ShareFixture : public testsupport::FreshData {
  protected:
    fs::path documents() const { return foundation::paths::documentsDirectory(); }
    fs::path imagesOf(const tallowmark::MemoItem& memo) const {
        // The tests use this one path both to write a memo's media and to state where sharing must
        // find it.
        return tallowmark::AudioHelper::shared().imagePath(memo.id.uuidString());
    }
    // Makes any missing parent folders first and replaces a file already there. It returns the
    // path so callers can keep it.
    static fs::path write(const fs::path& path, const std::string& content) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    static std::string readAll(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // UTF-32 (with its byte-order mark, little-endian) back to UTF-8.
    static std::string fromUtf32(const std::string& bytes);

    tallowmark::MemoItem photo(const std::string& name, const std::string& content) {
        auto memo = testsupport::memoOf("2", "caption");
        memo.image = {name};
        memo.fileName = name;
        write(imagesOf(memo) / name, content);
        return memo;
    }
    tallowmark::MemoItem voice(const std::string& name, const std::string& content) {
        auto memo = testsupport::memoOf("3", "My recording");
        // The stored path is absolute and from elsewhere, while the file sits under
        // documents/AudioFiles, so only its last component can find it.
        memo.fileName = "/var/mobile/old/device/AudioFiles/" + name;
        write(documents() / "AudioFiles" / name, content);
        return memo;
    }
    tallowmark::MemoItem video(const std::string& name, const std::string& content) {
        auto memo = testsupport::memoOf("4", "");
        memo.fileName = name;
        // image holds a thumbnail name while fileName names the clip, and sharing offers the clip.
        memo.image = {"thumb.jpg"};
        write(imagesOf(memo) / name, content);
        return memo;
    }
    tallowmark::MemoItem location(const std::string& name, const std::string& content) {
        auto memo = testsupport::memoOf("6", "Harbour");
        memo.fileName = name;
        memo.image = {name};
        write(imagesOf(memo) / name, content);
        return memo;
    }
    tallowmark::MemoItem imported(const std::string& name, const std::string& content) {
        auto memo = testsupport::memoOf("5", "report.pdf");
        memo.fileName = name;
        write(documents() / "Files" / name, content);
        return memo;
    }
    static tallowmark::MemoItem todo(std::vector<std::pair<std::string, bool>> rows) {
        auto memo = testsupport::memoOf("7", "Todo");
        memo.backgroundColor = "#5856D6";
        for (auto& [text, checked] : rows) {
            tallowmark::TodoItem row;
            // Every row gets this title, so the export tests can show that titles are left out.
            row.title = "title is not exported";
            row.text = text;
            row.isCheck = checked;
            memo.todoList.push_back(row);
        }
        return memo;
    }
    static tallowmark::MemoItem reminder() {
        auto memo = testsupport::memoOf("8", "Dentist");
        memo.fileName = "bring the card";
        // The address holds the when-text that the reminder export prints; fileName is not
        // exported.
        memo.address = "2024/05/07 09:30 Never";
        return memo;
    }
};

inline std::string ShareFixture::fromUtf32(const std::string& bytes) {
    std::u32string units;
    // Reads four bytes at a time, lowest first: bytes 01 00 00 00 give unit 1. A tail of fewer
    // than four bytes is dropped.
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        char32_t unit = 0;
        for (int b = 3; b >= 0; --b)
            unit = (unit << 8) | static_cast<unsigned char>(bytes[i + std::size_t(b)]);
        units.push_back(unit);
    }
    // Without a leading byte-order mark the result is a fixed marker text that no expectation
    // equals, so a missing or big-endian mark fails visibly.
    if (units.empty() || units.front() != 0xFEFF)
        return "<no byte-order mark>";
    std::string text;
    // Starts at 1 to skip the mark, then writes each unit as UTF-8 of one to four bytes; for
    // example, U+00E9 gives C3 A9.
    for (std::size_t i = 1; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c < 0x80) {
            text += char(c);
        } else if (c < 0x800) {
            text += char(0xC0 | (c >> 6));
            text += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += char(0xE0 | (c >> 12));
            text += char(0x80 | ((c >> 6) & 0x3F));
            text += char(0x80 | (c & 0x3F));
        } else {
            text += char(0xF0 | (c >> 18));
            text += char(0x80 | ((c >> 12) & 0x3F));
            text += char(0x80 | ((c >> 6) & 0x3F));
            text += char(0x80 | (c & 0x3F));
        }
    }
    return text;
}

}  // namespace sharetest
