// A bitmap that comes from an address (a package icon) or from a stream.
#pragma once

#include "platform/foundation/Uri.h"
#include "platform/ui/BitmapSource.h"

#include <optional>

namespace vek::ui {

class BitmapImage : public BitmapSource {
public:
    BitmapImage() = default;
    explicit BitmapImage(foundation::Uri uri) : _uri(std::move(uri)) {}

    std::optional<foundation::Uri> UriSource() const { return _uri; }
    void UriSource(foundation::Uri uri) { _uri = std::move(uri); }

    // For an address without decoded pixels yet, the size read from the file's header (PNG or
    // JPEG); 0 when the file cannot be read.
    int32_t PixelWidth() const override;
    int32_t PixelHeight() const override;

    std::string TypeName() const override { return "BitmapImage"; }

private:
    void ProbeHeader() const;

    std::optional<foundation::Uri> _uri;
    mutable bool _probed = false;
    mutable int32_t _probedWidth = 0;
    mutable int32_t _probedHeight = 0;
};

} // namespace vek::ui
