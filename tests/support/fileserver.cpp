/*
 * Serves made-up files over HTTP on the loopback address and misbehaves on request: it can cut,
 * stall, throttle, mislabel or refuse its answers. Bytes from a socket collect in a Connection,
 * serveNext cuts one request head at a time out of them, and respond chooses the answer and copies
 * the body settings into the Connection. pump then generates and writes the body piece by piece,
 * woken by bytesWritten or by the throttle timer, and endBody goes back to serveNext for a request
 * that waited meanwhile. The busy flag keeps answers on one connection in order, while the
 * per-path counters are shared by all connections.
 */
#include "support/fileserver.h"

#include "support/loopback.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <optional>

namespace velmora::testing {

namespace {

// The largest body portion generated for one write; with chunked encoding it is also the largest
// chunk.
constexpr qint64 piece = 64 * 1024;
// pump stops writing while more than this waits in the socket, so a slow reader cannot make a
// large file pile up in memory.
constexpr qint64 socketBacklog = 1 << 20;

// Scrambles the bits of a word with unsigned arithmetic, which wraps by definition, so an input
// gives the same output on every platform. Changing a constant changes the bytes and hashes of all
// generated files.
quint64 mix(quint64 z)
{
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Statuses without a case, such as the 400 for a malformed request line, get the placeholder
// phrase; the number carries the meaning.
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 410: return "Gone";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// "bytes=a-b", "bytes=a-", "bytes=-n" against a size; absent for anything
// else (several ranges included), which is answered with the whole file.
struct Range
{
    // Both bounds are inclusive, as in the header: 0 and 0 mean one byte.
    qint64 first = 0;
    qint64 last = 0;
    bool satisfiable = true;
};
// An absent result means the header is ignored, while satisfiable = false leads to a 416. For a
// size of 1000, "bytes=900-5000" gives 900 to 999, "bytes=1000-" is unsatisfiable, and "bytes=5-3"
// is absent.
std::optional<Range> parseRange(const QByteArray &header, qint64 size)
{
    const QByteArray h = header.trimmed();
    if (!h.startsWith("bytes=") || h.contains(','))
        return std::nullopt;
    const QByteArray bounds = h.sliced(6);
    const qsizetype dash = bounds.indexOf('-');
    if (dash < 0)
        return std::nullopt;
    bool ok1 = true, ok2 = true;
    const QByteArray a = bounds.first(dash), b = bounds.sliced(dash + 1);
    Range r;
    // A suffix range counts from the end: "-200" of 1000 bytes gives 800 to 999, and "-5000" is
    // clamped to start at 0.
    if (a.isEmpty()) {
        const qint64 n = b.toLongLong(&ok2);
        if (!ok2 || n <= 0)
            return std::nullopt;
        r.first = std::max<qint64>(0, size - n);
        r.last = size - 1;
    } else {
        r.first = a.toLongLong(&ok1);
        r.last = b.isEmpty() ? size - 1 : std::min(b.toLongLong(&ok2), size - 1);
        if (!ok1 || !ok2 || (!b.isEmpty() && b.toLongLong() < r.first))
            return std::nullopt;
    }
    // An empty file can satisfy no range, not even a suffix one whose first byte was clamped to 0.
    r.satisfiable = r.first < size && size > 0;
    return r;
}

} // namespace

// When a header is repeated, the first one received wins.
QByteArray SeenRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// The state of one client connection. It is the parent of its socket and the context of the signal
// handlers, so deleting it releases the socket and cuts the handlers.
struct FileServer::Connection : QObject
{
    QTcpSocket *socket = nullptr;
    QByteArray buffer;
    // Set once the socket has disconnected; the object lives on until its deferred deletion, so
    // code further up the call stack can still read this.
    bool dead = false;
    bool busy = false; // a body is being sent
    // No further request is taken from this connection; a body under way is finished first.
    bool closeAfter = false;
    bool stalled = false;
    // The body under way.
    quint64 seed = 0;
    // Shared with the ServedFile, so the bytes stay alive even if the file is replaced while this
    // body is being sent.
    std::shared_ptr<const QByteArray> head;
    qint64 pos = 0;
    qint64 end = 0; // exclusive
    // Counts body bytes of this answer only, without chunk framing. Unlike pos it starts at 0 for
    // a range too, and dropAt and stallAt are measured against it.
    qint64 sent = 0;
    qint64 dropAt = -1;
    qint64 stallAt = -1;
    bool chunked = false;
    qint64 rate = 0;
    // Bytes the rate allows now; fractions are kept between ticks.
    double budget = 0;
    QElapsedTimer clock;
    QTimer throttle;
    using QObject::QObject;
};

FileServer::FileServer(QObject *parent) : QObject(parent)
{
    connect(&server_, &QTcpServer::newConnection, this, &FileServer::onNewConnection);
}

FileServer::~FileServer()
{
    dropConnections(server_, connections_);
}

bool FileServer::listen(quint16 port)
{
    // Port 0 lets the system pick a free port, which port() then reports.
    return server_.listen(QHostAddress::LocalHost, port);
}

quint16 FileServer::port() const
{
    return server_.serverPort();
}

QString FileServer::url(const QString &path) const
{
    return loopbackUrl(port(), path);
}

void FileServer::addFile(const QString &path, ServedFile file)
{
    files_[path] = std::move(file);
}

ServedFile &FileServer::file(const QString &path)
{
    // An unknown path gets a default entry of size 0, which is from then on served as an empty
    // file instead of going to the resolver or a 404.
    return files_[path];
}

void FileServer::addRedirect(const QString &from, const QString &to, int status)
{
    redirects_[from] = {to, status};
}

void FileServer::setResolver(std::function<std::optional<ServedFile>(const QString &path)> resolver)
{
    resolver_ = std::move(resolver);
}

int FileServer::requestCount(const QString &path) const
{
    int n = 0;
    for (const SeenRequest &r : requests_)
        n += r.path == path ? 1 : 0;
    return n;
}

void FileServer::clearRecords()
{
    requests_.clear();
    // Bodies still being sent count towards the new maximum. The per-path counters behind
    // expireAfter, dropTimes and stallTimes are left running.
    mostBodies_ = bodies_;
}

QByteArray FileServer::content(const ServedFile &file, qint64 offset, qint64 length)
{
    const qint64 headSize = file.head ? file.head->size() : 0;
    if (offset >= headSize)
        return content(file.seed, offset, length);
    // The generator is addressed by position in the whole file, not from the end of the head. With
    // a head of 100 bytes, offset 90 and length 30 take 10 bytes from the head and 20 from the
    // generator at 100.
    const qint64 fromHead = std::min(length, headSize - offset);
    QByteArray out = file.head->mid(offset, fromHead);
    if (fromHead < length)
        out += content(file.seed, headSize, length - fromHead);
    return out;
}

// Each 8-byte word depends only on the seed and its index, so any range can be made without the
// bytes before it. Offset 13 with length 6 takes the last 3 bytes of word 1 and the first 3 of
// word 2.
QByteArray FileServer::content(quint64 seed, qint64 offset, qint64 length)
{
    QByteArray out(length, Qt::Uninitialized);
    char *p = out.data();
    qint64 at = offset;
    const qint64 stop = offset + length;
    while (at < stop) {
        const quint64 word = mix(seed * 0x100000001B3ull + quint64(at / 8));
        unsigned char bytes[8];
        // Shifting instead of copying the word fixes the byte order, so the content is the same on
        // any host.
        for (int i = 0; i < 8; ++i)
            bytes[i] = (unsigned char)(word >> (8 * i));
        const qint64 inWord = at % 8;
        const qint64 n = std::min<qint64>(8 - inWord, stop - at);
        std::memcpy(p, bytes + inWord, size_t(n));
        p += n;
        at += n;
    }
    return out;
}

QByteArray FileServer::sha256Hex(quint64 seed, qint64 size)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Hashes in steps of 1 MiB to keep memory use flat. A ServedFile's real head bytes play no
    // part here.
    for (qint64 at = 0; at < size; at += 1 << 20)
        hash.addData(content(seed, at, std::min<qint64>(1 << 20, size - at)));
    return hash.result().toHex();
}

void FileServer::onNewConnection()
{
    while (QTcpSocket *socket = server_.nextPendingConnection())
        take(socket, {});
}

void FileServer::adopt(QTcpSocket *socket, const QByteArray &received)
{
    take(socket, received);
}

void FileServer::take(QTcpSocket *socket, const QByteArray &received)
{
    auto *c = new Connection(this);
    c->socket = socket;
    socket->setParent(c);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    c->buffer = received;
    c->throttle.setInterval(10);
    connections_.append(c);
    connect(socket, &QTcpSocket::readyRead, c, [this, c] { onReadyRead(c); });
    connect(socket, &QTcpSocket::bytesWritten, c, [this, c] { pump(c); });
    connect(&c->throttle, &QTimer::timeout, c, [this, c] { pump(c); });
    // Deletion is deferred because a write or disconnect further up the stack may have led here. A
    // body still under way gives up its place in bodies_.
    connect(socket, &QTcpSocket::disconnected, c, [this, c] {
        if (c->dead)
            return;
        c->dead = true;
        if (c->busy)
            --bodies_;
        c->busy = false;
        connections_.removeOne(c);
        c->deleteLater();
    });
    // Adopted bytes may already hold a whole request, and no readyRead would announce them again.
    onReadyRead(c);
}

void FileServer::onReadyRead(Connection *c)
{
    if (c->dead)
        return;
    c->buffer.append(c->socket->readAll());
    serveNext(c);
}

// Handles requests strictly one after another: while a body is being sent, further bytes just wait
// in the buffer until endBody calls this again. An incomplete head also stays there until more
// data arrives.
void FileServer::serveNext(Connection *c)
{
    while (!c->dead && !c->busy && !c->closeAfter) {
        const qsizetype headEnd = c->buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = c->buffer.first(headEnd).split('\n');
        c->buffer.remove(0, headEnd + 4);
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        SeenRequest request;
        if (requestLine.size() != 3) {
            sendHead(c, 400, {{"Content-Length", "0"}}, true);
            return;
        }
        request.method = requestLine[0];
        QByteArray target = requestLine[1];
        // The query is cut off before decoding, so an encoded "%3F" remains part of the path.
        if (const qsizetype q = target.indexOf('?'); q >= 0)
            target.truncate(q);
        request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(target));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.append({line.first(colon).trimmed(), line.sliced(colon + 1).trimmed()});
        }
        request.range = request.header("Range");
        if (request.header("Connection").toLower() == "close")
            c->closeAfter = true;
        respond(c, request);
    }
}

