#pragma once

#include "ui/listsservice.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

// The list form: creating a list (no list given) or editing one's title and
// description. The save button follows canSubmit (a trimmed title of at least
// two characters) and busy; saved() is emitted after the service took it.
class ListFormState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The list to edit (a map of publicListToMap); anything else creates.
    Q_PROPERTY(QVariant list READ list WRITE setList NOTIFY listChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY listChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY listChanged)
    Q_PROPERTY(QString subheading READ subheading NOTIFY listChanged)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY listChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    explicit ListFormState(QObject *parent = nullptr);

    QVariant list() const;
    void setList(const QVariant &list);
    bool editing() const { return editing_.has_value(); }
    QString heading() const;
    QString subheading() const;
    QString submitLabel() const;
    QString title() const { return title_; }
    void setTitle(const QString &title);
    QString description() const { return description_; }
    void setDescription(const QString &description);
    bool canSubmit() const;
    bool busy() const { return busy_; }

    // Sends the form; ignored while busy or while the title is too short.
    Q_INVOKABLE void submit();
    // The same, awaitable: true when the service took it.
    QCoro::Task<bool> save();

signals:
    void listChanged();
    void changed();
    void saved();

private:
    std::optional<PublicList> editing_;
    QString title_;
    QString description_;
    bool busy_ = false;
};

} // namespace velmora
