/*
 * Builds the text pieces of memos and writes them as little-endian UTF-32 with a byte-order mark.
 * The MemoShare writers and the bulk share join these pieces with joinPieces before writing.
 */
#include "Tallowmark/share/TextExport.hpp"

#include <QList>
#include <QString>

#include "platform/foundation/DateFormat.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/Paths.hpp"

namespace tallowmark {
namespace {

// A ticked row's mark keeps its text look (U+FE0E) so that every viewer draws the same box.
constexpr const char* kChecked = "\u2611\uFE0E ";
constexpr const char* kUnchecked = "\u2610 ";

}  // namespace

std::string datedHeader(foundation::Date date) {
    return "--" + foundation::formatDate(date, "yyyy/MM/dd E") + " " +
           foundation::formatDate(date, "HH:mm:ss") + "--\n";
}

std::vector<std::string> todoPieces(const MemoItem& memo) {
    std::vector<std::string> pieces{datedHeader(memo.createDate), memo.text + "\n"};
    // Each row is its own piece, so joinPieces leaves a blank line between rows: "A\n" and "B\n"
    // become "A\n\nB\n".
    for (const TodoItem& row : memo.todoList)
        pieces.push_back(std::string(row.isCheck ? kChecked : kUnchecked) + row.text + "\n");
    return pieces;
}

std::vector<std::string> reminderPieces(const MemoItem& memo) {
    // The third piece is the memo's address field.
    return {datedHeader(memo.createDate), memo.text + "\n", memo.address + "\n"};
}

std::vector<std::string> textPieces(const MemoItem& memo) {
    if (memo.text.empty())
        return {};
    return {datedHeader(memo.createDate), memo.text + "\n"};
}

std::string joinPieces(const std::vector<std::string>& pieces) {
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            joined += '\n';
        joined += pieces[i];
    }
    return joined;
}

std::string utf32Bytes(const std::string& text) {
    const QList<uint> units = QString::fromUtf8(text.data(), qsizetype(text.size())).toUcs4();
    std::string bytes;
    // Four bytes per code point, plus four for the mark.
    bytes.reserve(4 * (std::size_t(units.size()) + 1));
    auto put = [&bytes](uint unit) {
        // Least significant byte first: U+0041 becomes 41 00 00 00, and the mark 0xFEFF becomes FF
        // FE 00 00.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char((unit >> (8 * i)) & 0xFF));
    };
    put(0xFEFF);
    for (uint unit : units)
        put(unit);
    return bytes;
}

bool writeUtf32File(const std::filesystem::path& path, const std::string& text) {
    std::string error;
    if (foundation::paths::writeFileAtomically(path, utf32Bytes(text), &error))
        return true;
    foundation::logError("writing the text export " + path.string(), error);
    return false;
}

}  // namespace tallowmark
