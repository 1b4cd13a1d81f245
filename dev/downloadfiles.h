#pragma once

#include "support/fakeservice.h"
#include "support/fileserver.h"

namespace velmora::demo {

// Every download link of the catalogue, "/files/" and a file name, is a file
// made up on the fly (nothing is kept on disk): "...-1080p.mkv" 900 MiB,
// "...-720p.mkv" 450 MiB, anything else 300 MiB; with ranges, each
// connection limited to 2 MiB/s so that a download can be watched.
void installDownloadFiles(testing::FakeService &service, testing::FileServer &files);

} // namespace velmora::demo
