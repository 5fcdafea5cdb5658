#include "Tallowmark/model/TextSearch.hpp"

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <string>

namespace tallowmark {

namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// NFC form, or the text itself when it is already in NFC (the common case).
std::string_view composed(std::string_view text, std::string& storage) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return text;
    icu::StringPiece piece(text.data(), static_cast<int32_t>(text.size()));
    if (nfc->isNormalizedUTF8(piece, status) && U_SUCCESS(status))
        return text;
    status = U_ZERO_ERROR;
    storage.clear();
    icu::StringByteSink<std::string> sink(&storage, static_cast<int32_t>(text.size()));
    nfc->normalizeUTF8(0, piece, sink, nullptr, status);
    return U_FAILURE(status) ? text : std::string_view(storage);
}

}  // namespace

bool textContains(std::string_view haystack, std::string_view needle) {
    if (needle.empty() || haystack.empty())
        return false;
    if (isAscii(needle) && isAscii(haystack))
        return haystack.find(needle) != std::string_view::npos;
    std::string haystackStorage, needleStorage;
    auto h = composed(haystack, haystackStorage);
    auto n = composed(needle, needleStorage);
    return h.find(n) != std::string_view::npos;
}

std::size_t perceivedLength(std::string_view text) {
    if (isAscii(text))
        return text.size();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    auto unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (U_FAILURE(status))
        return static_cast<std::size_t>(unicode.countChar32());
    characters->setText(unicode);
    std::size_t count = 0;
    for (auto at = characters->next(); at != icu::BreakIterator::DONE; at = characters->next()) {
        ++count;
    }
    return count;
}

}  // namespace tallowmark
