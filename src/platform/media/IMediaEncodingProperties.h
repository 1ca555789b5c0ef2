// The encoding properties of a media stream: a type, a subtype and a GUID-keyed property set.
#pragma once

#include "platform/foundation/PropertySet.h"

#include <string>

namespace vek::media {

class IMediaEncodingProperties {
public:
    virtual ~IMediaEncodingProperties() = default;
    // "Video", "Image"
    virtual std::string Type() const = 0;
    // The format: "I420" for uncompressed frames, "H264", "JPEG"
    virtual const std::string& Subtype() const = 0;
    virtual void Subtype(std::string subtype) = 0;
    virtual foundation::MediaPropertySet& Properties() = 0;
};

} // namespace vek::media
