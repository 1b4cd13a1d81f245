/*
 * Turns method names such as "notify" or "pickFolder" into desktop actions, mostly asynchronous
 * D-Bus calls. invoke moves the reply into one handler, which either answers at once or stores it
 * with a pending-call watcher, so many answers arrive later from the event loop. Watchers and
 * picker requests are owned by the channel, directly or through their request; destroying it drops
 * the calls still open, and their replies are then not called. The picker is the one action that
 * hears from the bus twice, in the method's return and in a later signal, and PortalRequest turns
 * these into a single answer.
 */
#include "platform/posix/nativechannel.h"

#include "platform/platform.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

namespace velmora::platform {

namespace {

// Null and values of another type read as an empty string, so the result of find() can be passed
// in unchecked and an absent key looks like an empty text.
QString textOf(const NativeValue *v)
{
    return v && v->type == NativeValue::Type::Text ? QString::fromStdString(v->text) : QString();
}

// Waits for the portal's answer to one request.
class PortalRequest : public QObject
{
    Q_OBJECT

public:
    PortalRequest(NativeReply reply, QObject *parent) : QObject(parent), reply_(std::move(reply)) { }

    // Ends the request when the portal call itself fails. It does nothing once onResponse has
    // answered, and the reverse holds too, so the reply is called at most once.
    void fail(const QString &error)
    {
        if (!reply_)
            return;
        // The reply is taken out before it is called, so a callback that leads back here finds the
        // request already answered. Moving alone need not leave reply_ empty, hence the explicit
        // null that the test above relies on.
        auto reply = std::move(reply_);
        reply_ = nullptr;
        reply(NativeResult::failure("no folder picker: " + error.toStdString()));
        // Deletion waits for the event loop because this runs inside a signal of a watcher that is
        // a child of this object; deleting at once would destroy the sender in the middle of its
        // signal.
        deleteLater();
    }

public slots:
    void onResponse(uint code, const QVariantMap &results)
    {
        if (!reply_)
            return;
        auto reply = std::move(reply_);
        reply_ = nullptr;
        const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
        if (code == 0 && !uris.isEmpty()) {
            const QString folder = QUrl(uris.front()).toLocalFile();
            reply(folder.isEmpty() ? NativeResult::success()
                                   : NativeResult::success(NativeValue::of(folder.toStdString())));
        } else {
            reply(NativeResult::success()); // cancelled
        }
        deleteLater();
    }

private:
    NativeReply reply_;
};

} // namespace

// Uses the session bus and the platform launcher. The other constructor takes both from outside,
// so the same code can run against another bus or starter.
PosixNativeChannel::PosixNativeChannel(QObject *parent)
    : PosixNativeChannel(
        QDBusConnection::sessionBus(),
        [](const QString &program, const QStringList &arguments) {
            return launcher().startProcess(program, arguments);
        },
        parent)
{ }

PosixNativeChannel::PosixNativeChannel(QDBusConnection bus, StartProgram startProgram, QObject *parent)
    : QObject(parent), bus_(std::move(bus)), startProgram_(std::move(startProgram))
{ }

void PosixNativeChannel::invoke(const std::string &method, const NativeValue &argument, NativeReply reply)
{
    // Just one branch runs, so the reply is moved or called once. A name that matches nothing is
    // still answered, with notImplemented.
    if (method == "notify")
        notify(argument, std::move(reply));
    else if (method == "setProgress")
        reply(NativeResult::success()); // no taskbar progress on these desktops
    else if (method == "reveal")
        reveal(argument, std::move(reply));
    else if (method == "pickFolder")
        pickFolder(argument, std::move(reply));
    else
        reply(NativeResult::notImplemented(method));
}

// Reads the input once and writes to a separate string, so the "&" of an entity just written is
// not escaped again: "a<b & c" becomes "a&lt;b &amp; c". Quotes stay as they are, which is enough
// for text between tags but not for an attribute value.
QString PosixNativeChannel::markupEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

void PosixNativeChannel::notify(const NativeValue &argument, NativeReply reply)
{
    if (!bus_.isConnected()) {
        reply(NativeResult::failure("no session bus"));
        return;
    }
    const QString title = textOf(argument.find("title"));
    const QString body = textOf(argument.find("body"));
    // Tests whether the answer is known, not what it is: a stored false also skips the question.
    if (bodyMarkup_) {
        sendNotice(title, body, std::move(reply));
        return;
    }
    // Whether the daemon reads the body as markup, asked once: where it
    // does, the server's text is escaped, so that a title is shown as it
    // is and never read as a link, a picture or formatting.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
    // Title and body are copied into the lambda because the answer comes after this method has
    // returned. It is mutable so that the reply can be moved on to sendNotice.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, title, body, reply = std::move(reply)](QDBusPendingCallWatcher *w) mutable {
                w->deleteLater();
                // Notices sent before the first answer each ask for themselves; the first answer
                // to arrive sets the value and later ones leave it. An error is stored as true and
                // is not asked again during the channel's life.
                const QDBusPendingReply<QStringList> capabilities = *w;
                // Unknown (an error, an odd answer): escaped, as the daemons
                // that strip markup also read the entities.
                if (!bodyMarkup_)
                    bodyMarkup_ =
                        capabilities.isError() || capabilities.value().contains(QStringLiteral("body-markup"));
                sendNotice(title, body, std::move(reply));
            });
}

