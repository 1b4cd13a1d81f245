// The posix hold of a downloaded program: a sealed copy in memory (Linux).
#include "platform/installerhold.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velmora::platform {

namespace {

#ifndef Q_OS_LINUX
class PathHold final : public InstallerHold
{
public:
    explicit PathHold(QString path) : path_(std::move(path)) { }
    QString path() const override { return path_; }

private:
    QString path_;
};
#else
class SealedCopy final : public InstallerHold
{
public:
    explicit SealedCopy(int fd) : fd_(fd) { }
    ~SealedCopy() override { ::close(fd_); }
    QString path() const override { return QStringLiteral("/proc/self/fd/%1").arg(fd_); }

private:
    int fd_;
};

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}
#endif

} // namespace

std::unique_ptr<InstallerHold> holdInstaller(const QString &path, QString *error)
{
#ifdef Q_OS_LINUX
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = source.errorString();
        return nullptr;
    }
    // Not closed on exec: the program started from it inherits it.
    const int fd = ::memfd_create("velmora-installer", MFD_ALLOW_SEALING);
    if (fd < 0) {
        *error = lastError();
        return nullptr;
    }
    auto hold = std::make_unique<SealedCopy>(fd);
    for (;;) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty())
            break;
        for (qsizetype at = 0; at < chunk.size();) {
            const ssize_t written = ::write(fd, chunk.constData() + at, size_t(chunk.size() - at));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                *error = lastError();
                return nullptr;
            }
            at += written;
        }
    }
    if (source.error() != QFileDevice::NoError) {
        *error = source.errorString();
        return nullptr;
    }
    // Readable and runnable by this user only, then sealed: no write, no
    // change of size and no removal of the seals from here on.
    if (::fchmod(fd, S_IRUSR | S_IXUSR) != 0
        || ::fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        *error = lastError();
        return nullptr;
    }
    return hold;
#else
    Q_UNUSED(error);
    return std::make_unique<PathHold>(path);
#endif
}

} // namespace velmora::platform
