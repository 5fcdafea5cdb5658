#pragma once
// The conversation screen: a navigation bar over a column of the search row and the memo list
// (newest first, a day header at the newest memo of each day) above the composer.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Tallowmark/app/ShownRowIds.hpp"
#include "Tallowmark/composer/AddMemo.hpp"
#include "Tallowmark/model/CloudManager.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "Tallowmark/model/MemoItem_Class.hpp"
#include "Tallowmark/swipe/SwipeCellSlot.hpp"
#include "Tallowmark/swipe/SwipeCellStyle.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/core/Alert.hpp"
#include "platform/ui/core/RowRevisions.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"
#include "platform/ui/layout/ScrollView.hpp"

namespace tallowmark {

class AudioPanels;
class SearchRow;
class SharePresenter;

class Main : public ui::View {
  public:
    Main();
    ~Main() override;

    ui::Element body() override;

    // Height rules shared with the rows.
    static double textBubbleHeight(const std::string& text, double width);
    // The frame of a to-do bubble `bubbleWidth` wide.
    static double todoListHeight(const std::vector<TodoItem>& rows, double bubbleWidth);
    // The width of the bubble in a row `rowWidth` wide.
    static double bubbleWidth(double rowWidth);
    static std::string kindColor(const std::string& type);

    Memo& memoList() { return *memoList_; }
    bool isEdit() const { return isEdit_.get(); }
    bool showBKImage() const { return showBKImage_.get(); }
    bool isSearching() const;
    bool showSettingView() const { return showSettingView_.get(); }
    // Scrolls the memo list (valid once the list has been built).
    const ui::ScrollProxy& listScroller() const { return scrollProxy_; }
    // The composer while it is on screen.
    AddMemo* composer();

    // The text-bubble tap: asks the composer to edit that memo.
    void tapTextBubble(const MemoItem& memo);
    // The voice-bubble tap: reports the memo to the selection in bulk-edit mode, otherwise plays
    // its recording in the playback panel (nothing when that recording is the one loaded).
    void tapVoiceBubble(const MemoItem& memo);

    // Bulk selection (MainSelection.cpp): the selection holds identifier texts in the order
    // they were chosen.
    void toggleEditMode();
    void updateSelection(const foundation::Notification& notice);
    void setAllSelected(const foundation::Notification& notice);
    const std::vector<std::string>& editSelectArray() const { return editSelectArray_.get(); }

    // Deletion (MainDeletion.cpp). The row's delete button asks first.
    void rowDeleteAction(const MemoItem& memo);
    ui::Alert deleteAlert();
    void confirmDelete();
    void deleteMemo(std::size_t index);
    ui::Alert bulkDeleteAlert();
    void deleteSelection();
    bool isShowDeleteView() const { return isShowDeleteView_.get(); }
    // Once, when the conversation first comes on screen over a store that loaded whole: the media
    // folders of memos it no longer holds go, on the removals' worker.
    void removeStrayFolders();

    // Search by kind and tag (MainSearch.cpp), kept by the search row.
    std::string searchTokenImage() const;
    void clearSearch();
    void cancelSearch();
    void endSearchEditing();
    const std::string& searchType() const;

    // Sharing: the row's share button calls shareMemo; the observer of
    // "ShareCheckAllhNotificationName" calls shareSelection, which packs editSelectArray.
    SharePresenter* sharing();
    void shareMemo(const MemoItem& memo);
    void shareSelection();
    // Row actions: a row swiped to the left shows its tag, edit, delete and share buttons.
    static SwipeCellStyle rowSwipeStyle();
    SwipeCellSlot rowSlot(const MemoItem& memo);
    void tagRowMemo(const MemoItem& memo);
    void editRowMemo(const MemoItem& memo);
    void deleteRowMemo(const MemoItem& memo);
    void shareRowMemo(const MemoItem& memo);
    // "OK" of the rename alert: the chosen memo, as the store holds it now, takes the name.
    void renameChosenMemo(const std::string& name);
    const MemoItem& editMemoItem() const { return *editMemoItem_; }
    const std::optional<MemoItem>& editTodoItem() const { return *editTodoItem_; }
    const std::optional<MemoItem>& tagMemoItem() const { return *tagMemoItem_; }
    bool isShowDeleteAlert() const { return *isShowDeleteAlert_; }
    // What the editor cover shows for a to-do or reminder memo: the to-do or reminder editor,
    // given by the editors' side.
    using RowEditor = std::function<ui::Element(ui::View& owner, const MemoItem& memo,
                                                Memo& memoList, const ui::DismissAction& dismiss)>;
    static RowEditor& rowEditor();
    // What the conversation does on the event bus (registered from ConversationEvents).
    void startRecording();
    void finishRecording();
    void togglePlaying();
    void replaceChangedMemo(const foundation::Notification& notice);
    void renameChosenMemo(const foundation::Notification& notice);
    void scrollToReminder(const foundation::Notification& notice);
    void scrollToNewest(double delay);
    // A to-do, reminder or location quick action while bulk edit or the search panel has the
    // composer's place: that mode ends and the composer acts once it is back (MainQuickActions).
    void quickActionWithoutComposer(const foundation::Notification& notice);

