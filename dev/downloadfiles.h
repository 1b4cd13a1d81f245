#pragma once

#include "support/fakeservice.h"
#include "support/fileserver.h"

#include <QByteArray>
#include <QString>

namespace velmora::demo {

// Every download link of the catalogue, "/files/" and a file name, is one of
// the demo's clips (the clip of that name, else the mkv or mp4 clip by the
// name's extension), padded inside its container to the size a download
// should have, so a finished download plays: "...-1080p..." 900 MiB,
// "...-720p..." 450 MiB, anything else 300 MiB. The padding is made up on
// the fly (nothing more is kept on disk than the clips). Served with ranges,
// each connection limited to 2 MiB/s so that a download can be watched.
void installDownloadFiles(testing::FakeService &service, testing::FileServer &files, const QString &mediaFolder);

// The head of a padded clip of `size` bytes: the clip, then the start of an
// element its container skips (an EBML Void for Matroska, a "free" box for
// MP4) whose content runs to the end of the file. Empty when the clip is
// already as long as that.
QByteArray paddedHead(const QByteArray &clip, bool matroska, qint64 size);

} // namespace velmora::demo
