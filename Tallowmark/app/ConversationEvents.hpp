#pragma once
// The conversation screen's observers of the event bus, as two tables: the screen's, registered
// each time the screen comes on screen, and the memo list's, registered each time the list comes
// on screen. A screen holds one registration per name, so a later registration replaces the
// earlier one and a post runs each handler once.

#include <vector>

#include "platform/foundation/NotificationCenter.hpp"

namespace tallowmark {

class Main;

struct ConversationEvent {
    const char* name;
    void (*handle)(Main& screen, const foundation::Notification& notice);
    bool animated;  // the handler's changes run inside the default animation
};

const std::vector<ConversationEvent>& screenEvents();
const std::vector<ConversationEvent>& listEvents();
// The composer's quick actions, which the composer answers while it is on screen: the screen
// answers them too, for the times bulk edit or the search panel stands in the composer's place.
const std::vector<ConversationEvent>& quickActionEvents();

void registerEvents(Main& screen, foundation::Observers& observers,
                    const std::vector<ConversationEvent>& events);

}  // namespace tallowmark
