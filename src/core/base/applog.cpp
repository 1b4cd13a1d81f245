/*
 * Appends timestamped entries to one file, fed by direct calls, by Qt's message handler and by the
 * terminate handler. Both handlers write their entry first and then hand over to the handler they
 * replaced, so init saves those and reset puts them back. One mutex guards the path and the file
 * writes, and an empty path turns writing off.
 */
#include "core/base/applog.h"

#include "core/base/errors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSysInfo>

#include <chrono>
#include <cstdio>

namespace velmora {

namespace {

QMutex logMutex;
QString logPath;
QtMessageHandler previousHandler = nullptr;
bool handlersInstalled = false;
std::terminate_handler previousTerminate = nullptr;

// Set while messageHandler is logging on this thread. A warning raised by that write would
// otherwise come back to logMutex, which is already held and not recursive; other threads are
// unaffected.
thread_local bool insideHandler = false;

const char *kindName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "QtDebug";
    case QtInfoMsg: return "QtInfo";
    case QtWarningMsg: return "QtWarning";
    case QtCriticalMsg: return "QtCritical";
    case QtFatalMsg: return "QtFatal";
    }
    return "Qt";
}

// Warnings and errors of the toolkit (QML building, bindings, painting) are
// logged and then passed on; debug chatter is only passed on.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && !insideHandler) {
        insideHandler = true;
        QString entry = QString::fromLatin1(kindName(type)) + QStringLiteral(": ") + message;
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            const QString stack = currentStackTrace(1);
            if (!stack.isEmpty())
                entry += u'\n' + stack;
        }
        AppLog::write(entry);
        insideHandler = false;
    }
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// An exception that nothing caught: logged with the stack of the place it
// left, which terminate still has, then the process ends as it would have.
void terminateHandler()
{
    // Null when terminate was reached without an exception, for example by destroying a joinable
    // thread; nothing is logged then.
    if (auto error = std::current_exception()) {
        QString stack = stackOf(error);
        // Only an AppError carries its own frames. For other exceptions the stack at this point is
        // used instead.
        if (stack.isEmpty())
            stack = currentStackTrace(1);
        AppLog::write(QStringLiteral("Uncaught: ") + describe(error) + u'\n' + stack);
    }
    if (previousTerminate)
        previousTerminate();
    // A terminate handler must not return, so this ends the process when there was no previous
    // handler or it came back.
    std::abort();
}

} // namespace

QString AppLog::timestamp()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto micros = duration_cast<microseconds>(now.time_since_epoch()).count();
    const qint64 seconds = micros / 1'000'000;
    const int fraction = int(micros % 1'000'000);
    // The local time through Qt: localtime_r is POSIX only.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds);
    const QDate date = local.date();
    const QTime time = local.time();
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", date.year(), date.month(), date.day(),
                  time.hour(), time.minute(), time.second(), fraction / 1000);
    QString stamp = QString::fromLatin1(buf);
    // A fraction of 123045 has printed .123 above and adds 045 here, while 123000 adds nothing.
    // Stamps therefore have three or six decimals.
    if (fraction % 1000 != 0)
        stamp += QStringLiteral("%1").arg(fraction % 1000, 3, 10, QLatin1Char('0'));
    return stamp;
}

void AppLog::init(const QString &folder)
{
    // The folder may not exist yet on the first start; the store is opened later.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("log.txt"));
    const QFileInfo info(path);
    // The size is checked only here, so the log can grow past the limit during a run.
    if (info.exists() && info.size() > maxSizeAtStart)
        QFile::remove(path); // a failed deletion leaves the old log in place
    {
        // The inner scope releases the lock before write() below takes it again.
        QMutexLocker lock(&logMutex);
        logPath = path;
    }
    write(QStringLiteral("--- start ") + timestamp() + u' ' + QSysInfo::prettyProductName() + QStringLiteral(" Qt ")
          + QString::fromLatin1(qVersion()).section(u' ', 0, 0));
    // A second init only changes the file. Installing again would save messageHandler as its own
    // predecessor, and it would then call itself without end.
    if (!handlersInstalled) {
        handlersInstalled = true;
        previousHandler = qInstallMessageHandler(messageHandler);
        previousTerminate = std::set_terminate(terminateHandler);
    }
}

void AppLog::write(const QString &message)
{
    QMutexLocker lock(&logMutex);
    if (logPath.isEmpty())
        return;
    // Opened and closed for each entry with the lock held, so entries from several threads do not
    // mix. When the file cannot be opened the entry is dropped silently.
    QFile file(logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write((timestamp() + u' ' + message + u'\n').toUtf8());
    file.flush();
}

void AppLog::uncaught(const std::exception_ptr &error)
{
    const QString stack = stackOf(error);
    write(QStringLiteral("Uncaught: ") + describe(error) + (stack.isEmpty() ? QString() : u'\n' + stack));
}

QString AppLog::filePath()
{
    QMutexLocker lock(&logMutex);
    return logPath;
}

void AppLog::reset()
{
    if (handlersInstalled) {
        qInstallMessageHandler(previousHandler);
        std::set_terminate(previousTerminate);
        previousHandler = nullptr;
        previousTerminate = nullptr;
        handlersInstalled = false;
    }
    QMutexLocker lock(&logMutex);
    logPath.clear();
}

} // namespace velmora
