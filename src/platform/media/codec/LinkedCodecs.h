// The codec library's functions, for programs that link it (tests, tools) instead of loading it.
#pragma once

#include "platform/media/CodecLibrary.h"

namespace vek::media {

const CodecFunctions& LinkedCodecFunctions();

} // namespace vek::media
