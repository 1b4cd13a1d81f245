#pragma once

#include "core/base/json.h"
#include "core/query/querybuilder.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace velmora {

// The label of a request type value: "فیلم" for "movie", "سریال" for
// "serie", any other value itself.
QString requestTypeLabel(const QString &type);

// One content request as the list shows it.
struct RequestRow
{
    QString id;
    QString typeLabel;
    QString title;
    // The release year, empty when absent or blank.
    QString release;
    QString createdAt;
    QString status;
    // The staff's answer, or the text that there is none yet.
    QString answer;
    static RequestRow of(const Json &item);
};

// The user's content requests ("user-requests", cached as "requests" for
// 60 s), one row each, with at most one row unfolded.
class RequestsState : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmora::QueryBuilder *query READ query CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(qint64 total READ total NOTIFY rowsChanged)
    // "فقط N درخواست آخر نمایش داده می‌شود." when fewer than the total are listed.
    Q_PROPERTY(QString cappedNote READ cappedNote NOTIFY rowsChanged)
    Q_PROPERTY(QString expandedId READ expandedId NOTIFY expandedChanged)

public:
    enum Role {
        RequestIdRole = Qt::UserRole + 1,
        TypeLabelRole,
        TitleRole,
        ReleaseRole,
        CreatedAtRole,
        StatusRole,
        AnswerRole,
        ExpandedRole,
    };

    explicit RequestsState(QObject *parent = nullptr);

    QueryBuilder *query() const { return query_; }
    int count() const { return int(rows_.size()); }
    qint64 total() const { return total_; }
    QString cappedNote() const;
    QString expandedId() const { return expandedId_; }
    const std::vector<RequestRow> &rows() const { return rows_; }

    // Unfolds the row, or folds it when it is the unfolded one.
    Q_INVOKABLE void toggle(const QString &id);
    Q_INVOKABLE void retry();
    // Opens the new-request dialog; a sent request reloads the list.
    Q_INVOKABLE void newRequest();
    QCoro::Task<> askNewRequest();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void rowsChanged();
    void expandedChanged();

private:
    void read();

    QueryBuilder *query_ = nullptr;
    std::vector<RequestRow> rows_;
    qint64 total_ = 0;
    QString expandedId_;
    bool asking_ = false;
};

} // namespace velmora
