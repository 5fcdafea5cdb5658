#pragma once
// Names of zip entries that unpack as plain files on any system. A name taken from a Linux file
// can hold what other systems act on: a backslash (a folder on Windows, so "..\..\x" climbs out),
// a colon (a drive "C:x", or an alternate data stream "x.txt:s"), the wildcards and redirections
// Windows refuses in a name (`* ? " < > |`: such an entry does not unpack there), control
// characters and bidirectional overrides (a terminal's escapes, a name shown other than it is),
// trailing dots and spaces (dropped by Windows, so two names become one), and device names ("CON",
// "aux.txt").

#include <string>

namespace app {

// `name` (UTF-8, one path component) with backslashes, colons, `* ? " < > |`, control and
// bidirectional characters turned into "_", trailing dots and spaces trimmed, and a reserved device
// name prefixed with "_"; "file" when nothing is left.
std::string portableEntryName(const std::string& name);

// What two names share when a case-insensitive, normalising system takes them for one file:
// "A.txt" and "a.txt", "café" precomposed and decomposed.
std::string entryNameIdentity(const std::string& name);

}  // namespace app
