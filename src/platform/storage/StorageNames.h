// The rules for names inside a folder: which are allowed, the unique variant of a taken name,
// and the hidden names of the temporary files that writes go to before they are committed.
#pragma once

#include <string>
#include <string_view>

namespace vek::storage {

// Throws InvalidArgument unless `name` is one plain entry of a folder: not empty, not "." or
// "..", without "/" or NUL, at most 255 bytes, and not one of our temporary names.
void ValidateName(std::string_view name);

// "NAME (n).EXT" for "NAME.EXT" ("NAME (n)" without an extension); a leading dot does not start
// an extension. The stem is shortened to keep the result within `maxBytes`.
std::string UniqueNameVariant(std::string_view name, int n, size_t maxBytes = 255);

// The extension with its dot (".jpg"), or empty.
std::string_view Extension(std::string_view name);

// ".NAME.vek-tmp-XXXXXX" with a random suffix; NAME is shortened to keep within 255 bytes.
std::string TemporaryNameFor(std::string_view target);
// Both kinds of our hidden names: a write in progress and a complete one (below).
bool IsTemporaryName(std::string_view name);

// A complete write that waits to be put under its name: ".NAME.vek-fin-XXXXXX" for the temporary
// ".NAME.vek-tmp-XXXXXX". Renaming a temporary to it marks the content complete.
std::string CompleteNameFor(std::string_view temporaryName);
// The NAME of a complete write's hidden name; empty for any other name.
std::string TargetOfComplete(std::string_view name);

// The longest name that a new file may have so that its complete write can still name it whole.
constexpr size_t MaxNewFileNameBytes = 255 - 1 - 9 - 6;
// `name` with its stem shortened (its extension kept) to at most MaxNewFileNameBytes.
std::string FitNewFileName(std::string_view name);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

} // namespace vek::storage
