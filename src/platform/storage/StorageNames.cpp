/*
 * Checks names for folder entries and derives others from them: numbered variants, shortened names
 * and the hidden names of writes. A hidden name has two forms: TemporaryNameFor builds the one for
 * a write in progress, CompleteNameFor swaps only its marker, and TargetOfComplete reads the final
 * name back out. ValidateName refuses both forms, so a name it accepts cannot be mistaken for
 * either. Limits count bytes, while Shorten cuts between UTF-8 characters.
 */
#include "platform/storage/StorageNames.h"

#include "platform/foundation/PlatformError.h"

#include <sys/random.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace vek::storage {

using foundation::ErrorKind;
using foundation::Throw;

namespace {
constexpr size_t MaxNameBytes = 255;
constexpr std::string_view TempMarker = ".vek-tmp-";
constexpr std::string_view CompleteMarker = ".vek-fin-";
// Equal lengths mean that swapping the marker cannot push a name past the limit.
static_assert(TempMarker.size() == CompleteMarker.size());
constexpr size_t TempSuffixLength = 6;
// 239 + 1 for the dot + 9 + 6 = 255. A longer target would be cut in its hidden name, and
// TargetOfComplete would then return the cut name.
static_assert(MaxNewFileNameBytes + 1 + TempMarker.size() + TempSuffixLength == MaxNameBytes);
constexpr std::string_view TempAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool IsTempSuffixChar(char c) {
    return TempAlphabet.find(c) != std::string_view::npos;
}

// Cuts at most `maxBytes` from the front of `s` without splitting a UTF-8 sequence.
std::string_view Shorten(std::string_view s, size_t maxBytes) {
    if (s.size() <= maxBytes) {
        return s;
    }
    size_t cut = maxBytes;
    // s[cut] is the first byte dropped; if it is a continuation byte (10xxxxxx), the cut lies
    // inside a character and moves back. "aé" has 3 bytes, so a limit of 2 leaves "a".
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return s.substr(0, cut);
}
} // namespace

namespace {
bool HasHiddenSuffix(std::string_view name, std::string_view marker) {
    // At least 1 + 9 + 6 = 16 bytes are required, which also keeps the subtraction below from
    // wrapping.
    if (name.size() < 1 + marker.size() + TempSuffixLength || name.front() != '.') {
        return false;
    }
    std::string_view tail = name.substr(name.size() - TempSuffixLength - marker.size());
    if (tail.substr(0, marker.size()) != marker) {
        return false;
    }
    for (char c : tail.substr(marker.size())) {
        if (!IsTempSuffixChar(c)) {
            return false;
        }
    }
    return true;
}
} // namespace

bool IsTemporaryName(std::string_view name) {
    return HasHiddenSuffix(name, TempMarker) || HasHiddenSuffix(name, CompleteMarker);
}

std::string CompleteNameFor(std::string_view temporaryName) {
    if (!HasHiddenSuffix(temporaryName, TempMarker)) {
        Throw(ErrorKind::InvalidArgument, "not the name of a write in progress");
    }
    // For ".a.jpg.vek-tmp-Ab12Cd", 21 - 6 - 9 gives 6: ".a.jpg" is kept, the marker replaced and
    // "Ab12Cd" carried over.
    size_t cut = temporaryName.size() - TempSuffixLength - TempMarker.size();
    std::string out(temporaryName.substr(0, cut));
    out += CompleteMarker;
    out += temporaryName.substr(cut + TempMarker.size());
    return out;
}

std::string TargetOfComplete(std::string_view name) {
    // A name of exactly 16 bytes has nothing between the dot and the marker, hence no target.
    if (!HasHiddenSuffix(name, CompleteMarker) ||
        name.size() == 1 + CompleteMarker.size() + TempSuffixLength) {
        return {};
    }
    return std::string(name.substr(1, name.size() - 1 - CompleteMarker.size() - TempSuffixLength));
}

