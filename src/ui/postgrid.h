#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "ui/gridrows.h"
#include "ui/gridrules.h"

namespace velmora {

class PagedList;
class Post;

// The cells of a poster grid over a paged list of posts (PostGridView's
// state): one cell per post, then placeholder cells while a page loads (6
// after items, 18 before the first page). The roles are those of a post list
// (postroles) and "placeholder"; a placeholder cell reads as an empty post.
// The mode says what the grid shows instead when there are no cells. The
// grid's list view shows the posts through `rows` and the placeholders in
// its footer.
class PostGridModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // The PagedList of posts (a PostList); any other object counts as none.
    Q_PROPERTY(QObject *list READ list WRITE setList NOTIFY listChanged)
    Q_PROPERTY(Mode mode READ mode NOTIFY stateChanged)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY stateChanged)
    Q_PROPERTY(int placeholders READ placeholders NOTIFY stateChanged)
    Q_PROPERTY(int cellCount READ cellCount NOTIFY stateChanged)
    // A later page failed: the retry button under the cells.
    Q_PROPERTY(bool showsRetry READ showsRetry NOTIFY stateChanged)
    // The width the grid is laid out in, and its measures for it.
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY metricsChanged)
    Q_PROPERTY(int columns READ columns NOTIFY metricsChanged)
    Q_PROPERTY(double tileWidth READ tileWidth NOTIFY metricsChanged)
    Q_PROPERTY(double cellHeight READ cellHeight NOTIFY metricsChanged)
    // The cards have a remove button, which asks through requestRemove.
    Q_PROPERTY(bool removable READ removable WRITE setRemovable NOTIFY removableChanged)
    // The list's posts in rows of `columns` for a list view (the
    // placeholders are not among them): each model row's "cells" role holds
    // its posts, each a map of the post roles.
    Q_PROPERTY(velmora::GridRows *rows READ gridRows CONSTANT)

public:
    enum Mode {
        Cells, // posts and placeholders
        Empty, // nothing to show, and nothing more to come
        Failed // the first page failed
    };
    Q_ENUM(Mode)

    enum Role { PlaceholderRole = Qt::UserRole + 100 };

    explicit PostGridModel(QObject *parent = nullptr);

    QObject *list() const;
    void setList(QObject *list);
    Mode mode() const;
    int itemCount() const;
    int placeholders() const { return placeholders_; }
    int cellCount() const { return itemCount() + placeholders_; }
    bool showsRetry() const;
    double width() const { return width_; }
    void setWidth(double width);
    int columns() const { return metrics_.columns; }
    double tileWidth() const { return metrics_.tileWidth; }
    double cellHeight() const { return metrics_.cellHeight; }
    bool removable() const { return removable_; }
    GridRows *gridRows() const { return rows_; }
    void setRemovable(bool removable);

    // The retry under the cells asks for the failed page again; the retry of
    // the error state starts the list anew.
    Q_INVOKABLE void retryPage();
    Q_INVOKABLE void restart();
    // A card's remove button: reported as removeRequested. The id is the
    // QML edge's (core/base/postid.h).
    Q_INVOKABLE void requestRemove(double postId) { emit removeRequested(postId); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void listChanged();
    void stateChanged();
    void removableChanged();
    void metricsChanged();
    void removeRequested(double postId);

private:
    int wantedPlaceholders() const;
    // Adds or removes placeholder rows at the end to match the list's flags.
    void follow();
    void disconnectList();

    QPointer<PagedList> list_;
    GridRows *rows_ = nullptr;
    int placeholders_ = 0;
    bool removable_ = false;
    double width_ = 0;
    postgrid::Metrics metrics_ = postgrid::metrics(0);
    QList<QMetaObject::Connection> connections_;
};

} // namespace velmora
