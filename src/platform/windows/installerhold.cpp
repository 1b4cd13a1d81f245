// The Windows hold of a downloaded program: the file kept open, denying
// write and delete sharing, through the Win32 layer.
#include "platform/installerhold.h"

#include "win32api.h"

namespace velmora::platform {

namespace {

class HeldFile final : public InstallerHold
{
public:
    HeldFile(QString path, void *handle) : path_(std::move(path)), handle_(handle) { }
    ~HeldFile() override { win32::releaseFile(handle_); }
    QString path() const override { return path_; }

private:
    QString path_;
    void *handle_;
};

} // namespace

std::unique_ptr<InstallerHold> holdInstaller(const QString &path, QString *error)
{
    void *handle = win32::holdFile(path.toStdWString());
    if (!handle) {
        *error = QStringLiteral("cannot hold the file open");
        return nullptr;
    }
    return std::make_unique<HeldFile>(path, handle);
}

} // namespace velmora::platform
