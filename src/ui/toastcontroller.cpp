/*
 * Keeps the list of toasts and reports each change as model rows, so that a view can follow it.
 * show() appends a toast and starts a timer that calls remove() with its id. All callers share the
 * controller that toast() makes on first use, and create() gives QML the same one.
 */
#include "ui/toastcontroller.h"

#include <QJSEngine>
#include <QPointer>
#include <QTimer>

namespace velmora {

ToastController::ToastController(QObject *parent) : QAbstractListModel(parent) { }

ToastController &toast()
{
    static ToastController *controller = new ToastController(nullptr);
    return *controller;
}

ToastController *ToastController::create(QQmlEngine *, QJSEngine *)
{
    ToastController *c = &toast();
    QJSEngine::setObjectOwnership(c, QJSEngine::CppOwnership);
    return c;
}

void ToastController::show(const QString &text)
{
    // The timer keeps the id because rows shift: when the first of three toasts leaves, the one at
    // row 2 moves to row 1.
    const int id = nextId_++;
    // Makes room first, so the list never exceeds the limit: a fourth toast drops row 0 and enters
    // at row 2.
    if (items_.size() >= maxOnScreen) {
        beginRemoveRows({}, 0, 0);
        items_.removeFirst();
        endRemoveRows();
    }
    const int row = int(items_.size());
    beginInsertRows({}, row, row);
    items_.append(Toast{id, text});
    endInsertRows();
    emit countChanged();
    emit itemsChanged();
    // Timers are not cancelled when a toast leaves early; the late remove() then finds no such id.
    // A new lifetime applies only to toasts shown after it is set.
    QTimer::singleShot(lifetimeMs_, this, [this, id] { remove(id); });
}

void ToastController::remove(int id)
{
    for (qsizetype i = 0; i < items_.size(); ++i) {
        if (items_[i].id == id) {
            beginRemoveRows({}, int(i), int(i));
            items_.removeAt(i);
            endRemoveRows();
            emit countChanged();
            break;
        }
    }
    emit itemsChanged();
}

void ToastController::clear()
{
    if (items_.isEmpty())
        return;
    beginResetModel();
    items_.clear();
    endResetModel();
    emit countChanged();
    emit itemsChanged();
}

void ToastController::setLifetimeMs(int ms)
{
    if (ms == lifetimeMs_)
        return;
    lifetimeMs_ = ms;
    emit lifetimeMsChanged();
}

int ToastController::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a toast, which has no children.
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant ToastController::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= items_.size())
        return {};
    const Toast &t = items_[index.row()];
    switch (role) {
    case IdRole: return t.id;
    case TextRole:
    case Qt::DisplayRole: return t.text;
    default: return {};
    }
}

QHash<int, QByteArray> ToastController::roleNames() const
{
    return {{IdRole, "toastId"}, {TextRole, "text"}};
}

} // namespace velmora
