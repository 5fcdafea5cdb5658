#pragma once
// The composer: the input bar at the bottom of the conversation (a multi-line editor that grows
// with its text, the send button, the to-do toggle and the more toggle) and, above it, the more
// panel whose buttons start the other memo kinds. Sending adds a text memo, a to-do memo made
// from the typed lines, or replaces the text memo being edited.

#include <QImage>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Tallowmark/bridges/LocationManager.hpp"
#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "platform/foundation/Liveness.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/location/Coordinate.hpp"
#include "platform/media/Picker.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace location {
struct GeocodeResult;
struct Snapshot;
}  // namespace location

namespace tallowmark {

class CloudManager;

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
        // An entry-point notice (to-do, reminder, location) that arrived while no composer was
        // on screen: the composer acts on it once it comes on screen.
        std::string pendingAction;
    };

    static constexpr int kMinEditorHeight = 40;
    static constexpr int kMaxEditorHeight = 160;
    static constexpr const char* notificationNameImages = "imagesChoose";

    // The map picture of a location memo: 400 points square, 0.01 degrees across.
    static constexpr double kMapSidePoints = 400;
    static constexpr double kMapSpanDegrees = 0.01;

    // The editors the composer presents over itself: the to-do editor for a new list and the
    // reminder editor for a new reminder. Each gets the store to add to and the action that
    // closes it; the program fills these in where the editors are made. `owner` is the view
    // whose body is being built: the editor is embedded in it.
    using EditorBuilder =
        std::function<ui::Element(ui::View& owner, Memo& memoList, const ui::DismissAction&)>;
    struct Editors {
        EditorBuilder todoList;
        EditorBuilder remind;
    };
    static Editors& editors();

    // The application settings page that a denied permission leads to.
    // A desktop has none: a denial is logged and nothing opens.
    static constexpr const char* kSettingsURL = "";

    AddMemo(Fields fields, std::shared_ptr<LocationManager> locationManager, Memo& memoList);

    ui::Element body() override;

    // What the user has typed and chosen so far (text, edit and to-do mode, the panel), for a
    // composer that takes this one's place later.
    Fields draft() const;

    void send();
    void editorTextChanged(double width);
    void measureEditor(double width);
    void editorFocusChanged(bool focused);
    static double measureTextHeight(const std::string& text, double width);
    void toggleMorePanel();
    void toggleTodoMode();
    void postRefreshNotice();
    static void hideKeyboard();
    void bumpScoreCount();
    void countSendOnceStored();

    // Location memo: the remark prompt, then the place of the newest position, its map picture
    // and the memo.
    void askLocationRemark();
    void geocodeRemark(const foundation::Notification& notice);
    void snapshotFirstPlacemark(const location::GeocodeResult& result, const std::string& remark);
    void snapshotMap(const std::string& remark, double latitude, double longitude);
    void renderSnapshot(const location::Snapshot& snapshot, const std::string& remark,
                        const location::Coordinate& coordinate, const std::string& id,
                        std::shared_ptr<CloudManager> cloud);
    void saveMapPicture(const location::Snapshot& snapshot, const std::string& id,
                        const std::string& remark, const location::Coordinate& coordinate,
                        std::shared_ptr<CloudManager> cloud);
    bool addLocationMemo(const std::string& id, const std::string& remark,
                         const std::string& fileName, double latitude, double longitude);

    // Events: the notices the composer answers, the panel's record, to-do and reminder entries.
    void registerObservers();
    void runPendingAction();
    void registerEditorObservers();
    void beginEditing(const foundation::Notification& notice);
    void resetEditing(const foundation::Notification& notice);
    void applyTodoListHeight(const foundation::Notification& notice);
    void startRecording();
    void showTodoEditor();
    void requestReminder();
    void handleAuthorization(bool granted);
    static void openSettings(const std::string& url);
    // Attachments: photos and videos from the library or the camera, named in a caption prompt;
    // files from the file chooser, added under their own name.
    void chooseSource(ui::Binding<bool> flag);
    void importPickedMedia();
    void askCaption(const std::string& why = {});
    void captionEntered(const std::string& caption);
    bool addPendingMedia(const std::string& caption);
    void importFile(const std::vector<std::string>& result);
    // The photo or video memo whose caption is asked next: set once a pick stored its file,
    // cleared once added or its caption was cancelled. Later picks wait behind it.
    std::optional<MemoItem> pendingMedia() const;
    std::size_t pendingMediaCount() const { return pendingMedia_.size(); }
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
    bool isShowAddMoreView() const { return isShowAddMoreView_.get(); }
    bool todoListHidden() const { return todoListHidden_.get(); }
    bool isShowRemindView() const { return isShowRemindView_.get(); }

  private:
    ui::Element morePanel();
    ui::Element barRow();
    ui::Element bar(double width);
    ui::Element actionArea();
    ui::Element withEditors(ui::Element content);
    void mapPictureStored(const std::filesystem::path& picture, const std::string& id,
                          const std::string& remark, const location::Coordinate& coordinate,
                          CloudManager& cloud);
    MemoItem newMemo(const std::string& type) const;
    void sendEdit(const std::string& text);
    ui::Element fileMenu(ui::Element label);
    ui::Element attachmentPresentations(ui::Element root);
    // One pick as the picker handed it in.
    struct Pick {
        std::string kind;
        media::PickInfo info;
        QImage cameraPhoto;
    };
    void storeNextPick();
    void storePickedMedia(const Pick& pick);
    void mediaStored(std::optional<MemoItem> pending);
    void scheduleCaption();
    void captionCancelled();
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
    std::deque<Pick> picks_;             // picked, waiting to be stored, one at a time
    std::deque<MemoItem> pendingMedia_;  // stored, waiting for their captions, in pick order
    bool storing_ = false;
    bool captionAsked_ = false;
    double id_;
    Memo& memoList_;
    foundation::Observers observers_;
    std::string pendingAction_;
    foundation::Liveness liveness_;
};

}  // namespace tallowmark
