#pragma once
// The pending requests on disk: one SQLite file of their own in the data folder. Reads happen
// once, at start, on the caller's thread; every change is written in order by a thread of the
// store's own, each in its own transaction, and `done` runs on that thread once it is durable.
// Its integrity is checked at open; only a file SQLite reports as damaged is set aside, after every
// request SQLite can still decode of it, past the damage, was carried into a fresh one. A store
// file that is not a regular file (a named pipe) is never opened, and is left as it is.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/notify/Request.hpp"

namespace notify {

struct StoredRequest {
    Request request;
    std::int64_t revision = 0;  // grows with every add, so an older change never undoes a newer
    double due = 0;             // the next delivery, seconds since 1970
    std::string zone;           // the time zone `due` was worked out in
};

class RequestStore {
  public:
    using Done = std::function<void(const std::string& error)>;  // "" when written

    static std::filesystem::path defaultFile();  // <data folder>/notifications.sqlite3

    explicit RequestStore(const std::filesystem::path& file);
    ~RequestStore();  // writes what is queued first
    RequestStore(const RequestStore&) = delete;
    RequestStore& operator=(const RequestStore&) = delete;

    // Every readable row. Rows that cannot be used are left in the file untouched and reported.
    std::vector<StoredRequest> loadAll();
    // What the user is to be told of pending requests that will not be delivered as stored: the
    // file could not be opened (it is then left as it is, read for this run where it can be, and
    // changes fail with the reason), was damaged (set aside after its readable requests were
    // carried over), or holds rows that cannot be read or scheduled.
    std::vector<std::string> problems() const;

    void put(StoredRequest row, Done done);
    void remove(std::vector<std::string> identifiers, Done done = {});
    void removeAll(Done done = {});
    // Changes made by delivery, applied only while the row is still at that revision. One that
    // cannot be written (a full disk) is tried again until it is, at the latest as the store
    // closes, so that a delivered reminder is not delivered again at the next start.
    void setDue(const std::string& identifier, std::int64_t revision, double due);
    void removeIfRevision(const std::string& identifier, std::int64_t revision);

    // Runs `then` on the store's thread once every change handed over before it is written.
    void whenWritten(std::function<void()> then);
    // Waits until every change handed over so far has been written.
    void flush();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace notify
