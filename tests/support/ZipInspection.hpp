/*
 * Runs unzip and a python3 zipfile script through the shell and turns what they print into results
 * a test can compare. Every command goes through runCommand, which merges standard error into the
 * output, reads all of it and reports the exit code. Archive paths, entry names and scripts are
 * passed inside shellQuoted. pythonZipEntries prints one tab-separated line per entry and parses
 * each line into ZipEntryFacts, whose equality and printing let a test compare whole lists.
 * pythonZipRead returns the bytes of a single entry.
 */
#pragma once
// Reads an archive back with programs other than the one that wrote it: unzip tests every entry,
// and Python's zipfile lists each entry's name, size, time, name encoding and mode.

#include <array>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// exitCode stays -1 when popen fails or the command does not exit normally.
struct CommandResult {
    int exitCode = -1;
    std::string output;
};

// Single quotes stop the shell from expanding anything inside them. Each embedded quote becomes
// '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
inline std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline CommandResult runCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    // The loop reads until fread returns 0 at the end of the output, draining the pipe before
    // pclose waits for the command.
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), got);
    int status = pclose(pipe);
    // pclose returns a wait status, which is decoded with the same macros as for waitpid.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Another python3 found first on PATH (a virtualenv shim, say) can take seconds to start.
inline std::string python() {
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

inline CommandResult unzipTest(const std::filesystem::path& archive) {
    return runCommand("unzip -t " + shellQuoted(archive.string()));
}

struct ZipEntryFacts {
    std::string name;
    long long size = 0;
    // The format is YYYY-MM-DD hh:mm:ss, taken from the entry's stored date_time.
    std::string dateTime;
    // This is set when general-purpose flag bit 0x800 marks the name as UTF-8.
    bool nameInUtf8 = false;
    // Holds the permission bits from the high 16 bits of the external attributes, masked to
    // 0o7777, and prints in octal, e.g. 644.
    int mode = 0;
    bool operator==(const ZipEntryFacts&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const ZipEntryFacts& f) {
        return out << "{\"" << f.name << "\", " << f.size << ", " << f.dateTime
                   << (f.nameInUtf8 ? ", UTF-8 name, " : ", other name encoding, ") << std::oct
                   << f.mode << std::dec << "}";
    }
};

// Empty when the script fails; its output then goes to `error`.
inline std::vector<ZipEntryFacts> pythonZipEntries(const std::filesystem::path& archive,
                                                   std::string* error = nullptr) {
    // testzip checks every entry and returns the name of the first bad one; sys.exit with a string
    // then exits with code 1, which leads to the error branch below.
    const char* script =
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "bad = z.testzip()\n"
        "if bad: sys.exit('bad entry: ' + bad)\n"
        "for i in z.infolist():\n"
        "    d = i.date_time\n"
        "    print('%s\\t%d\\t%04d-%02d-%02d %02d:%02d:%02d\\t%d\\t%o' % ((i.filename, "
        "i.file_size) "
        "+ tuple(d) + (1 if i.flag_bits & 0x800 else 0, (i.external_attr >> 16) & 0o7777)))\n";
    auto result =
        runCommand(python() + " -c " + shellQuoted(script) + " " + shellQuoted(archive.string()));
    std::vector<ZipEntryFacts> entries;
    if (result.exitCode != 0) {
        // Because of 2>&1, the output here includes Python's error message.
        if (error)
            *error = result.output;
        return entries;
    }
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        ZipEntryFacts facts;
        std::string size, utf8, mode;
        std::getline(fields, facts.name, '\t');
        std::getline(fields, size, '\t');
        std::getline(fields, facts.dateTime, '\t');
        std::getline(fields, utf8, '\t');
        std::getline(fields, mode, '\t');
        facts.size = std::stoll(size);
        facts.nameInUtf8 = utf8 == "1";
        // Base 8 reverses the script's %o, so "644" becomes 0644.
        facts.mode = std::stoi(mode, nullptr, 8);
        entries.push_back(facts);
    }
    return entries;
}

inline std::string pythonZipRead(const std::filesystem::path& archive, const std::string& name) {
    const char* script =
        "import sys, zipfile\n"
        "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))\n";
    // Only the combined output is returned and the exit code is ignored, so after a failure the
    // text is Python's error message.
    return runCommand(python() + " -c " + shellQuoted(script) + " " +
                      shellQuoted(archive.string()) + " " + shellQuoted(name))
        .output;
}

}  // namespace testsupport
