#pragma once
// The kit's own access to the streams behind its handles.
#include "platform/tk3ds/Tk3dsFiles.h"

namespace sbos {
struct File;
}

namespace sb3ds::detail {

// The open stream of a handle opened with "rb" (or "wb"); null with
// "Invalid argument" pushed for a handle that is unknown, freed, closed or of
// the other mode.
sbos::File* ReadStream(File file);
sbos::File* WriteStream(File file);
// Whether the last WriteDatabase on a "wb" handle succeeded.
void SetSaved(File file, bool saved);

}  // namespace sb3ds::detail
