/*
 * Builds the tag picker's grid and applies a tapped tag to the memo it was opened for. The
 * constructor fills `tags_` from `tagNames()` and seeds `tagName_` from the memo's first tag.
 * `body` lays the tags out in rows of `kColumns` cells, and each cell lights its dot when
 * `isCurrent` matches. A tap goes to `chooseTag`. That updates the shown state and then either
 * writes the search binding or passes the old and new memo to `updateMemo`.
 */
#include "Tallowmark/composer/AddTagView.hpp"

#include "platform/foundation/Localization.hpp"
#include "platform/ui/controls/CancelAction.hpp"
#include "platform/ui/controls/Controls.hpp"
#include "platform/ui/core/Color.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/layout/Navigation.hpp"
#include "platform/ui/layout/ScrollView.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {
namespace {

// Memos of this kind are never sent to the store: `chooseTag` writes the name into `searchTag_`
// and returns.
constexpr const char* kSearchPlaceholderKind = "9";

// A memo read back from storage may carry no tag entry at all: it reads as untagged.
std::string firstTag(const MemoItem& memo) {
    // An empty string is what `isCurrent` reads as the "Tag_Blank" cell.
    return memo.tag.empty() ? std::string() : memo.tag.front();
}

// Only the first entry is touched, so any further tags are kept; an empty vector gets exactly one
// entry appended.
void setFirstTag(MemoItem& memo, const std::string& name) {
    if (memo.tag.empty())
        memo.tag.push_back(name);
    else
        memo.tag.front() = name;
}

}  // namespace

const std::vector<std::string>& AddTagView::tagNames() {
    static const std::vector<std::string> names{
        "Tag_Blank",    "Tag_Book",   "Tag_Buy",     "Tag_Card", "Tag_Coffee", "Tag_Draw",
        "Tag_Email",    "Tag_Fix",    "Tag_Fly",     "Tag_Game", "Tag_Gas",    "Tag_Like",
        "Tag_Medicine", "Tag_Photo",  "Tag_Present", "Tag_Run",  "Tag_Star",   "Tag_Tag",
        "Tag_Text",     "Tag_Tshirt", "Tag_Video",   "Tag_Warn", "Tag_Work",   "Tag_Yoga"};
    return names;
}

AddTagView::AddTagView(ui::DismissAction presentationMode, MemoItem memoItem, std::string tagName,
                       Memo& memoList, ui::Binding<std::string> searchTag)
    : presentationMode_(std::move(presentationMode)),
      memoItem_(std::move(memoItem)),
      tagName_(std::move(tagName)),
      memoList_(memoList),
      searchTag_(std::move(searchTag)) {
    // The order follows `tagNames()`, so index `row * kColumns + column` in `body` picks names in
    // list order.
    for (const std::string& name : tagNames())
        tags_.push_back(TagItem{.imageName = name});
    // What the picker shows first is the memo's own tag.
    tagName_ = firstTag(*memoItem_);
}

// Two cases light a cell: the first tag equals its name, or the cell is "Tag_Blank" and the memo
// is untagged.
bool AddTagView::isCurrent(const std::string& name) const {
    const std::string current = firstTag(*memoItem_);
    return current == name || (name == kBlankTag && current.empty());
}

void AddTagView::chooseTag(const TagItem& tag) {
    tagName_ = tag.imageName;
    // `shown` keeps "Tag_Blank" literally, so `isCurrent` lights that cell; `stored` carries ""
    // instead, so the store never gets the blank name from here.
    MemoItem shown = *memoItem_;
    setFirstTag(shown, tag.imageName);
    MemoItem stored = shown;
    setFirstTag(stored, tag.imageName == kBlankTag ? std::string() : tag.imageName);
    // Copied before the assignment below overwrites it, since `updateMemo` needs the memo as it
    // was.
    const MemoItem before = *memoItem_;
    memoItem_ = shown;
    if (shown.type == kSearchPlaceholderKind) {
        searchTag_.set(tag.imageName);
        return;
    }
    memoList_.updateMemo(before, stored);
}

ui::Element AddTagView::cell(const TagItem& tag) {
    using namespace ui;
    const bool current = isCurrent(tag.imageName);
    return VStack(
               {.alignment = Alignment::center},
               {ZStack({RoundedRectangle(4).fill(Color::named("Color25535")).frame(36, 36),
                        Image(tag.imageName)}),
                Circle()
                    .fill(Color::named(current ? "Audio_Color" : "Color239"))
                    .frame(10, 10)
                    .clipped()
                    .accessibilityIdentifier((current ? "tag.lit." : "tag.dot.") + tag.imageName)})
        .contentShape(Rectangle())
        .onTapGesture([this, tag] { chooseTag(tag); })
        .accessibilityIdentifier("tag." + tag.imageName);
}

ui::Element AddTagView::body() {
    using namespace ui;
    std::vector<Element> rows;
    // Integer division: 24 names over 4 columns gives 6 rows, and any names past the last full row
    // would get no cell.
    for (std::size_t row = 0; row < tags_.size() / kColumns; ++row) {
        std::vector<Element> cells;
        for (std::size_t column = 0; column < kColumns; ++column)
            cells.push_back(cell(tags_[row * kColumns + column]));
        rows.push_back(HStack({.alignment = Alignment::center, .spacing = 40}, std::move(cells)));
    }
    NavigationBar bar;
    bar.title = foundation::localized("Tag");
    // Close only dismisses: each tap was already applied, so there is nothing left to save.
    bar.trailing = cancelAction(
        Button(
            Text(foundation::localized("Close")).foregroundColor(Color::named("Color_Black_White")),
            [this] { presentationMode_(); })
            .accessibilityIdentifier("tag.close"));
    Element grid =
        ScrollView(VStack({.alignment = Alignment::center, .spacing = 30}, std::move(rows))
                       .padding(Edge::top, 20));
    return NavigationStack(std::move(bar),
                           ZStack({Fill(Color::named("Color239")).ignoresSafeArea(), grid}));
}

}  // namespace tallowmark
