// From exec to the first drawn frame, as a user meets it: the program itself started on a display
// (X11, $DISPLAY) with an empty store, 10,000 and 100,000 memos of mixed kinds, interleaved round
// by round with plain Qt Widgets programs built by the benchmark (a bare window, a window of a
// title over a text field, and a QListWidget of the same memos' texts). Each start is timed from
// just before the exec to the moment the program reports its first frame drawn
// (TALLOWMARK_FIRST_FRAME_FD); whether the media, PDF or sound libraries are mapped by then is
// counted (stacks_loaded), and the resident size is read a moment after that frame. Every subject
// is started once before the rounds, so that the files are in the page cache and the program has
// done what it does once per store.
//
// Each benchmark's iterations are that subject's starts; the summary after them gives medians and
// the ratios the targets are stated in.
//
// To compare builds of the program, TALLOWMARK_LAUNCH_COMPARE names others as LABEL=PROGRAM,
// separated by ';' (e.g. "main=/work/wt/base/build-dev/tallowmark"): each is started on copies of
// the empty store and of the 100,000 memos, in the same rounds, and summed up beside this build.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "MemoCollection.hpp"
#include "PrivateDataHome.hpp"
#include "platform/foundation/Preferences.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 19;
constexpr auto kFirstFrameTimeout = std::chrono::seconds(60);
// The resident size is read this long after the first frame, once the start has settled.
constexpr auto kResidentDelay = std::chrono::milliseconds(300);

// The subjects, each started once a round, and their benchmarks.
constexpr const char* kEmptyStore = "Tallowmark, empty store";
constexpr const char* kTenThousandMemos = "Tallowmark, 10,000 memos";
constexpr const char* kHundredThousandMemos = "Tallowmark, 100,000 memos";
constexpr const char* kBareWindow = "bare Qt Widgets window";
constexpr const char* kTextFieldWindow = "Qt window with a text field";
constexpr const char* kListOfTenThousand = "QListWidget, 10,000 rows";
constexpr const char* kListOfHundredThousand = "QListWidget, 100,000 rows";
constexpr std::array kSubjectNames{kEmptyStore,           kTenThousandMemos, kHundredThousandMemos,
                                   kBareWindow,           kTextFieldWindow,  kListOfTenThousand,
                                   kListOfHundredThousand};

struct Subject {
    std::string name;
    std::vector<std::string> arguments;  // the program and its arguments
    fs::path dataHome;                   // the program's data folder; empty for the peers
};

// Another build of the program, started beside this one.
struct ComparedBuild {
    std::string label;
    std::string program;
};

// TALLOWMARK_LAUNCH_COMPARE as LABEL=PROGRAM entries; entries without a label or program are
// left out.
std::vector<ComparedBuild> comparedBuilds() {
    std::vector<ComparedBuild> builds;
    const char* text = std::getenv("TALLOWMARK_LAUNCH_COMPARE");
    std::string rest = text ? text : "";
    while (!rest.empty()) {
        std::size_t end = rest.find(';');
        std::string entry = rest.substr(0, end);
        rest = end == std::string::npos ? "" : rest.substr(end + 1);
        std::size_t equals = entry.find('=');
        if (equals != std::string::npos && equals > 0 && equals + 1 < entry.size())
            builds.push_back({entry.substr(0, equals), entry.substr(equals + 1)});
    }
    return builds;
}

std::string emptyStoreOf(const std::string& label) {
    return label + ", empty store";
}

std::string hundredThousandOf(const std::string& label) {
    return label + ", 100,000 memos";
}

struct Start {
    double milliseconds = 0;
    double residentMB = 0;
    bool stacksLoaded = false;  // FFmpeg, Qt PDF or Qt Multimedia mapped at the first frame
};

std::int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double residentMegabytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}

bool mapsStacks(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        for (const char* library : {"libavcodec", "libQt6Pdf", "libQt6Multimedia", "libpulse"}) {
            if (line.find(library) != std::string::npos)
                return true;
        }
    }
    return false;
}

