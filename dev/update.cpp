#include "update.h"

#include <QFile>
#include <QStringList>

#include <chrono>

namespace velmora::demo {

using testing::FakeRequest;
using testing::FakeResponse;
using namespace std::chrono_literals;

namespace {

const QString installerPath = QStringLiteral("/downloads/Velmora-setup.exe");
const QString sitePath = QStringLiteral("/download");

// A file that cannot be opened gives the same empty array as an empty file, so callers cannot tell
// the two apart.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The body in HTTP chunks, so that the answer carries no length.
QByteArray chunked(const QByteArray &body, qsizetype piece)
{
    QByteArray out;
    // The piece must be above zero, or the position would not advance. A body of 2500 bytes with a
    // piece of 1024 gives chunks of 1024, 1024 and 452 bytes, whose sizes are written in
    // hexadecimal as 400, 400 and 1c4.
    for (qsizetype at = 0; at < body.size(); at += piece) {
        const QByteArray part = body.mid(at, piece);
        out += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
    }
    // The zero-size chunk ends the body, so an empty body still makes a complete answer.
    return out + "0\r\n\r\n";
}

} // namespace

// Another text leaves the mode as it was. No text selects Off, which is just the starting value.
bool UpdateDemo::setMode(const QString &text)
{
    if (text == u"optional")
        mode = Mode::Optional;
    else if (text == u"required")
        mode = Mode::Required;
    else
        return false;
    return true;
}

bool UpdateDemo::setAnswer(const QString &text)
{
    // The index found here is cast straight to Answer, so this list must keep the order of the
    // enum: "slow" is at index 3 and becomes Answer::Slow.
    static const QStringList names{"offer", "none", "error", "slow", "bad-signature", "no-length"};
    const qsizetype at = names.indexOf(text);
    if (at < 0)
        return false;
    answer = Answer(at);
    return true;
}

QString offeredVersion()
{
    // The version the stand-in's signature names (the next minor one).
    return QStringLiteral(VELMORA_DEMO_UPDATE_VERSION);
}

QByteArray standInBytes()
{
    return readFile(QStringLiteral(VELMORA_INSTALLER_STANDIN));
}

QString standInSignature()
{
    return QString::fromLatin1(readFile(QStringLiteral(VELMORA_INSTALLER_STANDIN ".minisig")).toBase64());
}

void applyUpdateSettings(Json &settings, const UpdateDemo &demo, const QString &base)
{
    const std::string version = offeredVersion().toStdString();
    const std::string site = (base + sitePath).toStdString();
    // With Mode::Off neither branch runs and the settings stay untouched.
    if (demo.mode == UpdateDemo::Mode::Optional) {
        settings["optionalUpdate"] = true;
        settings["optionalUpdateVersion"] = version;
        settings["optionalUpdateTitle"] = "نسخه جدید ولمورا";
        settings["optionalUpdateContent"] = "پخش روان‌تر و جستجوی پیشرفته";
        settings["optionalUpdateUrl"] = site;
    } else if (demo.mode == UpdateDemo::Mode::Required) {
        settings["minVersion"] = version;
        settings["tmpDownMessageTitle"] = "نسخه جدید لازم است";
        settings["tmpDownMessageContent"] = "برای ادامه، نسخه جدید برنامه را نصب کنید.";
        settings["tempMessageUrl"] = site;
    }
}

void installUpdateRoutes(testing::FakeService &service, const QString &base, const QString &feedPath,
                         const UpdateDemo &demo)
{
    if (demo.mode == UpdateDemo::Mode::Off) {
        service.route(feedPath, [](const FakeRequest &) { return FakeResponse::empty(204); });
        return;
    }
    const Json feed{
        {"version", "v" + offeredVersion().toStdString()},
        {"notes",
         "در این نسخه:\n"
         "• پخش زیرنویس‌ها روان‌تر شد\n"
         "• جستجوی پیشرفته با فیلتر کشور و سال انتشار\n"
         "IMDb امتیاز در کارت‌ها نشان داده می‌شود\n"
         "• رفع چند مشکل در دانلود <b>بدون</b> قطع شدن"},
        {"platforms",
         {{"windows-x86_64",
           {{"url", (base + installerPath).toStdString()}, {"signature", standInSignature().toStdString()}}}}},
    };
    // Copied out because the handlers may run after the caller's demo is gone.
    const UpdateDemo::Answer answer = demo.answer;
    service.route(feedPath, [feed, answer](const FakeRequest &) {
        switch (answer) {
        case UpdateDemo::Answer::None: return FakeResponse::empty(204);
        case UpdateDemo::Answer::Error: return FakeResponse::json(Json{{"message", "feed unavailable"}}, 500);
        case UpdateDemo::Answer::Slow: {
            FakeResponse r = FakeResponse::json(feed);
            r.headDelay = 12s;
            return r;
        }
        // Also covers BadSignature and NoLength: their feed is the plain offer, and the difference
        // shows in the installer download.
        default: return FakeResponse::json(feed);
        }
    });

    QByteArray installer = standInBytes();
    if (answer == UpdateDemo::Answer::BadSignature)
        installer.append('\n'); // no longer the file that was signed
    service.route(installerPath, [installer, answer](const FakeRequest &) {
        FakeResponse r;
        r.headers.append({QByteArray("Content-Type"), QByteArray("application/octet-stream")});
        // Slow enough to watch the progress: about 40 pieces over 3 s.
        const qsizetype piece = std::max<qsizetype>(1024, installer.size() / 40);
        // The lower bound of 1024 keeps piece above zero for a tiny or empty installer, which
        // chunked relies on. With 4,000,000 bytes a piece is 100,000, so 40 pieces at 75 ms take 3
        // s.
        if (answer == UpdateDemo::Answer::NoLength) {
            r.headers.append({QByteArray("Transfer-Encoding"), QByteArray("chunked")});
            r.body = chunked(installer, piece);
            // Worked out from the framed body, which is longer than the installer because of the
            // size lines. Adding 1 keeps the value above zero even when the body is just the
            // 5-byte end mark.
            r.chunkBytes = int(r.body.size() / 40) + 1;
        } else {
            r.body = installer;
            r.chunkBytes = int(piece);
        }
        r.chunkDelay = 75ms;
        return r;
    });
    service.route(sitePath, [](const FakeRequest &) {
        return FakeResponse::html("<!doctype html><meta charset=utf-8><title>Velmora</title>"
                                  "<p>Velmora demo download page</p>",
                                  200);
    });
}

} // namespace velmora::demo
