#include "Tallowmark/app/Main.hpp"

#include <algorithm>

#include "Tallowmark/app/BubbleChoice.hpp"
#include "Tallowmark/bridges/UIFont.hpp"
#include "Tallowmark/bridges/YY_SearchBar.hpp"
#include "Tallowmark/composer/AddMemo.hpp"
#include "Tallowmark/model/MemoKind.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/DateFormat.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/ui/controls/Alert.hpp"
#include "platform/ui/controls/Controls.hpp"
#include "platform/ui/layout/GeometryReader.hpp"
#include "platform/ui/host/Host.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/layout/Navigation.hpp"
#include "platform/ui/core/Node.hpp"
#include "platform/ui/drawing/Shape.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"
#include "platform/ui/drawing/Text.hpp"

namespace tallowmark {
namespace {

constexpr const char* kComposerKey = "composer";

ui::Font pingFang17() {
    return uiFont(uiFontPingFang17());
}

ui::FrameLimits maxFrame(double maxWidth, double maxHeight, ui::Alignment alignment) {
    ui::FrameLimits frame;
    frame.maxWidth = maxWidth;
    frame.maxHeight = maxHeight;
    frame.alignment = alignment;
    return frame;
}

}  // namespace

Main::Main()
    : memoList_(std::make_unique<Memo>(FolderItem{})), rowRevisions_(memoList_->changes()) {
    observe(*memoList_);
    storeChanges_ = memoList_->subscribe([this] { rowIdsStale_ = true; });
}

void Main::search(const std::string& text, const std::string& type) {
    memoList_->search(text, type);
    rowIdsStale_ = true;
}

const std::vector<std::string>& Main::rowIds() {
    if (rowIdsStale_ || rowIds_.size() != memoList_->itemsTemp.size()) {
        rowIds_.clear();
        rowIds_.reserve(memoList_->itemsTemp.size());
        for (const MemoItem& memo : memoList_->itemsTemp)
            rowIds_.push_back(memo.id.uuidString());
        const auto& days = memoList_->showDateArray;
        dayOpeners_ = std::unordered_set<std::string>(days.begin(), days.end());
        rowIdsStale_ = false;
    }
    return rowIds_;
}

// What a row shows: its memo's revision, whether it opens a day, and the width it is built for.
std::uint64_t Main::rowRevision(std::size_t index, double width) {
    const auto& ids = rowIds();
    if (index >= ids.size())
        return 0;
    const std::string& id = ids[index];
    std::uint64_t revision = ui::mixIdentity(rowRevisions_.of(id), dayOpeners_.count(id));
    return ui::mixIdentity(revision, std::uint64_t(width * 64));
}

Main::~Main() = default;

double Main::textBubbleHeight(const std::string& text, double width) {
    return std::max(ui::textHeight(text, pingFang17(), width), 24.0) + 6;
}

double Main::todoListHeight(const std::vector<TodoItem>& rows, double width) {
    double height = 20;
    for (const TodoItem& row : rows) {
        height += std::max(ui::textHeight(row.text, pingFang17(), width), 30.0) + 5;
    }
    return height;
}

std::string Main::kindColor(const std::string& type) {
    return kindLook(type).colour;
}

AddMemo* Main::composer() {
    return findChild<AddMemo>(kComposerKey);
}

ui::Element Main::body() {
    using namespace ui;
    NavigationBar bar;
    bar.title = foundation::localized("Memo");
    bar.leading =
        Button(Image("Nav_Setup").foregroundColor(Color::named("Color_Black_White")), [this] {
            showSettingView_.set(!*showSettingView_);
        }).accessibilityIdentifier("nav.settings");
    bar.trailing = Button(Text(foundation::localized(*editText_))
                              .font(pingFang17())
                              .foregroundColor(Color::named("Color_Black_White")),
                          [this] { toggleEditMode(); })
                       .accessibilityIdentifier("nav.edit");
    Element content = GeometryReader([this](const GeometryProxy& proxy) {
        double w = proxy.width(), h = proxy.height();
        Element layers =
            ZStack({Fill(Color::named("Main-Top")).ignoresSafeArea(),
                    when(*showBKImage_,
                         [&] {
                             return ZStack({Fill(Color::named("Main-BG")).frame(w, h),
                                            Image("illustrate_Blank")});
                         }),
                    column(w, h)})
                .onChange<std::string>(
                    *searchText_, [this](const std::string& text) { search(text, *searchType_); })
                .onChange<std::string>(*searchType_,
                                       [this](const std::string& type) {
                                           search(*searchText_, type);
                                           if (type.size() >= 3)
                                               isSearching_.set(false);
                                       })
                .onChange<std::size_t>(memoList_->itemsTemp.size(),
                                       [this](const std::size_t&) { applyEmptyRule(); })
                .onAppear([this] {
                    registerObservers();
                    applyEmptyRule();
                });
        return FillStack(Alignment::leading, {layers});
    });
    return NavigationStack(std::move(bar), std::move(content));
}

ui::Element Main::column(double width, double /*height*/) {
    using namespace ui;
    return VStack({searchRow(), Spacer(5),
                   when(!*showBKImage_, [&] { return list(width).layoutPriority(1); }),
                   composerElement()});
}

ui::Element Main::searchRow() {
    using namespace ui;
    Element field = when(!*showBKImage_, [this] {
        return YY_SearchBar::titled(foundation::localized("Search"), searchText_.binding(),
                                    isSearching_.binding(), [] {})
            .showsCancelButton(*isSearching_)
            .onCancel([this] {
                searchText_.set("");
                searchType_.set("");
                search("", "");
            })
            .returnKeyType(YY_SearchBar::ReturnKey::search)
            .element()
            .frame(std::nullopt, 60)
            .accessibilityIdentifier("search.field")
            .layoutPriority(1);
    });
    return HStack({Spacer(5), field});
}

ui::Element Main::list(double width) {
    using namespace ui;
    return ScrollReader([this, width](const ScrollProxy& proxy) {
        scrollProxy_ = proxy;
        const auto& shown = memoList_->itemsTemp;
        // The rows are read from the store when built; a row asked for after the list shrank
        // (before the next rebuild) is left out.
        return ScrollView(LazyVStack(
                              {}, shown.size(),
                              [this](std::size_t i) {
                                  const auto& ids = rowIds();
                                  return i < ids.size() ? ids[i] : std::string();
                              },
                              [this, width](std::size_t i) { return rowRevision(i, width); },
                              [this, width](std::size_t i) {
                                  const auto& items = memoList_->itemsTemp;
                                  return i < items.size() ? row(items[i], width) : Element();
                              }),
                          ScrollOptions())
            .background(Fill(Color::named("Main-BG")).ignoresSafeArea())
            .accessibilityIdentifier("memo.list");
    });
}

ui::Element Main::row(const MemoItem& memo, double width) {
    using namespace ui;
    const std::string id = memo.id.uuidString();
    rowIds();
    bool opensDay = dayOpeners_.count(id) != 0;
    BubbleActions actions{.tapText = [this](const MemoItem& tapped) { tapTextBubble(tapped); }};
    actions.memoList = memoList_.get();
    actions.isEdit = *isEdit_;
    // The bubble column always fills the row, so the row's edge spacers (8 and 16) stay at
    // their minimum lengths: they are written as padding.
    Element body = HStack({.alignment = Alignment::top, .spacing = 0},
                          {kindMarker(memo),
                           bubbleColumn(*this, memo, width, actions).padding(Edge::leading, 5)})
                       .padding(Edge::leading, 8)
                       .padding(Edge::trailing, 16)
                       .frame(maxFrame(infinity, infinity, Alignment::leading))
                       .background(Fill(Color::named("Main-BG")).ignoresSafeArea());
    return VStack({Spacer(16), when(opensDay, [&] { return dayHeader(memo); }), body})
        .accessibilityIdentifier("row." + id);
}

ui::Element Main::kindMarker(const MemoItem& memo) {
    using namespace ui;
    Color colour = Color::named(kindColor(memo.type));
    return VStack({.spacing = 0},
                  {Circle().fill(colour).frame(18, 10).clipped(), Spacer(8),
                   Rectangle().fill(Color::named("Line-Color")).frame(2, std::nullopt).clipped()})
        .frame(30, std::nullopt);
}

ui::Element Main::dayHeader(const MemoItem& memo) {
    using namespace ui;
    return HStack({Spacer(16),
                   Text(foundation::formatDate(memo.createDate, "yyyy/MM/dd E"))
                       .font(uiFont(fontDINAlternate19()))
                       .foregroundColor(Color::named("Color_Black_White"))
                       .clipped()
                       .fixedSize(false, true)
                       .accessibilityIdentifier("day." + memo.id.uuidString())
                       .layoutPriority(2),  // the date first, the line takes what is left
                   Spacer(16),
                   Fill(Color::named("Line-Color"))
                       .frame(maxFrame(infinity, 1, Alignment::center))
                       .layoutPriority(1),
                   Spacer(16)});
}

ui::Element Main::composerElement() {
    if (*isEdit_)
        return {};  // the edit bar takes its place
    // One location provider per composer: it is made with the composer, not per evaluation.
    AddMemo* kept = composer();
    AddMemo& made = kept ? *kept
                         : child<AddMemo>(kComposerKey, AddMemo::Fields{},
                                          std::make_shared<LocationManager>(), *memoList_);
    return ui::Element(made);
}

void Main::tapTextBubble(const MemoItem& memo) {
    const char* notice = *isEdit_ ? NotificationName::EditCheckhNotificationNameForCell
                                  : NotificationName::TAP_TEXT_EDIT_Notification;
    foundation::NotificationCenter::defaultCenter().post(notice, static_cast<const void*>(this),
                                                         foundation::UserInfo{{"memo", memo}});
}

void Main::toggleEditMode() {
    // Bulk selection arrives with its edit bar; until then the button changes nothing.
}

void Main::applyEmptyRule() {
    if (!memoList_->itemsTemp.empty()) {
        if (*showBKImage_)
            showBKImage_.set(false);
    } else if (searchText_->empty() && searchType_->empty()) {
        if (!*showBKImage_)
            showBKImage_.set(true);
    }
}

void Main::scrollToNewest(double delay) {
    if (memoList_->items().size() < 3)
        return;
    AddMemo::hideKeyboard();
    foundation::MainQueue::asyncAfter(delay, [this, alive = alive()] {
        if (alive.expired() || memoList_->items().empty())
            return;
        scrollProxy_.scrollTo(memoList_->items().front().id.uuidString(), std::nullopt, true);
    });
}

// A save that failed, or a store that could not be opened, is told over the conversation.
void Main::registerObservers() {
    observers_.observe(Memo::kStoreProblemNotification, [](const foundation::Notification& n) {
        const auto* title = n.info<std::string>("title");
        if (!n.objectText().empty())
            ui::presentAlert({title ? *title : "", n.objectText()});
    });
    if (!memoList_->storeProblem().empty())
        ui::presentAlert({Memo::kStoreProblemOpenTitle, memoList_->storeProblem()});
    observers_.observe(NotificationName::AddTodoListFreshNotification,
                       [this](const foundation::Notification&) { scrollToNewest(0.1); });
    observers_.observe(NotificationName::RECORD_END, [this](const foundation::Notification&) {
        isRecording_.set(false);
        scrollToNewest(0.1);
    });
    observers_.observe(
        NotificationName::CheckFreshNotification, [this](const foundation::Notification& n) {
            const auto* changed = n.info<MemoItem>("memoItem");
            if (!changed)
                return;
            const auto& items = memoList_->items();
            auto found = std::find_if(items.begin(), items.end(),
                                      [&](const MemoItem& m) { return m.id == changed->id; });
            if (found == items.end())
                return;
            std::size_t index = std::size_t(found - items.begin());
            memoList_->removeItem(index);
            memoList_->insertItem(*changed, index);
        });
    observers_.observe(NotificationName::FromiCloudOK,
                       [this](const foundation::Notification&) { memoList_->load(); });
    observers_.observe(NotificationName::RemindDidReceive, [this](
                                                               const foundation::Notification& n) {
        const auto* id = n.info<std::string>("remind_id");
        if (!id)
            return;
        const auto& items = memoList_->items();
        auto found = std::find_if(items.begin(), items.end(),
                                  [&](const MemoItem& m) { return m.id.uuidString() == *id; });
        if (found == items.end())
            return;
        std::size_t index = std::size_t(found - items.begin());
        foundation::MainQueue::asyncAfter(0.1, [this, index, alive = alive()] {
            if (alive.expired() || index >= memoList_->items().size())
                return;
            scrollProxy_.scrollTo(memoList_->items()[index].id.uuidString(), std::nullopt, true);
        });
    });
}

}  // namespace tallowmark