    bool isRecording() const;
    bool isPlaying() const;
    const std::shared_ptr<MemoItem_Class>& playMemoItemClass() const;
    // The memo the row edit and delete actions chose last; a rename applies to it.
    void setEditMemoItem(MemoItem memo) { editMemoItem_.set(std::move(memo)); }
    CloudManager& cloudM() { return cloudM_; }
    // On "FromiCloudOK".
    void cloudFilesArrived();

  private:
    ui::Element column(double width, double height);
    ui::Element searchRow();
    ui::Element list(double width);
    ui::Element row(const MemoItem& memo, const std::string& key, bool opensDay, double width);
    bool opensDay(std::size_t index) const;
    static std::string memoKeyOf(const std::string& rowKey);
    ui::Element rowBody(ui::View& owner, const MemoItem& memo, double width);
    ui::Element rowActionCovers(ui::Element content);
    void renameRowMemo(const MemoItem& memo);
    ui::Element dayHeader(const MemoItem& memo);
    ui::Element kindMarker(const MemoItem& memo);
    ui::Element composerElement();
    void keepComposerDraft();
    AddMemo::Fields keptComposerDraft();
    ui::Element sharingLayer();
    ui::Element editBarElement();
    ui::Element selectionBox(ui::View& owner, const MemoItem& memo);
    ui::Element searchPanel();
    SearchRow* searchBar() const;
    ui::Element settingsSheet(const ui::DismissAction& dismiss);
    void registerSelectionObservers();
    void selectionChanged();
    void registerObservers();
    void registerListObservers();
    void startCloudPass();
    void noteCountChange();
    ui::Element audioPanels(double width);
    AudioPanels* audio() const;
    void applyEmptyRule();
    void search(const std::string& text, const std::string& type);
    void followRowChange(const foundation::CollectionChange& change);
    void revealAddedMemo(const foundation::Uuid& id);
    std::uint64_t rowRevision(std::size_t index, double width);
    std::uint64_t memoRevision(const MemoItem& memo) const;

    ui::State<bool> showSettingView_{false};
    std::unique_ptr<Memo> memoList_;
    ui::State<bool> isEdit_{false};
    ui::State<std::vector<std::string>> editSelectArray_;
    ui::State<std::string> editText_{"Edit"};
    ui::State<bool> showBKImage_{false};
    CloudManager cloudM_;
    // The memo count the cloud copy was last refreshed for; a refresh is due at the end of a
    // main-loop turn that left a different count.
    std::size_t cloudCount_ = 0;
    bool cloudCheckQueued_ = false;
    bool cloudRefreshQueued_ = false;
    // Counts the redraws asked for by files arriving from the cloud: part of the revision of every
    // row with media.
    ui::State<std::uint64_t> cloudArrivals_{0};
    ui::State<MemoItem> memoItem_;
    ui::State<bool> isShowDeleteAlert_{false};
    ui::State<bool> isShowDeleteView_{false};
    bool strayFoldersChecked_ = false;
    ui::ScrollProxy scrollProxy_;
    // The composer's draft while the search panel or the edit bar stands in its place.
    std::optional<AddMemo::Fields> composerDraft_;
    // Set by the row actions.
    ui::State<MemoItem> editMemoItem_{MemoItem()};
    ui::State<std::optional<MemoItem>> editTodoItem_{std::nullopt};
    ui::State<std::optional<MemoItem>> tagMemoItem_{std::nullopt};
    ui::State<std::string> tagName_{""};
    // Identifier texts of the shown memos, kept with the collection; the list borrows them.
    ShownRowIds rowIds_;
    ui::RowRevisions rowRevisions_;
    foundation::Subscription storeChanges_;
    foundation::Subscription rowChanges_;
    foundation::Observers observers_;
};

}  // namespace tallowmark
