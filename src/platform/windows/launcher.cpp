// The Windows back-end of the hand-over to other programs, through the Win32 layer.
#include "platform/launcher.h"

#include "win32api.h"

#include <QDir>

namespace velmora::platform {

namespace {

std::vector<std::wstring> wide(const QStringList &list)
{
    std::vector<std::wstring> out;
    out.reserve(size_t(list.size()));
    for (const QString &s : list)
        out.push_back(s.toStdWString());
    return out;
}

class WindowsLauncher final : public Launcher
{
public:
    // Keeps the order of the Win32 list, best first. The win32:: qualifier matters, as the bare
    // name would call this method again.
    QStringList registeredBrowserCommands() const override
    {
        QStringList out;
        for (const std::wstring &command : win32::registeredBrowserCommands())
            out << QString::fromStdWString(command);
        return out;
    }

    // Only the program path gets backslashes. Arguments pass unchanged, since turning the slashes
    // in a URL would damage it.
    bool startProcess(const QString &executable, const QStringList &arguments) const override
    {
        return win32::startProcess(QDir::toNativeSeparators(executable).toStdWString(), wide(arguments));
    }

    // The url goes in through fillArguments, which does the quoting, so callers must pass it raw
    // and not quoted already.
    bool startCommandLine(const QString &executable, const QString &argumentText, const QString &url) const override
    {
        return win32::startCommandLine(QDir::toNativeSeparators(executable).toStdWString(),
                                       win32::fillArguments(argumentText.toStdWString(), url.toStdWString()));
    }

    bool shellOpen(const QString &target) const override { return win32::shellOpen(target.toStdWString()); }

    // A file to select takes precedence and the folder is then ignored, also when revealing the
    // file fails. Explorer needs backslashes, while Qt paths use forward slashes.
    bool showInFileManager(const QString &folder, const QString &selectFile) const override
    {
        if (!selectFile.isEmpty())
            return win32::revealFile(QDir::toNativeSeparators(selectFile).toStdWString());
        return win32::openFolder(QDir::toNativeSeparators(folder).toStdWString());
    }

    bool fileExists(const QString &path) const override { return win32::fileExists(path.toStdWString()); }

    // An unset variable is absent, whereas one set to nothing is an empty string.
    std::optional<QString> environmentValue(const QString &name) const override
    {
        const auto value = win32::environmentValue(name.toStdWString());
        if (!value)
            return std::nullopt;
        return QString::fromStdWString(*value);
    }
};

} // namespace

std::unique_ptr<Launcher> makeLauncher()
{
    return std::make_unique<WindowsLauncher>();
}

} // namespace velmora::platform
