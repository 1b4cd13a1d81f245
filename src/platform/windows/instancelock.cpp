// The Windows instance lock: a named mutex of the session, through the Win32 layer.
#include "platform/instancelock.h"

#include "win32api.h"

namespace velmora::platform {

namespace {

// Owns the mutex handle for as long as the object lives. Destroy it on the thread that took the
// lock, since ReleaseMutex fails on others.
class MutexLock final : public InstanceLock
{
public:
    explicit MutexLock(void *handle) : handle_(handle) { }
    ~MutexLock() override { win32::releaseNamedLock(handle_); }

private:
    void *handle_;
};

} // namespace

std::unique_ptr<InstanceLock> takeInstanceLock(const QString &supportFolder, const QString &key,
                                               InstanceLockResult *result)
{
    Q_UNUSED(supportFolder);
    bool heldElsewhere = false;
    // The "Local\" prefix limits the name to the logon session, so users in separate sessions do
    // not block each other. Different keys give independent locks.
    void *handle = win32::takeNamedLock((QStringLiteral("Local\\Velmora-") + key).toStdWString(), &heldElsewhere);
    if (!handle) {
        *result = heldElsewhere ? InstanceLockResult::HeldElsewhere : InstanceLockResult::Unavailable;
        return nullptr;
    }
    *result = InstanceLockResult::Taken;
    return std::make_unique<MutexLock>(handle);
}

} // namespace velmora::platform
