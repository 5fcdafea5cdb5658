#pragma once
// The first text a window measures pays for reading the system's fonts: fontconfig's configuration
// (its XML files and the cache of every installed font), then Qt's database of the families and
// styles found there. `FontConfigurationAhead` does both on a thread of its own while the program
// sets up: the configuration at once, Qt's database once the application object exists
// (`applicationReady`). The first font resolved waits for the configuration instead of reading it
// a second time; Qt's database has a lock of its own, which a font looked up meanwhile waits on.
// `finish` (or the object going) waits for the thread.

namespace ui {

class FontConfigurationAhead {
  public:
    FontConfigurationAhead();
    ~FontConfigurationAhead();
    FontConfigurationAhead(const FontConfigurationAhead&) = delete;
    FontConfigurationAhead& operator=(const FontConfigurationAhead&) = delete;

    // The Qt application object exists: its font database may be filled.
    void applicationReady();
    // Waits for the thread; called before the application object goes.
    void finish();
};

// Returns once the configuration read ahead is in place (at once when none was started).
void awaitFontConfiguration();

}  // namespace ui
