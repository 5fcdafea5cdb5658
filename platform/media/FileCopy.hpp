#pragma once
// Copies a user's file into a media folder: through the kernel (no pass through user memory),
// into a hidden temporary file beside the target, flushed to disk and then moved into place, so
// the target is either absent or whole. An existing target is never replaced.

#include <functional>
#include <string>

namespace media {

// Blocking; safe on any thread. False (and the reason in `error`) when nothing was copied.
bool copyFile(const std::string& source, const std::string& target, std::string* error = nullptr);

// Copies on the copy worker and calls `done(copied)` on the main thread on a later turn.
void copyFileInBackground(const std::string& source, const std::string& target,
                          std::function<void(bool copied)> done);

}  // namespace media
