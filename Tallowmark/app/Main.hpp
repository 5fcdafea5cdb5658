#pragma once
// The conversation screen: a navigation bar over a column of the search row and the memo list
// (newest first, a day header at the newest memo of each day) above the composer.

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/controls/Alert.hpp"
#include "platform/ui/core/RowRevisions.hpp"
#include "platform/ui/layout/ScrollView.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

class AddMemo;

class Main : public ui::View {
  public:
    Main();
    ~Main() override;

    ui::Element body() override;

    // Height rules shared with the rows.
    static double textBubbleHeight(const std::string& text, double width);
    static double todoListHeight(const std::vector<TodoItem>& rows, double width);
    static std::string kindColor(const std::string& type);

    Memo& memoList() { return *memoList_; }
    bool isEdit() const { return isEdit_.get(); }
    bool showBKImage() const { return showBKImage_.get(); }
    bool isSearching() const { return isSearching_.get(); }
    bool showSettingView() const { return showSettingView_.get(); }
    // Scrolls the memo list (valid once the list has been built).
    const ui::ScrollProxy& listScroller() const { return scrollProxy_; }
    // The composer while it is on screen.
    AddMemo* composer();

    // The text-bubble tap: asks the composer to edit that memo.
    void tapTextBubble(const MemoItem& memo);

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
    bool isShowDeleteAlert() const { return isShowDeleteAlert_.get(); }
    bool isShowDeleteView() const { return isShowDeleteView_.get(); }

    // Search by kind and tag (MainSearch.cpp).
    std::string searchTokenImage() const;
    void clearSearch();
    void cancelSearch();
    void endSearchEditing();
    const std::string& searchType() const { return searchType_.get(); }

  private:
    ui::Element column(double width, double height);
    ui::Element searchRow();
    ui::Element list(double width);
    ui::Element row(const MemoItem& memo, double width);
    ui::Element dayHeader(const MemoItem& memo);
    ui::Element kindMarker(const MemoItem& memo);
    ui::Element composerElement();
    ui::Element editBarElement();
    ui::Element selectionBox(const MemoItem& memo);
    ui::Element searchPanel();
    ui::Element searchTokenPicture();
    ui::Element settingsSheet(const ui::DismissAction& dismiss);
    void registerSelectionObservers();
    void registerObservers();
    void scrollToNewest(double delay);
    void applyEmptyRule();
    void search(const std::string& text, const std::string& type);
    const std::vector<std::string>& rowIds();
    std::uint64_t rowRevision(std::size_t index, double width);

    ui::State<std::string> searchText_{""};
    ui::State<std::string> searchType_{""};
    ui::State<bool> isSearching_{false};
    ui::State<bool> showSettingView_{false};
    std::unique_ptr<Memo> memoList_;
    ui::State<bool> isEdit_{false};
    ui::State<std::vector<std::string>> editSelectArray_;
    ui::State<std::string> editText_{"Edit"};
    ui::State<bool> isRecording_{false};
    ui::State<bool> isPlaying_{false};
    ui::State<bool> showBKImage_{false};
    ui::State<MemoItem> memoItem_;
    ui::State<MemoItem> editMemoItem_;
    ui::State<bool> isShowDeleteAlert_{false};
    ui::State<bool> isShowDeleteView_{false};
    ui::ScrollProxy scrollProxy_;
    // Identifier texts of the shown memos and of those opening a day, made again only after the
    // list changed.
    std::vector<std::string> rowIds_;
    std::unordered_set<std::string> dayOpeners_;
    bool rowIdsStale_ = true;
    ui::RowRevisions rowRevisions_;
    foundation::Subscription storeChanges_;
    foundation::Observers observers_;
};

}  // namespace tallowmark
