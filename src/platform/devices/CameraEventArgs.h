// What a press of the hardware camera key reports (nothing beyond the press itself).
#pragma once

namespace vek::devices {

class CameraEventArgs {};

} // namespace vek::devices
