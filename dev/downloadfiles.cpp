#include "downloadfiles.h"

#include <QHash>

namespace velmora::demo {

void installDownloadFiles(testing::FakeService &service, testing::FileServer &files)
{
    files.setResolver([](const QString &path) -> std::optional<testing::ServedFile> {
        if (!path.startsWith(QStringLiteral("/files/")) || path.size() <= 7)
            return std::nullopt;
        testing::ServedFile file;
        file.size = path.contains(QStringLiteral("-1080p")) ? 900ll << 20
            : path.contains(QStringLiteral("-720p"))        ? 450ll << 20
                                                            : 300ll << 20;
        file.seed = qHash(path);
        file.bytesPerSecond = 2 << 20;
        return file;
    });
    service.handOff(QStringLiteral("/files/"),
                    [&files](QTcpSocket *socket, const QByteArray &received) { files.adopt(socket, received); });
}

} // namespace velmora::demo
