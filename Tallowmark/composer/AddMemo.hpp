#pragma once
// The composer: the input bar at the bottom of the conversation (a multi-line editor that grows
// with its text, the send button, the to-do toggle and the more toggle) and, above it, the more
// panel whose buttons start the other memo kinds. Sending adds a text memo, a to-do memo made
// from the typed lines, or replaces the text memo being edited.

#include <QImage>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Tallowmark/bridges/LocationManager.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/media/Picker.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

class AddMemo : public ui::View {
  public:
    // The values a composer starts from (what the conversation gives it).
    struct Fields {
        std::string textMemo;
        int textEHeight = 40;
        double saveButtonWidth = 0;
        bool isShowAddMoreView = false;
        bool isShowAlbum = false;
        bool isShowVideo = false;
        bool openFile = false;
        bool todoListHidden = false;
        bool isShowMoreButton = true;
        bool isShowRemindView = false;
        int editChangeHeight = 50;
        int moreViewHeight = 30;
        MemoItem textItem;
        bool showMoreButton = true;
        MemoItem addMemoItem;
        bool isTodoMode = false;
        int todoButtonWidth = 0;
        double id = 888.0;
    };

    static constexpr int kMinEditorHeight = 40;
    static constexpr int kMaxEditorHeight = 160;
    static constexpr const char* notificationNameImages = "imagesChoose";

    AddMemo(Fields fields, std::shared_ptr<LocationManager> locationManager, Memo& memoList);

    ui::Element body() override;

    void send();
    void editorTextChanged(double width);
    void editorFocusChanged(bool focused);
    static double measureTextHeight(const std::string& text, double width);
    void toggleMorePanel();
    void toggleTodoMode();
    void postRefreshNotice();
    static void hideKeyboard();
    void bumpScoreCount();

    // Attachments: photos and videos from the library or the camera, named in a caption prompt;
    // files from the file chooser, added under their own name.
    void chooseSource(ui::Binding<bool> flag);
    void importPickedMedia();
    void askCaption();
    void captionEntered(const std::string& caption);
    void addPendingMedia(const std::string& caption);
    void importFile(const std::vector<std::string>& result);
    // The pending photo or video memo: set once a pick stored its file, cleared once added.
    const std::optional<MemoItem>& pendingMedia() const { return pendingMedia_; }
    bool isShowAlbum() const { return isShowAlbum_.get(); }
    bool isShowVideo() const { return isShowVideo_.get(); }
    bool openFile() const { return openFile_.get(); }

    // State, for the conversation and for tests.
    const std::string& textMemo() const { return textMemo_.get(); }
    void setTextMemo(std::string text) { textMemo_.set(std::move(text)); }
    int textEHeight() const { return textEHeight_.get(); }
    double saveButtonWidth() const { return saveButtonWidth_.get(); }
    bool isShowMoreButton() const { return isShowMoreButton_.get(); }
    bool showMoreButton() const { return showMoreButton_.get(); }
    int editChangeHeight() const { return editChangeHeight_.get(); }
    int moreViewHeight() const { return moreViewHeight_.get(); }
    const MemoItem& textItem() const { return textItem_.get(); }
    void setTextItem(MemoItem item) { textItem_.set(std::move(item)); }
    bool isTodoMode() const { return isTodoMode_.get(); }
    int todoButtonWidth() const { return todoButtonWidth_.get(); }
    bool hasFocus() const { return textEditGeFocus_.get(); }
    const std::shared_ptr<LocationManager>& locationManager() const { return locationManager_; }

  private:
    ui::Element morePanel();
    ui::Element barRow();
    ui::Element bar(double width);
    ui::Element actionArea();
    void registerObservers();
    MemoItem newMemo(const std::string& type) const;
    ui::Element fileMenu(ui::Element label);
    ui::Element attachmentPresentations(ui::Element root);
    void storePickedMedia(const std::string& kind);
    void mediaStored(std::optional<MemoItem> pending);
    void addFileMemo(const std::string& uuid, const std::string& pickedName,
                     const std::string& target, const std::string& cloudName);

    ui::State<std::string> textMemo_;
    ui::State<int> textEHeight_;
    ui::State<double> saveButtonWidth_;
    ui::State<bool> isShowAddMoreView_;
    ui::State<bool> isShowAlbum_;
    ui::State<bool> isShowVideo_;
    ui::State<bool> openFile_;
    std::shared_ptr<LocationManager> locationManager_;
    ui::State<bool> todoListHidden_;
    ui::State<bool> isShowMoreButton_;
    ui::State<bool> isShowRemindView_;
    ui::State<int> editChangeHeight_;
    ui::State<int> moreViewHeight_;
    ui::State<MemoItem> textItem_;
    ui::State<bool> showMoreButton_;
    ui::State<MemoItem> addMemoItem_;
    ui::State<bool> isTodoMode_;
    ui::State<int> todoButtonWidth_;
    ui::FocusState textEditGeFocus_{false};
    ui::State<std::optional<media::PickInfo>> imageInfo_{std::nullopt};
    ui::State<std::optional<std::string>> outImageData_{std::nullopt};
    ui::State<QImage> outImage_{QImage()};
    std::optional<MemoItem> pendingMedia_;
    bool storing_ = false;
    bool captionDue_ = false;
    double id_;
    Memo& memoList_;
    foundation::Observers observers_;
};

}  // namespace tallowmark
