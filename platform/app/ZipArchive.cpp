/*
 * Packs a list of files into a zip archive with minizip, one entry per file, in the given order.
 * Small files are deflated ahead on helper threads (AheadOfWriting, through deflateAhead) while
 * ArchiveWriter writes the finished entries raw, in order. Files over the in-memory limit are
 * instead streamed through minizip's own deflate by ArchiveWriter::add. writeZipArchive drives the
 * loop: it takes each file's result in turn, asks the progress callback between steps, skips
 * unreadable files and stops at the first write failure. It closes the archive and fsyncs it only
 * after a complete run, and entry names come from uniqueEntryNames.
 */
#include "platform/app/ZipArchive.hpp"

#include <fcntl.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "platform/app/ZipEntryName.hpp"
#include "platform/foundation/FileDescriptor.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/Utf8.hpp"

namespace app {
namespace fs = std::filesystem;

namespace {

// Size of each read() call, and also the least free room kept in the in-memory deflate buffer
// before each deflate() step.
constexpr std::size_t kChunkSize = 16384;
// Passed as each entry's flag bits in openEntry, so that names are read as UTF-8.
constexpr unsigned kUtf8NamesFlag = 1u << 11;
// "Made by" a Unix system, so that unpackers apply the permissions in the external attributes.
constexpr unsigned kMadeByUnix = (3u << 8) | 63u;
// Entries this large reserve a ZIP64 record in their local header: sizes are known only when the
// entry is closed, and a file may grow while it is read.
constexpr std::uint64_t kZip64Threshold = 0xF0000000ull;

// Files up to this size are deflated ahead, in memory, on helper threads while the archive is
// written in order; larger ones are deflated as they are written. At most kAhead are in flight.
constexpr std::uint64_t kInMemoryLimit = 32ull << 20;

// Sets both the number of helper threads and the look-ahead window. The core count is clamped to
// 1..4, and an unknown count (reported as 0) is taken as 1; for example, 8 cores give 4 and 2
// cores give 2.
unsigned helperThreads() {
    unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores == 0 ? 1u : cores, 1u, 4u);
}

using foundation::FileDescriptor;

// The descriptor holds a negative value when open fails, and callers check get() < 0.
FileDescriptor openForReading(const fs::path& path) {
    return FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

// Reads errno at the moment of the call, so it has to run before anything else that can overwrite
// errno. add captures it into `why` before building the message for that reason.
std::string errnoText() {
    return std::strerror(errno);
}

// Converts the time to the local-time stamp that minizip writes into the DOS date fields, with
// tm_year holding the full year (local.tm_year + 1900).
tm_zip dosTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    tm_zip stamp{};
    // Any time before 1980 becomes midnight on 1 January 1980. The zeroed stamp keeps month 0 and
    // a zero time, and only the year and day are set.
    if (local.tm_year < 80) {  // DOS dates start in 1980
        stamp.tm_year = 1980;
        stamp.tm_mday = 1;
        return stamp;
    }
    stamp.tm_sec = uInt(local.tm_sec);
    stamp.tm_min = uInt(local.tm_min);
    stamp.tm_hour = uInt(local.tm_hour);
    stamp.tm_mday = uInt(local.tm_mday);
    stamp.tm_mon = uInt(local.tm_mon);
    stamp.tm_year = uInt(local.tm_year + 1900);
    return stamp;
}

// The extended time stamp field (0x5455): the modification time in UTC seconds, which DOS
// dates (local time, two-second steps) cannot carry. Left out for times a 32-bit field lacks.
std::string extendedTimeField(std::time_t when) {
    // Negative times and times past 0x7FFFFFFF give an empty string, so openEntry passes an extra
    // field of size 0.
    if (when < 0 || when > 0x7FFFFFFF)
        return {};
    auto seconds = std::uint32_t(when);
    // The field's header bytes come first, then the seconds are appended as four bytes, low byte
    // first. For example, 0x01020304 appends 04 03 02 01, making nine bytes in all.
    std::string field = {'\x55', '\x54', '\x05', '\x00', '\x01'};
    for (int i = 0; i < 4; ++i)
        field.push_back(char((seconds >> (8 * i)) & 0xFF));
    return field;
}

// Error messages carry the escaped form of the path, and those messages are also logged.
std::string printableName(const fs::path& path) {
    return foundation::escapedForTerminal(path.string());
}

// Holds what fstat reported when the file was opened. mtime and mode stamp the entry, and size
// chooses between in-memory and streamed deflating and decides whether ZIP64 is reserved.
struct FileFacts {
    std::time_t mtime = 0;
    mode_t mode = 0;
    std::uint64_t size = 0;
};

// Opens a file for packing: regular files only.
bool openForPacking(const fs::path& file, FileDescriptor& input, FileFacts& facts,
                    std::string& error) {
    // Both the checks and the later reads use the already open descriptor, so the path is looked
    // up only once.
    struct stat status {};
    if (input.get() < 0 || ::fstat(input.get(), &status) != 0) {
        error = "cannot read " + printableName(file) + ": " + errnoText();
        return false;
    }
    // Directories, devices and pipes are refused. A symlink to a regular file passes, because open
    // follows it.
    if (!S_ISREG(status.st_mode)) {
        error = "not a plain file: " + printableName(file);
        return false;
    }
    facts = {status.st_mtime, status.st_mode, std::uint64_t(status.st_size)};
    return true;
}

// A file deflated ahead of writing: raw deflate data, its CRC and its size.
struct Deflated {
    // ready: data, crc and size describe the whole file. tooLarge: the caller streams the file
    // instead. cancelled: stop was seen. unreadable is the default, so every early error return
    // reports it, and error says why.
    enum class State { ready, unreadable, cancelled, tooLarge };
    State state = State::unreadable;
    FileFacts facts;
    std::string data;
    uLong crc = 0;
    std::uint64_t size = 0;
    std::string error;
};

// Reads the file once, in chunks, updating the CRC over the uncompressed bytes. It deflates raw
// (negative window bits, so no zlib header or trailer) into data, which lets addDeflated store the
// bytes as they are, alongside the CRC and size. stop is checked before each chunk.
Deflated deflateAhead(const fs::path& file, const std::atomic<bool>& stop) {
    Deflated result;
    FileDescriptor input = openForReading(file);
    if (!openForPacking(file, input, result.facts, result.error))
        return result;
    // Checked against the fstat size first, so a file already known to be large is never read
    // here.
    if (result.facts.size > kInMemoryLimit) {
        result.state = Deflated::State::tooLarge;
        return result;
    }
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        result.error = "cannot start deflating " + printableName(file);
        return result;
    }
    result.crc = crc32(0, nullptr, 0);
    // Room for the whole deflated file, made once: the data is deflated straight into it.
    result.data.resize(deflateBound(&stream, uLong(result.facts.size)) + kChunkSize);
    char in[kChunkSize];
    int flush = Z_NO_FLUSH;
    while (flush != Z_FINISH) {
        if (stop.load()) {
            deflateEnd(&stream);
            result.state = Deflated::State::cancelled;
            return result;
        }
        // An EINTR read is retried. got == 0 is end of file: it switches flush to Z_FINISH, which
        // ends the outer loop after the final deflate.
        ssize_t got = ::read(input.get(), in, sizeof in);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            deflateEnd(&stream);
            result.error = "cannot read " + printableName(file) + ": " + errnoText();
            return result;
        }
        if (result.size + std::uint64_t(got) > kInMemoryLimit) {  // it grew meanwhile
            deflateEnd(&stream);
            result.state = Deflated::State::tooLarge;
            return result;
        }
        result.crc = crc32(result.crc, reinterpret_cast<const Bytef*>(in), uInt(got));
        result.size += std::uint64_t(got);
        flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef*>(in);
        stream.avail_in = uInt(got);
        // Repeats while deflate filled all the room it was given, so every pending byte of output
        // is drained before the next read.
        do {
            // A file that grew since it was measured needs more room than was made.
            if (result.data.size() - stream.total_out < kChunkSize)
                result.data.resize(result.data.size() * 2);
            // next_out is re-pointed on every pass because resize may move the buffer; total_out
            // is the offset of the first unwritten byte.
            stream.next_out = reinterpret_cast<Bytef*>(result.data.data() + stream.total_out);
            stream.avail_out = uInt(result.data.size() - stream.total_out);
            deflate(&stream, flush);
        } while (stream.avail_out == 0);
    }
    // Trims the buffer down to the bytes actually produced.
    result.data.resize(stream.total_out);
    deflateEnd(&stream);
    result.state = Deflated::State::ready;
    return result;
}

