/*
 * Serves the demo's download links by making small clips look like files of full size.
 * installDownloadFiles() gives the file server a resolver that turns a path into a size, a seed
 * and a padded head, and makes the service pass "/files/" connections on to that server.
 * paddedHead() writes only the clip and the header of the filler, so the filler itself never has
 * to be held in memory here.
 */
#include "downloadfiles.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <map>
#include <memory>

namespace velmora::demo {

namespace {

// Big-endian bytes of a value.
QByteArray bigEndian(quint64 value, int bytes)
{
    // Filled from the last byte back, so bigEndian(1, 4) gives 00 00 00 01. Bits that do not fit
    // are dropped.
    QByteArray out(bytes, '\0');
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        out[i] = char(value & 0xFF);
    return out;
}

} // namespace

QByteArray paddedHead(const QByteArray &clip, bool matroska, qint64 size)
{
    // EBML Void: the id 0xEC and an eight-byte size; MP4: a box of 64-bit
    // size ("largesize") named "free".
    const qint64 header = matroska ? 9 : 16;
    // Counts the filler's own header too, so less than 9 or 16 bytes cannot hold one. A
    // 1,000,000-byte clip in a 300 MiB file leaves 313,572,800.
    const qint64 padding = size - clip.size();
    if (padding < header)
        return {};
    QByteArray head = clip;
    if (matroska) {
        head += char(0xEC);
        // The Void size leaves out its 9 header bytes: 313,572,791 in that example.
        head += char(0x01) + bigEndian(quint64(padding - header), 7);
    } else {
        // A 32-bit size of 1 says that the real size follows the name. Unlike the Void's, it
        // includes the header.
        head += bigEndian(1, 4);
        head += "free";
        head += bigEndian(quint64(padding), 8);
    }
    return head;
}

void installDownloadFiles(testing::FakeService &service, testing::FileServer &files, const QString &mediaFolder)
{
    // The clips, read once: name to bytes.
    auto clips = std::make_shared<std::map<QString, std::shared_ptr<const QByteArray>>>();
    // A file that cannot be opened is remembered as null and not tried again.
    const auto clipNamed = [clips, mediaFolder](const QString &name) -> std::shared_ptr<const QByteArray> {
        if (const auto found = clips->find(name); found != clips->end())
            return found->second;
        QFile file(QDir(mediaFolder).filePath(name));
        std::shared_ptr<const QByteArray> bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = std::make_shared<const QByteArray>(file.readAll());
        (*clips)[name] = bytes;
        return bytes;
    };
    files.setResolver([clipNamed](const QString &path) -> std::optional<testing::ServedFile> {
        // "/files/" is 7 characters long, so a name must follow it.
        if (!path.startsWith(QStringLiteral("/files/")) || path.size() <= 7)
            return std::nullopt;
        const QString name = path.mid(7);
        testing::ServedFile file;
        file.size = name.contains(QStringLiteral("-1080p")) ? 900ll << 20
            : name.contains(QStringLiteral("-720p"))        ? 450ll << 20
                                                            : 300ll << 20;
        // The same path gives the same seed throughout a run.
        file.seed = qHash(path);
        file.bytesPerSecond = 2 << 20;
        const bool mp4 = name.endsWith(QStringLiteral(".mp4"), Qt::CaseInsensitive);
        std::shared_ptr<const QByteArray> clip = clipNamed(name);
        // Subtitles cannot be padded as a container, so even an existing srt is replaced by
        // film.mkv.
        if (!clip || clip->isEmpty() || name.endsWith(QStringLiteral(".srt")))
            clip = clipNamed(mp4 ? QStringLiteral("film-subtitled.mp4") : QStringLiteral("film.mkv"));
        if (clip && !clip->isEmpty()) {
            const QByteArray head = paddedHead(*clip, !mp4, file.size);
            if (!head.isEmpty())
                file.head = std::make_shared<const QByteArray>(head);
        }
        return file;
    });
    // The handler holds files by reference, so the file server must outlive its use by the
    // service.
    service.handOff(QStringLiteral("/files/"),
                    [&files](QTcpSocket *socket, const QByteArray &received) { files.adopt(socket, received); });
}

} // namespace velmora::demo
