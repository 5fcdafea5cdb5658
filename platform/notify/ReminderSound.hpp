#pragma once
// Plays a notification's sound from the sounds built into the program (":/sounds/<name>"), through
// Qt Multimedia. With TALLOWMARK_AUDIO_OUTPUT=null, or without an output device, it plays nothing.

#include <string>

namespace notify {

class ReminderSound {
  public:
    // The built-in resource path of a sound name, or "" when there is no such sound.
    static std::string resourcePath(const std::string& soundName);
    static void play(const std::string& soundName);
};

}  // namespace notify
