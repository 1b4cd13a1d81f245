#pragma once

#include "platform/nativechannel.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmora::platform {

// The channel's back-end on free desktops: notices through
// org.freedesktop.Notifications, the file shown through
// org.freedesktop.FileManager1 (else the folder opened with xdg-open), the
// folder picker of the desktop portal. Taskbar progress does nothing here.
// Without a session bus the D-Bus parts fail (the picker answers a failure
// that the client reads as a cancel) and reveal falls back to xdg-open.
class PosixNativeChannel : public QObject, public NativeChannel
{
    Q_OBJECT

public:
    // Starts a program with an argument list (never through a shell); true
    // when it started.
    using StartProgram = std::function<bool(const QString &program, const QStringList &arguments)>;

    explicit PosixNativeChannel(QObject *parent = nullptr);
    PosixNativeChannel(QDBusConnection bus, StartProgram startProgram, QObject *parent = nullptr);

    void invoke(const std::string &method, const NativeValue &argument, NativeReply reply) override;

    // The text with "&", "<" and ">" written as entities: a notice's body
    // where the daemon reads markup.
    static QString markupEscaped(const QString &text);

private:
    void notify(const NativeValue &argument, NativeReply reply);
    void sendNotice(const QString &title, const QString &body, NativeReply reply);
    void reveal(const NativeValue &argument, NativeReply reply);
    void pickFolder(const NativeValue &argument, NativeReply reply);
    bool openFolder(const QString &folder);

    QDBusConnection bus_;
    StartProgram startProgram_;
    int requests_ = 0;
    // Whether the notification daemon reads a body as markup; asked once.
    std::optional<bool> bodyMarkup_;
};

} // namespace velmora::platform
