// Rewrites a fragmented MP4 into a plain one: every stream's packets copied unchanged, behind a
// header that carries the durations and the sample index that players and file managers read.
#pragma once

namespace vek::media {

// Reads `sourceFd` from its start and writes the plain file into `targetFd` (empty, seekable).
// Neither descriptor is closed. Every stream of the source is copied with its parameters, side
// data (the display matrix) and tags; the file's tags are kept too. Throws
// foundation::PlatformError when the source cannot be read or the target cannot be written.
void RemuxToPlainMp4(int sourceFd, int targetFd);

} // namespace vek::media
