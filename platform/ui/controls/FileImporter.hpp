#pragma once
// The file importer (and picture/video picker): a full-screen cover hosting Qt's own file
// dialog. Choosing files runs onPicked with their absolute paths; cancelling runs onCancel.
// Either way the binding is set back.
//     Text("x").fileImporter(open.binding(), {.nameFilters = {"Pictures (*.png *.jpg)"},
//                                             .onPicked = [](auto paths) {...}})

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/State.hpp"

namespace ui {

struct FileImporterOptions {
    std::vector<std::string> nameFilters{};  // Qt filters: "Pictures (*.png *.jpg)"; none: all
    bool allowsMultiple = false;
    std::string directory{};  // "" → the user's home
    std::function<void(const std::vector<std::string>& paths)> onPicked{};
    std::function<void()> onCancel{};
    // A save dialog instead: one path, which need not exist yet, proposed as suggestedName.
    bool savesFile = false;
    std::string suggestedName{};
};

Element FileImporter(Binding<bool> isPresented, FileImporterOptions options);

// Attaches the importer to `element` as a full-screen cover bound to `isPresented`.
Element withFileImporter(const Element& element, Binding<bool> isPresented,
                         FileImporterOptions options);

}  // namespace ui
