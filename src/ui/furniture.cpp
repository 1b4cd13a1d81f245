#include "ui/furniture.h"

#include "core/json/optionitem.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace velmora {

QString formatCount(qint64 n)
{
    // The magnitude as unsigned, so that the most negative number has one.
    const quint64 magnitude = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    const QString digits = QString::number(magnitude);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (n < 0)
        out += QLatin1Char('-');
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

int autoFillColumns(double width, double minTile, double gap)
{
    constexpr int most = 100;
    const double room = width + gap;
    const double step = minTile + gap;
    if (std::isnan(room) || std::isnan(step))
        return 1;
    if (!(step > 0))
        return room > 0 ? most : 1;
    const double fit = room / step; // NaN (both infinite) fails the tests below
    if (!(fit >= 1))
        return 1;
    if (fit >= most)
        return most;
    return int(std::floor(fit));
}

StatusStyle statusStyle(const QString &status, const AppColors &colors)
{
    // The label is drawn in the colour set's own variant of the accent (the
    // plain accents on their tint fall below 4.5:1 on light surfaces).
    struct Row
    {
        QRgb fill;
        double fillOpacity;
        QColor AppColors::*text;
        const char16_t *label;
    };
    static const QHash<QString, Row> table{
        {QStringLiteral("pending"), {accent::orange, 0.15, &AppColors::orangeText, u"در انتظار پاسخ"}},
        {QStringLiteral("progress"), {accent::orange, 0.15, &AppColors::orangeText, u"در حال بررسی"}},
        {QStringLiteral("answered"), {0x2630D158, 1.0, &AppColors::greenText, u"پاسخ داده شد"}},
        {QStringLiteral("confirmed"), {0x2630D158, 1.0, &AppColors::greenText, u"قرار گرفت"}},
        {QStringLiteral("declined"), {0x26F04438, 1.0, &AppColors::dangerText, u"رد شد"}},
        {QStringLiteral("notvalid"), {0x26F04438, 1.0, &AppColors::dangerText, u"اطلاعات اشتباه است"}},
    };
    static const QHash<QString, QString> neutralLabels{
        {QStringLiteral("closed"), QStringLiteral("بسته شد")},
        {QStringLiteral("admin"), QStringLiteral("مدیریت")},
    };
    const auto row = table.constFind(status);
    if (row == table.constEnd())
        return {neutralLabels.value(status, status), colors.hover, colors.textMuted, true};
    QColor fill = QColor::fromRgba(row->fill);
    if (row->fillOpacity < 1.0)
        fill.setAlphaF(float(row->fillOpacity));
    return {QString::fromUtf16(row->label), fill, colors.*(row->text), false};
}

QString selectBoxText(const QString &label, qint64 value, const QVariantList &options)
{
    if (value == 0)
        return label;
    for (const QVariant &o : options) {
        const OptionItem item = OptionItem::from(o);
        bool ok = false;
        const qint64 v = item.value().toLongLong(&ok);
        if (ok && v == value)
            return item.label();
    }
    return label;
}

QString Furniture::formatCount(double n)
{
    // QML numbers are doubles: whole part toward zero, held to the range
    // of qint64, NaN as 0.
    if (std::isnan(n))
        return velmora::formatCount(0);
    constexpr double top = 9223372036854775808.0; // 2^63
    if (n >= top)
        return velmora::formatCount(std::numeric_limits<qint64>::max());
    if (n <= -top)
        return velmora::formatCount(std::numeric_limits<qint64>::min());
    return velmora::formatCount(qint64(std::trunc(n)));
}

QString Furniture::selectBoxText(const QString &label, double value, const QVariantList &options)
{
    // A value that is not a whole number matches no option.
    if (std::isnan(value) || std::trunc(value) != value || std::abs(value) > 9.0e15)
        return label;
    return velmora::selectBoxText(label, qint64(value), options);
}

} // namespace velmora
