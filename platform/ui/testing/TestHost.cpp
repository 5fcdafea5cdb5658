/*
 * Drives a Host's surface from tests as the window system would. The constructor moves the surface
 * into a shown, active top-level window. Each action looks up nodes by Query across the host's
 * layer trees, top layer first, and then sends Qt mouse or key events, or calls the hosted
 * control's editing widget directly. Mouse input goes through mouse(), which keeps the pressed
 * widget in pressed_ from press to release and marks each event spontaneous. Most actions end with
 * pump(), which alternates running the main queue and updating the host until neither has work.
 */
#include "platform/ui/testing/TestHost.hpp"

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/ui/host/HostImpl.hpp"
#include "platform/ui/host/Window.hpp"
#include "platform/ui/hosted/HostedNode.hpp"

namespace ui {

namespace {
// text needs exact equality and never matches a node without text. textContaining uses a substring
// search, so an empty value matches every node, text or not. picture and identifier compare by
// equality.
bool matches(const Node& node, const Query& query) {
    switch (query.kind) {
        case Query::Kind::text:
            return !node.text().empty() && node.text() == query.value;
        case Query::Kind::textContaining:
            return node.text().find(query.value) != std::string::npos;
        case Query::Kind::picture:
            return node.pictureName() == query.value;
        case Query::Kind::identifier:
            return node.accessibilityId == query.value;
    }
    // Reached only when kind holds a value outside the four enumerators.
    return false;
}

// Pre-order depth-first walk: a node is appended before its descendants, so results come in tree
// order, which Query::index counts through.
void collect(Node& node, const Query& query, std::vector<Node*>& out) {
    if (matches(node, query))
        out.push_back(&node);
    for (const auto& child : node.children())
        collect(*child, query, out);
}

// Returns the control of the first HostedNode found in pre-order at or below node. A null node, or
// none hosted beneath, gives null, so callers pass find()'s result straight in.
HostedControl* hostedUnder(Node* node) {
    if (!node)
        return nullptr;
    if (auto* hosted = dynamic_cast<HostedNode*>(node))
        return hosted->control();
    for (const auto& child : node->children())
        if (auto* found = hostedUnder(child.get()))
            return found;
    return nullptr;
}

// Press then release, sent synchronously with sendEvent and not marked spontaneous. Both carry the
// same text; type() uses key 0 with the character as text.
void sendKey(QWidget* target, int key, const QString& text, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// A left click sent directly to target, bypassing mouse() and pressed_. The release reports no
// buttons held, as after a real release.
void click(QWidget* target, QPointF local) {
    QPointF global = target->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        {});
    QApplication::sendEvent(target, &release);
}
}  // namespace

// The surface is placed at the window's origin and the window sized to it before showing, so a
// point in surface coordinates is the same point in the window.
TestHost::TestHost(QSizeF size, EdgeInsets safeArea)
    : host_(size, safeArea), window_(std::make_unique<QWidget>()) {
    takeInputAsWindow(*window_, host_);
    host_.surface()->setParent(window_.get());
    host_.surface()->move(0, 0);
    window_->resize(host_.surface()->size());
    host_.makeForeground();
    window_->show();
    // The window is the active one, as the application's is while the user works in it: focus
    // changes then reach the controls as they do on a display.
    QApplication::setActiveWindow(window_.get());
}

TestHost::~TestHost() {
    // The surface belongs to the host; take it back before the window deletes its children.
    window_->hide();
    host_.surface()->setParent(nullptr);
}

void TestHost::mouse(QEvent::Type type, QPointF point) {
    QWidget* surface = host_.surface();
    // Resized on every event to the surface's current size, so points anywhere on the surface fall
    // inside the window.
    window_->resize(surface->size());
    // A press always picks a new target. A move or release with nothing held also picks one.
    // childAt gives null over the surface's own area, and the surface itself is then the target.
    if (type == QEvent::MouseButtonPress || !pressed_) {
        QWidget* under = surface->childAt(point.toPoint());
        pressed_ = under ? under : surface;
    }
    QWidget* target = pressed_;
    // point is in surface coordinates and is mapped into the target's, e.g. a child placed at (20,
    // 30) receives (25, 35) as (5, 5).
    QPointF local = target->mapFrom(surface, point);
    // Moves report no changing button. Press and move report the left button held; release reports
    // none.
    Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, target->mapToGlobal(local), button, held, {});
    // Marked spontaneous and delivered through notify, so QApplication handles it as window-system
    // input, including the focus change on press.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(target, &event);
    // The grab ends on release. pressed_ is a QPointer, so a widget deleted meanwhile also reads
    // as null and the next event picks again.
    if (type == QEvent::MouseButtonRelease)
        pressed_ = nullptr;
}

// Replaces the root and updates once. Queued work stays pending until the caller pumps.
void TestHost::show(std::function<Element()> body) {
    host_.setRoot(std::make_unique<BodyView>(std::move(body)));
    host_.update();
}

