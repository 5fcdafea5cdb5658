#include "platform/app/ZipArchive.hpp"

#include <fcntl.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <set>

#include "platform/foundation/Log.hpp"
#include "platform/foundation/Utf8.hpp"

namespace app {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunkSize = 16384;
constexpr unsigned kUtf8NamesFlag = 1u << 11;
// "Made by" a Unix system, so that unpackers apply the permissions in the external attributes.
constexpr unsigned kMadeByUnix = (3u << 8) | 63u;
// Entries this large reserve a ZIP64 record in their local header: sizes are known only when the
// entry is closed, and a file may grow while it is read.
constexpr std::uint64_t kZip64Threshold = 0xF0000000ull;

class FileHandle {
  public:
    explicit FileHandle(const fs::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~FileHandle() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

std::string errnoText() {
    return std::strerror(errno);
}

tm_zip dosTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    tm_zip stamp{};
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
    if (when < 0 || when > 0x7FFFFFFF)
        return {};
    auto seconds = std::uint32_t(when);
    std::string field = {'\x55', '\x54', '\x05', '\x00', '\x01'};
    for (int i = 0; i < 4; ++i)
        field.push_back(char((seconds >> (8 * i)) & 0xFF));
    return field;
}

std::string printableName(const fs::path& path) {
    return foundation::escapedForTerminal(path.string());
}

class ArchiveWriter {
  public:
    ArchiveWriter(const fs::path& target, const ZipProgress& progress, std::uint64_t total)
        : zip_(zipOpen64(target.c_str(), APPEND_STATUS_CREATE)),
          progress_(progress),
          total_(total) {}
    ~ArchiveWriter() {
        if (zip_)
            zipClose(zip_, nullptr);
    }
    bool opened() const { return zip_ != nullptr; }
    std::uint64_t bytesRead() const { return bytesRead_; }

    enum class Added { yes, unreadable, cancelled, writeFailed };

    Added add(const fs::path& file, const std::string& entryName, std::string& error) {
        FileHandle input(file);
        struct stat facts {};
        if (input.fd() < 0 || ::fstat(input.fd(), &facts) != 0) {
            error = "cannot read " + printableName(file) + ": " + errnoText();
            return Added::unreadable;
        }
        if (!S_ISREG(facts.st_mode)) {
            error = "not a plain file: " + printableName(file);
            return Added::unreadable;
        }
        zip_fileinfo info{};
        info.tmz_date = dosTime(facts.st_mtime);
        info.external_fa = uLong(facts.st_mode & 0xFFFF) << 16;
        std::string extra = extendedTimeField(facts.st_mtime);
        int zip64 = std::uint64_t(facts.st_size) >= kZip64Threshold ? 1 : 0;
        if (zipOpenNewFileInZip4_64(zip_, entryName.c_str(), &info, extra.data(),
                                    uInt(extra.size()), extra.data(), uInt(extra.size()), nullptr,
                                    Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                    Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByUnix, kUtf8NamesFlag,
                                    zip64) != ZIP_OK) {
            error = "cannot add an entry for " + printableName(file);
            return Added::writeFailed;
        }
        Added copied = copy(input.fd(), file, error);
        if (zipCloseFileInZip(zip_) != ZIP_OK && copied == Added::yes) {
            error = "cannot finish the entry for " + printableName(file);
            copied = Added::writeFailed;
        }
        return copied;
    }

    bool close() {
        int closed = zipClose(zip_, nullptr);
        zip_ = nullptr;
        return closed == ZIP_OK;
    }

  private:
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

bool flushToDisk(const fs::path& target, std::string& error) {
    FileHandle written(target);
    if (written.fd() < 0 || ::fsync(written.fd()) != 0) {
        error = "cannot flush the archive to disk: " + errnoText();
        return false;
    }
    return true;
}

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

std::vector<std::string> uniqueEntryNames(const std::vector<fs::path>& files) {
    std::set<std::string> taken;
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const auto& file : files) {
        std::string name = foundation::repairUtf8(file.filename().string());
        if (name.empty())
            name = "file";
        std::string candidate = name;
        std::string extension;
        std::string stem = splitStem(name, extension);
        for (int n = 2; taken.count(candidate); ++n)
            candidate = stem + " " + std::to_string(n) + extension;
        taken.insert(candidate);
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
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string error;
        auto added = writer.add(files[i], names[i], error);
        if (added == ArchiveWriter::Added::cancelled) {
            outcome.status = ZipOutcome::Status::cancelled;
            outcome.bytesRead = writer.bytesRead();
            return outcome;
        }
        if (added == ArchiveWriter::Added::yes)
            continue;
        foundation::logError("writing a zip archive", error);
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
