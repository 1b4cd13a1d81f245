#pragma once

#include <QString>

namespace velmora::platform {

// The steps of a file's data on its way to the disk, on the file's
// descriptor (QFile::handle()). Safe to call from any thread, also while
// another thread writes the file.

// Makes the data written so far durable: the system's text on failure, else
// empty.
QString syncFileData(int handle);

// Renames a file over another in one step (a file at the target is
// replaced, never first deleted); on Windows through the long-path form, so
// that a path of 260 characters and more works. The system's text on
// failure, else empty.
QString replaceFile(const QString &from, const QString &to);

} // namespace velmora::platform
