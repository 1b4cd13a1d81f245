/*
 * Starts other programs through QProcess as detached processes with an argument list, so no shell
 * reads the texts. The open and show operations, and the registered command text, all end in
 * startProcess.
 */
#include "platform/launcher.h"

#include <QFileInfo>
#include <QProcess>

namespace velmora::platform {

namespace {

class PosixLauncher final : public Launcher
{
public:
    QStringList registeredBrowserCommands() const override
    {
        // The desktop's default browser is reached through shellOpen.
        return {};
    }

    bool startProcess(const QString &executable, const QStringList &arguments) const override
    {
        QProcess process;
        process.setProgram(executable);
        process.setArguments(arguments);
        // The child gets the null device for its three streams, so it neither reads from nor
        // writes to the client's own.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        return process.startDetached();
    }

    bool startCommandLine(const QString &executable, const QString &argumentText, const QString &url) const override
    {
        // The text is split first, so the URL stays one argument.
        QStringList arguments = QProcess::splitCommand(argumentText);
        bool filled = false;
        for (QString &argument : arguments) {
            if (argument.contains(QLatin1String("%1"))) {
                // For example, the text -- "%1" splits into -- and %1, and the second becomes the
                // URL, blanks and quotes included.
                argument.replace(QLatin1String("%1"), url);
                filled = true;
            }
        }
        if (!filled)
            arguments << url;
        return startProcess(executable, arguments);
    }

    // True means that xdg-open was started, not that it could open the target.
    bool shellOpen(const QString &target) const override { return startProcess(QStringLiteral("xdg-open"), {target}); }

    bool showInFileManager(const QString &folder, const QString &selectFile) const override
    {
        Q_UNUSED(selectFile);
        return startProcess(QStringLiteral("xdg-open"), {folder});
    }

    bool fileExists(const QString &path) const override { return !path.isEmpty() && QFileInfo(path).isFile(); }

    std::optional<QString> environmentValue(const QString &name) const override
    {
        const QByteArray key = name.toLocal8Bit();
        // A variable that is set but empty gives an empty string; only an unset one is absent.
        if (!qEnvironmentVariableIsSet(key.constData()))
            return std::nullopt;
        return qEnvironmentVariable(key.constData());
    }
};

} // namespace

std::unique_ptr<Launcher> makeLauncher()
{
    return std::make_unique<PosixLauncher>();
}

} // namespace velmora::platform
