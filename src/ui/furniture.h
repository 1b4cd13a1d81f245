#pragma once

#include "ui/appcolors.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The rules of the page furniture, for the views and the tests.

// n in Latin digits with "," between groups of three, "-" in front of a
// negative number; the most negative number included.
QString formatCount(qint64 n);

// How many tiles of at least minTile fit in width with gap between them:
// floor((width + gap) / (minTile + gap)), at least 1 and at most 100. Any
// input has an answer: an unknown (NaN) width or tile gives 1, an infinite
// width 100, a tile that takes no room as many as are allowed.
int autoFillColumns(double width, double minTile, double gap);

// How a StatusChip paints a status key of the service: fill, text colour and
// label. Keys outside the table show their own text on neutral colours.
struct StatusStyle
{
    Q_GADGET
    QML_VALUE_TYPE(statusStyle)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QColor fill MEMBER fill CONSTANT)
    Q_PROPERTY(QColor textColor MEMBER textColor CONSTANT)
    Q_PROPERTY(bool neutral MEMBER neutral CONSTANT)

public:
    QString label;
    QColor fill;
    QColor textColor;
    bool neutral = true; // the hover fill and the muted text of the colour set

    friend bool operator==(const StatusStyle &, const StatusStyle &) = default;
};
StatusStyle statusStyle(const QString &status, const AppColors &colors);

// What a SelectBox's button shows: the label of the option whose value is
// `value`, else `label` (also for 0, none chosen).
QString selectBoxText(const QString &label, qint64 value, const QVariantList &options);

// The rules above for QML: Furniture.formatCount(n) and so on.
class Furniture : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString formatCount(double n);
    Q_INVOKABLE static int autoFillColumns(double width, double minTile, double gap)
    {
        return velmora::autoFillColumns(width, minTile, gap);
    }
    Q_INVOKABLE static velmora::StatusStyle statusStyle(const QString &status, const velmora::AppColors &colors)
    {
        return velmora::statusStyle(status, colors);
    }
    Q_INVOKABLE static QString selectBoxText(const QString &label, double value, const QVariantList &options);
};

} // namespace velmora

Q_DECLARE_METATYPE(velmora::StatusStyle)
