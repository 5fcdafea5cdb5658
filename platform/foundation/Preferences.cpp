/*
 * Puts the store's parts behind the public Preferences calls. Reads take the database mutex, wait
 * for the integrity check, and lay any work still waiting in the writer over the stored row.
 * Direct sets supersede waiting work and store at once on the caller's thread. Deferred sets and
 * element changes are handed to the writer, which later stores them through storeWork and the row
 * writes. Every change moves the key's revision only after it is handed over or stored. The
 * standard store is built on first use under its own mutex.
 */
#include "platform/foundation/Preferences.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <mutex>
#include <utility>

#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Paths.hpp"
#include "platform/foundation/PendingWrites.hpp"
#include "platform/foundation/PreferencesOpening.hpp"
#include "platform/foundation/PreferencesRevisions.hpp"
#include "platform/foundation/PreferencesRowWrites.hpp"
#include "platform/foundation/PreferencesRows.hpp"
#include "platform/foundation/PreferencesWriter.hpp"
#include "platform/foundation/StartGate.hpp"
#include "platform/foundation/StoredKind.hpp"

namespace foundation {

namespace fs = std::filesystem;

namespace {

using stored::Kind;

using Value = PreferenceValue;

using Outcome = WriteOutcome;

// A whole value handed to the writer, of its kind.
PendingWork wholeLater(Kind kind, std::string bytes) {
    // The work carries the whole value alone, with no element changes.
    PendingWork work;
    work.whole = std::make_shared<PendingBytes>(std::move(bytes));
    work.wholeKind = kind;
    return work;
}

// Integers travel as decimal text, for example "1" or "0" from setBooleanLater, and are parsed
// back here. std::stoll throws on text that is not a number, so Integer work must hold digits.
// Every other kind keeps its bytes as they are.
Value wholeValue(const PendingWork& work) {
    const std::string& bytes = work.whole->bytes();
    if (work.wholeKind == Kind::Integer)
        return Value{Kind::Integer, {}, std::stoll(bytes)};
    return Value{work.wholeKind, bytes};
}

}  // namespace

// The store is a small owner of its parts: the open database, the reading and the writing of its
// rows, the value files no row names any more, the opening (and recovery) of the store, the writer
// of deferred changes, and the revisions of its keys.
struct Preferences::Impl {
    // Members are built in declaration order and destroyed in reverse. Each part below takes the
    // database, and some take parts declared before them, so that order must hold.
    PreferencesDatabase database;
    PreferencesRows storedRows{database};
    PreferencesRetiredFiles retiredFiles{database};
    PreferencesOpening opening{database, retiredFiles, [this] { writer.startLogSoon(); }};
    // The row writes call back here to settle the integrity check, so no write lands before the
    // check has judged the store.
    PreferencesRowWrites rowWrites{database, storedRows, retiredFiles,
                                   [this] { opening.settleIntegrity(); }};
    // Deferred writes go to the writer; the row writes make them durable.
    PreferencesWriter writer{[this](const std::string& key, PendingWork& work, std::string& why,
                                    const std::function<void()>& committed) {
                                 // The writer stores each key's gathered work through storeWork
                                 // below.
                                 return storeWork(key, work, why, committed);
                             },
                             [this] { opening.moveLayout(); }, [this] { opening.startLog(); }};
    PreferencesRevisions revisions;
    // The rows of a store of the earlier layout move into their compact table once the window
    // has drawn its first frame (the start gate, on the main thread): at a million memos the
    // move takes many seconds. Until then, and while it runs, the earlier table is read and
    // written as it is.
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);

    // The layout move is scheduled only when open() reports true.
    explicit Impl(const fs::path& file) {
        if (opening.open(file))
            moveLayoutAfterStart();
    }

    // The writer stops first, while the database it writes through is still open.
    ~Impl() {
        writer.stop();
        database.close();
    }

    // The call makes two hops: onto the main queue, then until the start gate opens. The weak
    // pointer to `lifetime` turns the call into nothing once this Impl is gone, before `this`
    // would be used.
    void moveLayoutAfterStart() {
        std::weak_ptr<int> alive = lifetime;
        MainQueue::async([this, alive] {
            StartGate::whenOpen([this, alive] {
                if (alive.lock())
                    writer.moveLayoutSoon();
            });
        });
    }

