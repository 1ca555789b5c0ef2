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
// an extension.
std::string UniqueNameVariant(std::string_view name, int n);

// The extension with its dot (".jpg"), or empty.
std::string_view Extension(std::string_view name);

// ".NAME.vek-tmp-XXXXXX" with a random suffix; NAME is shortened to keep within 255 bytes.
std::string TemporaryNameFor(std::string_view target);
bool IsTemporaryName(std::string_view name);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

} // namespace vek::storage
