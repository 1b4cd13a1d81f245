#pragma once

#include "core/boot/appsettings.h"
#include "core/store/storage.h"
#include "pages/home/homeblocksmodel.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The home page's state: its views from the settings' blocks (each with its
// view's state, HomeBlocksModel), the quick access tiles, and the
// announcement shown once per page when it is due.
class HomePageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractListModel *blocks READ blocks CONSTANT)
    Q_PROPERTY(QVariantList quickTiles READ quickTileList CONSTANT)
    Q_PROPERTY(QVariantMap announcement READ announcementMap CONSTANT)

public:
    explicit HomePageState(QObject *parent = nullptr);

    // The settings shown; the session's when none are set.
    void setSettings(const AppSettings &settings);
    // The store the announcement counts go to; the process-wide one when none is set.
    void setStore(Storage *store) { store_ = store; }

    QAbstractListModel *blocks() { return &blocks_; }
    HomeBlocksModel &blockModel() { return blocks_; }
    QVariantList quickTileList() const;
    QVariantMap announcementMap() const;

    // Columns and tile width of the quick-access grid at a width.
    Q_INVOKABLE int quickColumns(double width) const { return quickGrid(width).columns; }
    Q_INVOKABLE double quickTileWidth(double width) const { return quickGrid(width).tileWidth; }

    // True once, when the announcement is due: the page then shows its dialog.
    Q_INVOKABLE bool takeAnnouncement();
    // The announcement's dialog closed, whichever way: one more closing counted.
    Q_INVOKABLE void announcementClosed();
    // Opens a server link in the browser when it is an http or https address.
    Q_INVOKABLE void openLink(const QString &link) const;

    // The state of the view in a row of the blocks (HomeBlocksModel::stateAt).
    QObject *blockState(int row) { return blocks_.stateAt(row); }
    int keptStates() const { return blocks_.keptStates(); }

private:
    Storage *store() const;

    AppSettings settings_;
    HomeBlocksModel blocks_; // a child: the states it keeps are the page's children too
    QPointer<Storage> store_;
    bool announcementTaken_ = false;
};

} // namespace velmora
