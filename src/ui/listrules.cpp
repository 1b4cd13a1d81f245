/*
 * Works out what the list cards show and whether a title may be added to a list. The ListRules
 * methods adapt QML's values and pass them to the free functions.
 */
#include "ui/listrules.h"

#include "core/boot/seams.h"
#include "core/json/coercion.h"
#include "ui/toastcontroller.h"

namespace velmora {

QStringList thumbnailCells(const QStringList &thumbnails)
{
    if (thumbnails.size() <= 1)
        return thumbnails;
    QStringList cells = thumbnails.mid(0, 4);
    // Two thumbnails give two pictures and two empty cells; six give the first four.
    while (cells.size() < 4)
        cells.append(QString());
    return cells;
}

QString listCountLine(qint64 count, const std::optional<QString> &owner)
{
    QString line = QString::number(count) + QStringLiteral(" عنوان");
    if (owner)
        line += QStringLiteral(" · ") + *owner;
    return line;
}

QStringList ListRules::thumbnailCells(const QStringList &thumbnails)
{
    return velmora::thumbnailCells(thumbnails);
}

QString ListRules::countLine(double count, const QString &owner)
{
    // The count arrives as a double and loses any fraction. A blank owner counts as none, so no
    // separator is left dangling.
    return listCountLine(qint64(count), ecmaTrim(owner).isEmpty() ? std::nullopt : std::optional<QString>(owner));
}

bool ListRules::mayAddToList()
{
    if (sessionLink && sessionLink->isLoggedIn())
        return true;
    toast().show(QStringLiteral("برای افزودن به لیست ابتدا وارد شوید"));
    return false;
}

} // namespace velmora
