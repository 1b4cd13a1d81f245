#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QTcpSocket;

namespace velmora::testing {

// A file that the server makes up from a generator, byte for byte the same
// on every request, and how the server misbehaves while serving it.
struct ServedFile
{
    qint64 size = 0;
    quint64 seed = 1;
    bool ranges = true; // answers a Range with 206; off: always 200 with the whole body
    int ignoreRangesAfter = -1; // from this many requests on, Range is ignored (200, whole body)
    qint64 contentRangeShift = 0; // a 206 starts this many bytes later than asked (and says so)
    qint64 reportedTotal = -1; // the total a 206 reports instead of the size (-2: "*")
    bool noLength = false; // no Content-Length: the connection closes after the body
    bool chunked = false; // Transfer-Encoding: chunked
    bool gzipLabel = false; // "Content-Encoding: gzip" on the answers
    qint64 bytesPerSecond = 0; // per connection; 0 sends as fast as the socket takes it
    qint64 dropAfter = -1; // close the connection after this many body bytes...
    int dropTimes = 0; // ...in this many answers
    qint64 stallAfter = -1; // stop sending after this many body bytes (the connection stays)...
    int stallTimes = 0; // ...in this many answers
    QList<int> statuses; // answered in turn, one per request, before the file is served
    int expireAfter = -1; // after this many requests every request gets expireStatus
    int expireStatus = 403;
    // Real bytes the file starts with (a clip and the head of its padding);
    // the generator's bytes follow them up to `size`.
    std::shared_ptr<const QByteArray> head;
    QByteArray etag; // sent as ETag when set
    QByteArray lastModified; // sent as Last-Modified when set
    // A Range with an If-Range that names neither gets the whole file (200).
};

// One request as the server received it.
struct SeenRequest
{
    QByteArray method;
    QString path;
    QByteArray range; // the Range header, empty when absent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray header(const QByteArray &name) const; // case-insensitive, empty when absent
};

// An HTTP/1.1 file server on 127.0.0.1 for the download tests and the demo
// service. It runs in the thread it was made in and streams its bodies as
// the sockets take them, so large files cost no memory.
class FileServer : public QObject
{
    Q_OBJECT

public:
    explicit FileServer(QObject *parent = nullptr);
    ~FileServer() override;

    bool listen(quint16 port = 0);
    quint16 port() const;
    QString url(const QString &path) const;

    void addFile(const QString &path, ServedFile file);
    ServedFile &file(const QString &path);
    void addRedirect(const QString &from, const QString &to, int status = 302);
    // Makes up the file for a path that was not added (absent: 404).
    void setResolver(std::function<std::optional<ServedFile>(const QString &path)> resolver);
    // Takes over a connection whose bytes so far are `received`.
    void adopt(QTcpSocket *socket, const QByteArray &received);

    QList<SeenRequest> requests() const { return requests_; }
    int requestCount(const QString &path) const;
    // The most bodies that were being sent at one time.
    int mostBodiesAtOnce() const { return mostBodies_; }
    void clearRecords();

    // The bytes of a generated file.
    static QByteArray content(quint64 seed, qint64 offset, qint64 length);
    // The bytes of a served file: its head, then the generator's.
    static QByteArray content(const ServedFile &file, qint64 offset, qint64 length);
    // The SHA-256 of a whole generated file, as lower-case hex.
    static QByteArray sha256Hex(quint64 seed, qint64 size);

signals:
    void requestReceived(const QString &path);

private:
    struct Connection;
    void onNewConnection();
    void take(QTcpSocket *socket, const QByteArray &received);
    void onReadyRead(Connection *c);
    void serveNext(Connection *c);
    void respond(Connection *c, const SeenRequest &request);
    void sendHead(Connection *c, int status, const QList<QPair<QByteArray, QByteArray>> &headers, bool close);
    void pump(Connection *c);
    void endBody(Connection *c);

    QTcpServer server_;
    std::map<QString, ServedFile> files_;
    std::function<std::optional<ServedFile>(const QString &)> resolver_;
    std::map<QString, int> served_; // requests per path
    std::map<QString, int> drops_;
    std::map<QString, int> stalls_;
    std::map<QString, QPair<QString, int>> redirects_;
    QList<SeenRequest> requests_;
    QList<Connection *> connections_;
    int bodies_ = 0;
    int mostBodies_ = 0;
};

} // namespace velmora::testing