    // The work is handed over before the revision moves, so a reader that sees the new revision
    // also finds the change waiting.
    void later(const std::string& key, PendingWork work) {
        writer.handOver(key, std::move(work));
        revisions.changed(key);
    }

    // Everything handed over for the key and not yet stored, oldest first. Called with
    // `database.mutex` held: the writer stores and clears its work under it, so the stored value
    // and this work never both hold the same change.
    PendingWork pending(const std::string& key) const { return writer.pending(key); }

    // ---- Reading

    std::optional<Value> get(const std::string& key, std::string& problem) {
        std::unique_lock lock(database.mutex);
        // No value is handed out before the integrity check is settled.
        opening.settleIntegrity();
        PendingWork ahead = pending(key);
        std::optional<Value> value;
        // A waiting whole value replaces whatever is stored, so the row is not read.
        if (!ahead.whole)
            value = storedRows.value(key, problem);
        // The rest works on the copy of the waiting work alone and needs no lock.
        lock.unlock();
        if (ahead.whole)
            value = wholeValue(ahead);
        // Element changes apply only to data. A text or integer value, or a read problem, is
        // returned without them.
        if (ahead.changes.empty() || (value && value->kind != Kind::Data) || !problem.empty())
            return value;
        // An absent value goes in as nullopt and counts as an empty array.
        auto changed = withChanges(value ? std::optional(std::move(value->bytes)) : std::nullopt,
                                   ahead.changes);
        return Value{Kind::Data, std::move(*changed)};
    }

    // The rows are read while the integrity check runs; they are handed on only once it found
    // the store sound.
    bool readElements(const std::string& key, ElementsReader& reader) {
        std::lock_guard lock(database.mutex);
        // With no prepared select, the store never opened far enough to have rows.
        if (!database.select)
            return false;
        PendingWork ahead = pending(key);
        // Waiting work would make the rows stale, and a key not kept as elements has no element
        // rows. In either case the caller falls back to data().
        if (ahead.whole || !ahead.changes.empty() || !storedRows.row(key).elements())
            return false;
        std::string why;
        bool read = database.elements->readInBatches(key, reader, why);
        // A true from settleIntegrity makes the read count as failed, even when every batch was
        // read.
        if (opening.settleIntegrity())
            return false;
        // Memory mapping is turned off after the first array read this way. Later calls do
        // nothing.
        database.releaseMapping();
        if (read)
            return true;
        if (!why.empty())
            logError("Could not read the rows of preference \"" + key + "\"", why);
        return false;
    }

    // ---- Writing

    void set(const std::string& key, const Value& value) {
        // Work still waiting for the key is superseded first, so an older deferred value cannot
        // overwrite this direct one afterwards.
        writer.supersede(key);
        std::string why;
        if (rowWrites.store(key, &value, {}, false, why) != Outcome::Stored)
            logError("Could not store preference \"" + key + "\"", why);
        revisions.changed(key);
    }

    // The writer thread calls this with a key's gathered work. A whole value, if there is one, is
    // passed together with the element changes in a single store call. A null value pointer means
    // only the changes are passed.
    Outcome storeWork(const std::string& key, PendingWork& work, std::string& why,
                      const std::function<void()>& committed) {
        std::optional<Value> whole;
        if (work.whole)
            whole = wholeValue(work);
        return rowWrites.store(key, whole ? &*whole : nullptr, work.changes, work.asElements, why,
                               committed);
    }

    // The revision moves in remove(), after this returns.
    void removeKey(const std::string& key) {
        writer.supersede(key);
        rowWrites.remove(key);
    }

    bool renameKey(const std::string& from, const std::string& to) {
        // Everything waiting, for either key, is stored before the rows move.
        writer.flush();
        return rowWrites.rename(from, to);
    }
};