std::vector<std::string> environmentFor(const Subject& subject, const fs::path& home) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        auto equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    variables["QT_QPA_PLATFORM"] = "xcb";
    variables["TALLOWMARK_FIRST_FRAME_FD"] = "3";
    variables["TALLOWMARK_AUDIO_OUTPUT"] = "null";
    fs::path data = subject.dataHome.empty() ? home / "peer" : subject.dataHome;
    variables["XDG_DATA_HOME"] = data.string();
    variables["XDG_CACHE_HOME"] = (data / "cache").string();
    variables["XDG_CONFIG_HOME"] = (data / "config").string();
    variables["XDG_RUNTIME_DIR"] = (home / "runtime").string();
    std::vector<std::string> result;
    for (const auto& [name, value] : variables)
        result.push_back(name + "=" + value);
    return result;
}

void stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// One start of `subject`; nothing when it did not report a first frame in time.
std::optional<Start> startOnce(const Subject& subject, const fs::path& home) {
    int marker[2];
    if (::pipe2(marker, O_CLOEXEC) != 0)
        return std::nullopt;
    std::vector<std::string> environment = environmentFor(subject, home);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments = subject.arguments;
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, marker[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    std::int64_t started = monotonicNanoseconds();
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(marker[1]);
    if (spawned != 0) {
        ::close(marker[0]);
        return std::nullopt;
    }
    pollfd wait{marker[0], POLLIN, 0};
    std::string line;
    char buffer[64];
    int timeout = int(std::chrono::milliseconds(kFirstFrameTimeout).count());
    while (line.find('\n') == std::string::npos && ::poll(&wait, 1, timeout) > 0) {
        ssize_t got = ::read(marker[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        line.append(buffer, std::size_t(got));
    }
    ::close(marker[0]);
    std::optional<Start> start;
    if (line.find('\n') != std::string::npos) {
        bool stacks = mapsStacks(pid);
        std::this_thread::sleep_for(kResidentDelay);
        std::int64_t drawn = std::strtoll(line.c_str(), nullptr, 10);
        start = Start{double(drawn - started) / 1e6, residentMegabytes(pid), stacks};
    }
    stop(pid);
    return start;
}

// The value below which `fraction` of `values` lie (0.5: the median).
double quantile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(fraction * double(values.size())))];
}

double median(std::vector<double> values) {
    return quantile(std::move(values), 0.5);
}

// The store's file and its journal.
double storedMegabytes(const fs::path& dataHome) {
    double bytes = 0;
    for (const char* name : {"preferences.sqlite3", "preferences.sqlite3-wal"}) {
        std::error_code error;
        std::uintmax_t size = fs::file_size(dataHome / "tallowmark" / name, error);
        if (!error)
            bytes += double(size);
    }
    return bytes / 1e6;
}

class LaunchRun {
  public:
    static LaunchRun& shared() {
        static LaunchRun run;
        return run;
    }

    const std::vector<Start>& starts(const std::string& name) { return starts_[name]; }
    const std::vector<Subject>& subjects() const { return subjects_; }
    double storedMB(const std::string& name) const {
        for (const Subject& subject : subjects_) {
            if (subject.name == name && !subject.dataHome.empty())
                return storedMegabytes(subject.dataHome);
        }
        return 0;
    }
    bool ready() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    double load() const { return load_; }