// Owns the minizip handle for one archive and writes entries into it one at a time, counting the
// uncompressed bytes read for progress. add and addDeflated each open, fill and close their entry
// before returning.
class ArchiveWriter {
  public:
    ArchiveWriter(const fs::path& target, const ZipProgress& progress, std::uint64_t total)
        : zip_(zipOpen64(target.c_str(), APPEND_STATUS_CREATE)),
          progress_(progress),
          total_(total) {}
    // Closes the archive when close() was not called, as on a cancelled run.
    ~ArchiveWriter() {
        if (zip_)
            zipClose(zip_, nullptr);
    }
    bool opened() const { return zip_ != nullptr; }
    std::uint64_t bytesRead() const { return bytesRead_; }

    // unreadable: the source file failed but the archive is still usable. writeFailed: the archive
    // itself failed. cancelled: the progress callback said stop.
    enum class Added { yes, unreadable, cancelled, writeFailed };

    // Streams the file through minizip's own deflate (raw flag 0); used for files too large to
    // deflate ahead.
    Added add(const fs::path& file, const std::string& entryName, std::string& error) {
        FileDescriptor input = openForReading(file);
        FileFacts facts;
        if (!openForPacking(file, input, facts, error))
            return Added::unreadable;
        if (!openEntry(entryName, facts, false)) {
            // errno is captured before printableName runs, so the message reports the call that
            // failed.
            const std::string why = errnoText();
            error = "cannot add an entry for " + printableName(file) + ": " + why;
            return Added::writeFailed;
        }
        Added copied = copy(input.get(), file, error);
        // The entry is closed even after a failed copy. A close error replaces the result only
        // when the copy itself succeeded, so the first error is the one kept.
        if (zipCloseFileInZip(zip_) != ZIP_OK && copied == Added::yes) {
            const std::string why = errnoText();
            error = "cannot finish the entry for " + printableName(file) + ": " + why;
            copied = Added::writeFailed;
        }
        return copied;
    }

