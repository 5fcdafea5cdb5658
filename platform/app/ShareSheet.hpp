#pragma once
// The share sheet: what a desktop can do with each offered item. A file can be saved as a copy,
// copied to the clipboard or shown in its folder; text can be copied or saved as a file; a web
// address can be copied or opened in the browser. With no items it says there is nothing to
// share. Shown as sheet content:
//     .sheet(item, [this](const Memo& m, const ui::DismissAction& dismiss) {
//         return embed<app::ShareSheet>("share", {{app::ShareItem::file(path)}, dismiss});
//     })

#include <cstddef>
#include <string>
#include <vector>

#include "platform/app/ShareItem.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace app {

struct ShareSheetInputs {
    std::vector<ShareItem> items;
    ui::Action<void()> done;
    bool operator==(const ShareSheetInputs&) const = default;
};

class ShareSheet : public ui::ViewWith<ShareSheetInputs> {
  public:
    using ViewWith::ViewWith;
    ui::Element body() override;

    // What the last action said ("Copied", "Saved", or what failed); "" before any.
    const std::string& status() const { return *status_; }

  private:
    ui::Element itemRow(std::size_t index, const ShareItem& item);
    ui::Element saveDialog();
    void copy(const ShareItem& item);
    void save(std::size_t index);
    void show(const ShareItem& item);
    void open(const ShareItem& item);

    ui::State<std::string> status_{""};
    ui::State<bool> saving_{false};
    std::size_t savingIndex_ = 0;
};

}  // namespace app
