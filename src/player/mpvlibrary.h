#pragma once

namespace velmora {

// Opens libmpv now, when it is not open yet (the player's first call into it
// otherwise does); false when the library cannot be had.
bool openMpvLibrary();

} // namespace velmora
