#pragma once

#include "ui/listsservice.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace velmora {

// The signed-in user's own lists: "my-lists" of the query cache (a stored
// value younger than 60 s is shown without a request), fetched again with
// the spinner after every refetch and sign-in change; deleting a list after
// a confirmation.
class MyListsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(QVariantList lists READ lists NOTIFY changed)

public:
    enum Status { Loading, Failed, Ready };
    Q_ENUM(Status)

    explicit MyListsState(QObject *parent = nullptr);

    bool signedIn() const;
    Status status() const { return status_; }
    QVariantList lists() const;

    Q_INVOKABLE void start();
    Q_INVOKABLE void refetch();
    // Asks "لیست «title» حذف شود؟" and deletes the list when confirmed.
    Q_INVOKABLE void remove(qint64 listId, const QString &title);
    QCoro::Task<> removeList(qint64 listId, QString title);
    QCoro::Task<> load(bool force);

signals:
    void changed();

private:
    void onSession();

    Status status_ = Loading;
    std::vector<PublicList> lists_;
    int sequence_ = 0;
    bool started_ = false;
    std::optional<int> seenAuthVersion_;
};

} // namespace velmora
