#include "platform/stacks/UnavailableSession.hpp"

#include "platform/stacks/StackEntries.hpp"

namespace stacks {

namespace {

bool refuse(std::string* error) {
    if (error)
        *error = unavailableReason();
    return false;
}

}  // namespace

bool UnavailableSession::setPreferredInput(const std::string&, std::string* error) {
    return refuse(error);
}

bool UnavailableSession::setInputGain(float, std::string* error) {
    return refuse(error);
}

bool UnavailableSession::setCategory(Category category, unsigned options, std::string*) {
    category_ = category;
    options_ = options;
    return true;
}

// Going inactive always works; becoming active, to record or play, cannot.
bool UnavailableSession::setActive(bool active, std::string* error) {
    return active ? refuse(error) : true;
}

// Nothing runs that could be interrupted.
void UnavailableSession::reportInterruption(bool, bool) {}

}  // namespace stacks