// Stops at the first round in which the queue ran nothing and no update was needed. Work that
// keeps rescheduling itself ends after 100 rounds rather than looping forever.
void TestHost::pump() {
    for (int round = 0; round < 100; ++round) {
        int ran = foundation::MainQueue::runPending();
        bool updated = false;
        if (host_.needsUpdate()) {
            host_.update();
            updated = true;
        }
        if (ran == 0 && !updated)
            break;
    }
}

void TestHost::finishAnimations() {
    host_.impl().animator.finishAll();
    // Forces a layout in the following update, so frames reflect the finished values.
    host_.impl().layoutNeeded = true;
    host_.update();
}

std::vector<Node*> TestHost::findAll(const Query& query) const {
    std::vector<Node*> found;
    auto trees = host_.layerTrees();
    // Trees are walked from last to first, which puts the top layer first: an alert's matches come
    // before the root's. Within each tree, collect keeps tree order.
    for (auto it = trees.rbegin(); it != trees.rend(); ++it)
        collect(**it, query, found);
    return found;
}

Node* TestHost::find(const Query& query) const {
    auto found = findAll(query);
    // An index outside the matches, negative included, gives null, e.g. nth(2) with two matches
    // finds nothing.
    if (query.index < 0 || std::size_t(query.index) >= found.size())
        return nullptr;
    return found[query.index];
}

std::optional<QRectF> TestHost::frame(const Query& query) const {
    Node* node = find(query);
    if (!node)
        return std::nullopt;
    return node->frame();
}

std::optional<std::string> TestHost::textOf(const Query& query) const {
    Node* node = find(query);
    if (!node)
        return std::nullopt;
    // A hosted control answers with its content rather than any node text, e.g. a field's typed
    // value.
    if (auto* control = hostedUnder(node))
        return control->content();
    // An identifier set on a modified text names the wrapper: the text is the first beneath it.
    std::function<const Node*(const Node&)> firstText = [&](const Node& at) -> const Node* {
        if (!at.text().empty())
            return &at;
        for (const auto& child : at.children()) {
            if (const Node* found = firstText(*child))
                return found;
        }
        return nullptr;
    };
    const Node* text = firstText(*node);
    // A match with no text beneath gives an empty string; nullopt means only that nothing matched.
    return text ? text->text() : std::string();
}

bool TestHost::tap(const Query& query, int count) {
    Node* node = find(query);
    if (!node)
        return false;
    // A hosted control is focused through the host and clicked once at the centre of its editing
    // widget; count is not used on this path.
    if (auto* control = hostedUnder(node)) {
        host_.impl().focus(control);
        QWidget* target = editingWidget(*control);
        click(target, QPointF(target->width() / 2.0, target->height() / 2.0));
        pump();
        return true;
    }
    // Other nodes are tapped at their frame's centre through the surface, so the widget under that
    // point receives the events.
    tapAt(node->frame().center(), count);
    return true;
}

void TestHost::tapAt(QPointF point, int count) {
    for (int i = 0; i < count; ++i) {
        mouse(QEvent::MouseButtonPress, point);
        mouse(QEvent::MouseButtonRelease, point);
        // Only the queue runs between taps, with no host update, so the next press meets the same
        // widgets. A full pump follows the last tap.
        if (i + 1 < count)
            foundation::MainQueue::runPending();
    }
    pump();
}

bool TestHost::longPress(const Query& query, double seconds) {
    Node* node = find(query);
    if (!node)
        return false;
    QPointF point = node->frame().center();
    // The clock is switched to manual only if the test has not done so already, and is returned to
    // the system clock only in that case.
    bool manual = foundation::Clock::isManual();
    if (!manual)
        foundation::Clock::useManual(foundation::Clock::now());
    mouse(QEvent::MouseButtonPress, point);
    // Moves time 0.01 s past the duration, e.g. 0.5 becomes 0.51, so a threshold of exactly
    // seconds is crossed. runPending then fires what is due while the press is still held.
    foundation::Clock::advance(seconds + 0.01);
    foundation::MainQueue::runPending();
    mouse(QEvent::MouseButtonRelease, point);
    if (!manual)
        foundation::Clock::useSystem();
    pump();
    return true;
}

bool TestHost::drag(const Query& query, QSizeF translation, int steps) {
    Node* node = find(query);
    if (!node)
        return false;
    QPointF from = node->frame().center();
    dragAt(from, from + QPointF(translation.width(), translation.height()), steps);
    return true;
}

void TestHost::dragAt(QPointF from, QPointF to, int steps) {
    mouse(QEvent::MouseButtonPress, from);
    // Fewer than one step becomes one, so the division never sees zero. With 8 steps from (0,0) to
    // (80,0) the moves go to (10,0), (20,0) … (80,0).
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        mouse(QEvent::MouseMove, from + (to - from) * (double(i) / steps));
        // The host updates after each move, but the main queue does not run until the final pump.
        if (host_.needsUpdate())
            host_.update();
    }
    mouse(QEvent::MouseButtonRelease, to);
    pump();
}

