/*
 * Resolves the application's folders from XDG variables, checks file names taken from outside
 * data, and reads and writes whole files. writeFileAtomically creates a temporary file beside the
 * target, writes and fsyncs it, renames it over the target and then calls syncFolder. A reader
 * therefore sees either the old contents or the new ones, never a partial file.
 */
#include "platform/foundation/Paths.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/foundation/FileDescriptor.hpp"
#include "platform/foundation/Log.hpp"

namespace foundation::paths {

namespace fs = std::filesystem;

namespace {

// An XDG base folder: the variable when it holds an absolute path, else `fallback` in the home.
fs::path baseFolder(const char* variable, const fs::path& fallback) {
    // An empty or relative value is ignored; without HOME the fallback lands under /tmp.
    const char* xdg = std::getenv(variable);
    if (xdg && *xdg && fs::path(xdg).is_absolute())
        return xdg;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / fallback;
}

// A failure is only logged, and the path comes back regardless, so callers meet the problem on
// first use.
fs::path created(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        logError("Could not create folder " + folder.string(), error.message());
    return folder;
}

// Compares whole components, so /a/bc is not inside /a/b. The candidate needs at least one
// component more than the folder, so the folder is not inside itself.
bool isInside(const fs::path& folder, const fs::path& candidate) {
    auto f = folder.begin();
    auto c = candidate.begin();
    for (; f != folder.end(); ++f, ++c) {
        if (f->empty())
            continue;  // the trailing "" of a folder written with a final "/"
        if (c == candidate.end() || *f != *c)
            return false;
    }
    return c != candidate.end();
}

// Reads errno when called, so it must run before anything else can change errno.
std::string errnoText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Loops over short writes and retries on EINTR; any other error, or a write of zero bytes, fails.
bool writeAll(int fd, const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

void syncFolder(const fs::path& folder) {
    // fsync of a directory needs a descriptor open on the folder itself.
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen() || ::fsync(fd.get()) != 0)
        logError("Could not flush folder " + folder.string(), std::strerror(errno));
}

fs::path dataDirectory() {
    return created(baseFolder("XDG_DATA_HOME", ".local/share") / "tallowmark");
}

fs::path documentsDirectory() {
    return created(dataDirectory() / "Documents");
}

fs::path libraryDirectory() {
    return dataDirectory() / "Library";
}

fs::path cacheDirectory() {
    return baseFolder("XDG_CACHE_HOME", ".cache") / "tallowmark";
}

// Keeps only what follows the last slash: "a/b/notes.txt" gives "notes.txt", and "a/b/" gives
// nothing.
std::optional<std::string> plainFileName(const std::string& stored) {
    if (stored.find('\0') != std::string::npos)
        return std::nullopt;
    auto slash = stored.find_last_of('/');
    std::string name = slash == std::string::npos ? stored : stored.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    return name;
}

std::optional<fs::path> confinedPath(const fs::path& folder, const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos)
        return std::nullopt;
    fs::path relative(name);
    if (relative.is_absolute())
        return std::nullopt;
    std::error_code error;
    // weakly_canonical resolves links in the part that exists. Both sides are resolved so they
    // compare in one form, and a link leading out of the folder is caught.
    fs::path base = fs::weakly_canonical(folder, error);
    if (error)
        return std::nullopt;
    // E.g. "../x" resolves to a sibling of the folder and is refused.
    fs::path resolved = fs::weakly_canonical(base / relative, error);
    if (error || !isInside(base, resolved))
        return std::nullopt;
    return resolved;
}

bool writeFileAtomically(const fs::path& path, const std::string& bytes, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // A hidden name in the same folder keeps the rename on one filesystem, so the target is
    // replaced in one step.
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd.isOpen())
        return fail(errnoText("cannot create a temporary file in " + folder.string()));
    bool written = writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    std::string why = written ? "" : errnoText("cannot write " + pattern);
    // close can report a delayed write error, so its failure also counts; only the first reason is
    // kept.
    if (!fd.close() && written) {
        written = false;
        why = errnoText("cannot close " + pattern);
    }
    if (written && ::rename(pattern.c_str(), path.c_str()) != 0) {
        written = false;
        why = errnoText("cannot rename onto " + path.string());
    }
    // On any failure the temporary file is removed and the target is left untouched.
    if (!written) {
        ::unlink(pattern.c_str());
        return fail(why);
    }
    syncFolder(folder);
    return true;
}

// A failed open or a hard stream error gives nothing; an empty file gives an empty string.
std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return std::move(out).str();
}

}  // namespace foundation::paths
