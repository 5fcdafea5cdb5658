/*
 * Classifies a file by the type the shared MIME database gives it, and formats sizes for display.
 * factsOf gathers the name, size, type name and description, and kindOf then picks how the
 * previewer shows the file.
 */
#include "platform/preview/FileFacts.hpp"

#include <QImageReader>
#include <QMimeDatabase>
#include <QMimeType>
#include <array>

namespace preview {

namespace fs = std::filesystem;

namespace {

bool isPictureType(const QMimeType& type) {
    // inherits also accepts subtypes of the types Qt's image readers support, so a file counts as
    // a picture only when some reader can decode it.
    for (const QByteArray& supported : QImageReader::supportedMimeTypes())
        if (type.inherits(QString::fromLatin1(supported)))
            return true;
    return false;
}

FileKind kindOf(const QMimeType& type) {
    if (type.inherits(QStringLiteral("application/pdf")))
        return FileKind::pdf;
    if (type.name().startsWith(QStringLiteral("video/")))
        return FileKind::video;
    if (type.name().startsWith(QStringLiteral("image/")) && isPictureType(type))
        return FileKind::picture;
    // Many textual types, such as source files, inherit text/plain and so are shown as text.
    if (type.inherits(QStringLiteral("text/plain")))
        return FileKind::text;
    return FileKind::other;
}

std::string withThousands(std::uintmax_t value) {
    std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits after it: 1234567
        // gets commas before 2 and before 5, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped.push_back(',');
        grouped.push_back(digits[i]);
    }
    return grouped;
}

}  // namespace

FileFacts factsOf(const fs::path& path) {
    FileFacts facts;
    facts.name = path.filename().string();
    std::error_code error;
    auto size = fs::file_size(path, error);
    // A size that cannot be read, as for a missing file or a folder, is given as 0.
    facts.size = error ? 0 : size;
    QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path.string()));
    facts.mimeType = type.name().toStdString();
    facts.kindName = type.comment().toStdString();
    if (facts.kindName.empty())
        facts.kindName = facts.mimeType;
    facts.kind = kindOf(type);
    return facts;
}

std::string sizeText(std::uintmax_t bytes) {
    if (bytes < 1024)
        return withThousands(bytes) + (bytes == 1 ? " byte" : " bytes");
    static constexpr std::array<const char*, 6> units{"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // The value is divided until it is under 1024 or the unit is EB: 5,000,000 bytes gives 4882.8
    // KB, then 4.8 MB.
    while (value >= 1024 && unit + 1 < units.size()) {
        value /= 1024;
        ++unit;
    }
    // Not printf: the program's C locale may write a decimal comma.
    std::string text = QString::number(value, 'f', 1).toStdString();
    return text.append(" ").append(units[unit]);
}

}  // namespace preview