    // An entry deflated ahead: its data is written as it is.
    Added addDeflated(const fs::path& file, const std::string& entryName, const Deflated& entry,
                      std::string& error) {
        // Opens the entry in raw mode so the pre-deflated bytes are stored unchanged. An empty
        // file has no data to write, only the entry itself.
        if (!openEntry(entryName, entry.facts, true) ||
            (!entry.data.empty() &&
             zipWriteInFileInZip(zip_, entry.data.data(), unsigned(entry.data.size())) != ZIP_OK)) {
            error = "cannot write the archive: " + errnoText();
            zipCloseFileInZipRaw64(zip_, entry.size, entry.crc);
            return Added::writeFailed;
        }
        // Closing a raw entry needs the uncompressed size and the CRC, because minizip cannot
        // compute them from deflated data.
        if (zipCloseFileInZipRaw64(zip_, entry.size, entry.crc) != ZIP_OK) {
            const std::string why = errnoText();
            error = "cannot finish the entry for " + printableName(file) + ": " + why;
            return Added::writeFailed;
        }
        // Counts the uncompressed size, matching what copy counts for streamed files.
        bytesRead_ += entry.size;
        return Added::yes;
    }

    // Asks whether to go on, reporting the bytes packed so far.
    bool keepGoing() { return !progress_ || progress_(bytesRead_, total_); }

    // Nulls zip_ so the destructor does not close the handle a second time.
    bool close() {
        int closed = zipClose(zip_, nullptr);
        zip_ = nullptr;
        return closed == ZIP_OK;
    }

  private:
    bool openEntry(const std::string& entryName, const FileFacts& facts, bool raw) {
        zip_fileinfo info{};
        info.tmz_date = dosTime(facts.mtime);
        // Puts the Unix mode in the upper 16 bits of the external attributes. For example, mode
        // 0100644 (regular, rw-r--r--) gives 0x81A40000.
        info.external_fa = uLong(facts.mode & 0xFFFF) << 16;
        // The same extended time field goes into both the local header and the central header.
        std::string extra = extendedTimeField(facts.mtime);
        // Decided from the size at open time, before any data is written.
        int zip64 = facts.size >= kZip64Threshold ? 1 : 0;
        return zipOpenNewFileInZip4_64(zip_, entryName.c_str(), &info, extra.data(),
                                       uInt(extra.size()), extra.data(), uInt(extra.size()),
                                       nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, raw ? 1 : 0,
                                       -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                       kMadeByUnix, kUtf8NamesFlag, zip64) == ZIP_OK;
    }

    // Asks progress before every chunk, so a cancel is seen within kChunkSize bytes. Returns yes
    // at end of file, with bytesRead_ advanced by each chunk written.
    Added copy(int fd, const fs::path& file, std::string& error) {
        char buffer[kChunkSize];
        for (;;) {
            if (progress_ && !progress_(bytesRead_, total_))
                return Added::cancelled;
            ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                error = "cannot read " + printableName(file) + ": " + errnoText();
                return Added::unreadable;
            }
            if (got == 0)
                return Added::yes;
            if (zipWriteInFileInZip(zip_, buffer, unsigned(got)) != ZIP_OK) {
                error = "cannot write the archive: " + errnoText();
                return Added::writeFailed;
            }
            bytesRead_ += std::uint64_t(got);
        }
    }

    zipFile zip_;
    const ZipProgress& progress_;
    std::uint64_t total_;
    std::uint64_t bytesRead_ = 0;
};

