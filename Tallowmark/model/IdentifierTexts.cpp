#include "Tallowmark/model/IdentifierTexts.hpp"

#include <algorithm>

#include "platform/foundation/Memory.hpp"

namespace tallowmark {

namespace {

// What a text takes on the heap: its place in the vector and its block (36 characters are past
// what a string holds in itself).
constexpr std::size_t kHeapBytesPerText = sizeof(std::string) + 48;

// Sorting the identifiers themselves finds a repeat without comparing their texts.
bool anIdentifierRepeats(std::span<const foundation::Uuid> identifiers) {
    std::vector<foundation::Uuid> sorted(identifiers.begin(), identifiers.end());
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

}  // namespace

IdentifierTexts identifierTextsOf(std::span<const foundation::Uuid> identifiers) {
    IdentifierTexts made;
    // Made all at once: the heap grows for them in one request instead of a fault a page.
    foundation::prepareHeap(identifiers.size() * kHeapBytesPerText);
    made.texts.reserve(identifiers.size());
    for (const foundation::Uuid& id : identifiers)
        made.texts.push_back(id.uuidString());
    made.anIdentifierRepeats = anIdentifierRepeats(identifiers);
    return made;
}

}  // namespace tallowmark
