#pragma once
// The preferences store: values by key in SQLite under the data folder. Every set is one durable
// transaction. A store that SQLite reports as corrupt, or that fails its integrity check, is
// reported, moved aside and started afresh; a store that cannot be opened for any other reason
// (a full disk, an I/O error, no permission, a named pipe or anything else that is not a regular
// file in its place, which is never opened) is left as it is, openProblem() says why, and the
// values live in memory only for this run. Values of a quarter megabyte and more live in files of
// their own beside the database ("<name>.values/"), written whole before the row that names them.
//
// A value that is a JSON array can be kept element by element: changing one element then writes
// that element alone, and reading the key still returns the whole array, elements joined by
// commas. A key is kept so once it is asked to be (keepAsElementsLater) or an element of it is
// changed; a whole value set later for such a key is split into its elements again.
//
// A deferred set or element change hands the work to the store's writer thread and returns at
// once. Every read of the key, from any thread, returns the newest value; a later whole set of
// the same key replaces work still waiting. A deferred write that fails is kept and retried
// (with every later change of its key) until it succeeds; the write problem handler hears of the
// failure and of the recovery. flush() returns once everything handed over is durable, or once a
// write has failed since it was called; closing the store (its destructor) tries once more to
// write whatever is still waiting.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace foundation {

class ElementsReader;

class Preferences {
  public:
    static Preferences& standard();       // $XDG_DATA_HOME/tallowmark/preferences.sqlite3
    static void resetStandardForTests();  // reopens at the current data folder
    static bool flushAll();               // the standard store's flush(); call before exit
    static bool flushAll(std::chrono::milliseconds within);  // flush(within)

    // A store in the given file; standard() is the one the system uses.
    explicit Preferences(const std::filesystem::path& file);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // Why the store on disk could not be opened, when it could not; nothing is written to it then.
    // Its integrity check runs beside the first reads and is waited for here, before the first
    // write, and before a read hands out a value; until then a corrupt store is not known as one.
    std::optional<std::string> openProblem() const;

    std::optional<std::string> data(const std::string& key) const;
    // As data(), and when the key holds a value that cannot be read (its file is missing or
    // unreadable, the database fails), `problem` says why.
    std::optional<std::string> data(const std::string& key, std::string& problem) const;
    void setData(const std::string& key, const std::string& bytes);
    // The elements of an array value kept element by element, handed to `reader` in batches
    // while the rows are read, without the whole array ever being joined in memory. False, with
    // nothing more said, when the value is not kept so, has changes not yet stored, or could not
    // be read, or when the reader refused a batch: data() then reads it whole.
    bool readElements(const std::string& key, ElementsReader& reader) const;
    // Deferred sets. A producer runs once, on the writer thread or on the first thread that reads
    // the key meanwhile, so it must only use what it owns and never set or flush this store.
    void setDataLater(const std::string& key, std::string bytes);
    void setDataLater(const std::string& key, std::function<std::string()> produce);
    // Deferred changes of one element of a JSON array value, by its index at the time of the call
    // (after every change handed over before it). An absent value counts as an empty array.
    void insertElementLater(const std::string& key, std::size_t index, std::string element);
    void replaceElementLater(const std::string& key, std::size_t index, std::string element);
    void removeElementLater(const std::string& key, std::size_t index);
    // Removes the elements at `indices` (their indices at the time of the call, in any order;
    // those past the end are skipped) as one change, stored in one transaction.
    void removeElementsLater(const std::string& key, std::vector<std::size_t> indices);
    void keepAsElementsLater(const std::string& key);
    // Whether the key's value is stored element by element (changes still waiting aside).
    bool keptAsElements(const std::string& key) const;
    // A number that changes with every set, change, removal or rename of the key made through this
    // store, once a read sees it: equal numbers at two times mean the key's value is the same.
    // Safe from any thread, and cheap whatever the size of the value.
    std::uint64_t revision(const std::string& key) const;
    // Whether the key holds a value, stored or waiting to be, readable or not.
    bool contains(const std::string& key) const;
    // True once everything handed over is durable; false when a write failed meanwhile, or a
    // change was dropped since the last flush.
    bool flush();
    // As flush(), but returns false once `within` has passed (a session that ends gives only a
    // few seconds, and a write of a large value can take longer).
    bool flush(std::chrono::milliseconds within);
    // Runs `action` once every deferred change of `key` handed over before this call is durable:
    // at once when there is none, otherwise on the writer thread after the write that stored the
    // last of them (a flush returns only after it ran). Never, when they are never stored
    // (dropped, superseded by a direct set, or still failing when the store closes). The action
    // must not use this store.
    void whenDurable(const std::string& key, std::function<void()> action);
    // How many changes handed over are not durable yet (a whole value set counts as one change,
    // as does each element change).
    std::size_t unsavedChanges() const;

    // Called on the writer thread with the key and why a deferred write failed, and with an empty
    // problem once the retried writes have all succeeded.
    using WriteProblemHandler =
        std::function<void(const std::string& key, const std::string& problem)>;
    void setWriteProblemHandler(WriteProblemHandler handler);
    // Called on the writer thread with the key and why a deferred change can never be stored (it
    // needs a stored value that cannot be read, or an array where there is none): it is dropped,
    // not retried.
    void setWriteDroppedHandler(WriteProblemHandler handler);

    // A store SQLite reported as damaged at open: where it was moved (as it was, never deleted)
    // and what could still be read from it into the new store.
    struct Recovery {
        std::filesystem::path keptAs;
        std::size_t values = 0;  // values and array elements recovered
        bool complete = false;   // every row was read
    };
    // Told once: the first call after the open returns it, later calls nothing.
    std::optional<Recovery> takeRecovery();

    std::optional<std::string> string(const std::string& key) const;
    void setString(const std::string& key, const std::string& value);
    // Deferred, as setDataLater: the main thread never waits for the disk to store it.
    void setStringLater(const std::string& key, std::string value);

    std::optional<bool> boolean(const std::string& key) const;
    void setBoolean(const std::string& key, bool value);
    void setBooleanLater(const std::string& key, bool value);

    std::optional<std::int64_t> integer(const std::string& key) const;
    void setInteger(const std::string& key, std::int64_t value);

    void remove(const std::string& key);
    // Moves the stored value, readable or not, to a key that holds none, without reading or
    // copying it; its file stays where it is. False when `to` is taken or the move failed.
    bool renameKey(const std::string& from, const std::string& to);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace foundation
