#pragma once
// No QML warning passes a test: a message handler (and, for the engines a
// test makes, the engine's own warnings) that turns every warning of QML into
// a failure of the running test function.
//
// A QML warning is a warning or worse whose category is QML's ("qml", "js",
// "qt.qml…") or whose text names a QML file ("qrc:/…", "….qml:LINE") or has
// the marks of a failed binding or script (ReferenceError, TypeError,
// "Cannot open", "Binding loop", "Unable to assign"). A few texts the toolkit
// prints on its own are let through (toolkitNoise in qmlwarnings.cpp, each
// with its reason).

#include <QMessageLogContext>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

class QQmlEngine;

namespace velmora::testing {

// Whether a message is a QML warning that fails a test (the allow-list
// already applied).
bool isQmlWarning(QtMsgType type, const QMessageLogContext &context, const QString &message);
// The same for a line of a client's "log.txt" ("QtWarning: …"), which keeps
// the text only.
bool isQmlWarningLogLine(const QString &line);
// The QML warnings among the lines of a client's log.
QStringList qmlWarningsInLog(const QString &logText);

// Installs the message handler on top of the one in force (QTest's, the
// log's), once: call it from initTestCase, after the test's own handlers.
// Each QML warning is passed on and fails the current test function; one
// outside any test function fails the program when it ends.
void failOnQmlWarnings();
// Also fails on the warnings the engine reports of itself (binding loops,
// script errors, files that cannot be opened), which reach no message
// handler while the engine prints nothing; and installs the handler.
void failOnQmlWarnings(QQmlEngine *engine);

// A warning the test means to cause: let through (once each) while it is
// expected. Cleared by clearExpectedQmlWarnings.
void expectQmlWarning(const QRegularExpression &pattern);
void clearExpectedQmlWarnings();

// Whether seen warnings fail the test function at once (the default) or are
// only collected, for a test that reports them itself (takeQmlWarnings).
void setQmlWarningsFailAtOnce(bool failAtOnce);
// The QML warnings seen since the last call.
QStringList takeQmlWarnings();

} // namespace velmora::testing
