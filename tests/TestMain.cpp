// Test entry: an offscreen Qt application and a private data and cache folder for each test
// program.
// The ThreadSanitizer build has no widgets: its programs run on a core application, or on a GUI
// application where they draw text into pictures.

#include <gtest/gtest.h>

#if defined(TALLOWMARK_TEST_GUI_APPLICATION)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#elif defined(TALLOWMARK_TEST_WITHOUT_GUI)
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#else
#include <QApplication>

#include "platform/preview/PdfProbe.hpp"
using TestApplication = QApplication;
#endif
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
#if !defined(TALLOWMARK_TEST_WITHOUT_GUI)
    // The previewer reads and draws PDFs in a helper: this program, started again.
    preview::runPdfHelperIfAsked(argc, argv);
#endif
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto dataHome =
        std::filesystem::temp_directory_path() / ("tallowmark-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dataHome);
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    setenv("XDG_CACHE_HOME", (dataHome / "cache").c_str(), 1);
    unsetenv("TALLOWMARK_CLOUD_DIR");

    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(dataHome, ignored);
    return result;
}
