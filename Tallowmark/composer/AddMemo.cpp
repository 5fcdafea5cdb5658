#include "Tallowmark/composer/AddMemo.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "Tallowmark/bridges/UIFont.hpp"
#include "Tallowmark/composer/FreshMemo.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/ui/controls/Controls.hpp"
#include "platform/ui/controls/TextEditor.hpp"
#include "platform/ui/core/Animation.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/host/Host.hpp"
#include "platform/ui/layout/GeometryReader.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {
namespace {

// The number a text starts with, read the way the stored count has always been read: leading
// spaces and a sign, then the leading digits ("4abc" is 4); 0 when there are none. Saturates.
long long leadingInteger(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    constexpr long long kMax = std::numeric_limits<long long>::max();
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        int digit = text[i] - '0';
        if (value > (kMax - digit) / 10)
            return negative ? std::numeric_limits<long long>::min() : kMax;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

ui::Font pingFang17() {
    return uiFont(uiFontPingFang17());
}

// Frames `content` to the size offered to it, times the factors (none: unconstrained).
ui::Element relativeFrame(ui::Element content, std::optional<double> width,
                          std::optional<double> height) {
    return ui::GeometryReader([content, width, height](const ui::GeometryProxy& proxy) {
        std::optional<double> w, h;
        if (width)
            w = proxy.width() * *width;
        if (height)
            h = proxy.height() * *height;
        return content.frame(w, h);
    });
}

// A picture button label: the picture stretched to a square and tinted.
ui::Element pictureLabel(const std::string& name, double side, ui::Color tint) {
    return relativeFrame(ui::Image(name).resizable().frame(side, side).foregroundColor(tint), 1, 1);
}

std::vector<TodoItem> rowsFromLines(const std::string& text) {
    std::vector<TodoItem> rows;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start) {
            TodoItem row;
            row.text = text.substr(start, end - start);
            rows.push_back(std::move(row));
        }
        start = end + 1;
    }
    return rows;
}

}  // namespace

AddMemo::AddMemo(Fields f, std::shared_ptr<LocationManager> locationManager, Memo& memoList)
    : textMemo_(f.textMemo),
      textEHeight_(f.textEHeight),
      saveButtonWidth_(f.saveButtonWidth),
      isShowAddMoreView_(f.isShowAddMoreView),
      isShowAlbum_(f.isShowAlbum),
      isShowVideo_(f.isShowVideo),
      openFile_(f.openFile),
      locationManager_(std::move(locationManager)),
      todoListHidden_(f.todoListHidden),
      isShowMoreButton_(f.isShowMoreButton),
      isShowRemindView_(f.isShowRemindView),
      editChangeHeight_(f.editChangeHeight),
      moreViewHeight_(f.moreViewHeight),
      textItem_(f.textItem),
      showMoreButton_(f.showMoreButton),
      addMemoItem_(f.addMemoItem),
      isTodoMode_(f.isTodoMode),
      todoButtonWidth_(f.todoButtonWidth),
      id_(f.id),
      memoList_(memoList),
      pendingAction_(f.pendingAction) {
    observe(memoList_);
}

ui::Element AddMemo::body() {
    using namespace ui;
    return withEditors(
        attachmentPresentations(
            VStack({when(*isShowMoreButton_, [this] { return morePanel(); }), barRow()}))
            .onAppear([this] {
                registerObservers();
                runPendingAction();
            })
            .frame(std::nullopt, double(*textEHeight_ + *editChangeHeight_))
            .padding(verticalEdges, 10)
            .background(Fill(Color::named("Main-Bottom")).ignoresSafeArea())
            .accessibilityIdentifier("composer"));
}

AddMemo::Fields AddMemo::draft() const {
    Fields kept;
    kept.textMemo = *textMemo_;
    kept.textEHeight = *textEHeight_;
    kept.saveButtonWidth = *saveButtonWidth_;
    kept.isShowMoreButton = *isShowMoreButton_;
    kept.editChangeHeight = *editChangeHeight_;
    kept.moreViewHeight = *moreViewHeight_;
    kept.textItem = *textItem_;
    kept.showMoreButton = *showMoreButton_;
    kept.isTodoMode = *isTodoMode_;
    return kept;
}

