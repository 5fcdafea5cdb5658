// Any bytes stored as the memo collection: decoding never crashes, and whatever decodes encodes
// to bytes that decode to the same encoding (nothing is misread on the way back in).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Tallowmark/model/FolderItem.hpp"
#include "Tallowmark/model/MemoItem.hpp"

namespace {

template <typename Decode, typename Encode>
void checkRoundTrip(std::string_view bytes, Decode decode, Encode encode) {
    auto decoded = decode(bytes);
    if (!decoded)
        return;
    std::string written = encode(*decoded);
    auto again = decode(written);
    if (!again || encode(*again) != written) {
        std::fprintf(stderr, "decoded collection does not read back:\n%s\n", written.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkRoundTrip(bytes, tallowmark::decodeMemoItems, tallowmark::encodeMemoItems);
    checkRoundTrip(bytes, tallowmark::decodeFolderItems, tallowmark::encodeFolderItems);
    return 0;
}
