// Loads the stacks' module from the program's own folder, once, on the first call that needs it.
// Without it the program goes on: what needs the module is not there, and each time the user asks
// for it the window says why.

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/MainQueue.hpp"
#include "platform/foundation/Placeholders.hpp"
#include "platform/stacks/StackBuildId.hpp"
#include "platform/stacks/StackEntries.hpp"
#include "platform/ui/host/Notice.hpp"

namespace stacks {

namespace {

constexpr const char* kModuleName = "tallowmark-stacks.so";

std::filesystem::path programFolder() {
    char path[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    return std::filesystem::path(std::string(path, std::size_t(length))).parent_path();
}

struct Loading {
    std::filesystem::path module;
    const Entries* entries = nullptr;
};

// The module's table when the module loads and comes from this build; otherwise none, and the
// cause in the log.
Loading load() {
    Loading loading{programFolder() / kModuleName};
    auto refuse = [&](const std::string& why) {
        foundation::logError("loading " + loading.module.string(), why);
        return loading;
    };
    // Every symbol is bound now, so that a module that does not fit fails here and not later.
    void* handle = ::dlopen(loading.module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        return refuse(why ? why : "it cannot be loaded");
    }
    using BuildIdFunction = const char* (*)();
    auto buildId = reinterpret_cast<BuildIdFunction>(::dlsym(handle, "tallowmark_stacks_build_id"));
    const char* itsBuild = buildId ? buildId() : nullptr;
    if (!itsBuild || std::strcmp(itsBuild, TALLOWMARK_STACKS_BUILD_ID) != 0)
        return refuse("it is not the module of this build of the program");
    using EntriesFunction = const Entries* (*)();
    auto entries = reinterpret_cast<EntriesFunction>(::dlsym(handle, "tallowmark_stack_entries"));
    const Entries* table = entries ? entries() : nullptr;
    if (!table)
        return refuse("it has no table of entries");
    loading.entries = table;
    return loading;
}

const Loading& loading() {
    static const Loading loaded = load();
    return loaded;
}

}  // namespace

std::string unavailableReason() {
    if (loading().entries)
        return {};
    return foundation::localized(
        "Recordings, videos, previews, archives and maps are not available: their part of "
        "Tallowmark (%@) is missing or does not belong to this program. Your memos are kept.",
        {loading().module.string()});
}

const Entries* loaded() {
    const Entries* entries = loading().entries;
    if (!entries)
        foundation::MainQueue::async([] { ui::showNotice(unavailableReason()); });
    return entries;
}

}  // namespace stacks
