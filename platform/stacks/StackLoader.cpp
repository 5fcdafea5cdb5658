// Loads the stacks' module from the program's own folder, once, on the first call that needs it.

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/stacks/StackEntries.hpp"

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

// Without its stacks the program would fail at a random later point; it stops here, saying why.
[[noreturn]] void cannotLoad(const std::filesystem::path& module, const std::string& why) {
    std::cerr << "tallowmark: cannot load the media and sound libraries from " << module.string()
              << ": " << why << "\n";
    std::abort();
}

const Entries& load() {
    std::filesystem::path module = programFolder() / kModuleName;
    // Every symbol is bound now, so that a module that does not fit fails here and not later.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        cannotLoad(module, ::dlerror());
    using EntriesFunction = const Entries* (*)();
    auto entries = reinterpret_cast<EntriesFunction>(::dlsym(handle, "tallowmark_stack_entries"));
    const Entries* table = entries ? entries() : nullptr;
    if (!table || table->version != kEntriesVersion)
        cannotLoad(module, "it is not the module of this program");
    return *table;
}

}  // namespace

const Entries& loaded() {
    static const Entries& entries = load();
    return entries;
}

}  // namespace stacks