// Deflates the next few files on a few helper threads, kept for the whole archive, while the
// writer adds earlier ones in order. No more than one file per helper waits, deflated, for the
// writer.
class AheadOfWriting {
  public:
    // Makes one promise per file and takes every future up front so take can index them. The
    // helpers start last, and there are never more helpers than files.
    explicit AheadOfWriting(const std::vector<fs::path>& files)
        : files_(files), ahead_(helperThreads()), promises_(files.size()) {
        futures_.reserve(files.size());
        for (auto& promise : promises_)
            futures_.push_back(promise.get_future());
        std::size_t helpers = std::min<std::size_t>(ahead_, files.size());
        helpers_.reserve(helpers);
        for (std::size_t i = 0; i < helpers; ++i)
            helpers_.emplace_back([this] { deflateFiles(); });
    }
    // stop_ is set under the mutex so a helper caught between checking its wait predicate and
    // sleeping cannot miss the notify. A helper still running deflateAhead sees stop_ at its next
    // chunk, and then all helpers are joined.
    ~AheadOfWriting() {
        {
            std::lock_guard lock(mutex_);
            stop_.store(true);
        }
        turn_.notify_all();
        for (auto& helper : helpers_)
            helper.join();
    }
    AheadOfWriting(const AheadOfWriting&) = delete;
    AheadOfWriting& operator=(const AheadOfWriting&) = delete;

    // File i, deflated; asks keepGoing while it waits. Nothing when told to stop.
    std::optional<Deflated> take(std::size_t i, const std::function<bool()>& keepGoing) {
        // Called once per index, in the order 0, 1, 2…, as writeZipArchive does. taken_ counts
        // these calls, and the helpers' window is measured from it.
        auto& future = futures_[i];
        // Polls every 50 ms so the progress callback still runs while a file is being deflated.
        // Setting stop_ makes any deflateAhead still running end as cancelled.
        while (future.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            if (!keepGoing()) {
                stop_.store(true);
                return std::nullopt;
            }
        }
        Deflated entry = future.get();
        {
            std::lock_guard lock(mutex_);
            // Taking a file frees a place in the window. For example, with ahead_ = 4 and taken_
            // now 1, a helper may start file 4.
            ++taken_;
        }
        turn_.notify_all();
        // A file abandoned because stop_ was set yields nothing, the same as a cancel while
        // waiting.
        if (entry.state == Deflated::State::cancelled)
            return std::nullopt;
        return entry;
    }

  private:
    // Each helper claims the next index under the lock, then deflates outside it so other helpers
    // and take can proceed. It waits while next_ >= taken_ + ahead_: with ahead_ = 4 and nothing
    // taken, files 0 to 3 may be in progress while file 4 waits. It returns when stopped or once
    // every file has been claimed.
    void deflateFiles() {
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock lock(mutex_);
                turn_.wait(lock, [&] {
                    return stop_.load() || next_ >= files_.size() || next_ < taken_ + ahead_;
                });
                if (stop_.load() || next_ >= files_.size())
                    return;
                i = next_++;
            }
            // Each index is claimed by exactly one helper, so each promise is set only once.
            promises_[i].set_value(deflateAhead(files_[i], stop_));
        }
    }

    // Held by reference, so the vector must outlive this object, as it does in writeZipArchive.
    const std::vector<fs::path>& files_;
    std::size_t ahead_;
    std::vector<std::promise<Deflated>> promises_;
    std::vector<std::future<Deflated>> futures_;
    std::mutex mutex_;
    std::condition_variable turn_;
    std::size_t next_ = 0;   // the next file a helper deflates
    std::size_t taken_ = 0;  // files the writer has taken
    std::atomic<bool> stop_{false};
    std::vector<std::thread> helpers_;  // last: they use everything above
};

// Used only as the progress total; a file whose size cannot be read counts as 0.
std::uint64_t totalSize(const std::vector<fs::path>& files) {
    std::uint64_t total = 0;
    for (const auto& file : files) {
        std::error_code ignored;
        auto size = fs::file_size(file, ignored);
        if (!ignored)
            total += size;
    }
    return total;
}

