#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The sign-in page's small rules, apart from its state so that they can be
// tested on their own.

// Surrounding white space removed, Persian digits made ASCII.
QString normalizeDigits(const QString &text);
// "09" and nine ASCII digits, the whole text.
bool isMobileNumber(const QString &text);
// A quick-login code as the service takes it: ASCII letters and digits only,
// upper case.
QString quickLoginCode(const QString &text);

// What the code boxes keep of a typed or pasted text: Persian digits made
// ASCII, every other character dropped, at most `length` digits.
QString codeInputText(const QString &text, int length = 4);
// The box marked while the field has the focus: the one the next digit goes
// to, the last one when all are filled.
int codeInputMarkedBox(int textLength, int length = 4);

// The rules above for the views.
class CodeInputRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static QString filter(const QString &text, int length) { return codeInputText(text, length); }
    Q_INVOKABLE static int markedBox(int textLength, int length) { return codeInputMarkedBox(textLength, length); }
};

} // namespace velmora
