/*
 * Parses URI text into components, resolves references against a base and puts the text together
 * again. Both constructors run Split, choose each component from the reference or the base, pass
 * newly built paths through RemoveDotSegments and finish with Rebuild. Split itself never fails;
 * only the absolute constructor rejects text, when no scheme was found.
 */
#include "platform/foundation/Uri.h"

#include "platform/foundation/PlatformError.h"

#include <cctype>
#include <vector>

namespace vek::foundation {

namespace {
struct Parts {
    std::string scheme;
    bool hasAuthority = false;
    std::string authority;
    std::string path;
    bool hasQuery = false;
    std::string query;
    std::string fragment;
};

Parts Split(std::string_view text) {
    Parts p;
    size_t i = 0;
    // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
    size_t colon = text.find(':');
    size_t firstDelim = text.find_first_of("/?#");
    // A colon after the first delimiter belongs to a later component, so "a/b:c" is all path and
    // has no scheme.
    if (colon != std::string_view::npos && colon > 0 && (firstDelim == std::string_view::npos || colon < firstDelim) &&
        std::isalpha(static_cast<unsigned char>(text[0]))) {
        bool valid = true;
        for (size_t k = 0; k < colon; ++k) {
            char c = text[k];
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
                valid = false;
            }
        }
        if (valid) {
            p.scheme = std::string(text.substr(0, colon));
            // Lower-casing lets schemes that differ only in case compare equal. The cast to
            // unsigned char is needed because a negative char is undefined input for the cctype
            // functions.
            for (auto& c : p.scheme) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            i = colon + 1;
        }
    }
    if (text.substr(i, 2) == "//") {
        p.hasAuthority = true;
        size_t end = text.find_first_of("/?#", i + 2);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        p.authority = std::string(text.substr(i + 2, end - i - 2));
        i = end;
    }
    size_t pathEnd = text.find_first_of("?#", i);
    if (pathEnd == std::string_view::npos) {
        pathEnd = text.size();
    }
    p.path = std::string(text.substr(i, pathEnd - i));
    i = pathEnd;
    if (i < text.size() && text[i] == '?') {
        size_t end = text.find('#', i);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        p.hasQuery = true;
        p.query = std::string(text.substr(i + 1, end - i - 1));
        i = end;
    }
    if (i < text.size() && text[i] == '#') {
        p.fragment = std::string(text.substr(i + 1));
    }
    return p;
}

// Resolves "." and ".." segments: "/a/b/../c" becomes "/a/c". A ".." with nothing left to remove
// is dropped, so "/../a" gives "/a".
std::string RemoveDotSegments(std::string_view path) {
    std::vector<std::string> out;
    bool absolute = !path.empty() && path[0] == '/';
    size_t i = absolute ? 1 : 0;
    bool trailingSlash = false;
    // The bound includes path.size() so that the empty segment after a final slash is kept: "/a/"
    // yields "a" and "", which join to "/a/" again.
    while (i <= path.size()) {
        size_t end = path.find('/', i);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        std::string_view seg = path.substr(i, end - i);
        bool last = end == path.size();
        if (seg == ".") {
            trailingSlash = last;
        } else if (seg == "..") {
            if (!out.empty()) {
                out.pop_back();
            }
            trailingSlash = last;
        } else {
            out.emplace_back(seg);
            trailingSlash = false;
        }
        i = end + 1;
    }
    std::string result = absolute ? "/" : "";
    for (size_t k = 0; k < out.size(); ++k) {
        if (k > 0) {
            result += '/';
        }
        result += out[k];
    }
    // A final "." or ".." names a folder, so "/a/b/.." ends as "/a/". With no segments left, the
    // leading slash already suffices.
    if (trailingSlash && !out.empty()) {
        result += '/';
    }
    return result;
}
} // namespace

Uri::Uri(std::string_view absolute) {
    Parts p = Split(absolute);
    if (p.scheme.empty()) {
        Throw(ErrorKind::InvalidArgument, "not an absolute URI: \"" + std::string(absolute) + "\"");
    }
    _scheme = p.scheme;
    _hasAuthority = p.hasAuthority;
    _authority = p.authority;
    _path = RemoveDotSegments(p.path.empty() && p.hasAuthority ? "/" : p.path);
    _query = p.query;
    _fragment = p.fragment;
    Rebuild();
}

Uri::Uri(const Uri& base, std::string_view relative) {
    Parts r = Split(relative);
    // A reference with its own scheme is absolute, and the base plays no part.
    if (!r.scheme.empty()) {
        *this = Uri(relative);
        return;
    }
    _scheme = base._scheme;
    if (r.hasAuthority) {
        _hasAuthority = true;
        _authority = r.authority;
        _path = RemoveDotSegments(r.path);
        _query = r.query;
    } else {
        _hasAuthority = base._hasAuthority;
        _authority = base._authority;
        if (r.path.empty()) {
            _path = base._path;
            // An empty reference keeps the base's query, but "?" alone sets hasQuery and so clears
            // it.
            _query = r.hasQuery ? r.query : base._query;
        } else {
            if (r.path[0] == '/') {
                _path = RemoveDotSegments(r.path);
            } else {
                std::string merged;
                // A base that was itself resolved from a reference such as "//h" has an authority
                // and an empty path; the slash keeps the authority and the new path apart.
                if (base._hasAuthority && base._path.empty()) {
                    merged = "/" + r.path;
                } else {
                    size_t slash = base._path.rfind('/');
                    // Replaces what follows the base's last slash: base "/a/b" with "../c" merges
                    // to "/a/../c", which then reduces to "/c".
                    merged = (slash == std::string::npos ? std::string() : base._path.substr(0, slash + 1)) + r.path;
                }
                _path = RemoveDotSegments(merged);
            }
            _query = r.query;
        }
    }
    _fragment = r.fragment;
    Rebuild();
}

// Must run after the components change, because AbsoluteUri and operator== read only _text.
void Uri::Rebuild() {
    _text = _scheme + ":";
    if (_hasAuthority) {
        _text += "//" + _authority;
    }
    _text += _path;
    if (!_query.empty()) {
        _text += "?" + _query;
    }
    if (!_fragment.empty()) {
        _text += "#" + _fragment;
    }
}

} // namespace vek::foundation