// Reopens the closed archive by its path and fsyncs it.
bool flushToDisk(const fs::path& target, std::string& error) {
    FileDescriptor written = openForReading(target);
    if (written.get() < 0 || ::fsync(written.get()) != 0) {
        error = "cannot flush the archive to disk: " + errnoText();
        return false;
    }
    return true;
}

// Splits at the last dot, so "archive.tar.gz" gives "archive.tar" and ".gz". A name with no dot,
// or only a leading one as in ".profile", is kept whole with no extension.
std::string splitStem(const std::string& name, std::string& extension) {
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        extension.clear();
        return name;
    }
    extension = name.substr(dot);
    return name.substr(0, dot);
}

}  // namespace

// Files are named in order, and the number always goes to the later file. A numbered candidate is
// itself checked too: for "a.jpg", "a.jpg", "a 2.jpg", the third becomes "a 2 2.jpg".
std::vector<std::string> uniqueEntryNames(const std::vector<fs::path>& files) {
    std::set<std::string> taken;  // identities: unique on systems that ignore case and form
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const auto& file : files) {
        // Only the last path component is used, and its UTF-8 is repaired before portableEntryName
        // reads it.
        std::string name = portableEntryName(foundation::repairUtf8(file.filename().string()));
        std::string candidate = name;
        std::string extension;
        std::string stem = splitStem(name, extension);
        // Numbers start at 2 and rise until the identity is free, so "report" twice gives "report"
        // and "report 2".
        for (int n = 2; taken.count(entryNameIdentity(candidate)); ++n)
            candidate = stem + " " + std::to_string(n) + extension;
        taken.insert(entryNameIdentity(candidate));
        names.push_back(candidate);
    }
    return names;
}

ZipOutcome writeZipArchive(const std::vector<fs::path>& files, const fs::path& target,
                           const ZipProgress& progress) {
    ZipOutcome outcome;
    ArchiveWriter writer(target, progress, totalSize(files));
    if (!writer.opened()) {
        outcome.error = "cannot create the archive " + printableName(target) + ": " + errnoText();
        foundation::logError("writing a zip archive", outcome.error);
        return outcome;
    }
    auto names = uniqueEntryNames(files);
    bool complete = true;
    // Declared after writer, so on every return its destructor stops and joins the helpers before
    // writer's destructor closes the archive.
    AheadOfWriting ahead(files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string error;
        auto added = ArchiveWriter::Added::cancelled;
        // keepGoing reports progress while this file is still being deflated.
        auto entry = ahead.take(i, [&] { return writer.keepGoing(); });
        if (!entry) {
            // cancelled while waiting
        } else if (entry->state == Deflated::State::ready) {
            added = writer.addDeflated(files[i], names[i], *entry, error);
        } else if (entry->state == Deflated::State::tooLarge) {
            // Too large to hold in memory, so add streams it from the file again.
            added = writer.add(files[i], names[i], error);
        } else {
            // The helper's error is used and no entry is written.
            error = entry->error;
            added = ArchiveWriter::Added::unreadable;
        }
        // Asks once more after each file, so a cancel that arrives after the last chunk is still
        // seen.
        if (added != ArchiveWriter::Added::cancelled && !writer.keepGoing())
            added = ArchiveWriter::Added::cancelled;
        // A cancel returns without calling close(): writer's destructor closes the archive, and no
        // fsync is done.
        if (added == ArchiveWriter::Added::cancelled) {
            outcome.status = ZipOutcome::Status::cancelled;
            outcome.bytesRead = writer.bytesRead();
            return outcome;
        }
        if (added == ArchiveWriter::Added::yes)
            continue;
        foundation::logError("writing a zip archive", error);
        // Every error is logged, but only the first one is kept for the outcome.
        if (outcome.error.empty())
            outcome.error = error;
        complete = false;
        if (added == ArchiveWriter::Added::unreadable)
            outcome.skipped.push_back(files[i].string());
        else
            break;  // the archive itself cannot be written: nothing further would land
    }
    outcome.bytesRead = writer.bytesRead();
    std::string error;
    // close runs even after a failure, while fsync follows only a complete run.
    if (!writer.close()) {
        error = "cannot finish the archive: " + errnoText();
    } else if (complete && !flushToDisk(target, error)) {
        // error set
    }
    if (!error.empty()) {
        foundation::logError("writing a zip archive", error);
        if (outcome.error.empty())
            outcome.error = error;
        complete = false;
    }
    outcome.status = complete ? ZipOutcome::Status::written : ZipOutcome::Status::failed;
    return outcome;
}

}  // namespace app
