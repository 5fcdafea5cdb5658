#pragma once
// PDFs are read and drawn in a helper process, as Qt PDF can loop for ever inside a hostile file
// (a page tree that lists itself) or draw without end (forms that draw forms), and no thread can
// be stopped there. The helper is this program itself, started again in a helper mode; it runs
// under an address-space limit, and the window kills it when an answer is late (PdfHelper.hpp).

#include <cstdint>

namespace preview {

// What the helper may map at once, in bytes: beyond any reasonable page's needs.
inline constexpr std::int64_t kPdfHelperAddressSpace = std::int64_t(3) << 30;

// Whether the helper's address space is limited: not under AddressSanitizer, whose shadow memory
// alone takes terabytes of it (the deadline still holds there).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPdfHelperAddressSpaceLimited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kPdfHelperAddressSpaceLimited = false;
#else
inline constexpr bool kPdfHelperAddressSpaceLimited = true;
#endif
#else
inline constexpr bool kPdfHelperAddressSpaceLimited = true;
#endif

// When the command line asks for the helper mode ("--pdf-helper BYTES FILE"), limits this
// process's address space to BYTES, serves FILE (PdfPages.hpp) and ends the process; otherwise
// returns at once. Called first thing in main(), before anything else is set up.
void runPdfHelperIfAsked(int argc, char** argv);

// The option that starts the helper mode.
inline constexpr const char* kPdfHelperOption = "--pdf-helper";

}  // namespace preview