// With close set, the disconnect is requested right after the head, so an answer with a streamed
// body must pass false and leave closing to endBody.
void FileServer::sendHead(Connection *c, int status, const QList<QPair<QByteArray, QByteArray>> &headers, bool close)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    for (const auto &[name, value] : headers)
        head += name + ": " + value + "\r\n";
    head += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    c->socket->write(head);
    if (close) {
        c->closeAfter = true;
        c->socket->disconnectFromHost();
    }
}

void FileServer::respond(Connection *c, const SeenRequest &request)
{
    requests_.append(request);
    // Slots run before the answer is chosen: they may still change the files for this request, or
    // end the connection, hence the check afterwards.
    const QPointer<Connection> guard(c);
    emit requestReceived(request.path);
    if (!guard || c->dead)
        return;

    if (const auto r = redirects_.find(request.path); r != redirects_.end()) {
        const QString to = r->second.first;
        // A target starting with "/" is made absolute with the port in use when the request
        // arrives.
        const QByteArray location = (to.startsWith(u'/') ? url(to) : to).toUtf8();
        sendHead(c, r->second.second, {{"Location", location}, {"Content-Length", "0"}}, c->closeAfter);
        return;
    }
    auto found = files_.find(request.path);
    if (found == files_.end() && resolver_) {
        // The made-up file is stored, so the resolver is asked once per path it can serve and the
        // list of statuses is used up across requests.
        if (std::optional<ServedFile> made = resolver_(request.path))
            found = files_.emplace(request.path, std::move(*made)).first;
    }
    if (found == files_.end()) {
        sendHead(c, 404, {{"Content-Length", "0"}}, c->closeAfter);
        return;
    }
    ServedFile &f = found->second;
    const int n = ++served_[request.path];
    // A one-byte probe counts as a request but uses up no status, drop or stall, so those are left
    // for the real transfers.
    const bool probe = request.range == "bytes=0-0";
    // With expireAfter = 2, requests 1 and 2 are served and the third is refused, across all
    // connections.
    if (f.expireAfter >= 0 && n > f.expireAfter) {
        sendHead(c, f.expireStatus, {{"Content-Length", "7"}}, c->closeAfter);
        c->socket->write("expired");
        return;
    }
    if (!probe && !f.statuses.isEmpty()) {
        const int status = f.statuses.takeFirst();
        sendHead(c, status, {{"Content-Length", "5"}}, c->closeAfter);
        c->socket->write("error");
        return;
    }

    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/octet-stream"}};
    const QByteArray ifRange = request.header("If-Range");
    const bool sameVersion = ifRange.isEmpty() || (!f.etag.isEmpty() && ifRange == f.etag)
        || (!f.lastModified.isEmpty() && ifRange == f.lastModified);
    // n already includes this request, so ignoreRangesAfter = 1 honours the first request's range
    // and ignores the second's.
    const bool honourRange = f.ranges && sameVersion && !(f.ignoreRangesAfter >= 0 && n > f.ignoreRangesAfter);
    if (f.ranges)
        headers.append({QByteArray("Accept-Ranges"), QByteArray("bytes")});
    if (!f.etag.isEmpty())
        headers.append({QByteArray("ETag"), f.etag});
    if (!f.lastModified.isEmpty())
        headers.append({QByteArray("Last-Modified"), f.lastModified});
    if (f.gzipLabel)
        headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
    int status = 200;
    qint64 first = 0, last = f.size - 1;
    if (honourRange && !request.range.isEmpty()) {
        if (const auto range = parseRange(request.range, f.size)) {
            if (!range->satisfiable) {
                sendHead(c, 416, {{"Content-Range", "bytes */" + QByteArray::number(f.size)}, {"Content-Length", "0"}},
                         c->closeAfter);
                return;
            }
            status = 206;
            // The shift moves the body as well as the header: with size 1000 and shift 10, a
            // request for 100-199 gets bytes 110 to 209. Both ends are held within the file.
            first = std::min(range->first + f.contentRangeShift, f.size - 1);
            last = std::max(first, std::min(range->last + f.contentRangeShift, f.size - 1));
            const QByteArray total = f.reportedTotal == -2
                ? QByteArray("*")
                : QByteArray::number(f.reportedTotal >= 0 ? f.reportedTotal : f.size);
            headers.append({QByteArray("Content-Range"),
                            "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' + total});
        }
    }
    const qint64 length = f.size == 0 ? 0 : last - first + 1;
    // Without a length, closing the connection is what tells the client that the body has ended.
    const bool close = c->closeAfter || f.noLength;
    if (f.chunked)
        headers.append({QByteArray("Transfer-Encoding"), QByteArray("chunked")});
    else if (!f.noLength)
        headers.append({"Content-Length", QByteArray::number(length)});
    sendHead(c, status, headers, false);
    c->closeAfter = close;
    if (request.method == "HEAD") {
        if (close)
            c->socket->disconnectFromHost();
        return;
    }

    c->busy = true;
    mostBodies_ = std::max(mostBodies_, ++bodies_);
    c->seed = f.seed;
    c->head = f.head;
    c->pos = first;
    c->end = first + length;
    c->sent = 0;
    c->chunked = f.chunked;
    c->stalled = false;
    c->dropAt = -1;
    c->stallAt = -1;
    // A body that fits within dropAfter goes out whole and does not use up one of the dropTimes;
    // the same holds for stalls.
    if (!probe && f.dropAfter >= 0 && length > f.dropAfter && drops_[request.path] < f.dropTimes) {
        ++drops_[request.path];
        c->dropAt = f.dropAfter;
    }
    if (!probe && f.stallAfter >= 0 && length > f.stallAfter && stalls_[request.path] < f.stallTimes) {
        ++stalls_[request.path];
        c->stallAt = f.stallAfter;
    }
    c->rate = f.bytesPerSecond;
    c->budget = 0;
    c->clock.start();
    if (c->rate > 0)
        c->throttle.start();
    pump(c);
}

// Writes until the body ends or something makes it wait: a full socket, the rate, or a stall. It
// may be called at any time, since it does nothing without a body under way.
void FileServer::pump(Connection *c)
{
    while (!c->dead && c->busy && !c->stalled) {
        if (c->socket->bytesToWrite() > socketBacklog)
            return;
        if (c->pos >= c->end) {
            endBody(c);
            return;
        }
        qint64 want = std::min(piece, c->end - c->pos);
        if (c->dropAt >= 0) {
            if (c->sent >= c->dropAt) {
                // The connection breaks in the middle of the body.
                c->throttle.stop();
                c->socket->disconnectFromHost();
                c->busy = false;
                --bodies_;
                c->closeAfter = true;
                return;
            }
            // Trimming the piece makes the cut exact: with dropAt = 100000 an unthrottled body
            // goes out as 65536 and then 34464 bytes.
            want = std::min(want, c->dropAt - c->sent);
        }
        if (c->stallAt >= 0) {
            if (c->sent >= c->stallAt) {
                // busy stays set, so the connection takes no further request and the body keeps
                // counting in bodies_ until the client disconnects.
                c->stalled = true;
                c->throttle.stop();
                return;
            }
            want = std::min(want, c->stallAt - c->sent);
        }
        if (c->rate > 0) {
            const double elapsed = double(c->clock.restart()) / 1000.0;
            // At 1000000 bytes per second, a 10 ms tick adds 10000 bytes. The cap, here 165536,
            // keeps a long wait from being followed by a large burst.
            c->budget = std::min(c->budget + elapsed * double(c->rate), double(c->rate) / 10 + double(piece));
            if (c->budget < 1)
                return;
            want = std::min<qint64>(want, qint64(c->budget));
            c->budget -= double(want);
        }
        QByteArray bytes = c->head ? content(ServedFile{.seed = c->seed, .head = c->head}, c->pos, want)
                                   : content(c->seed, c->pos, want);
        // The size line is hexadecimal and counts only the payload: a full piece is announced as
        // "10000".
        if (c->chunked)
            bytes = QByteArray::number(want, 16) + "\r\n" + bytes + "\r\n";
        c->socket->write(bytes);
        c->pos += want;
        c->sent += want;
    }
}

void FileServer::endBody(Connection *c)
{
    c->throttle.stop();
    if (c->chunked)
        c->socket->write("0\r\n\r\n");
    // The flag and the count are settled before the disconnect, whose handler may run at once and
    // would lower bodies_ for a busy connection.
    c->busy = false;
    --bodies_;
    if (c->closeAfter) {
        c->socket->disconnectFromHost();
        return;
    }
    // A request that arrived during the body is already in the buffer and may bring no further
    // readyRead.
    serveNext(c);
}

} // namespace velmora::testing
