/*
 * Builds the share sheet view. It lists each item with the buttons that fit its kind and shows the
 * latest status message below them. Buttons call the share actions and write their result into
 * `status_`. "Save" records the item's index and sets `saving_`, so the next `body` returns the
 * file-save dialog instead of the list. Callbacks that can arrive after the sheet is gone hold an
 * `alive()` token and do nothing once it has expired.
 */
#include "platform/app/ShareSheet.hpp"

#include <filesystem>

#include "platform/app/ShareActions.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Placeholders.hpp"
#include "platform/foundation/ShownFileName.hpp"
#include "platform/ui/controls/Controls.hpp"
#include "platform/ui/controls/FileImporter.hpp"
#include "platform/ui/core/Color.hpp"
#include "platform/ui/core/Font.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace app {
namespace {

constexpr std::size_t kPreviewLength = 280;

std::string describe(const ShareItem& item) {
    if (item.kind == ShareItem::Kind::file)
        return foundation::paths::shownFileName(item.name, item.value);
    if (item.value.size() <= kPreviewLength)
        return item.value;
    std::size_t cut = kPreviewLength;
    // The cut is made in bytes. The loop steps back over UTF-8 continuation bytes (10xxxxxx) until
    // the cut falls at a character start. For example, if byte 280 is the third byte of a
    // character starting at 278, the text is cut to 278 bytes before the ellipsis.
    while (cut > 0 && (static_cast<unsigned char>(item.value[cut]) & 0xC0) == 0x80)
        --cut;  // never inside a character
    return item.value.substr(0, cut) + "…";
}

ui::Element action(const std::string& key, const std::string& id, std::function<void()> run) {
    // The label is localized, and the id stays fixed for accessibility lookup.
    return ui::Button(foundation::localized(key), std::move(run)).accessibilityIdentifier(id);
}

}  // namespace

ui::Element ShareSheet::body() {
    using namespace ui;
    // While `saving_` is set, the sheet shows only the save dialog.
    if (*saving_)
        return saveDialog();
    std::vector<Element> rows;
    rows.push_back(HStack({Text(foundation::localized("Share")).font(Font::system(17).bold()),
                           Spacer(), action("Done", "share.done", [this] { inputs().done(); })}));
    const auto& items = inputs().items;
    if (items.empty())
        rows.push_back(Text(foundation::localized("Nothing to share"))
                           .foregroundColor(Color::named("Color209209209"))
                           .accessibilityIdentifier("share.nothing"));
    for (std::size_t i = 0; i < items.size(); ++i)
        rows.push_back(itemRow(i, items[i]));
    // The status row is always present and shows the last result, which starts as whatever
    // `status_` was given.
    rows.push_back(Text(*status_).font(Font::system(13)).accessibilityIdentifier("share.status"));
    rows.push_back(Spacer());
    return VStack({.alignment = Alignment::leading, .spacing = 14}, std::move(rows)).padding(20);
}

ui::Element ShareSheet::itemRow(std::size_t index, const ShareItem& item) {
    using namespace ui;
    std::vector<Element> buttons;
    switch (item.kind) {
        case ShareItem::Kind::file:
            // Each button closure holds a copy of the item, but save keeps only the index and
            // reads the item again when the dialog is built.
            buttons = {
                action("Save a Copy…", "share.save", [this, index] { save(index); }),
                action("Copy", "share.copy", [this, item] { copy(item); }),
                action("Show in Folder", "share.showInFolder", [this, item] { show(item); })};
            break;
        case ShareItem::Kind::text:
            buttons = {action("Copy", "share.copy", [this, item] { copy(item); }),
                       action("Save as File…", "share.save", [this, index] { save(index); })};
            break;
        case ShareItem::Kind::webAddress:
            buttons = {action("Copy", "share.copy", [this, item] { copy(item); }),
                       action("Open in Browser", "share.open", [this, item] { open(item); })};
            break;
    }
    return VStack({.alignment = Alignment::leading, .spacing = 8},
                  {Text(describe(item)).accessibilityIdentifier("share.item").lineLimit(6),
                   HStack({.spacing = 16}, std::move(buttons))});
}

ui::Element ShareSheet::saveDialog() {
    const auto& items = inputs().items;
    // The items may have changed since save was chosen. An index past the end shows nothing
    // instead of reading out of range.
    if (savingIndex_ >= items.size())
        return ui::Element();
    ShareItem item = items[savingIndex_];
    return ui::FileImporter(
        saving_.binding(),
        {.onPicked =
             [this, item, alive = alive()](const std::vector<std::string>& paths) {
                 // A cancelled dialog gives no paths, and nothing is done.
                 if (alive.expired() || paths.empty())
                     return;
                 status_.set(foundation::localized("Saving…"));
                 // `saveCopy` may call back at once or later from the main queue. The token is
                 // checked again for the later case.
                 saveCopy(item, paths.front(), [this, alive](const std::string& error) {
                     if (alive.expired())
                         return;
                     status_.set(error.empty()
                                     ? foundation::localized("Saved")
                                     : foundation::localized("Could not save: %@", {error}));
                 });
             },
         .savesFile = true,
         .suggestedName = suggestedSaveName(item)});
}

void ShareSheet::copy(const ShareItem& item) {
    copyToClipboard(item);
    status_.set(foundation::localized("Copied"));
}

void ShareSheet::save(std::size_t index) {
    // The index is stored before `saving_` is flipped, so the rebuilt `body` finds the right item.
    savingIndex_ = index;
    saving_.set(true);
}

void ShareSheet::show(const ShareItem& item) {
    auto noFileManager = [this, alive = alive()](const std::string&) {
        if (!alive.expired())
            status_.set(foundation::localized(
                "No file manager answered, so the file is not shown in its folder"));
    };
    // A false return is reported at once. A failure that shows up in the bus reply arrives later
    // through `noFileManager`.
    if (!showInFolder(item.value, noFileManager))
        status_.set(foundation::localized("The file manager could not be asked"));
}

void ShareSheet::open(const ShareItem& item) {
    // Whatever `openWebAddress` turns down is reported with one fixed message.
    if (!openWebAddress(item.value))
        status_.set(foundation::localized("Only web addresses are opened"));
}

}  // namespace app
