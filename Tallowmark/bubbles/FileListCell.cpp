/*
 * Draws the file bubble as a square tile as wide as the space is high, labelled with the memo's
 * text over the stored file's size. tap() toggles isFullView_ only while the imported file is a
 * regular file, and the sheet is bound to that flag. The sheet resolves the path again when it
 * opens and shows an empty element if the file is no longer there.
 */
#include "Tallowmark/bubbles/FileListCell.hpp"

#include <cstdio>
#include <filesystem>

#include "Tallowmark/bridges/UIFont.hpp"
#include "Tallowmark/bubbles/MediaFiles.hpp"
#include "Tallowmark/bubbles/PreviewLink.hpp"
#include "Tallowmark/model/Fonts.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/ui/core/Color.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/GeometryReader.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {
namespace {

bool isFile(const std::optional<std::string>& path) {
    std::error_code error;
    // The error_code overload makes a missing path or a failed check give false instead of
    // throwing; no path at all is false too.
    return path && std::filesystem::is_regular_file(*path, error);
}

}  // namespace

FileListCell::FileListCell(Inputs inputs) : ViewWith(std::move(inputs)) {}

std::string FileListCell::sizeText(std::uintmax_t bytes) {
    static const char* const kUnits[] = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
    double value = double(bytes);
    std::size_t unit = 0;
    // The test is strictly greater than 1024, so exactly 1024 bytes reads "1024.00 bytes" while
    // 1536 reads "1.50 KB".
    if (bytes > 1024) {
        // The loop stops at the last unit, so even an enormous count gets a unit from the table.
        while (value > 1024 && unit + 1 < std::size(kUnits)) {
            value *= 1.0 / 1024;
            ++unit;
        }
    }
    char text[64];
    std::snprintf(text, sizeof text, "%4.2f %s", value, kUnits[unit]);
    return text;  // "%4.2f" of the C locale: always a decimal point
}

std::string FileListCell::fileSizeText(const std::string& path) {
    std::error_code error;
    // On error file_size returns the largest uintmax_t, so the error code, not the value, decides
    // whether 0 is shown.
    const auto bytes = std::filesystem::file_size(path, error);
    return sizeText(error ? 0 : bytes);
}

std::optional<std::string> FileListCell::path() const {
    // The name comes from the memo's fileName and is looked up in the imported-files folder; a
    // refused name gives nullopt.
    return importedFile(inputs().memoItem.fileName);
}

void FileListCell::tap() {
    if (isFile(path()))
        isFullView_.set(!*isFullView_);
}

ui::Element FileListCell::body() {
    using namespace ui;
    return GeometryReader([this](const GeometryProxy& proxy) {
        const double side = proxy.height();
        const auto stored = path();
        // With no stored path the size is taken of "", which fails, so the label's second line
        // becomes the zero size.
        const std::string label = foundation::localized(inputs().memoItem.text + "\n" +
                                                        fileSizeText(stored.value_or("")));
        Element tile =
            VStack({Image("More_File").foregroundColor(Color::named("Color_Black_White")),
                    Text(label)
                        .foregroundColor(Color::named("Color209209209"))
                        .font(uiFont(fontPingFang13()))
                        .frame(FrameLimits{.maxWidth = infinity})})
                .frame(side, side)
                .background(Fill(Color::named("ButtonColor")))
                .clipShape(RoundedRectangle(6, CornerStyle::circular))
                .contentShape(Rectangle())
                .onTapGesture([this] { tap(); })
                .accessibilityIdentifier("file")
                .sheet(isFullView_.binding(), [this] {
                    // The path is resolved again at presentation, so a file removed after the tap
                    // opens nothing.
                    auto path = this->path();
                    if (!isFile(path))
                        return Element();
                    return GeometryReader([this, path](const GeometryProxy& cover) {
                        // A file preview passes an empty MemoItem, unlike the picture preview,
                        // which passes its memo.
                        return previewContent({.url = *path,
                                               .title = inputs().memoItem.text,
                                               .inMemo = MemoItem(),
                                               .isPresented = isFullView_.binding()})
                            .frame(cover.width(), cover.height());
                    });
                });
        return FillStack(Alignment::leading, {ZStack(Alignment::center, {tile})});
    });
}

}  // namespace tallowmark
