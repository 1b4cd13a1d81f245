#pragma once

#include "core/base/json.h"
#include "core/json/models.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

// One subscription plan as the service sells it; every field is the text
// the service sent (read leniently), so a plan passes to the checkout
// unchanged.
struct Plan
{
    QString id; // "ID", "" when absent
    QString name; // "name", ""
    QString time = QStringLiteral("0"); // "time": days
    QString price = QStringLiteral("0"); // list price
    QString discountPrice = QStringLiteral("0"); // "discount_price", else "price": the price to pay
    bool special = false; // "special" reads "1" (the number 1 counts, true does not)

    static Plan fromJson(const Json &json);
    QVariantMap toVariant() const;
    static Plan fromVariant(const QVariantMap &map);
    friend bool operator==(const Plan &, const Plan &) = default;
};

// A JSON value as text, the empty text when it is missing or not a text,
// a number or true.
QString valueText(const Json &value);
// The amount of a price text: "," removed, read as a decimal number ("."
// is the decimal point); 0 when it does not read.
double amount(const QString &text);
// The price as shown: "150,000 تومان", "رایگان" for nothing, and a text
// that holds anything but digits, "," and "." as it came.
QString toman(const QString &text);
inline QString toman(const Json &value)
{
    return toman(valueText(value));
}
// The duration label of a day count: "7 روزه", "3 ماهه", "1 ساله".
QString months(const QString &days);

// How a purchase's status reads and its colour (invalid: the text role).
struct PurchaseStatus
{
    QString label;
    QColor color;
};
PurchaseStatus purchaseStatus(const QString &status);

// The line under the subscription page's title for the user (or a guest).
QString vipHeaderLine(const std::optional<UserInfo> &user);

// The plan grid: columns for the width (at least 210 px a card, 16 px
// apart), never more than the plans; and the width of one card.
int planColumns(double width, int plans);
double planCardWidth(double width, int columns);

// A list of rows for a view, each a map of its roles' values.
class RowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the page states")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    RowsModel(QList<QByteArray> roles, QObject *parent = nullptr);

    void setRows(QList<QVariantMap> rows);
    const QList<QVariantMap> &rows() const { return rows_; }
    int count() const { return int(rows_.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<QByteArray> roles_;
    QList<QVariantMap> rows_;
};

} // namespace velmora
