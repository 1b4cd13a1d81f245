#include "support/qmlwarnings.h"

#include <QCoreApplication>
#include <QMutex>
#include <QQmlEngine>
#include <QQmlError>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace velmora::testing {

namespace {

// Texts the toolkit prints on its own, whatever the views do. Each is let
// through with its reason; nothing of ours belongs here.
const QList<QRegularExpression> &toolkitNoise()
{
    static const QList<QRegularExpression> noise = {
        // The offscreen platform cannot hand size hints to a window manager;
        // every top-level Qt Quick window says so once.
        QRegularExpression(QStringLiteral("This plugin does not support propagateSizeHints")),
        // The offscreen and Xvfb platforms have no accessibility bridge.
        QRegularExpression(QStringLiteral("^Accessibility: ")),
    };
    return noise;
}

// Marks of a warning that comes from QML whatever its category says.
const QRegularExpression &qmlMarks()
{
    static const QRegularExpression marks(QStringLiteral(
        "qrc:/|\\.qml:\\d|ReferenceError|TypeError|Cannot open|Binding loop|binding loop|Unable to assign|"
        "Cannot assign|is not a type|is not defined|Cannot read property|Cannot call method|"
        // A component a view could not make (its head, foot or delegate).
        "Component is not ready"));
    return marks;
}

bool isQmlCategory(const char *category)
{
    if (!category)
        return false;
    const QByteArray c(category);
    return c == "qml" || c == "js" || c.startsWith("qt.qml");
}

bool isQmlFile(const char *file)
{
    if (!file)
        return false;
    const QByteArray f(file);
    return f.startsWith("qrc:/") || f.endsWith(".qml") || f.endsWith(".js") || f.endsWith(".mjs");
}

bool isNoise(const QString &message)
{
    for (const QRegularExpression &pattern : toolkitNoise())
        if (pattern.match(message).hasMatch())
            return true;
    return false;
}

struct State
{
    QMutex mutex;
    // The handlers this one was put on top of, oldest first. A handler that
    // came in between (the log's) passes its messages back to this one, so
    // each nested call goes one further down the list: no call goes round.
    QList<QtMessageHandler> below;
    bool installed = false;
    bool failAtOnce = true;
    QList<QRegularExpression> expected;
    QStringList seen; // for takeQmlWarnings
    QStringList outside; // seen outside any test function, or on another thread
    QString lastEngineWarning; // reported through the engine's signal, printed next
};

State &state()
{
    static State s;
    return s;
}

// Whether the text was expected (the expectation is used up).
bool takeExpected(const QString &message)
{
    State &s = state();
    for (qsizetype i = 0; i < s.expected.size(); ++i) {
        if (s.expected.at(i).match(message).hasMatch()) {
            s.expected.removeAt(i);
            return true;
        }
    }
    return false;
}

bool onMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void reportOutsideAtExit()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.outside.isEmpty())
        return;
    std::fprintf(stderr, "FAIL: QML warnings outside a test function:\n");
    for (const QString &w : std::as_const(s.outside))
        std::fprintf(stderr, "  %s\n", qPrintable(w));
    std::fflush(stderr);
    std::_Exit(1);
}

// A QML warning seen: collected, and (unless the test collects them itself)
// a failure of the running test function.
void record(const QString &text)
{
    State &s = state();
    bool fail = false;
    {
        QMutexLocker lock(&s.mutex);
        if (takeExpected(text))
            return;
        s.seen << text;
        if (!s.failAtOnce)
            return;
        if (onMainThread() && QTest::currentTestFunction())
            fail = true;
        else
            s.outside << text;
    }
    if (fail) {
        const QByteArray message = "QML warning: " + text.toUtf8();
        QTest::qFail(message.constData(), __FILE__, __LINE__);
    }
}

thread_local int depth = 0;
thread_local bool inside = false;

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    State &s = state();
    QtMessageHandler previous = nullptr;
    bool fromEngineSignal = false;
    const int level = depth;
    {
        QMutexLocker lock(&s.mutex);
        const qsizetype index = s.below.size() - 1 - level;
        if (index >= 0)
            previous = s.below.at(index);
        if (level == 0 && !s.lastEngineWarning.isEmpty() && message.contains(s.lastEngineWarning)) {
            fromEngineSignal = true;
            s.lastEngineWarning.clear();
        }
    }
    ++depth;
    if (previous)
        previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    --depth;
    if (level > 0 || inside || fromEngineSignal || !isQmlWarning(type, context, message))
        return;
    inside = true;
    record(message);
    inside = false;
}

} // namespace

bool isQmlWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return false;
    if (isNoise(message))
        return false;
    return isQmlCategory(context.category) || isQmlFile(context.file) || qmlMarks().match(message).hasMatch();
}

bool isQmlWarningLogLine(const QString &line)
{
    static const QRegularExpression kind(QStringLiteral("\\bQt(Warning|Critical|Fatal): (.*)$"));
    const auto match = kind.match(line);
    if (!match.hasMatch())
        return false;
    const QString message = match.captured(2);
    return !isNoise(message) && qmlMarks().match(message).hasMatch();
}

QStringList qmlWarningsInLog(const QString &logText)
{
    QStringList out;
    for (const QString &line : logText.split(u'\n'))
        if (isQmlWarningLogLine(line))
            out << line;
    return out;
}

void failOnQmlWarnings()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    // Installed again on top when another handler (QTest's, the log's) came
    // in after it; never on itself.
    const QtMessageHandler current = qInstallMessageHandler(handler);
    if (current != handler)
        s.below << current;
    if (!s.installed) {
        s.installed = true;
        qAddPostRoutine(reportOutsideAtExit);
    }
}

void failOnQmlWarnings(QQmlEngine *engine)
{
    failOnQmlWarnings();
    QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError> &warnings) {
        for (const QQmlError &warning : warnings) {
            const QString text = warning.toString();
            if (warning.messageType() == QtDebugMsg || warning.messageType() == QtInfoMsg || isNoise(text))
                continue;
            {
                QMutexLocker lock(&state().mutex);
                state().lastEngineWarning = text;
            }
            record(text);
        }
    });
}

void expectQmlWarning(const QRegularExpression &pattern)
{
    QMutexLocker lock(&state().mutex);
    state().expected << pattern;
}

void clearExpectedQmlWarnings()
{
    QMutexLocker lock(&state().mutex);
    state().expected.clear();
}

void setQmlWarningsFailAtOnce(bool failAtOnce)
{
    QMutexLocker lock(&state().mutex);
    state().failAtOnce = failAtOnce;
}

QStringList takeQmlWarnings()
{
    QMutexLocker lock(&state().mutex);
    QStringList out;
    out.swap(state().seen);
    return out;
}

} // namespace velmora::testing
