#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// Right-to-left base direction for texts of the frame, the pages and the
// dialogs. Qt lays a paragraph out in the direction of its first strong
// character, so "Velmora موقتا در دسترس نیست" would run left to right; a
// right-to-left mark in front makes every such line start at the right.
// A line without a right-to-left letter ("My picks", "Great film!") starts
// at the right too, and keeps its own reading order inside: it is embedded
// left to right (U+202A … U+202C) after the mark, so its closing "!" stays
// at its end.
// Each line of a text is marked so.
// Also sets every run of digits joined by separators ("2027-01-15",
// "10:30", "1403/02/11") left to right, between left-to-right marks: after
// Persian letters such a run would otherwise read backwards ("15-01-2027").
QString rtlText(const QString &text);
// Only the marking of the number runs.
QString isolateNumberRuns(const QString &text);

// A left-to-right run inside a right-to-left line (a date, a size, a file
// name, a version), isolated between U+2066 and U+2069 so that the line's
// direction cannot reorder its parts: "2027-01-15" stays so after a Persian
// word, where its digits would otherwise count as Arabic numbers and its
// hyphens as neutrals ("15-01-2027"). An empty text stays empty.
QString ltrIsolated(const QString &text);

class Rtl : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // The text with a right-to-left base direction (see rtlText).
    Q_INVOKABLE static QString text(const QString &value) { return rtlText(value); }
    // A left-to-right run for a right-to-left line (see ltrIsolated).
    Q_INVOKABLE static QString ltr(const QString &value) { return ltrIsolated(value); }
};

} // namespace velmora