namespace {

fs::path standardFile() {
    return paths::dataDirectory() / "preferences.sqlite3";
}

// These are function-local statics, built on first use, so no cross-file order of static
// initialization matters.
std::unique_ptr<Preferences>& standardInstance() {
    static std::unique_ptr<Preferences> instance;
    return instance;
}

std::mutex& standardMutex() {
    static std::mutex mutex;
    return mutex;
}

// The whole text must be a number. "42" gives 42, while "42 ", "+5", "4x", "" and anything past
// the int64 range give nothing.
std::optional<std::int64_t> parseInteger(const std::string& text) {
    std::int64_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

}  // namespace

Preferences& Preferences::standard() {
    // Opening under the mutex keeps two first callers from opening two stores on the same file.
    std::lock_guard lock(standardMutex());
    auto& instance = standardInstance();
    if (!instance)
        instance = std::make_unique<Preferences>(standardFile());
    return *instance;
}

bool Preferences::flushAll() {
    std::lock_guard lock(standardMutex());
    // With no standard store open, nothing waits, so the result is true.
    if (auto& instance = standardInstance())
        return instance->flush();
    return true;
}

bool Preferences::flushAll(std::chrono::milliseconds within) {
    std::lock_guard lock(standardMutex());
    if (auto& instance = standardInstance())
        return instance->flush(within);
    return true;
}

void Preferences::resetStandardForTests() {
    std::lock_guard lock(standardMutex());
    standardInstance().reset();  // closed before it opens again, as at a new start
    standardInstance() = std::make_unique<Preferences>(standardFile());
}

Preferences::Preferences(const fs::path& file) : impl_(std::make_unique<Impl>(file)) {}

Preferences::~Preferences() = default;

std::optional<std::string> Preferences::openProblem() const {
    std::lock_guard lock(impl_->database.mutex);
    impl_->opening.settleIntegrity();
    return impl_->opening.openProblem();
}

std::optional<std::string> Preferences::data(const std::string& key) const {
    std::string problem;
    return data(key, problem);
}

// An integer value reads as absent here. Text values come back as their bytes.
std::optional<std::string> Preferences::data(const std::string& key, std::string& problem) const {
    problem.clear();
    auto value = impl_->get(key, problem);
    if (!value || value->kind == Kind::Integer)
        return std::nullopt;
    return std::move(value->bytes);
}

bool Preferences::readElements(const std::string& key, ElementsReader& reader) const {
    return impl_->readElements(key, reader);
}

void Preferences::setData(const std::string& key, const std::string& bytes) {
    impl_->set(key, {Kind::Data, bytes});
}

void Preferences::setDataLater(const std::string& key, std::string bytes) {
    impl_->later(key, {std::make_shared<PendingBytes>(std::move(bytes)), {}, false});
}

void Preferences::setDataLater(const std::string& key, std::function<std::string()> produce) {
    impl_->later(key, {std::make_shared<PendingBytes>(std::move(produce)), {}, false});
}

void Preferences::insertElementLater(const std::string& key, std::size_t index,
                                     std::string element) {
    impl_->later(key, {nullptr, {{ElementChange::Op::Insert, index, std::move(element)}}});
}

void Preferences::replaceElementLater(const std::string& key, std::size_t index,
                                      std::string element) {
    impl_->later(key, {nullptr, {{ElementChange::Op::Replace, index, std::move(element)}}});
}

void Preferences::removeElementLater(const std::string& key, std::size_t index) {
    impl_->later(key, {nullptr, {{ElementChange::Op::Remove, index, {}}}});
}

// Indices are sorted high to low and duplicates are dropped. Removing the highest first leaves the
// lower indices as they were at the call. For example, {1, 4, 1} becomes {4, 1}, and removing 4
// then 1 from [a,b,c,d,e] leaves [a,c,d].
void Preferences::removeElementsLater(const std::string& key, std::vector<std::size_t> indices) {
    std::sort(indices.begin(), indices.end(), std::greater<>());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    // An empty list hands nothing over and moves no revision.
    if (indices.empty())
        return;
    PendingWork work;
    work.changes.reserve(indices.size());
    for (std::size_t index : indices)
        work.changes.push_back({ElementChange::Op::Remove, index, {}});
    impl_->later(key, std::move(work));
}

bool Preferences::keptAsElements(const std::string& key) const {
    std::lock_guard lock(impl_->database.mutex);
    // Only the stored row counts here. Waiting work is ignored.
    return impl_->storedRows.row(key).elements();
}

bool Preferences::contains(const std::string& key) const {
    std::lock_guard lock(impl_->database.mutex);
    // Waiting element changes count even when no row is stored.
    return impl_->storedRows.row(key).present || !impl_->pending(key).empty();
}

std::optional<Preferences::Recovery> Preferences::takeRecovery() {
    std::lock_guard lock(impl_->database.mutex);
    impl_->opening.settleIntegrity();
    return impl_->opening.takeRecovery();
}

void Preferences::setWriteDroppedHandler(WriteProblemHandler handler) {
    impl_->writer.setDroppedHandler(std::move(handler));
}

void Preferences::keepAsElementsLater(const std::string& key) {
    // No whole value and no changes: only the third field, true, is handed over.
    impl_->later(key, {nullptr, {}, true});
}

bool Preferences::flush() {
    return impl_->writer.flush();
}

bool Preferences::flush(std::chrono::milliseconds within) {
    return impl_->writer.flush(within);
}

void Preferences::whenDurable(const std::string& key, std::function<void()> action) {
    impl_->writer.whenDurable(key, std::move(action));
}

std::size_t Preferences::unsavedChanges() const {
    return impl_->writer.unsavedChanges();
}

void Preferences::setWriteProblemHandler(WriteProblemHandler handler) {
    impl_->writer.setProblemHandler(std::move(handler));
}

// An integer reads as its decimal text, for example 7 as "7". Data values read as absent.
std::optional<std::string> Preferences::string(const std::string& key) const {
    std::string problem;
    auto value = impl_->get(key, problem);
    if (!value)
        return std::nullopt;
    if (value->kind == Kind::Integer)
        return std::to_string(value->number);
    if (value->kind != Kind::Text)
        return std::nullopt;
    return std::move(value->bytes);
}

void Preferences::setString(const std::string& key, const std::string& value) {
    impl_->set(key, {Kind::Text, value});
}

void Preferences::setStringLater(const std::string& key, std::string value) {
    impl_->later(key, wholeLater(Kind::Text, std::move(value)));
}

void Preferences::setBooleanLater(const std::string& key, bool value) {
    // This is stored with the Integer kind through its text "1" or "0", which wholeValue parses
    // back.
    impl_->later(key, wholeLater(Kind::Integer, value ? "1" : "0"));
}

// The value may be read twice, first through integer(). Any nonzero number is true, and text that
// parses as a whole number counts too, so "0" is false. Otherwise only "true"/"YES" and
// "false"/"NO" are known, so "yes" or "1.0" gives nothing.
std::optional<bool> Preferences::boolean(const std::string& key) const {
    auto number = integer(key);
    if (number)
        return *number != 0;
    auto text = string(key);
    if (text == "true" || text == "YES")
        return true;
    if (text == "false" || text == "NO")
        return false;
    return std::nullopt;
}

void Preferences::setBoolean(const std::string& key, bool value) {
    impl_->set(key, {Kind::Integer, {}, value ? 1 : 0});
}

// Text that is a whole number reads as one: "12" gives 12, and "12.5" gives nothing. Data values
// give nothing.
std::optional<std::int64_t> Preferences::integer(const std::string& key) const {
    std::string problem;
    auto value = impl_->get(key, problem);
    if (!value)
        return std::nullopt;
    if (value->kind == Kind::Integer)
        return value->number;
    if (value->kind == Kind::Text)
        return parseInteger(value->bytes);
    return std::nullopt;
}

void Preferences::setInteger(const std::string& key, std::int64_t value) {
    impl_->set(key, {Kind::Integer, {}, value});
}

void Preferences::remove(const std::string& key) {
    impl_->removeKey(key);
    impl_->revisions.changed(key);
}

// Both keys' revisions move even when the rename failed.
bool Preferences::renameKey(const std::string& from, const std::string& to) {
    bool renamed = impl_->renameKey(from, to);
    impl_->revisions.changed(from);
    impl_->revisions.changed(to);
    return renamed;
}

std::uint64_t Preferences::revision(const std::string& key) const {
    return impl_->revisions.revision(key);
}

}  // namespace foundation
