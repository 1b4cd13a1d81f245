#pragma once

#include "core/base/postid.h"
#include "ui/listsservice.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace velmora {

// The time constants of the lists pages; tests shrink them.
struct ListTiming
{
    // The add panel searches this long after the last keystroke.
    static inline int searchDelayMs = 400;
};

// The owner's add panel of a list page: a search of the catalogue 400 ms
// after the last keystroke (two characters at least), only the newest
// search's answer shown, and adding a result to the list; changed() asks the
// page to reload.
class AddPanelState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double listId READ listIdValue WRITE setListIdValue NOTIFY listIdChanged)
    Q_PROPERTY(QVariantList existingIds READ existingIds WRITE setExistingIds NOTIFY listIdChanged)
    Q_PROPERTY(QString query READ query NOTIFY searchChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY searchChanged)
    // Maps of id, title, shownTitle, thumbnail, imdb and inList.
    Q_PROPERTY(QVariantList results READ results NOTIFY searchChanged)
    Q_PROPERTY(bool noResults READ noResults NOTIFY searchChanged)

public:
    explicit AddPanelState(QObject *parent = nullptr);

    qint64 listId() const { return listId_; }
    void setListId(qint64 listId);
    double listIdValue() const { return double(listId_); }
    void setListIdValue(double listId) { setListId(qint64(listId)); }
    QVariantList existingIds() const;
    void setExistingIds(const QVariantList &ids);
    QString query() const { return query_; }
    bool loading() const { return loading_; }
    QVariantList results() const;
    bool noResults() const;
    int sequence() const { return sequence_; }

    // Every change of the text: the search runs once the typing pauses.
    Q_INVOKABLE void edit(const QString &text);
    QCoro::Task<> search(QString query);
    Q_INVOKABLE void add(double postId);
    QCoro::Task<> addPost(PostId postId);

signals:
    void listIdChanged();
    void searchChanged();
    void listChanged();

private:
    qint64 listId_ = 0;
    QSet<PostId> existing_;
    QString query_;
    bool loading_ = false;
    std::vector<ListPost> results_;
    int sequence_ = 0;
    QTimer debounce_;
    QString pending_;
};

} // namespace velmora
