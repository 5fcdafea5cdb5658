/*
 * Turns path text from outside into a checked relative path, and then into a location held inside
 * a folder. plainRelativePath checks the text before splitting it on '/', so each component it
 * appends is a plain name. confinedFile runs that check and resolves the folder with canonical. It
 * can then create intermediate folders one level at a time. Each resolved folder is compared with
 * the resolved root through the lexical isWithin, and the last component is joined unresolved.
 * Failures return nullopt, logged by confinedFile or explained through `why` by plainRelativePath.
 */
#include "platform/cloud/SafePath.hpp"

#include <system_error>

#include "platform/foundation/Log.hpp"

namespace cloud {

namespace fs = std::filesystem;

namespace {

// Returns nullopt so callers can write `return refuse(...)` straight from a function returning an
// optional path; `why` is written only when it is non-null.
std::nullopt_t refuse(std::string* why, const char* reason) {
    if (why)
        *why = reason;
    return std::nullopt;
}

// C0 controls and DEL as bytes; C1 controls (U+0080 to U+009F) as their UTF-8 form.
bool hasControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F)
            return true;
        // 0xC2 followed by 0x80 to 0x9F is the two-byte UTF-8 form of U+0080 to U+009F. The `i +
        // 1` test keeps a trailing 0xC2 from reading past the end.
        if (byte == 0xC2 && i + 1 < text.size() &&
            static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

}  // namespace

std::optional<fs::path> plainRelativePath(std::string_view text, std::string* why) {
    if (text.empty())
        return refuse(why, "it is empty");
    if (text.front() == '/')
        return refuse(why, "it is not relative");
    if (hasControlCharacter(text))
        return refuse(why, "it has a control character");
    fs::path result;
    std::size_t start = 0;
    // `<=` lets the last component run through the loop. For "a/b" the parts are "a" (end 1) and
    // "b" (end 3, the size), and then start becomes 4. For "a/", start reaches 2 (the size), which
    // gives an empty part and a refusal; "a//b" is refused the same way.
    while (start <= text.size()) {
        auto end = text.find('/', start);
        if (end == std::string_view::npos)
            end = text.size();
        auto part = text.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return refuse(why, "it has an empty, \".\" or \"..\" part");
        result /= fs::path(std::string(part));
        start = end + 1;
    }
    return result;
}

bool isWithin(const fs::path& folder, const fs::path& path) {
    auto f = folder.begin();
    auto p = path.begin();
    // Walks both paths element by element. `p` advances with `f`, so only the folder's length of
    // `path` is compared.
    for (; f != folder.end(); ++f, ++p) {
        // A folder written with a trailing separator ends in an empty element. Reaching it means
        // every earlier element matched, so "/data/" holds "/data/x".
        if (f->empty() && std::next(f) == folder.end())
            return true;  // trailing separator
        // A path shorter than the folder, or any differing element, is outside. No "." or ".." is
        // interpreted here.
        if (p == path.end() || *f != *p)
            return false;
    }
    return true;
}

std::optional<fs::path> confinedFile(const fs::path& folder, const fs::path& relative,
                                     bool createFolders) {
    std::string why;
    // The relative path is checked again as text, so a path built by a caller meets the same rules
    // as outside text.
    auto plain = plainRelativePath(relative.native(), &why);
    if (!plain) {
        foundation::logError("refused path " + relative.native(), why);
        return std::nullopt;
    }
    std::error_code error;
    // canonical fails when the folder does not exist. Resolving it makes later comparisons set
    // resolved paths against a resolved root.
    auto root = fs::canonical(folder, error);
    if (error) {
        foundation::logError("cannot resolve folder " + folder.native(), error.message());
        return std::nullopt;
    }
    // For "a/b.txt" this is root/a; for "b.txt" it is the root itself.
    auto parent = (root / *plain).parent_path();
    if (createFolders) {
        // Made one level at a time so that a link planted on the way is caught before it is used.
        fs::path built = root;
        for (const auto& part : plain->parent_path()) {
            built /= part;
            // symlink_status does not follow links, so an existing link counts as present and is
            // not replaced. canonical then follows it below, and isWithin refuses it if it points
            // outside.
            if (fs::symlink_status(built, error).type() == fs::file_type::not_found) {
                fs::create_directory(built, error);
                if (error) {
                    foundation::logError("cannot create folder " + built.native(), error.message());
                    return std::nullopt;
                }
            }
            // If `built` is still missing or cannot be resolved, the error is reported as leaving
            // the folder.
            auto resolved = fs::canonical(built, error);
            if (error || !isWithin(root, resolved)) {
                foundation::logError("refused path " + relative.native(), "leaves its folder");
                return std::nullopt;
            }
        }
    }
    // Without createFolders, a missing parent gives nullopt with no log.
    auto resolvedParent = fs::canonical(parent, error);
    if (error) {
        if (createFolders)
            foundation::logError("cannot resolve " + parent.native(), error.message());
        return std::nullopt;
    }
    if (!isWithin(root, resolvedParent)) {
        foundation::logError("refused path " + relative.native(), "leaves its folder");
        return std::nullopt;
    }
    // The file name is appended unresolved; a link there is left to the caller.
    return resolvedParent / plain->filename();
}

}  // namespace cloud