ui::Element AddMemo::morePanel() {
    using namespace ui;
    struct Entry {
        const char* picture;
        const char* tint;
        void (AddMemo::*action)();
    };
    static const Entry kEntries[] = {{"More_Rec", "Audio_Color", &AddMemo::startRecording},
                                     {"More_Todo", "TodoList-Color", &AddMemo::showTodoEditor},
                                     {"More_Remind", "Reminder_Color", &AddMemo::requestReminder},
                                     {"More_File", "Image_Color", nullptr},
                                     {"More_Location", "Map_Color", &AddMemo::askLocationRemark}};
    return GeometryReader([this](const GeometryProxy& proxy) {
               std::vector<Element> buttons;
               for (const Entry& entry : kEntries) {
                   if (std::string_view(entry.picture) == "More_File") {
                       buttons.push_back(fileMenu(
                           pictureLabel(entry.picture, proxy.height(), Color::named(entry.tint))));
                       continue;
                   }
                   auto action = entry.action;
                   buttons.push_back(
                       Button(pictureLabel(entry.picture, proxy.height(), Color::named(entry.tint)),
                              [this, action] {
                                  if (action)
                                      (this->*action)();
                              })
                           .accessibilityIdentifier(std::string("composer.") + entry.picture));
               }
               return FillStack(Alignment::leading, {HStack(std::move(buttons))});
           })
        .frame(std::nullopt, double(*moreViewHeight_))
        .padding(Edge::bottom, 12);
}

ui::Element AddMemo::barRow() {
    using namespace ui;
    return HStack({GeometryReader([this](const GeometryProxy& proxy) {
                       return bar(proxy.width());
                   }).layoutPriority(1),  // the bar takes the row; the spacer keeps its 10
                   Spacer(10)});
}

ui::Element AddMemo::bar(double width) {
    using namespace ui;
    Element todoToggle = when(*textEditGeFocus_ && textItem_->text.empty(), [this] {
        bool on = *isTodoMode_;
        return Button(pictureLabel(on ? "Todo_Uncheck" : "More_Todo", 30,
                                   on ? Color::named("TodoList-Color") : Color::gray()),
                      [this] { toggleTodoMode(); })
            .frame(20, 20)
            .accessibilityIdentifier("composer.todo");
    });
    TextEditorOptions options;
    options.text = textMemo_.binding();
    options.focused = textEditGeFocus_.binding();
    options.font = pingFang17();
    options.background = Color::named("Main-BG");
    // The editor grows with its text; a scroll bar only once it has stopped growing.
    options.scrollEnabled = *textEHeight_ >= kMaxEditorHeight;
    Element editor =
        TextEditor(std::move(options))
            .accessibilityIdentifier("composer.editor")
            .clipShape(RoundedRectangle(4, CornerStyle::circular))
            .onChange<bool>(*textEditGeFocus_, [this](const bool& on) { editorFocusChanged(on); })
            .onChange<std::string>(*textMemo_,
                                   [this, width](const std::string&) { editorTextChanged(width); })
            // A wider or narrower window wraps the same text into other lines.
            .onChange<double>(std::trunc(width), [this](const double& w) { measureEditor(w); })
            .onAppear([this] { registerEditorObservers(); })
            .onDisappear([location = locationManager_] {
                if (location)
                    location->locationManager().stopUpdatingLocation();
            })
            .frame(std::abs(width - 40 - *todoButtonWidth_), double(*textEHeight_))
            .font(Font::system(17));
    return FillStack(Alignment::top, {HStack({Spacer(5), todoToggle, editor, actionArea()})});
}

ui::Element AddMemo::actionArea() {
    using namespace ui;
    Element moreToggle = when(*showMoreButton_, [this] {
        return Button(pictureLabel(*isShowMoreButton_ ? "More_Down" : "More_Up", 34,
                                   Color::named("Color_Black_White")),
                      [this] { toggleMorePanel(); })
            .frame(34, 34)
            .accessibilityIdentifier("composer.more");
    });
    // A send button of no width shows nothing of its picture.
    Element sendButton = Button(pictureLabel("Text_Check", 34, Color::named("Color_Black_White")),
                                [this] { send(); })
                             .frame(*saveButtonWidth_, 34)
                             .clipped()
                             .accessibilityIdentifier("composer.send");
    return ZStack({moreToggle, sendButton}).frame(std::nullopt, 34);
}

MemoItem AddMemo::newMemo(const std::string& type) const {
    return freshMemo(type, memoList_.folder.id.uuidString());
}

void AddMemo::send() {
    const std::string text = *textMemo_;
    if (!text.empty()) {
        if (!textItem_->text.empty()) {
            sendEdit(text);
        } else if (!*isTodoMode_) {
            MemoItem memo = newMemo("1");
            memo.text = text;
            memo.fileName = text;
            if (memoList_.addMemo(memo)) {
                countSendOnceStored();
                textMemo_.set("");
                postRefreshNotice();
            }
        } else {
            MemoItem memo = newMemo("7");
            memo.text = foundation::localized("Todo");
            memo.fileName = "";
            memo.backgroundColor = "#5856D6";
            memo.todoList = rowsFromLines(text);
            if (memoList_.addMemo(memo)) {
                countSendOnceStored();
                textMemo_.set("");
                isTodoMode_.set(false);
                postRefreshNotice();
            }
        }
    }
    hideKeyboard();
}