  private:
    LaunchRun()
        : home_(fs::temp_directory_path() / ("tallowmark-launch-" + std::to_string(::getpid()))) {
#ifndef TALLOWMARK_PROGRAM
        problem_ = "the program is not built (TALLOWMARK_APP is off)";
        return;
#else
        if (!std::getenv("DISPLAY")) {
            problem_ = "no X display: set DISPLAY (e.g. to an Xvfb server)";
            return;
        }
        // A desktop's own clients keep its X server up between the programs started on it.
        // Without one, Xvfb resets itself whenever its last client ends (it compiles its keymap
        // again with xkbcomp, some 60 ms), and a start that came right after a peer waited for
        // that; the peers end that way, the program does not, so the figures depended on the
        // order of the subjects.
        display_ = xcb_connect(nullptr, nullptr);
        fs::create_directories(home_ / "runtime");
        fs::permissions(home_ / "runtime", fs::perms::owner_all);
        addProgram(kEmptyStore, 0);
        addProgram(kTenThousandMemos, 10000);
        addProgram(kHundredThousandMemos, 100000);
        subjects_.push_back({kBareWindow, {TALLOWMARK_PEER_PROGRAM, "bare"}, {}});
        subjects_.push_back({kTextFieldWindow, {TALLOWMARK_PEER_PROGRAM, "field"}, {}});
        addList(kListOfTenThousand, 10000);
        addList(kListOfHundredThousand, 100000);
        for (const ComparedBuild& build : comparedBuilds())
            addComparedBuild(build);
        run();
#endif
    }
    ~LaunchRun() {
        if (display_)
            xcb_disconnect(display_);
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }

#ifdef TALLOWMARK_PROGRAM
    void addProgram(const std::string& name, std::size_t memos) {
        fs::path data = home_ / ("store-" + std::to_string(memos));
        fs::create_directories(data);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        foundation::Preferences::resetStandardForTests();
        if (memos > 0) {
            // Kept one row per memo, as the program keeps them after its first start.
            benchdata::storeMemos(benchdata::memoCollection(memos));
            foundation::Preferences::standard().keepAsElementsLater(tallowmark::Memo::kStorageKey);
        }
        foundation::Preferences::flushAll();
        subjects_.push_back({name, {TALLOWMARK_PROGRAM}, data});
        setenv("XDG_DATA_HOME", (home_ / "bench").c_str(), 1);
        foundation::Preferences::resetStandardForTests();
    }

    // Started on copies of this build's stores, made before any start changed them.
    void addComparedBuild(const ComparedBuild& build) {
        for (std::size_t memos : {std::size_t(0), std::size_t(100000)}) {
            fs::path data = home_ / ("store-" + build.label + "-" + std::to_string(memos));
            fs::copy(home_ / ("store-" + std::to_string(memos)), data, fs::copy_options::recursive);
            std::string name =
                memos == 0 ? emptyStoreOf(build.label) : hundredThousandOf(build.label);
            subjects_.push_back({name, {build.program}, data});
        }
    }
#endif

    void addList(const std::string& name, std::size_t rows) {
        fs::path file = home_ / ("rows-" + std::to_string(rows) + ".txt");
        std::ofstream out(file);
        for (const tallowmark::MemoItem& memo : benchdata::memoCollection(rows))
            out << memo.text << '\n';
        subjects_.push_back({name, {TALLOWMARK_PEER_PROGRAM, "list", file.string()}, {}});
    }

    void run() {
        for (const Subject& subject : subjects_) {
            if (!startOnce(subject, home_)) {
                problem_ = subject.name + " showed no first frame";
                return;
            }
        }
        double loads[3] = {};
        ::getloadavg(loads, 3);
        for (int round = 0; round < kRounds; ++round) {
            for (std::size_t i = 0; i < subjects_.size(); ++i) {
                const Subject& subject = subjects_[(i + std::size_t(round)) % subjects_.size()];
                if (auto start = startOnce(subject, home_))
                    starts_[subject.name].push_back(*start);
            }
        }
        double after[3] = {};
        ::getloadavg(after, 3);
        load_ = (loads[0] + after[0]) / 2;
    }

    fs::path home_;
    xcb_connection_t* display_ = nullptr;  // held for the whole run (above)
    std::vector<Subject> subjects_;
    std::map<std::string, std::vector<Start>> starts_;
    std::string problem_;
    double load_ = 0;
};

std::vector<double> milliseconds(const std::vector<Start>& starts) {
    std::vector<double> values;
    for (const Start& start : starts)
        values.push_back(start.milliseconds);
    return values;
}

std::vector<double> residents(const std::vector<Start>& starts) {
    std::vector<double> values;
    for (const Start& start : starts)
        values.push_back(start.residentMB);
    return values;
}

