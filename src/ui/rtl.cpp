#include "ui/rtl.h"

#include <QRegularExpression>

namespace velmora {

QString isolateNumberRuns(const QString &text)
{
    // Digits joined by separators: dates, times, versions, scores.
    static const QRegularExpression run(QStringLiteral("[0-9]+(?:[-/:.,][0-9]+)+"));
    // Left-to-right marks on both sides: the digits then follow a strong
    // left-to-right character instead of Persian letters, and keep their
    // order (Qt 6.4: the line layout does not treat isolates as such).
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

namespace {

// Whether the line holds a letter written left to right and none written
// right to left.
bool leftToRightOnly(QStringView line)
{
    bool latin = false;
    for (const QChar c : line) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI: return false;
        case QChar::DirL: latin = true; break;
        default: break;
        }
    }
    return latin;
}

QString rtlLine(const QString &line)
{
    constexpr QChar mark(0x200F);
    constexpr QChar embed(0x202A);
    constexpr QChar popEmbed(0x202C);
    if (line.isEmpty() || line.front() == mark)
        return line;
    const QString isolated = isolateNumberRuns(line);
    if (leftToRightOnly(line))
        return QString(mark) + embed + isolated + popEmbed;
    return mark + isolated;
}

} // namespace

QString rtlText(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')))
        return rtlLine(text);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = rtlLine(line);
    return lines.join(QLatin1Char('\n'));
}

QString ltrIsolated(const QString &text)
{
    constexpr QChar isolate(0x2066);
    constexpr QChar popIsolate(0x2069);
    return text.isEmpty() ? text : isolate + text + popIsolate;
}

} // namespace velmora
