// Handing addresses over to other programs, on a fake system that starts
// nothing: the registered browser commands and the addresses given to
// openExternal and openInApp, and the Windows command lines made of them.
#include "fuzzsupport.h"

#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/system/externalapps.h"
#include "win32api.h"

#include <QSet>

using namespace velmora;

namespace {

// The pretended system that the hooks read: its registered commands, existing files and
// environment variables.
struct Fake
{
    QStringList commands;
    QSet<QString> files;
    QMap<QString, QString> env;
    int starts = 0;
};

// One shared instance lets the hooks, which capture nothing, see what the current input has set
// up.
Fake &fake()
{
    static Fake f;
    return f;
}

bool isWebAddress(const QString &url)
{
    return url.startsWith(u"http://", Qt::CaseInsensitive) || url.startsWith(u"https://", Qt::CaseInsensitive);
}

} // namespace

// The hooks are installed once per process but look up fake() at each call, so they follow the
// state that each input sets.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::startApplication();
    ExternalSystem &system = externalSystem();
    system.registeredCommands = [] { return fake().commands; };
    system.fileExists = [](const QString &path) { return fake().files.contains(path); };
    system.environment = [](const QString &name) -> std::optional<QString> {
        const auto it = fake().env.constFind(name);
        // A variable that is not set gives nullopt, which stays distinct from one set to an empty
        // text.
        return it == fake().env.cend() ? std::nullopt : std::optional<QString>(*it);
    };
    // Nothing is ever started: each start is checked and counted.
    system.launchCommand = [](const QString &executable, const QString &arguments, const QString &url) {
        if (!isWebAddress(url))
            fuzzing::fail("a browser got something other than a web address");
        (void)win32::fillArguments(arguments.toStdWString(), url.toStdWString());
        (void)executable;
        ++fake().starts;
        return true;
    };
    system.startProcess = [](const QString &executable, const QStringList &arguments) {
        // The empty check must come first, since last() needs a non-empty list. The address is
        // expected as the final argument.
        if (arguments.isEmpty() || !isWebAddress(arguments.last()))
            fuzzing::fail("a program got something other than a web address");
        for (const QString &argument : arguments)
            if (hasControlCharacter(argument))
                fuzzing::fail("a program got a control character in an argument");
        std::vector<std::wstring> wide;
        for (const QString &argument : arguments)
            wide.push_back(argument.toStdWString());
        (void)win32::buildCommandLine(executable.toStdWString(), wide);
        ++fake().starts;
        return true;
    };
    system.shellOpen = [](const QString &target) {
        if (!isWebAddress(target))
            fuzzing::fail("the shell got something other than a web address");
        ++fake().starts;
        // Reports failure where the other two start hooks report success, so callers also meet a
        // shell that refuses.
        return false;
    };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A registered command, an existing file, a program folder, the target
    // and an app id, apart at 0x00.
    const QList<QByteArray> parts = fuzzing::partsOf(data, size, 5);
    Fake &f = fake();
    // Starting from a fresh state keeps one input from affecting the next, so a failure can be
    // repeated from its input alone.
    f = Fake();
    const QString command = QString::fromUtf8(parts[0]);
    f.commands = {command};
    // The lookup is an exact match, so a program counts as present just when its path equals this
    // text.
    f.files = {QString::fromUtf8(parts[1])};
    f.env = {{QStringLiteral("ProgramFiles"), QString::fromUtf8(parts[2])},
             {QStringLiteral("LOCALAPPDATA"), QString::fromUtf8(parts[2])}};
    const QString target = QString::fromUtf8(parts[3]);

    if (const auto split = splitCommand(command)) {
        (void)_expandEnv(split->first);
        (void)win32::fillArguments(split->second.toStdWString(), target.toStdWString());
    }
    (void)_isWebAddress(target);
    (void)_knownBrowsers();
    const bool opened = velmora::waitFor(openExternal(target));
    // The hooks check what each start receives; this checks the reported result, so a success
    // claimed for a refused target is caught too.
    if (opened && !_isWebAddress(target))
        fuzzing::fail("something other than a web address was opened");

    // An AppError is an accepted outcome for odd input. An exception of another type would escape
    // and end the run as a finding.
    try {
        velmora::waitFor(openInApp(QString::fromUtf8(parts[4]), target));
    } catch (const AppError &) { }
    (void)win32::quoteArgument(target.toStdWString());
    return 0;
}
