#pragma once
// Builds any view at any size with no display (Qt offscreen) and drives it as a user would: its
// surface sits in an active window that takes input as the application's window does, and taps,
// drags and long presses reach it as the window system's mouse events (so a press moves the
// keyboard focus exactly as a click in the window does).
//     ui::TestHost host;                       // 390 × 844 with the phone's safe areas
//     auto& screen = host.show<Counter>();
//     host.tap(ui::byText("Add"));
//     host.pump();                             // main queue + one update
//     EXPECT_TRUE(host.exists(ui::byText("Count 1")));
// Queries look through every layer, top first (alerts, menus, sheets, the root). Failed
// lookups in actions are reported as test failures by the caller's ASSERTs (actions return
// false when nothing was found).

#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/ui/core/Node.hpp"
#include "platform/ui/host/Host.hpp"

namespace ui {

struct Query {
    enum class Kind { text, textContaining, picture, identifier };
    Kind kind = Kind::text;
    std::string value;
    int index = 0;  // the n-th match, in tree order
    Query nth(int n) const {
        Query copy = *this;
        copy.index = n;
        return copy;
    }
};
inline Query byText(std::string text) {
    return {Query::Kind::text, std::move(text)};
}
inline Query byTextContaining(std::string part) {
    return {Query::Kind::textContaining, std::move(part)};
}
inline Query byPicture(std::string name) {
    return {Query::Kind::picture, std::move(name)};
}
inline Query byId(std::string identifier) {
    return {Query::Kind::identifier, std::move(identifier)};
}

class TestHost {
  public:
    explicit TestHost(QSizeF size = {windowWidth, windowHeight},
                      EdgeInsets safeArea = {statusBarHeight, 0, homeIndicatorHeight, 0});
    ~TestHost();

    template <typename V, typename... Args>
    V& show(Args&&... args) {
        V& view = host_.emplaceRoot<V>(std::forward<Args>(args)...);
        host_.update();
        return view;
    }
    void show(std::function<Element()> body);
    Host& host() { return host_; }
    // The active window the surface sits in.
    QWidget& window() { return *window_; }

    // Runs the main queue until nothing is due, updating the host after each round.
    void pump();
    // Every running animation and transition jumps to its end (for checks of the final frame
    // without moving the clock).
    void finishAnimations();

    Node* find(const Query& query) const;
    std::vector<Node*> findAll(const Query& query) const;
    bool exists(const Query& query) const { return find(query) != nullptr; }
    std::optional<QRectF> frame(const Query& query) const;
    // A Text's string (the first text beneath the found node), a hosted control's content.
    std::optional<std::string> textOf(const Query& query) const;

    // Touch actions at the centre of the found node (or a point); each ends with pump().
    bool tap(const Query& query, int count = 1);
    void tapAt(QPointF point, int count = 1);
    bool longPress(const Query& query, double seconds = defaultLongPressDuration);
    bool drag(const Query& query, QSizeF translation, int steps = 8);
    void dragAt(QPointF from, QPointF to, int steps = 8);
    bool wheel(const Query& query, double deltaY);

    // Keyboard into hosted controls (found by id or placeholder text), as user edits.
    bool type(const Query& query, const std::string& text);
    bool pressReturn(const Query& query);
    bool clearText(const Query& query);  // select all + delete, as the user
    bool focus(const Query& query);
    bool hasFocus(const Query& query) const;
    bool tapCancel(const Query& query);            // the search field's Cancel button
    bool pressKey(const Query& query, int qtKey);  // e.g. Qt::Key_Up into a date picker
    // The file importer on screen: choose these files (none: cancel).
    bool chooseFiles(const std::vector<std::string>& paths);

    // The alert on screen.
    bool alertShown() const;
    std::string alertTitle() const;
    bool tapAlertButton(const std::string& title);
    bool typeInAlert(const std::string& text);  // into its text field

    // What the last actions cost, counted since resetCounts(): body evaluations (of every view,
    // or of views of one type) and lazy-stack rows measured (not taken from kept heights).
    void resetCounts() { resetEvaluationStats(); }
    std::uint64_t bodyEvaluations() const { return evaluationStats().bodies; }
    template <typename V>
    std::uint64_t bodyEvaluations() const {
        const auto& byView = evaluationStats().bodiesByView;
        auto it = byView.find(std::type_index(typeid(V)));
        return it == byView.end() ? 0 : it->second;
    }
    std::uint64_t rowMeasurements() const { return evaluationStats().rowMeasurements; }

    QImage snapshot(double scale = 1) const;
    bool saveSnapshot(const std::string& path, double scale = 1) const;

  private:
    // A mouse event as the window system delivers it, to the widget under the point (the one
    // pressed until the release, as Qt's implicit grab).
    void mouse(QEvent::Type type, QPointF point);

    Host host_;
    std::unique_ptr<QWidget> window_;
    QPointer<QWidget> pressed_;
};

}  // namespace ui
