#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

// The picture cells of a list card's tile: no cells without thumbnails, one
// cell for one thumbnail (it fills the tile), else four cells, the first
// thumbnails in order and empty texts for the cells without one.
QStringList thumbnailCells(const QStringList &thumbnails);
// The count with " عنوان", then " · " and the owner when there is one.
QString listCountLine(qint64 count, const std::optional<QString> &owner);

// The rules of the user lists' cards and dialogs for QML:
// ListRules.thumbnailCells(…) and so on.
class ListRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QStringList thumbnailCells(const QStringList &thumbnails);
    Q_INVOKABLE static QString countLine(double count, const QString &owner);
    // Whether the user may add a title to a list; a guest gets the toast
    // "برای افزودن به لیست ابتدا وارد شوید" instead.
    Q_INVOKABLE static bool mayAddToList();
};

} // namespace velmora