// The memo is taken as the store holds it now, so that what changed while it was being edited
// (a tag set from its row) stays. One deleted meanwhile is not brought back. It is the memo that
// was tapped, not another one that shares its identifier.
void AddMemo::sendEdit(const std::string& text) {
    std::optional<std::size_t> at = memoList_.positionOf(*textItem_);
    if (!at) {
        textMemo_.set("");
        textItem_.set(MemoItem());
        return;
    }
    const MemoItem* stored = &memoList_.items()[*at];
    MemoItem edited = newMemo("1");
    edited.id = stored->id;
    edited.text = text;
    edited.fileName = text;
    edited.createDate = stored->createDate;
    edited.tag = stored->tag;
    if (memoList_.updateMemo(*stored, edited)) {
        textMemo_.set("");
        textItem_.set(MemoItem());
    }
}

void AddMemo::editorTextChanged(double width) {
    if (textMemo_->empty()) {
        showMoreButton_.set(true);
        saveButtonWidth_.set(0);
        // Clearing the text leaves edit mode. A fresh memo has a new id: set only when editing.
        if (!textItem_->text.empty())
            textItem_.set(MemoItem());
        // Room for the to-do toggle, which only shows while the editor has the focus.
        todoButtonWidth_.set(*textEditGeFocus_ ? 30 : 0);
    } else {
        showMoreButton_.set(false);
        saveButtonWidth_.set(34);
    }
    measureEditor(width);
}

void AddMemo::measureEditor(double width) {
    double measuringWidth = std::trunc(width) - 50 - *todoButtonWidth_;
    textEHeight_.set(int(measureTextHeight(*textMemo_, measuringWidth)));
}

void AddMemo::editorFocusChanged(bool focused) {
    todoButtonWidth_.set(focused && textItem_->text.empty() ? 30 : 0);
}

double AddMemo::measureTextHeight(const std::string& text, double width) {
    // As the editor lays the lines out, with its margins: every line it shows is whole.
    double height = ui::textEditorHeight(text, pingFang17(), width);
    return std::clamp(height, double(kMinEditorHeight), double(kMaxEditorHeight));
}

// The conversation starts the recording and shows the recording panel.
// The panel opens and closes with the default animation: the bar slides as the panel's room
// grows or shrinks.
void AddMemo::toggleMorePanel() {
    ui::withAnimation([this] {
        hideKeyboard();
        bool open = !*isShowMoreButton_;
        isShowMoreButton_.set(open);
        editChangeHeight_.set(open ? 50 : 0);
        moreViewHeight_.set(open ? 30 : 0);
    });
}

void AddMemo::toggleTodoMode() {
    ui::withAnimation([this] { isTodoMode_.set(!*isTodoMode_); });
}

void AddMemo::postRefreshNotice() {
    foundation::NotificationCenter::defaultCenter().post(
        NotificationName::AddTodoListFreshNotification, static_cast<const void*>(this),
        foundation::UserInfo{{"value1", std::string()}});
}

void AddMemo::hideKeyboard() {
    ui::endEditing();
}

// The send's memo reaches the store's writer on a later turn; once it is stored, the send is
// counted, through the writer as well. So the window never waits for the disk, a send lost to a
// full disk is not counted, and a failing save is told as the memos' own.
void AddMemo::countSendOnceStored() {
    auto alive = liveness_.token();
    foundation::MainQueue::async([this, alive] {
        if (alive.expired())
            return;
        foundation::Preferences::standard().whenDurable(Memo::kStorageKey, [this, alive] {
            foundation::MainQueue::async([this, alive] {
                if (!alive.expired())
                    bumpScoreCount();
            });
        });
    });
}

void AddMemo::bumpScoreCount() {
    auto& preferences = foundation::Preferences::standard();
    if (preferences.boolean("scoreOK").value_or(false))
        return;
    auto stored = preferences.string("scoreCount");
    if (!stored) {
        preferences.setStringLater("scoreCount", "0");
        return;
    }
    long long count = leadingInteger(*stored);
    if (count > 3) {
        foundation::NotificationCenter::defaultCenter().post(NotificationName::ShowScoreView,
                                                             static_cast<const void*>(this));
    } else {
        preferences.setStringLater("scoreCount", std::to_string(count + 1));
    }
}

}  // namespace tallowmark
