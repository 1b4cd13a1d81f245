#pragma once
// What the download tests share: a folder, the loopback file server, a
// recording native channel and shrunk time constants.

#include "downloads/downloadmanager.h"

#include "core/base/applog.h"
#include "core/base/tasks.h"
#include "core/system/native.h"
#include "support/fileserver.h"
#include "support/recordingnativechannel.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

namespace velmora::testing {

using namespace std::chrono_literals;

struct DownloadFixture
{
    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<FileServer> server;
    std::shared_ptr<RecordingNativeChannel> channel;

    QString support() const { return tmp->filePath("support"); }
    QString folder() const { return tmp->filePath("files"); }
    QString storePath() const { return QDir(support()).filePath("downloads.json"); }

    void setUp()
    {
        // Any warning of Qt's (a reply failed twice, a signal connected
        // wrongly) fails the test that caused it; but for a page's view
        // closed while it still makes rows ahead, which says so.
        QTest::failOnWarning(
            QRegularExpression(QStringLiteral("^(?!.*items in the process of being created at engine destruction)")));
        tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp->isValid());
        AppLog::init(tmp->path());
        QDir().mkpath(support());
        channel = std::make_shared<RecordingNativeChannel>();
        for (const char *method : {"notify", "setProgress"})
            channel->answer(method, platform::NativeResult::success());
        channel->answer("reveal", platform::NativeResult::success(platform::NativeValue::of(true)));
        Native::setChannel(channel);
        server = std::make_unique<FileServer>();
        QVERIFY(server->listen());
        // Time runs faster: waits of 2^n units, ticks, saves and limits.
        DownloadTiming::backoffUnit = 10ms;
        DownloadTiming::tick = 50ms;
        DownloadTiming::saveEvery = 200ms;
        DownloadTiming::saveDelay = 20ms;
        DownloadTiming::removeDelay = 50ms;
        DownloadTiming::connectTimeout = 3000ms;
        DownloadTiming::headTimeout = 3000ms;
        // Longer than a loaded machine's pause in a throttled body, which
        // would otherwise count as a stall and add a request.
        DownloadTiming::idleTimeout = 3000ms;
        DownloadTiming::subtitleTimeout = 3000ms;
    }

    void tearDown()
    {
        server.reset();
        Native::setChannel(nullptr);
        tmp.reset();
        DownloadTiming::reset();
    }

    ServedFile &serve(const QString &path, qint64 size, quint64 seed = 7)
    {
        ServedFile f;
        f.size = size;
        f.seed = seed;
        server->addFile(path, f);
        return server->file(path);
    }

    static AddDownload request(const QString &id, const QString &url, const QString &fileName = QStringLiteral("Film"))
    {
        AddDownload r;
        r.id = id;
        r.url = url;
        r.fileName = fileName;
        r.title = QStringLiteral("فیلم ") + id;
        r.postId = 5;
        return r;
    }

    // Whether the file holds exactly the generator's bytes.
    static bool sameBytes(const QString &path, quint64 seed, qint64 size)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.size() != size)
            return false;
        for (qint64 at = 0; at < size; at += 1 << 20) {
            const qint64 n = std::min<qint64>(1 << 20, size - at);
            if (f.read(n) != FileServer::content(seed, at, n))
                return false;
        }
        return true;
    }

    // The native calls of a method, in order, as texts ("setProgress 40").
    QStringList calls(const std::string &method) const
    {
        QStringList out;
        for (const auto &call : channel->calls()) {
            if (call.method != method)
                continue;
            const auto &a = call.argument;
            QString text;
            if (a.type == platform::NativeValue::Type::Integer)
                text = QString::number(a.integer);
            else if (a.type == platform::NativeValue::Type::Text)
                text = QString::fromStdString(a.text);
            else if (a.type == platform::NativeValue::Type::Map) {
                for (const auto &[k, v] : a.map)
                    text += QString::fromStdString(k) + u'=' + QString::fromStdString(v.text) + u';';
            }
            out << text;
        }
        return out;
    }
};

inline Json readJsonFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Json();
    return Json::parse(f.readAll().toStdString(), nullptr, false);
}

} // namespace velmora::testing
