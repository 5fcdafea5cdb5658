#include "platform/media/JpegScaledDecoder.hpp"

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>
#include <QSysInfo>
#include <csetjmp>
#include <cstdint>
#include <cstdio>

#include "platform/foundation/Log.hpp"
#include "platform/media/PictureBudget.hpp"

namespace media {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the decode, which gives up. Nothing with a destructor lives between the two.
struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void jumpBack(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->back, 1);
}

void ignoreWarning(j_common_ptr, int) {}

// The libjpeg pixel layout that is QImage::Format_RGB32 on this machine (0xffRRGGBB words).
J_COLOR_SPACE rgb32Layout() {
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;
}

// Below this many 8 × 8 blocks a picture is cheap to decode even from a file cut short.
constexpr std::int64_t kCheapBlocks = std::int64_t(1) << 16;

// A Huffman-coded JPEG spends at least one bit on every 8 × 8 block of every colour, even in a
// progressive file's first scan. A larger picture whose file is shorter than that cannot hold
// what its header claims: decoding it would make (and a progressive one hold) every claimed pixel
// out of nothing.
bool holdsItsBlocks(const jpeg_decompress_struct& info, qsizetype bytes) {
    if (info.arith_code)
        return true;
    std::int64_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c)
        blocks += std::int64_t(info.comp_info[c].width_in_blocks) *
                  std::int64_t(info.comp_info[c].height_in_blocks);
    return blocks <= kCheapBlocks || std::int64_t(bytes) * 8 >= blocks;
}

// Decodes into `picture`, made once the output size is known; false on any libjpeg error.
bool decodeInto(jpeg_decompress_struct& info, const QByteArray& jpeg, int divisor,
                QImage& picture) {
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
        !withinPixelBudget(info.image_width, info.image_height) ||
        !holdsItsBlocks(info, jpeg.size()))
        return false;
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned>(divisor);
    info.out_color_space = rgb32Layout();
    jpeg_start_decompress(&info);
    picture = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (picture.isNull())
        return false;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

// Where libjpeg's fatal errors land. The picture belongs to the caller, as locals of the function
// that calls setjmp are not to be trusted after the jump.
bool decodeGuarded(jpeg_decompress_struct& info, ErrorJump& errors, const QByteArray& jpeg,
                   int divisor, QImage& picture) {
    if (setjmp(errors.back) != 0)
        return false;
    return decodeInto(info, jpeg, divisor, picture);
}

}  // namespace

QImage decodeJpegScaled(const QByteArray& jpeg, int divisor, JpegFailure* failure) {
    if (failure)
        *failure = JpegFailure::refused;
    if (jpeg.isEmpty())
        return {};
    jpeg_decompress_struct info{};
    ErrorJump errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jumpBack;
    errors.manager.emit_message = ignoreWarning;
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMostJpegDecoderBytes;
    QImage picture;
    const bool decoded = decodeGuarded(info, errors, jpeg, divisor, picture);
    if (failure)
        *failure = decoded                                              ? JpegFailure::none
                   : errors.manager.msg_code == JERR_CONVERSION_NOTIMPL ? JpegFailure::colours
                                                                        : JpegFailure::refused;
    jpeg_destroy_decompress(&info);
    return decoded ? picture : QImage();
}

}  // namespace media
