#pragma once
// Stacks. Spacing nullopt → 8. Along the axis the least flexible child is sized first (higher
// layoutPriority earlier); across, children are placed by the alignment.
//     VStack({.alignment = Alignment::leading, .spacing = 0}, {Text("a"), Text("b")})

#include <optional>
#include <vector>

#include "platform/ui/core/Element.hpp"

namespace ui {

struct StackOptions {
    Alignment alignment = Alignment::center;
    std::optional<double> spacing{};
};

Element VStack(std::vector<Element> children);
Element VStack(StackOptions options, std::vector<Element> children);
Element HStack(std::vector<Element> children);
Element HStack(StackOptions options, std::vector<Element> children);
// Layers back to front; size = the union of the children aligned on the alignment.
Element ZStack(std::vector<Element> children);
Element ZStack(Alignment alignment, std::vector<Element> children);
// A ZStack that takes the whole proposal ("fills the offered space"), children by alignment.
Element FillStack(Alignment alignment, std::vector<Element> children);

}  // namespace ui
