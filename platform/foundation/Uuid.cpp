/*
 * Makes random version-4 identifiers from a per-thread 64-bit Mersenne Twister seeded by the
 * kernel, and converts identifiers to and from the 36-character text form. A fork handler bumps a
 * shared generation counter. Each thread compares its own copy on its next draw and reseeds when
 * they differ, so a child does not repeat its parent's sequence.
 */
#include "platform/foundation/Uuid.hpp"

#include <pthread.h>
#include <sys/random.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

namespace foundation {

namespace {

constexpr const char* kHexDigits = "0123456789ABCDEF";

// A generator per thread seeded from the kernel: a system call per identifier would dominate
// where many are made. Identifiers must be unique, not secret.
std::mt19937_64 seededGenerator() {
    std::array<std::uint32_t, 8> seed{};
    std::size_t filled = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(seed.data());
    // getrandom may return fewer bytes than asked or be interrupted; the loop retries on EINTR and
    // keeps filling until all 32 seed bytes are in.
    while (filled < sizeof seed) {
        ssize_t n = ::getrandom(bytes + filled, sizeof seed - filled, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    // On any other failure the whole seed comes from std::random_device instead.
    if (filled < sizeof seed) {
        std::random_device device;
        for (auto& word : seed)
            word = device();
    }
    std::seed_seq sequence(seed.begin(), seed.end());
    return std::mt19937_64(sequence);
}

// A forked process inherits its parent's generators and would repeat the parent's identifiers:
// each fork starts a new generation, and a generator of an older one is seeded again.
std::atomic<unsigned> forkGeneration{0};

void fillRandom(std::array<std::uint8_t, 16>& out) {
    // The handler is registered once, on the first identifier made in the process.
    static const bool reseedsAfterFork = [] {
        return pthread_atfork(nullptr, nullptr, [] { ++forkGeneration; }) == 0;
    }();
    (void)reseedsAfterFork;
    thread_local std::mt19937_64 generator = seededGenerator();
    thread_local unsigned generation = forkGeneration.load();
    if (generation != forkGeneration.load()) {
        generator = seededGenerator();
        generation = forkGeneration.load();
    }
    std::uint64_t high = generator(), low = generator();
    std::memcpy(out.data(), &high, 8);
    std::memcpy(out.data() + 8, &low, 8);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isHyphenPosition(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

}  // namespace

Uuid Uuid::make() {
    Uuid uuid;
    fillRandom(uuid.bytes_);
    // Byte 6 takes version 4 in its high nibble and byte 8 the variant bits 10, leaving 122 random
    // bits.
    uuid.bytes_[6] = static_cast<std::uint8_t>((uuid.bytes_[6] & 0x0F) | 0x40);  // version 4
    uuid.bytes_[8] = static_cast<std::uint8_t>((uuid.bytes_[8] & 0x3F) | 0x80);  // RFC 4122
    return uuid;
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36)
        return std::nullopt;
    Uuid uuid;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        int high = hexValue(text[i]);
        int low = hexValue(text[i + 1]);
        // Hex pairs start at even offsets within each group, so 36 characters yield exactly 16
        // bytes; the check on i + 1 refuses a pair that would run into a hyphen position.
        if (high < 0 || low < 0 || isHyphenPosition(i + 1))
            return std::nullopt;
        uuid.bytes_[byte++] = static_cast<std::uint8_t>(high << 4 | low);
        i += 2;
    }
    return uuid;
}

void Uuid::format(char (&out)[36]) const {
    std::size_t at = 0;
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // A hyphen before bytes 4, 6, 8 and 10 gives 8-4-4-4-12 digits: 32 hex plus 4 hyphens fill
        // the buffer with no terminator.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out[at++] = '-';
        out[at++] = kHexDigits[bytes_[i] >> 4];
        out[at++] = kHexDigits[bytes_[i] & 0x0F];
    }
}

std::string Uuid::uuidString() const {
    char text[36];
    format(text);
    return std::string(text, sizeof text);
}

}  // namespace foundation
