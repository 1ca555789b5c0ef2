// Installs the linked codec library for the test program (see tests/support/CMakeLists.txt).
#include "platform/media/codec/LinkedCodecs.h"

namespace {
const bool installed = [] {
    vek::media::UseLinkedCodecs(vek::media::LinkedCodecFunctions());
    return true;
}();
} // namespace
