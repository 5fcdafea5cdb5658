// Loads the stacks' modules from the program's own folder, each once, on the first call that needs
// it.

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/stacks/NetworkEntries.hpp"
#include "platform/stacks/PositionEntries.hpp"
#include "platform/stacks/StackEntries.hpp"

namespace stacks {

namespace {

std::filesystem::path programFolder() {
    char path[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    return std::filesystem::path(std::string(path, std::size_t(length))).parent_path();
}

// Without its stacks the program would fail at a random later point; it stops here, saying why.
[[noreturn]] void cannotLoad(const char* what, const std::filesystem::path& module,
                             const std::string& why) {
    std::cerr << "tallowmark: cannot load the " << what << " from " << module.string() << ": "
              << why << "\n";
    std::abort();
}

// The table that `entryName` of the module `moduleName` returns, when its version is `version`.
template <typename Table>
const Table& load(const char* what, const char* moduleName, const char* entryName, int version) {
    std::filesystem::path module = programFolder() / moduleName;
    // Every symbol is bound now, so that a module that does not fit fails here and not later.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        cannotLoad(what, module, ::dlerror());
    using EntriesFunction = const Table* (*)();
    auto entries = reinterpret_cast<EntriesFunction>(::dlsym(handle, entryName));
    const Table* table = entries ? entries() : nullptr;
    if (!table || table->version != version)
        cannotLoad(what, module, "it is not the module of this program");
    return *table;
}

}  // namespace

const Entries& loaded() {
    static const Entries& entries =
        load<Entries>("media and sound libraries", "tallowmark-stacks.so",
                      "tallowmark_stack_entries", kEntriesVersion);
    return entries;
}

const PositionEntries& positionLoaded() {
    static const PositionEntries& entries =
        load<PositionEntries>("location service's client", "tallowmark-position.so",
                              "tallowmark_position_entries", kPositionEntriesVersion);
    return entries;
}

const NetworkEntries& networkLoaded() {
    static const NetworkEntries& entries =
        load<NetworkEntries>("network libraries of places and maps", "tallowmark-network.so",
                             "tallowmark_network_entries", kNetworkEntriesVersion);
    return entries;
}

}  // namespace stacks
