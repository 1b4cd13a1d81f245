#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace velmora {

class SessionLink;

// Whether the user is signed in, following the session of the process (the
// session link that the session installs when it is made, before any page).
// RequireAuth shows its content or the sign-in prompt by it.
class SignInState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)

public:
    explicit SignInState(QObject *parent = nullptr);

    bool signedIn() const { return signedIn_; }

signals:
    void signedInChanged();

private:
    void update();

    QPointer<SessionLink> link_;
    bool signedIn_ = false;
};

} // namespace velmora