bool TestHost::wheel(const Query& query, double deltaY) {
    Node* node = find(query);
    if (!node)
        return false;
    // Scrolling goes through the host at the node's centre, not as a Qt wheel event.
    host_.wheel(node->frame().center(), deltaY);
    pump();
    return true;
}

bool TestHost::focus(const Query& query) {
    // find's null passes through hostedUnder, so a missing node and a node with no hosted control
    // both give false.
    auto* control = hostedUnder(find(query));
    if (!control)
        return false;
    host_.impl().focus(control);
    pump();
    return true;
}

bool TestHost::hasFocus(const Query& query) const {
    auto* control = hostedUnder(find(query));
    return control && host_.impl().focused() == control;
}

bool TestHost::type(const Query& query, const std::string& text) {
    auto* control = hostedUnder(find(query));
    if (!control)
        return false;
    host_.impl().focus(control);
    QWidget* target = editingWidget(*control);
    QString all = QString::fromStdString(text);
    // Iterates UTF-16 units, so a character above U+FFFF is sent as two key events.
    for (QChar c : all) {
        // A newline becomes Return carrying "\r"; every other unit goes with key 0 and itself as
        // text.
        if (c == '\n')
            sendKey(target, Qt::Key_Return, "\r");
        else
            sendKey(target, 0, QString(c));
        // The queue runs after each character, so handlers of one edit finish before the next
        // arrives.
        foundation::MainQueue::runPending();
    }
    pump();
    return true;
}

bool TestHost::pressReturn(const Query& query) {
    auto* control = hostedUnder(find(query));
    if (!control)
        return false;
    // Unlike type, pressKey and clearText, this does not focus the control first.
    sendKey(editingWidget(*control), Qt::Key_Return, "\r");
    pump();
    return true;
}

bool TestHost::pressKey(const Query& query, int qtKey) {
    auto* control = hostedUnder(find(query));
    if (!control)
        return false;
    host_.impl().focus(control);
    sendKey(editingWidget(*control), qtKey, "");
    pump();
    return true;
}

bool TestHost::chooseFiles(const std::vector<std::string>& paths) {
    auto* control = hostedUnder(find(byId("fileImporter")));
    // Looks only for the node with identifier fileImporter. Nothing is pumped when it is absent or
    // pickFiles fails.
    if (!control || !pickFiles(*control, paths))
        return false;
    pump();
    return true;
}

bool TestHost::clearText(const Query& query) {
    auto* control = hostedUnder(find(query));
    if (!control)
        return false;
    host_.impl().focus(control);
    QWidget* target = editingWidget(*control);
    // Select-all with Control, then Delete, both sent to the editing widget.
    sendKey(target, Qt::Key_A, "", Qt::ControlModifier);
    sendKey(target, Qt::Key_Delete, "");
    pump();
    return true;
}

bool TestHost::tapCancel(const Query& query) {
    auto* control = hostedUnder(find(query));
    if (!control)
        return false;
    auto* button = qobject_cast<QPushButton*>(cancelButton(*control));
    // A hidden button counts as absent, since no tap could reach it.
    if (!button || !button->isVisible())
        return false;
    button->click();
    pump();
    return true;
}

bool TestHost::alertShown() const {
    return exists(byId("alert"));
}

std::string TestHost::alertTitle() const {
    Node* alert = find(byId("alert"));
    if (!alert)
        return {};
    std::vector<Node*> texts;
    std::function<void(Node&)> walk = [&](Node& node) {
        // HostedNode text is skipped, so a field's content is not taken for the title. The first
        // remaining text in pre-order is the title.
        if (!node.text().empty() && !dynamic_cast<HostedNode*>(&node))
            texts.push_back(&node);
        for (const auto& child : node.children())
            walk(*child);
    };
    walk(*alert);
    return texts.empty() ? std::string() : texts.front()->text();
}

bool TestHost::tapAlertButton(const std::string& title) {
    Node* alert = find(byId("alert"));
    if (!alert)
        return false;
    std::vector<Node*> found;
    collect(*alert, byText(title), found);
    if (found.empty())
        return false;
    // The last match in tree order is tapped, e.g. when the title and a button read the same, the
    // later node wins.
    tapAt(found.back()->frame().center());
    return true;
}

bool TestHost::typeInAlert(const std::string& text) {
    // type() focuses the field before sending keys.
    return type(byId("alert.field"), text);
}

QImage TestHost::snapshot(double scale) const {
    return host_.snapshot(scale);
}

bool TestHost::saveSnapshot(const std::string& path, double scale) const {
    // Writes PNG whatever the path's extension; false when Qt cannot save the image.
    return snapshot(scale).save(QString::fromStdString(path), "PNG");
}

}  // namespace ui
