#include "Tallowmark/app/Main.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "Tallowmark/app/BubbleChoice.hpp"
#include "Tallowmark/app/ConversationEvents.hpp"
#include "Tallowmark/app/RowPreparation.hpp"
#include "Tallowmark/app/SearchRow.hpp"
#include "Tallowmark/app/StoreProblemAlert.hpp"
#include "Tallowmark/bridges/UIFont.hpp"
#include "Tallowmark/bridges/YY_SearchBar.hpp"
#include "Tallowmark/bubbles/CheckBoxCellList.hpp"
#include "Tallowmark/bubbles/MapDirections.hpp"
#include "Tallowmark/composer/AddMemo.hpp"
#include "Tallowmark/model/IdentifierTexts.hpp"
#include "Tallowmark/model/MemoKind.hpp"
#include "Tallowmark/model/MemoRowsAhead.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "Tallowmark/share/SharePresenter.hpp"
#include "Tallowmark/swipe/SwipeCell.hpp"
#include "platform/foundation/DateFormat.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/ui/controls/Controls.hpp"
#include "platform/ui/core/Alert.hpp"
#include "platform/ui/core/Node.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/host/Host.hpp"
#include "platform/ui/layout/GeometryReader.hpp"
#include "platform/ui/layout/Navigation.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {
namespace {

constexpr const char* kComposerKey = "composer";
constexpr const char* kSharingKey = "sharing";
constexpr const char* kStoreProblemKey = "store-problem";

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

// An empty collection shows its picture from the first frame on: with the picture left to the
// rule applied on appearing, the first layout would build the list and the search field only to
// take them down again.
Main::Main()
    : memoList_(std::make_unique<Memo>(FolderItem{})),
      showBKImage_(memoList_->itemsTemp.empty()),
      rowIds_(memoList_->itemsTemp, MemoRowsAhead::takeIdentifierTexts),
      rowRevisions_(memoList_->changes()) {
    observe(*memoList_);
    cloudCount_ = memoList_->items().size();
    storeChanges_ = memoList_->subscribe([this] { noteCountChange(); });
    rowChanges_ = memoList_->changes().subscribe(
        [this](const foundation::CollectionChange& change) { followRowChange(change); });
}

void Main::search(const std::string& text, const std::string& type) {
    memoList_->search(text, type);
    rowIds_.forget();
}

// The ids follow the store's change first; a memo the user has just made is then brought into
// view.
void Main::followRowChange(const foundation::CollectionChange& change) {
    rowIds_.follow(change);
    if (change.kind == foundation::CollectionChange::Kind::inserted && memoList_->adding() &&
        memoList_->adding() == foundation::Uuid::parse(change.id))
        revealAddedMemo(*memoList_->adding());
}

// A memo the user has just made is brought into view wherever the list stood: the row at the top
// keeps its place, so the new one would otherwise wait above it, out of sight. The list is asked
// once it has been drawn again with the memo.
void Main::revealAddedMemo(const foundation::Uuid& id) {
    foundation::MainQueue::async([this, id, alive = alive()] {
        if (alive.expired())
            return;
        const std::string key = id.uuidString();
        if (rowIds_.current().find(key))
            scrollProxy_.scrollTo(key, std::nullopt, true);
    });
}

// The memo identifier a row key stands for.
std::string Main::memoKeyOf(const std::string& rowKey) {
    return rowKey.substr(0, rowKey.find('#'));
}

// What a row shows: its memo's revision, whether it opens a day, and the width it is built for.
std::uint64_t Main::rowRevision(std::size_t index, double width) {
    const ui::RowIds& ids = rowIds_.current();
    if (index >= ids.size())
        return 0;
    const auto& shown = memoList_->itemsTemp;
    if (index >= shown.size())
        return 0;
    std::uint64_t revision = ui::mixIdentity(memoRevision(shown[index]), opensDay(index));
    revision = ui::mixIdentity(revision, std::uint64_t(*isEdit_));
    return ui::mixIdentity(revision, std::uint64_t(width * 64));
}

// A row with media shows files that may have just arrived from the cloud: each arrival makes it
// a new one. Text rows keep their measured heights.
std::uint64_t Main::memoRevision(const MemoItem& memo) const {
    std::uint64_t revision = rowRevisions_.of(memo.id.uuidString());
    auto bubble = kindLook(memo.type).bubble;
    bool showsFiles = bubble == BubbleKind::photos || bubble == BubbleKind::voice ||
                      bubble == BubbleKind::video || bubble == BubbleKind::file ||
                      bubble == BubbleKind::location;
    return showsFiles ? ui::mixIdentity(revision, *cloudArrivals_) : revision;
}

Main::~Main() = default;

double Main::textBubbleHeight(const std::string& text, double width) {
    return std::max(ui::textHeight(text, pingFang17(), width), 24.0) + 6;
}

// Each row is measured at the width its text is drawn in the bubble, so that the frame holds
// every line the bubble shows.
double Main::todoListHeight(const std::vector<TodoItem>& rows, double bubbleWidth) {
    const double textWidth = CheckBoxCellList::textWidth(bubbleWidth);
    double height = 20;
    for (const TodoItem& row : rows) {
        height += std::max(ui::textHeight(row.text, pingFang17(), textWidth), 30.0) + 5;
    }
    return height;
}

// The row's edges (8 and 16), the kind marker or selection box (30) and the gap before the
// bubble (5), as rowBody lays them out.
double Main::bubbleWidth(double rowWidth) {
    return std::abs(rowWidth - 59);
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
                .onChange<std::size_t>(memoList_->itemsTemp.size(),
                                       [this](const std::size_t&) { applyEmptyRule(); })
                .onAppear([this] {
                    registerObservers();
                    applyEmptyRule();
                    removeStrayFolders();
                    startCloudPass();
                });
        return rowActionCovers(std::move(layers));
    });
    // The archive's progress covers the whole window, navigation bar included: nothing else can
    // be started while it packs.
    return NavigationStack(std::move(bar), std::move(content))
        .overlay(sharingLayer())
        .fullScreenCover(
            showSettingView_.binding(),
            [this](const ui::DismissAction& dismiss) { return settingsSheet(dismiss); })
        .overlay(ui::Element(child<StoreProblemAlert>(kStoreProblemKey, *memoList_)))
        .alert(isShowDeleteView_.binding(), bulkDeleteAlert());
}

