#pragma once
// Short media clips made with ffmpeg at test time (nothing is committed).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace velmora::testing {

// Runs ffmpeg with the arguments; false (with its output in *error) when it
// is missing or fails.
inline bool runFfmpeg(const QStringList &arguments, QString *error)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments);
    if (!ffmpeg.waitForStarted(10000)) {
        *error = QStringLiteral("ffmpeg is not installed");
        return false;
    }
    ffmpeg.waitForFinished(120000);
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        *error = QString::fromUtf8(ffmpeg.readAll());
        return false;
    }
    return true;
}

inline bool writeText(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

// A subtitle file of one Persian line over the first seconds.
inline QString srtText(const QString &line, int seconds)
{
    return QStringLiteral("1\n00:00:00,000 --> 00:00:%1,000\n%2\n").arg(seconds, 2, 10, QLatin1Char('0')).arg(line);
}

// A clip of the given seconds and size: the test picture, two audio tracks
// (Persian titled "فارسی", English) and an embedded Persian subtitle.
inline bool makeTwoTrackClip(const QString &path, int seconds, const QString &size, QString *error)
{
    const QString srt = path + QStringLiteral(".embedded.srt");
    if (!writeText(srt, srtText(QStringLiteral("سلام دنیا"), seconds)))
        return false;
    const QString d = QString::number(seconds);
    return runFfmpeg({"-f",
                      "lavfi",
                      "-i",
                      "testsrc=size=" + size + ":rate=25:duration=" + d,
                      "-f",
                      "lavfi",
                      "-i",
                      "sine=frequency=440:duration=" + d,
                      "-f",
                      "lavfi",
                      "-i",
                      "sine=frequency=880:duration=" + d,
                      "-i",
                      srt,
                      "-map",
                      "0:v",
                      "-map",
                      "1:a",
                      "-map",
                      "2:a",
                      "-map",
                      "3:s",
                      "-c:v",
                      "libx264",
                      "-preset",
                      "ultrafast",
                      "-pix_fmt",
                      "yuv420p",
                      "-g",
                      "25",
                      "-c:a",
                      "aac",
                      "-b:a",
                      "32k",
                      "-c:s",
                      "srt",
                      "-metadata:s:a:0",
                      "language=per",
                      "-metadata:s:a:0",
                      "title=فارسی",
                      "-metadata:s:a:1",
                      "language=eng",
                      "-metadata:s:s:0",
                      "language=per",
                      path},
                     error);
}

// A clip with one audio track and no subtitle.
inline bool makePlainClip(const QString &path, int seconds, const QString &size, QString *error)
{
    const QString d = QString::number(seconds);
    return runFfmpeg({"-f",       "lavfi",   "-i",      "testsrc=size=" + size + ":rate=25:duration=" + d,
                      "-f",       "lavfi",   "-i",      "sine=frequency=660:duration=" + d,
                      "-c:v",     "libx264", "-preset", "ultrafast",
                      "-pix_fmt", "yuv420p", "-g",      "25",
                      "-c:a",     "aac",     "-b:a",    "32k",
                      path},
                     error);
}

// A clip of a few frames of the test picture (one frame is a clip of its
// own), without sound.
inline bool makeShortClip(const QString &path, int frames, const QString &size, QString *error)
{
    return runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=25", "-frames:v", QString::number(frames),
                      "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path},
                     error);
}

// A clip of one dark grey picture, without sound: subtitles drawn over it
// are the only bright pixels.
inline bool makeDarkClip(const QString &path, int seconds, const QString &size, QString *error)
{
    return runFfmpeg({"-f", "lavfi", "-i",
                      "color=c=0x282828:size=" + size + ":rate=25:duration=" + QString::number(seconds), "-c:v",
                      "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "25", path},
                     error);
}

// Bytes that no demuxer takes for media.
inline bool makeBrokenFile(const QString &path)
{
    QByteArray junk;
    for (int i = 0; i < 65536; ++i)
        junk.append(char((i * 7919 + 13) % 251));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(junk) == junk.size();
}

} // namespace velmora::testing