void BM_ExecToFirstFrame(benchmark::State& state, const std::string& name) {
    LaunchRun& run = LaunchRun::shared();
    if (!run.ready()) {
        state.SkipWithError(run.problem().c_str());
        return;
    }
    const std::vector<Start>& starts = run.starts(name);
    std::size_t next = 0;
    for (auto _ : state) {
        state.SetIterationTime(next < starts.size() ? starts[next++].milliseconds / 1000.0 : 0);
    }
    std::vector<double> times = milliseconds(starts);
    state.counters["median_ms"] = median(times);
    state.counters["max_ms"] = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
    state.counters["rss_MB"] = median(residents(starts));
    state.counters["load"] = run.load();
    state.counters["stacks_loaded"] = double(std::count_if(
        starts.begin(), starts.end(), [](const Start& start) { return start.stacksLoaded; }));
}

void registerBenchmarks() {
    std::vector<std::string> names(kSubjectNames.begin(), kSubjectNames.end());
    for (const ComparedBuild& build : comparedBuilds()) {
        names.push_back(emptyStoreOf(build.label));
        names.push_back(hundredThousandOf(build.label));
    }
    for (const std::string& name : names) {
        benchmark::RegisterBenchmark(
            (std::string("BM_ExecToFirstFrame/") + name).c_str(),
            [name](benchmark::State& state) { BM_ExecToFirstFrame(state, name); })
            ->UseManualTime()
            ->Iterations(kRounds)
            ->Unit(benchmark::kMillisecond);
    }
}

void printSummary() {
    LaunchRun& run = LaunchRun::shared();
    if (!run.ready())
        return;
    auto time = [&](const char* name) { return median(milliseconds(run.starts(name))); };
    auto resident = [&](const char* name) { return median(residents(run.starts(name))); };
    double empty = time(kEmptyStore);
    std::printf("\nMedians of %d interleaved starts (load average %.1f during the run):\n", kRounds,
                run.load());
    // The middle half of each subject's starts shows the spread a change must leave.
    for (const Subject& subject : run.subjects()) {
        std::vector<double> times = milliseconds(run.starts(subject.name));
        std::printf("  %-28s %7.1f ms (middle half %.1f-%.1f)  %6.1f MB resident\n",
                    subject.name.c_str(), median(times), quantile(times, 0.25),
                    quantile(times, 0.75), resident(subject.name.c_str()));
    }
    std::printf("  empty store / bare Qt window:               %.2f (target at most 1.3)\n",
                empty / time(kBareWindow));
    // What any window with a line of text and a text field costs above the bare one: its fonts,
    // and the text field's document and scroll area.
    std::printf("  Qt window with a text field / bare window:   %.2f (no target)\n",
                time(kTextFieldWindow) / time(kBareWindow));
    std::printf("  empty store / Qt window with a text field:   %.2f (no target)\n",
                empty / time(kTextFieldWindow));
    std::printf("  100,000 memos / QListWidget of 100,000 rows: %.2f (target at most 1.0)\n",
                time(kHundredThousandMemos) / time(kListOfHundredThousand));
    std::printf("  10,000 memos / empty store:                 %.2f (target at most 1.1)\n",
                time(kTenThousandMemos) / empty);
    double stored = run.storedMB(kHundredThousandMemos);
    double grown = resident(kHundredThousandMemos) - resident(kEmptyStore);
    std::printf(
        "  resident above the empty store at 100,000: %.1f MB for %.1f MB stored: %.2f× "
        "(target at most 2)\n",
        grown, stored, stored > 0 ? grown / stored : 0);
    for (const ComparedBuild& build : comparedBuilds()) {
        double otherEmpty = time(emptyStoreOf(build.label).c_str());
        double otherHundred = time(hundredThousandOf(build.label).c_str());
        std::printf(
            "  this build / %s: empty store %.1f / %.1f ms (%.3f), 100,000 memos %.1f / "
            "%.1f ms (%.3f); %s's 100,000 memos / QListWidget %.2f\n",
            build.label.c_str(), empty, otherEmpty, empty / otherEmpty, time(kHundredThousandMemos),
            otherHundred, time(kHundredThousandMemos) / otherHundred, build.label.c_str(),
            otherHundred / time(kListOfHundredThousand));
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchdata::PrivateDataHome dataHome;
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