// The audio panels sit above the rest with no spacing of their own: they bring the stack's gap
// below them only while one is shown.
ui::Element Main::column(double width, double /*height*/) {
    using namespace ui;
    Element rest;
    Element search = searchRow();  // made before its state is read
    if (isSearching()) {
        keepComposerDraft();
        rest = VStack({std::move(search), Spacer(5), searchPanel().layoutPriority(1)});
    } else {
        rest = VStack({std::move(search), Spacer(5),
                       when(!*showBKImage_, [&] { return list(width).layoutPriority(1); }),
                       composerElement()});
    }
    return VStack({.spacing = 0}, {audioPanels(width), rest.layoutPriority(1)});
}

ui::Element Main::list(double width) {
    using namespace ui;
    return ScrollReader([this, width](const ScrollProxy& proxy) {
        scrollProxy_ = proxy;
        cloudArrivals_.get();  // rows drawn again when files arrive
        // The rows are read from the store when built; a row asked for after the list shrank
        // (before the next rebuild) is left out.
        rowIds_.current();
        return ScrollView(LazyVStack(
                              {}, rowIds_.borrowed(),
                              [this, width](std::size_t i) { return rowRevision(i, width); },
                              [this, width](std::size_t i) {
                                  const auto& items = memoList_->itemsTemp;
                                  const ui::RowIds& keys = rowIds_.asBorrowed();
                                  return i < items.size() && i < keys.size()
                                             ? row(items[i], keys[i], opensDay(i), width)
                                             : Element();
                              }),
                          ScrollOptions())
            .background(Fill(Color::named("Main-BG")).ignoresSafeArea())
            .onAppear([this] {
                applyEmptyRule();
                registerListObservers();
            })
            .alert(isShowDeleteAlert_.binding(), deleteAlert())
            .accessibilityIdentifier("memo.list");
    });
}

// Whether the row at `index` of the list opens a day: asked of the store for the rows built, so
// that a change of a large collection does not gather the days of all its memos again.
bool Main::opensDay(std::size_t index) const {
    const auto& shown = memoList_->itemsTemp;
    return index < shown.size() && memoList_->opensDay(shown.positionInStore(index));
}

ui::Element Main::row(const MemoItem& memo, const std::string& key, bool opensDay, double width) {
    using namespace ui;
    const std::string id = memo.id.uuidString();
    const std::uint64_t revision = mixIdentity(memoRevision(memo), std::uint64_t(width * 64));
    const bool disable = *isEdit_;
    SwipeCellContent content = [this, memo, width](View& owner) {
        return rowBody(owner, memo, width);
    };
    Element swiped = scrollNotificationForScrollViewInject(
        *this, "watch." + key,
        {.content =
             [this, memo, content, revision, disable](View& watcher) {
                 return swipeCell(watcher, "swipe",
                                  {.content = content,
                                   .contentRevision = revision,
                                   .rightSlot = rowSlot(memo),
                                   .swipeCellStyle = rowSwipeStyle()},
                                  SwipeCellSlotPosition::right, disable);
             },
         .contentRevision = mixIdentity(revision, disable)});
    return VStack({Spacer(16), when(opensDay, [&] { return dayHeader(memo); }), swiped})
        .accessibilityIdentifier("row." + key);
}