namespace {
// Built by appending: GCC 12 reports a false -Wrestrict overlap for `"..." + std::string` in
// optimised builds.
std::string Message(std::string_view before, std::string_view name, std::string_view after) {
    std::string text(before);
    text.append(name);
    text.append(after);
    return text;
}
} // namespace

void ValidateName(std::string_view name) {
    if (name.empty()) {
        Throw(ErrorKind::InvalidArgument, "a file or folder name must not be empty");
    }
    if (name == "." || name == "..") {
        Throw(ErrorKind::InvalidArgument, Message("\"", name, "\" is not a name inside the folder"));
    }
    if (name.find('/') != std::string_view::npos) {
        Throw(ErrorKind::InvalidArgument, Message("a name must not hold \"/\": \"", name, "\""));
    }
    if (name.find('\0') != std::string_view::npos) {
        Throw(ErrorKind::InvalidArgument, "a name must not hold a NUL character");
    }
    if (name.size() > MaxNameBytes) {
        Throw(ErrorKind::InvalidArgument, "a name must not be longer than 255 bytes");
    }
    if (IsTemporaryName(name)) {
        Throw(ErrorKind::InvalidArgument,
              Message("the name is reserved for unfinished writes: \"", name, "\""));
    }
}

std::string_view Extension(std::string_view name) {
    size_t dot = name.rfind('.');
    // ".profile" has no extension, and "a.tar.gz" has ".gz".
    if (dot == std::string_view::npos || dot == 0) {
        return {};
    }
    return name.substr(dot);
}

std::string UniqueNameVariant(std::string_view name, int n, size_t maxBytes) {
    std::string_view ext = Extension(name);
    std::string_view stem = name.substr(0, name.size() - ext.size());
    std::string suffix = " (" + std::to_string(n) + ")";
    size_t limit = std::min(maxBytes, MaxNameBytes);
    // With a limit of 239, " (2)" and ".jpg" leave 231 bytes for the stem. The inner min keeps the
    // unsigned subtraction from wrapping when suffix and extension exceed the limit.
    size_t room = limit - std::min(limit, suffix.size() + ext.size());
    std::string out(Shorten(stem, room));
    out += suffix;
    out += ext;
    return out;
}

std::string FitNewFileName(std::string_view name) {
    if (name.size() <= MaxNewFileNameBytes) {
        return std::string(name);
    }
    std::string_view ext = Extension(name);
    // The bound is 119 bytes; it also keeps the subtraction below from wrapping. A 250-byte name
    // ending in ".jpg" keeps up to 235 bytes of stem plus those 4.
    if (ext.size() >= MaxNewFileNameBytes / 2) {
        ext = {}; // an "extension" that long is part of the name
    }
    std::string out(Shorten(name.substr(0, name.size() - ext.size()), MaxNewFileNameBytes - ext.size()));
    out += ext;
    return out;
}

std::string TemporaryNameFor(std::string_view target) {
    std::array<uint8_t, TempSuffixLength> random{};
    // A short read counts as a failure too, and all six bytes are then taken from the counter mix.
    if (getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
        // Only the chance of a collision grows; the creation retries on a taken name anyway.
        static std::atomic<uint64_t> counter{0};
        uint64_t v = counter.fetch_add(1) * 0x9E3779B97F4A7C15ull ^ reinterpret_cast<uintptr_t>(&random);
        for (auto& b : random) {
            b = static_cast<uint8_t>(v);
            v >>= 8;
        }
    }
    std::string out = ".";
    out += Shorten(target, MaxNameBytes - 1 - TempMarker.size() - TempSuffixLength);
    out += TempMarker;
    for (uint8_t b : random) {
        // The remainder picks from the 62 characters that IsTempSuffixChar accepts, so the name is
        // recognised later; byte 63 gives index 1, "B".
        out += TempAlphabet[b % TempAlphabet.size()];
    }
    return out;
}

// Folds only A to Z, whatever the locale; other bytes must match exactly, so "É" and "é" differ.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<char>(x - 'A' + 'a');
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<char>(y - 'A' + 'a');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

} // namespace vek::storage
