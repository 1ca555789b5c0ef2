// An absolute URI with standard relative resolution; "ms-appx:///" names the package folder.
#pragma once

#include <string>
#include <string_view>

namespace vek::foundation {

class Uri {
public:
    // Throws PlatformError(InvalidArgument) for text that is not an absolute URI.
    explicit Uri(std::string_view absolute);
    // Resolves `relative` against `base` (RFC 3986, section 5.2).
    Uri(const Uri& base, std::string_view relative);

    const std::string& AbsoluteUri() const noexcept { return _text; }
    const std::string& SchemeName() const noexcept { return _scheme; }
    const std::string& Host() const noexcept { return _authority; }
    const std::string& Path() const noexcept { return _path; }
    const std::string& Query() const noexcept { return _query; }

    friend bool operator==(const Uri& a, const Uri& b) { return a._text == b._text; }

private:
    Uri() = default;
    void Rebuild();

    std::string _scheme;
    bool _hasAuthority = false;
    std::string _authority;
    std::string _path;
    std::string _query;
    std::string _fragment;
    std::string _text;
};

} // namespace vek::foundation
