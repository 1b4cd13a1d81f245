/*
 * Turns the texts the service sends for plans and purchases into what the subscription page shows.
 * A plan keeps its raw texts from fromJson() through the variant map, while labels are derived
 * separately: toman() builds on amount(), and months() and purchaseStatus() map one text each.
 * planCardWidth() divides by the column count that planColumns() keeps at one or more. RowsModel
 * hands finished rows to a view by role.
 */
#include "pages/account/vip.h"

#include "core/json/coercion.h"
#include "ui/furniture.h"

#include <algorithm>
#include <cmath>

namespace velmora {

Plan Plan::fromJson(const Json &json)
{
    Plan p;
    const auto text = [&](const char *key) { return str(field(json, key)); };
    p.id = text("ID").value_or(QString());
    p.name = text("name").value_or(QString());
    p.time = text("time").value_or(QStringLiteral("0"));
    p.price = text("price").value_or(QStringLiteral("0"));
    // Without a discount the list price is the price to pay: a price of "200" alone gives "200" in
    // both fields.
    p.discountPrice = text("discount_price").value_or(text("price").value_or(QStringLiteral("0")));
    p.special = text("special") == QStringLiteral("1");
    return p;
}

QVariantMap Plan::toVariant() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("time"), time},
            {QStringLiteral("price"), price},
            {QStringLiteral("discountPrice"), discountPrice},
            {QStringLiteral("special"), special}};
}

// Reads the keys toVariant() writes, so the two must change together. An absent time or price
// keeps the "0" of a new Plan instead of turning into an empty text.
Plan Plan::fromVariant(const QVariantMap &map)
{
    Plan p;
    p.id = map.value(QStringLiteral("id")).toString();
    p.name = map.value(QStringLiteral("name")).toString();
    p.time = map.value(QStringLiteral("time"), p.time).toString();
    p.price = map.value(QStringLiteral("price"), p.price).toString();
    p.discountPrice = map.value(QStringLiteral("discountPrice"), p.discountPrice).toString();
    p.special = map.value(QStringLiteral("special")).toBool();
    return p;
}

QString valueText(const Json &value)
{
    return str(value).value_or(QString());
}

double amount(const QString &text)
{
    QString plain = text;
    plain.remove(u',');
    // Only a plain decimal number reads: digits with one optional point and sign.
    bool seenDigit = false, seenPoint = false;
    // A sign counts at the first position and a point once, so "1,250.5" reads as 1250.5 while
    // "1e5", "1.2.3" and "12-3" give 0.
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar c = plain.at(i);
        if (c >= u'0' && c <= u'9')
            seenDigit = true;
        else if (c == u'.' && !seenPoint)
            seenPoint = true;
        else if (!(i == 0 && (c == u'-' || c == u'+')))
            return 0;
    }
    if (!seenDigit)
        return 0;
    const double value = plain.toDouble();
    return std::isfinite(value) ? value : 0;
}

QString toman(const QString &text)
{
    QString digits = text;
    digits.remove(u',').remove(u'.');
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return text;
    const double value = amount(text);
    // Beyond what a whole number holds the service's text is shown as it is.
    if (value >= 9e18)
        return text;
    const auto whole = qint64(std::round(value));
    // A small fraction is not free: "0.4" rounds to 0 but its value is not 0, so it reads as 0
    // with the currency.
    if (whole == 0 && value == 0)
        return QStringLiteral("رایگان");
    return formatCount(whole) + QStringLiteral(" تومان");
}

// Picks the unit by range: days below 28, months up to 359, then years. "90" gives 90/31 = 2.9, so
// 3 months; "360" gives 0.99, so 1 year. A text that is not a whole number counts as 0 days.
QString months(const QString &days)
{
    bool ok = false;
    qint64 d = days.toLongLong(&ok);
    if (!ok)
        d = 0;
    if (d >= 360)
        return QString::number(std::llround(double(d) / 365)) + QStringLiteral(" ساله");
    if (d < 28)
        return QString::number(d) + QStringLiteral(" روزه");
    return QString::number(std::llround(double(d) / 31)) + QStringLiteral(" ماهه");
}

PurchaseStatus purchaseStatus(const QString &status)
{
    if (status == u"success")
        return {QStringLiteral("موفق"), QColor::fromRgba(0xFF30D158)};
    if (status == u"pending")
        return {QStringLiteral("در انتظار پرداخت"), QColor::fromRgba(0xFFFF9800)};
    if (status == u"failed")
        return {QStringLiteral("ناموفق"), QColor::fromRgba(0xFFF04438)};
    return {status, QColor()};
}

QString vipHeaderLine(const std::optional<UserInfo> &user)
{
    if (!user || !user->vipUser())
        return QStringLiteral(
            "تماشای آنلاین و دانلود همه فیلم‌ها و سریال‌ها با بالاترین کیفیت");
    QString line = QStringLiteral("اشتراک شما فعال است");
    if (const auto info = user->vipInfo())
        if (const auto expire = info->expire(); expire && !expire->isEmpty())
            line += QStringLiteral(" (تا ") + *expire + QStringLiteral(")");
    return line + QStringLiteral(". با خرید دوباره، زمان آن تمدید می‌شود.");
}

int planColumns(double width, int plans)
{
    // The upper bound is at least 1 because std::clamp needs its low bound not above the high one;
    // with no plans the result is 1.
    return std::clamp(autoFillColumns(width, 210, 16), 1, std::max(1, plans));
}

double planCardWidth(double width, int columns)
{
    // The gaps lie between the cards, one fewer than the columns: 692 px in 3 columns is (692 -
    // 32) / 3 = 220.
    return (width - (columns - 1) * 16.0) / columns;
}

RowsModel::RowsModel(QList<QByteArray> roles, QObject *parent)
    : QAbstractListModel(parent), roles_(std::move(roles)) { }

void RowsModel::setRows(QList<QVariantMap> rows)
{
    const int before = count();
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    // Emitted after the reset, so a listener reads the new rows; a swap of equally many rows is
    // told by the reset alone.
    if (before != count())
        emit countChanged();
}

int RowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant RowsModel::data(const QModelIndex &index, int role) const
{
    // Undoes the numbering of roleNames(), where UserRole + 1 is the first role. Built-in roles
    // such as DisplayRole come out negative and get an empty value.
    const int r = role - Qt::UserRole - 1;
    if (!index.isValid() || index.row() >= count() || r < 0 || r >= roles_.size())
        return {};
    return rows_.at(index.row()).value(QString::fromLatin1(roles_.at(r)));
}

QHash<int, QByteArray> RowsModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < roles_.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, roles_.at(i));
    return names;
}

} // namespace velmora