ui::Element Main::rowBody(ui::View& owner, const MemoItem& memo, double width) {
    using namespace ui;
    BubbleActions actions{
        .tapText = [this](const MemoItem& tapped) { tapTextBubble(tapped); },
        .tapVoice = [this](const MemoItem& tapped) { tapVoiceBubble(tapped); },
        .memoList = memoList_.get(),
        .isEditMode = *isEdit_,
        .openLocation = [](const MemoItem& tapped) { openMapDirections(tapped); }};
    // The bubble column always fills the row, so the row's edge spacers (8 and 16) stay at
    // their minimum lengths: they are written as padding.
    return HStack({.alignment = Alignment::top, .spacing = 0},
                  {*isEdit_ ? selectionBox(owner, memo) : kindMarker(memo),
                   bubbleColumn(owner, memo, width, actions).padding(Edge::leading, 5)})
        .padding(Edge::leading, 8)
        .padding(Edge::trailing, 16)
        .frame(maxFrame(infinity, infinity, Alignment::leading))
        .background(Fill(Color::named("Main-BG")).ignoresSafeArea())
        .accessibilityIdentifier("row.body." + memo.id.uuidString());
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
                   Text(foundation::formatDate(memo.createDate, kDayHeaderDateFormat))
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
    if (*isEdit_) {
        keepComposerDraft();
        return editBarElement();
    }
    // One location provider per composer: it is made with the composer, not per evaluation.
    AddMemo* kept = composer();
    AddMemo& made = kept ? *kept
                         : child<AddMemo>(kComposerKey, keptComposerDraft(),
                                          std::make_shared<LocationManager>(), *memoList_);
    return ui::Element(made);
}

// A memo deleted while the composer was away ends its editing, as it would have on screen.
AddMemo::Fields Main::keptComposerDraft() {
    AddMemo::Fields draft = composerDraft_.value_or(AddMemo::Fields{});
    composerDraft_.reset();
    if (!draft.textItem.text.empty()) {
        const auto& items = memoList_->items();
        const foundation::Uuid id = draft.textItem.id;
        if (std::none_of(items.begin(), items.end(), [&](const MemoItem& m) { return m.id == id; }))
            draft = AddMemo::Fields{.pendingAction = std::move(draft.pendingAction)};
    }
    return draft;
}

// The composer leaves the screen with this build: what the user typed, the memo being edited and
// the to-do mode wait for the composer that comes back.
void Main::keepComposerDraft() {
    if (const AddMemo* leaving = composer())
        composerDraft_ = leaving->draft();
}

ui::Element Main::sharingLayer() {
    return ui::Element(child<SharePresenter>(kSharingKey, *memoList_));
}

SharePresenter* Main::sharing() {
    return findChild<SharePresenter>(kSharingKey);
}

void Main::shareMemo(const MemoItem& memo) {
    if (auto* presenter = sharing())
        presenter->shareMemo(memo);
}

void Main::shareSelection() {
    if (auto* presenter = sharing())
        presenter->shareSelection(*editSelectArray_);
}

void Main::tapTextBubble(const MemoItem& memo) {
    const char* notice = *isEdit_ ? NotificationName::EditCheckhNotificationNameForCell
                                  : NotificationName::TAP_TEXT_EDIT_Notification;
    foundation::NotificationCenter::defaultCenter().post(notice, static_cast<const void*>(this),
                                                         foundation::UserInfo{{"memo", memo}});
}

void Main::applyEmptyRule() {
    if (!memoList_->itemsTemp.empty()) {
        if (*showBKImage_)
            showBKImage_.set(false);
    } else if (const SearchRow* bar = searchBar();
               !bar || (bar->text().empty() && bar->kind().empty())) {
        if (!*showBKImage_)
            showBKImage_.set(true);
    }
}

// A save that failed, or a store that could not be opened, is told over the conversation.
void Main::registerObservers() {
    if (auto* storeProblems = findChild<StoreProblemAlert>(kStoreProblemKey))
        storeProblems->startObserving();
    registerSelectionObservers();
    registerEvents(*this, observers_, screenEvents());
    registerEvents(*this, observers_, quickActionEvents());
    // The list's observers too: a conversation without memos shows no list, and the first
    // recording must still be able to end.
    registerListObservers();
}

void Main::registerListObservers() {
    registerEvents(*this, observers_, listEvents());
}

}  // namespace tallowmark
