#include "ui/rtl.h"

#include <QRegularExpression>

namespace velmora {

QString isolateNumberRuns(const QString &text)
{
    // Digits joined by separators: dates, times, versions, scores.
    static const QRegularExpression run(QStringLiteral("[0-9]+(?:[-/:.,][0-9]+)+"));
    // Left-to-right marks on both sides: the digits then follow a strong
    // left-to-right character instead of Persian letters, and keep their
    // order (the toolkit's line layout does not treat isolates as such).
    constexpr QChar mark(0x200E);
    constexpr QChar isolateOpen(0x2066);
    constexpr QChar isolateClose(0x2069);
    QString out;
    qsizetype from = 0;
    auto it = run.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        const qsizetype start = match.capturedStart();
        const qsizetype end = match.capturedEnd();
        // Already marked (here, or as the downloads page's sizes).
        const QChar before = start > 0 ? text.at(start - 1) : QChar();
        const QChar after = end < text.size() ? text.at(end) : QChar();
        if ((before == mark && after == mark) || (before == isolateOpen && after == isolateClose))
            continue;
        // Inside a run isolated as a whole (a version, a size): it reads left
        // to right already.
        const QStringView head = QStringView(text).left(start);
        if (head.count(isolateOpen) > head.count(isolateClose))
            continue;
        out += QStringView(text).mid(from, start - from);
        out += mark;
        out += match.capturedView();
        out += mark;
        from = end;
    }
    if (from == 0)
        return text;
    out += QStringView(text).mid(from);
    return out;
}

QString rtlText(const QString &text)
{
    constexpr QChar mark(0x200F);
    if (text.isEmpty())
        return text;
    const QString isolated = isolateNumberRuns(text);
    if (isolated.front() == mark)
        return isolated;
    return mark + isolated;
}

QString ltrIsolated(const QString &text)
{
    constexpr QChar isolate(0x2066);
    constexpr QChar popIsolate(0x2069);
    return text.isEmpty() ? text : isolate + text + popIsolate;
}

} // namespace velmora
