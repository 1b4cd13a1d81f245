// The posix instance lock: a lock file in the support folder.
#include "platform/instancelock.h"

#include <QDir>
#include <QLockFile>

namespace velmora::platform {

namespace {

class FileLock final : public InstanceLock
{
public:
    explicit FileLock(const QString &path) : file(path)
    {
        // Only a lock whose process has ended is taken over, however old.
        file.setStaleLockTime(0);
    }
    QLockFile file;
};

} // namespace

std::unique_ptr<InstanceLock> takeInstanceLock(const QString &supportFolder, const QString &key,
                                               InstanceLockResult *result)
{
    Q_UNUSED(key);
    auto lock = std::make_unique<FileLock>(QDir(supportFolder).filePath(QStringLiteral("instance.lock")));
    if (lock->file.tryLock(0)) {
        *result = InstanceLockResult::Taken;
        return lock;
    }
    *result = lock->file.error() == QLockFile::LockFailedError ? InstanceLockResult::HeldElsewhere
                                                               : InstanceLockResult::Unavailable;
    return nullptr;
}

} // namespace velmora::platform
