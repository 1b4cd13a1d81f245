#pragma once

#include <QString>

#include <exception>

namespace velmora {

// English diagnostics appended to "log.txt" in the application support folder.
// A holder of statics: prepared once by start-up, written from anywhere.
class AppLog
{
public:
    AppLog() = delete;

    static constexpr qint64 maxSizeAtStart = 1'048'576;

    // Prepares "log.txt" in the folder (deleting it first when it is over the
    // size limit), writes the start entry and installs the error handlers.
    static void init(const QString &folder);
    // Appends one entry; does nothing before init and never fails.
    static void write(const QString &message);
    // The entry for an error that reached the top of a task.
    static void uncaught(const std::exception_ptr &error);

    // The stamp that begins every entry: local time, ISO-8601 without a zone.
    static QString timestamp();
    // The log file's path, or the empty text before init.
    static QString filePath();

    // Drops the file and the handlers again (tests).
    static void reset();
};

} // namespace velmora
