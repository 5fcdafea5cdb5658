#pragma once
// PDFs are opened and measured first in a helper process under a deadline, as Qt PDF can loop
// for ever inside a hostile file (a page tree that lists itself) and no thread can be stopped
// there. The helper is this program itself, started again in a measuring mode; only a file it
// measured in time is opened in the window.

#include <filesystem>

namespace preview {

struct PdfMeasure {
    enum class Outcome { measured, unreadable, expired };
    Outcome outcome = Outcome::unreadable;
    int pages = 0;
};

// How long the helper may take, on the monotonic clock (Clock::monotonic()).
inline constexpr double kPdfMeasureSeconds = 10;

// When the command line asks for the measuring mode ("--measure-pdf FILE"), measures FILE,
// writes what it found to the standard output and ends the process; otherwise returns at once.
// Called first thing in main(), before anything else is set up.
void measurePdfIfAsked(int argc, char** argv);

// Measures `path` in a helper process, killing it once Clock::monotonic() has passed `deadline`.
// Blocks: call it off the main thread.
PdfMeasure measurePdf(const std::filesystem::path& path, double deadline);

}  // namespace preview
