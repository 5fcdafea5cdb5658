#pragma once
// Damage done to a database file as a failing disk or an interrupted copy does it: pages
// overwritten with garbage, the file cut short, its header zeroed.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/Paths.hpp"

namespace testsupport {

enum class Damage { pagesOverwritten, cutInHalf, headerZeroed };

inline const char* nameOf(Damage damage) {
    switch (damage) {
        case Damage::pagesOverwritten:
            return "pages overwritten";
        case Damage::cutInHalf:
            return "cut in half";
        case Damage::headerZeroed:
            return "header zeroed";
    }
    return "";
}

// Damages the file; pages are overwritten at the given fractions of its length.
inline void damageStore(const std::filesystem::path& file, Damage damage,
                        const std::vector<double>& at = {0.2, 0.35, 0.5, 0.65, 0.8},
                        std::size_t pageSize = 4096) {
    std::string bytes = foundation::paths::readFile(file).value_or("");
    switch (damage) {
        case Damage::pagesOverwritten:
            for (double fraction : at) {
                std::size_t page = static_cast<std::size_t>(fraction * bytes.size()) / pageSize;
                bytes.replace(page * pageSize, pageSize, std::string(pageSize, 'x'));
            }
            break;
        case Damage::cutInHalf:
            bytes.resize(bytes.size() / 2);
            break;
        case Damage::headerZeroed:
            bytes.replace(0, 100, std::string(100, '\0'));
            break;
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace testsupport