void PosixNativeChannel::sendNotice(const QString &title, const QString &body, NativeReply reply)
{
    // The arguments are positional and their D-Bus types come from the C++ types, so the uint and
    // int casts matter. Id 0 asks for a new notice instead of replacing one, and -1 leaves the
    // display time to the daemon. notify sets bodyMarkup_ before it calls this method, so
    // value_or(true) is just a fallback towards escaping.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The summary is plain text by the protocol; only the body may be markup.
    call << QStringLiteral("Velmora") << uint(0) << QString() << title
         << (bodyMarkup_.value_or(true) ? markupEscaped(body) : body) << QStringList() << QVariantMap() << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [reply = std::move(reply)](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        if (w->isError())
            reply(NativeResult::failure(w->error().message().toStdString()));
        else
            reply(NativeResult::success());
    });
}

// The result tells only that the opener was started, not that a folder appeared.
bool PosixNativeChannel::openFolder(const QString &folder)
{
    // An absolute path never reads as an option of the opener.
    return startProgram_(QStringLiteral("xdg-open"), {QDir(folder).absolutePath()});
}

void PosixNativeChannel::reveal(const NativeValue &argument, NativeReply reply)
{
    const QFileInfo file(textOf(&argument));
    // A wrong type or a missing file is answered as a success holding false, not as a failure.
    if (argument.type != NativeValue::Type::Text || !file.exists()) {
        reply(NativeResult::success(NativeValue::of(false)));
        return;
    }
    // Other processes have their own working folder, so both paths are made absolute. For
    // "/home/a/x.txt" the folder is "/home/a"; it is kept for the fallback, which cannot select
    // the file itself.
    const QString path = file.absoluteFilePath();
    const QString folder = file.absolutePath();
    if (!bus_.isConnected()) {
        reply(NativeResult::success(NativeValue::of(openFolder(folder))));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, folder, reply = std::move(reply)](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                // openFolder runs only when the call failed, for instance because no file manager
                // offers this interface; otherwise a second window would open.
                const bool shown = !w->isError() || openFolder(folder);
                reply(NativeResult::success(NativeValue::of(shown)));
            });
}

void PosixNativeChannel::pickFolder(const NativeValue &argument, NativeReply reply)
{
    if (!bus_.isConnected()) {
        reply(NativeResult::failure("no folder picker: no session bus"));
        return;
    }
    // The portal answers on a request object whose path follows from our
    // unique name and a token; listen there before asking.
    const QString token = QStringLiteral("velmora%1").arg(++requests_);
    // The unique name ":1.42" loses its colon and has its dots replaced, giving "1_42". The first
    // request then listens on ".../request/1_42/velmora1", which has to match the path the portal
    // builds by the same rule.
    QString sender = bus_.baseService().mid(1);
    sender.replace(u'.', u'_');
    const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    // The channel is the parent only as a backstop: the request deletes itself once it has
    // answered.
    auto *request = new PortalRequest(std::move(reply), this);
    bus_.connect(QStringLiteral("org.freedesktop.portal.Desktop"), handle,
                 QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"), request,
                 SLOT(onResponse(uint, QVariantMap)));

    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("directory"), true);
    options.insert(QStringLiteral("modal"), true);
    // The portal expects the folder as bytes ending in a null, not as a string, so the terminator
    // is added to the array explicitly: "/tmp" is sent as five bytes. Without a text argument the
    // option is left out.
    const QString initial = textOf(&argument);
    if (!initial.isEmpty())
        options.insert(QStringLiteral("current_folder"), QByteArray(QFile::encodeName(initial) + '\0'));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.FileChooser"), QStringLiteral("OpenFile"));
    call << QString() << QStringLiteral("انتخاب پوشه") << options;
    // The watcher belongs to the request. If the signal comes first and the request is deleted,
    // the watcher goes with it and the lambda cannot reach a dead pointer.
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), request);
    connect(watcher, &QDBusPendingCallWatcher::finished, request, [request](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        // A successful return only means that the dialog was asked for; the chosen folder comes
        // through onResponse.
        if (w->isError())
            request->fail(w->error().message());
    });
}

std::unique_ptr<NativeChannel> makeNativeChannel(WindowHandle)
{
    // The desktop places its notices and pickers itself; no window is needed.
    return std::make_unique<PosixNativeChannel>();
}

} // namespace velmora::platform

#include "nativechannel.moc"
