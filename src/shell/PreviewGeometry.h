// Where a preview picture lands in its element: turned, mirrored and letterboxed to keep its shape.
#pragma once

#include "platform/foundation/Geometry.h"

namespace vek::shell {

struct PreviewPlacement {
    // The rectangle the unturned picture is drawn into; turning it by `AngleDegrees` (clockwise)
    // about its centre gives the letterboxed picture inside the element.
    foundation::Rect Destination;
    double AngleDegrees = 0;
    bool FlipHorizontal = false;
    // The visible picture after the turn (the letterbox's inner rectangle).
    foundation::Rect Visible;
};

// `rotationDegrees` is the clockwise turn (0, 90, 180, 270; other values are taken modulo 360 and
// rounded to a quarter); `mirrored` mirrors the turned picture left to right, as an element with
// FlowDirection RightToLeft shows its content.
PreviewPlacement PlacePreview(int frameWidth, int frameHeight, int rotationDegrees, bool mirrored,
                              const foundation::Rect& element);

} // namespace vek::shell
