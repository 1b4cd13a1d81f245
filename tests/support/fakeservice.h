#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <set>

namespace velmora::testing {

using Json = nlohmann::ordered_json;

// One request as the service received it.
struct FakeRequest
{
    QByteArray method; // "GET", "POST"
    QByteArray target; // the raw request target: path and query as sent
    QString path; // percent-decoded path
    QList<QPair<QString, QString>> query; // decoded query pairs in order
    QList<QPair<QByteArray, QByteArray>> headers; // as received
    QByteArray body;

    QByteArray header(const QByteArray &name) const; // case-insensitive, empty when absent
    QString queryValue(const QString &key) const; // first value, null when absent
    bool hasQueryKey(const QString &key) const;
    Json json() const; // the body parsed as JSON; discarded when it is not
    // The fields of a multipart/form-data body, in order; empty for other bodies.
    QList<QPair<QString, QString>> formFields() const;
};

// What the service answers. Delays and stalls run on timers, never blocking.
struct FakeResponse
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers; // Content-Length is added when absent
    QByteArray body;

    std::chrono::milliseconds headDelay{0}; // wait before sending anything
    bool stallHead = false; // never answer at all
    bool stallBody = false; // send the head, then nothing more
    // Send the body in pieces of chunkBytes, one every chunkDelay.
    int chunkBytes = 0;
    std::chrono::milliseconds chunkDelay{0};
    // Send the body with "Transfer-Encoding: chunked" (one chunk per piece)
    // instead of a Content-Length.
    bool chunked = false;
    // Close the connection after this many bytes of the body, though the head
    // promised all of it: a chunk is cut where the bytes end (its size line
    // announces it whole), and a chunked body lacks its last chunk even when
    // all the bytes went out. -1 sends the whole body.
    qsizetype cutBodyAfter = -1;

    static FakeResponse json(const Json &value, int status = 200);
    static FakeResponse html(const QByteArray &html, int status);
    static FakeResponse empty(int status);
    static FakeResponse redirect(int status, const QByteArray &location);
    // A file's bytes as a media server sends them: the whole body (200), or
    // the one range a "Range: bytes=…" header asks for (206), or 416 for a
    // range outside the body.
    static FakeResponse bytes(const FakeRequest &request, const QByteArray &body, const QByteArray &contentType);
};

using FakeHandler = std::function<FakeResponse(const FakeRequest &)>;

// An HTTP/1.1 server on 127.0.0.1 that stands in for the content service.
// It checks what the real service checks and records a problem for every
// violation, so a test ends with QVERIFY(service.problems().isEmpty()).
class FakeService : public QObject
{
    Q_OBJECT

public:
    explicit FakeService(QObject *parent = nullptr);
    ~FakeService() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by the path (which may hold a query).
    QString url(const QString &pathAndQuery = {}) const;

    // Answers requests to an exact path (the query is not part of the match).
    void route(const QString &path, FakeHandler handler);
    // Hands a connection whose next request's path begins with the prefix to
    // another server (a streaming one), with the bytes received so far.
    using Handoff = std::function<void(QTcpSocket *socket, const QByteArray &received)>;
    void handOff(const QString &prefix, Handoff handoff);
    void routeJson(const QString &path, const Json &value, int status = 200);
    void clearRoutes();

    // The key signatures are checked with: the UTF-8 text of the 64 hex
    // characters. Empty turns the check off (a service without signing).
    void setSigningKey(const QByteArray &key);
    // The service's clock runs this many seconds ahead of the local one.
    void setClockSkew(qint64 seconds);
    // How far a request's "_t" may be from the service's clock (default 300 s).
    void setClockWindow(qint64 seconds);
    qint64 serverTime() const; // seconds since the epoch on the service's clock

    // Checks made on every request (each on by default):
    // - the "User-Agent" begins with "VelmoraDesktop/" and "Accept" is "application/json";
    // - a path containing "/wp-json/" carries "platform" = "windows" and a valid signature
    //   ("_t" within the window, "_n" 32 lower-case hex characters and not used before,
    //   "_s" the HMAC-SHA256 over platform|route|time|nonce); a bad signature is refused
    //   with 403 {"code":"velmora_bad_signature","message":…,"data":{"status":403,"server_time":…}};
    // - a body sent as application/json parses as JSON.
    void setCheckClientHeaders(bool on);
    void setCheckPlatform(bool on);

    const QList<FakeRequest> &requests() const; // every request received, in order
    int requestCount(const QString &path) const;
    const FakeRequest *lastRequest(const QString &path) const;
    QStringList problems() const;
    void clearRecords();

signals:
    void requestReceived(const QString &path);

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(Connection *c);
    void processPending(Connection *c);
    void handle(Connection *c, FakeRequest request);
    void sendResponse(Connection *c, const QByteArray &method, const FakeResponse &response);
    void finishResponse(Connection *c);
    bool checkSignature(const FakeRequest &request, QString *problem) const;

    QTcpServer server_;
    std::map<QString, FakeHandler> routes_;
    std::map<QString, Handoff> handoffs_;
    QList<FakeRequest> requests_;
    QStringList problems_;
    QByteArray key_;
    qint64 skew_ = 0;
    qint64 window_ = 300;
    bool checkClientHeaders_ = true;
    bool checkPlatform_ = true;
    mutable std::set<QString> nonces_;
    QList<Connection *> connections_;
};

} // namespace velmora::testing
