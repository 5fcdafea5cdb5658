/*
 * Opens and saves a whole document through Worker::run, which is given a task that does the file
 * work and a completion that receives its result.
 */
#include "platform/cloud/Document.hpp"

#include <optional>

#include "platform/cloud/AtomicFile.hpp"
#include "platform/cloud/Worker.hpp"
#include "platform/foundation/Log.hpp"

namespace cloud {

std::string Document::typeName() const {
    auto extension = path_.extension().native();
    // The extension keeps its point: "notes.txt" gives "txt", and a name without one gives "".
    return extension.empty() ? extension : extension.substr(1);
}

void Document::open(Completion done) {
    auto self = shared_from_this();
    Worker::run(
        [path = path_] {
            std::string error;
            auto bytes = readRegularFile(path, &error);
            if (!bytes)
                foundation::logError("cannot open cloud document " + path.native(), error);
            return bytes;
        },
        [self, done = std::move(done)](std::optional<std::string> bytes) {
            // load runs only if the read succeeded; done gets false for either failure.
            bool loaded = bytes && self->load(std::move(*bytes));
            if (done)
                done(loaded);
        });
}

void Document::save(Completion done) {
    Worker::run(
        [path = path_, bytes = contents()] {
            std::string error;
            bool saved = writeReplacing(path, bytes, &error);
            if (!saved)
                foundation::logError("cannot save cloud document " + path.native(), error);
            return saved;
        },
        [self = shared_from_this(), done = std::move(done)](bool saved) {
            if (done)
                done(saved);
        });
}

}  // namespace cloud
