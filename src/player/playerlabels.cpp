/*
 * Turns player values into display text and supplies the fixed speed, scale and colour choices,
 * keeping no state between calls.
 */
#include "player/playerlabels.h"

#include "core/base/tasks.h"
#include "platform/displayawake.h"

#include <algorithm>

namespace velmora {

QString formatTime(std::chrono::microseconds duration)
{
    // Drops the fraction of a second and raises negative durations to 0, which reads 0:00.
    const qint64 s = std::max<qint64>(0, duration.count() / 1'000'000);
    const qint64 h = s / 3600;
    const qint64 m = (s % 3600) / 60;
    const qint64 sec = s % 60;
    const QString ss = QStringLiteral("%1").arg(sec, 2, 10, QLatin1Char('0'));
    // Minutes are padded only after an hour: 65 s gives 1:05, 3605 s gives 1:00:05.
    if (h == 0)
        return QString::number(m) + u':' + ss;
    return QString::number(h) + u':' + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')) + u':' + ss;
}

PlayerLabels::PlayerLabels(QObject *parent) : QObject(parent) { }

QVariantList PlayerLabels::speeds()
{
    return {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0};
}

QVariantList PlayerLabels::scales()
{
    return {0.7, 0.85, 1.0, 1.15, 1.3, 1.5};
}

QVariantList PlayerLabels::colors()
{
    auto entry = [](const char *name, const char *value) {
        return QVariantMap{{QStringLiteral("name"), QString::fromUtf8(name)},
                           {QStringLiteral("value"), QString::fromLatin1(value)}};
    };
    return {entry("سفید", "#FFFFFF"), entry("زرد", "#FFE600"), entry("آبی", "#7CE7FF"), entry("سبز", "#A6FF8A")};
}

QString PlayerLabels::formatTime(double microseconds)
{
    // The qualifier is needed: unqualified, the name would find this method, not the free
    // function.
    return velmora::formatTime(std::chrono::microseconds(qint64(microseconds)));
}

QString PlayerLabels::speedLabel(double speed)
{
    // Exact comparison works for the 1.0 in speeds(), which a double holds exactly.
    if (speed == 1.0)
        return QStringLiteral("عادی");
    return fractionText(speed) + u'x';
}

QString PlayerLabels::scaleLabel(double scale)
{
    // Rounds because 1.15 * 100 falls just under 115 and truncation would give 114.
    return QString::number(std::llround(scale * 100));
}

QString PlayerLabels::delayLabel(double delay)
{
    // Zero gets no plus sign.
    return (delay > 0 ? QStringLiteral("+") : QString()) + fractionText(delay) + u's';
}

bool PlayerLabels::subtitlesOff(const QString &subtitleId)
{
    // An empty id counts as off too.
    return subtitleId.isEmpty() || subtitleId == u"no" || subtitleId == u"false";
}

} // namespace velmora
