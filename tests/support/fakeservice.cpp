/*
 * Runs an HTTP/1.x server on the loopback interface that answers a client from handlers and
 * records what it was asked. Bytes read from a socket collect in a per-connection buffer, are cut
 * into requests and queue there; one at a time they are checked, recorded and passed to the
 * handler for their path. The response writer then sends the result, if asked with delays, stalls,
 * pieces or a cut body, and its completion starts the next queued request. Client mistakes do not
 * stop the exchange: they are noted in a list of problems for the test to read. With a signing key
 * set, API requests must also carry a valid, recent, unused signature.
 */
#include "support/fakeservice.h"

#include "support/loopback.h"

#include <QDateTime>
#include <QDebug>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <sodium.h>

#include <algorithm>
#include <deque>
#include <memory>

// Why a signature was refused; off by default since tests provoke refusals on
// purpose. QT_LOGGING_RULES="velmora.fakeservice.debug=true" shows them.
Q_LOGGING_CATEGORY(lcFakeService, "velmora.fakeservice", QtInfoMsg)

namespace velmora::testing {

namespace {

// Returns 0 to 15, or -1 for any other character, so callers must test the sign before using the
// value.
int hexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// %XX sequences become bytes; a "%" not followed by two hex digits is kept as
// it is. With plusIsSpace, "+" becomes a space (form rules for the query).
QByteArray percentDecode(QByteArrayView in, bool plusIsSpace)
{
    QByteArray out;
    // Decoding never lengthens the text, so one allocation of the input size is enough.
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char ch = in[i];
        // Two more characters must exist after the percent sign. "a%2Fb" gives "a/b", while "%2"
        // at the very end and "%zz" pass through unchanged.
        if (ch == '%' && i + 2 < in.size()) {
            const int hi = hexDigit(in[i + 1]);
            const int lo = hexDigit(in[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.append(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.append(plusIsSpace && ch == '+' ? ' ' : ch);
    }
    return out;
}

// Decodes to bytes first and reads UTF-8 afterwards, because one character may be spread over
// several %XX sequences: "%C3%A9" is a single letter.
QString decodeText(QByteArrayView in, bool plusIsSpace)
{
    return QString::fromUtf8(percentDecode(in, plusIsSpace));
}

// Keeps the pairs in their order and keeps duplicates; "a=1&&b" gives ("a", "1") and ("b", null).
// The text is split before it is decoded, so an encoded "&" or "=" stays part of its name or
// value.
QList<QPair<QString, QString>> parseQuery(QByteArrayView query)
{
    QList<QPair<QString, QString>> pairs;
    for (const QByteArrayView piece : QByteArray(query.toByteArray()).split('&')) {
        if (piece.isEmpty())
            continue;
        const qsizetype eq = piece.indexOf('=');
        // A key without "=" gets a null value. queryValue() turns that into an empty string, so
        // null can stand for a missing key there.
        if (eq < 0)
            pairs.append({decodeText(piece, true), QString()});
        else
            pairs.append({decodeText(piece.first(eq), true), decodeText(piece.sliced(eq + 1), true)});
    }
    return pairs;
}

bool isLowerHex(const QString &text, qsizetype length)
{
    if (text.size() != length)
        return false;
    for (const QChar ch : text) {
        if (!((ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f')))
            return false;
    }
    return true;
}

// The limit of 18 digits keeps a later toLongLong() from overflowing, since a qint64 holds any
// 18-digit number. Signs, spaces and the empty text are refused.
bool isDecimal(const QString &text)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const QChar ch : text) {
        if (ch < u'0' || ch > u'9')
            return false;
    }
    return true;
}

// Splits "type/sub; a=b; c="d"" into the lower-cased media type and its
// parameters (names lower-cased, values unquoted).
QByteArray mediaType(const QByteArray &contentType, std::map<QByteArray, QByteArray> *params = nullptr)
{
    QList<QByteArray> parts;
    QByteArray current;
    bool quoted = false;
    // A semicolon inside quotes does not split: form-data; name="a;b" gives the type "form-data"
    // and the parameter name with the value a;b. The quotes stay in the part here and are removed
    // below.
    for (const char ch : contentType) {
        if (ch == '"')
            quoted = !quoted;
        if (ch == ';' && !quoted) {
            parts.append(current);
            current.clear();
        } else {
            current.append(ch);
        }
    }
    parts.append(current);

    if (params) {
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QByteArray part = parts[i].trimmed();
            const qsizetype eq = part.indexOf('=');
            // Parts without "=" or without a name are skipped.
            if (eq <= 0)
                continue;
            QByteArray value = part.sliced(eq + 1).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.sliced(1, value.size() - 2);
            // emplace() keeps the first value when a parameter is repeated.
            params->emplace(part.first(eq).trimmed().toLower(), value);
        }
    }
    return parts.first().trimmed().toLower();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: break;
    }
    // Codes without an entry above get a phrase for their class, so the 416 that
    // FakeResponse::bytes() produces goes out as "Client Error".
    if (status >= 200 && status < 300)
        return "Success";
    if (status >= 300 && status < 400)
        return "Redirection";
    if (status >= 400 && status < 500)
        return "Client Error";
    return "Server Error";
}

bool hasHeader(const QList<QPair<QByteArray, QByteArray>> &headers, QByteArrayView name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Names compare without regard to case and the first match wins. A missing header and an empty one
// both give an empty value; hasHeader() tells them apart.
QByteArray headerValue(const QList<QPair<QByteArray, QByteArray>> &headers, QByteArrayView name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Looks for a whole item in a comma-separated header value, ignoring case: "keep-alive, Close"
// contains "close", but "closed" does not.
bool hasToken(const QByteArray &value, QByteArrayView token)
{
    for (const QByteArray &part : value.split(',')) {
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Uses the init, update and final calls because they take a key of any length, whereas the
// one-shot function of libsodium expects a fixed size. The result is 64 lower-case hex characters
// for the 32-byte code.
QByteArray hmacSha256Hex(const QByteArray &key, const QByteArray &message)
{
    crypto_auth_hmacsha256_state state;
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char *>(key.constData()), size_t(key.size()));
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char *>(message.constData()),
                                  quint64(message.size()));
    crypto_auth_hmacsha256_final(&state, mac);
    // The state is derived from the key, so it is wiped before the stack frame is left.
    sodium_memzero(&state, sizeof state);

    // Two characters per byte and one for the terminating zero that sodium_bin2hex() writes.
    char hex[crypto_auth_hmacsha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
    return QByteArray(hex);
}

// Where a parse attempt on the connection's buffer ended.
enum class Parse { Incomplete, Complete, Malformed };

// Decodes a chunked body starting at `from`. On success, `end` is the offset
// just past the final empty line.
Parse parseChunked(const QByteArray &buffer, qsizetype from, QByteArray *body, qsizetype *end)
{
    // Each attempt starts again at the beginning of the body, since an incomplete one consumes
    // nothing from the buffer. For "5;x=1", "hello", "0" and an empty line, each ended by CRLF and
    // starting at offset 0, the body is "hello" and the end offset is 19.
    qsizetype pos = from;
    body->clear();
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return Parse::Incomplete;
        QByteArray sizeText = buffer.sliced(pos, lineEnd - pos);
        // Chunk extensions after a semicolon are ignored.
        if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0)
            sizeText.truncate(semi);
        bool ok = false;
        // Chunk sizes are hexadecimal: "1a" announces 26 bytes.
        const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return Parse::Malformed;
        pos = lineEnd + 2;
        if (size == 0) {
            // Trailer fields, up to an empty line.
            for (;;) {
                const qsizetype trailerEnd = buffer.indexOf("\r\n", pos);
                if (trailerEnd < 0)
                    return Parse::Incomplete;
                // A line end right at the current position means an empty line, which closes the
                // trailer. Trailer fields before it are skipped and do not reach the request's
                // headers.
                const bool last = trailerEnd == pos;
                pos = trailerEnd + 2;
                if (last) {
                    *end = pos;
                    return Parse::Complete;
                }
            }
        }
        // The data counts only once its closing CRLF has arrived too, hence the two extra bytes.
        if (buffer.size() < pos + size + 2)
            return Parse::Incomplete;
        if (buffer.at(pos + size) != '\r' || buffer.at(pos + size + 1) != '\n')
            return Parse::Malformed;
        body->append(buffer.constData() + pos, size);
        pos += size + 2;
    }
}

} // namespace

// ---------------------------------------------------------------------------

QByteArray FakeRequest::header(const QByteArray &name) const
{
    return headerValue(headers, name);
}

// Returns a null string when the key is missing and a non-null empty one when it is there without
// a value. Of repeated keys the first counts.
QString FakeRequest::queryValue(const QString &key) const
{
    for (const auto &[k, v] : query) {
        if (k == key)
            return v.isNull() ? QStringLiteral("") : v;
    }
    return {};
}

bool FakeRequest::hasQueryKey(const QString &key) const
{
    for (const auto &pair : query) {
        if (pair.first == key)
            return true;
    }
    return false;
}

// Parses with exceptions turned off: a body that is not JSON gives a discarded value, which the
// caller can test with is_discarded().
Json FakeRequest::json() const
{
    return Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

// Reads a multipart body by walking from one delimiter to the next. Another content type or a
// missing boundary gives an empty list, and a body that breaks off gives the fields that were
// complete. File parts are listed like text fields, with their bytes read as UTF-8.
QList<QPair<QString, QString>> FakeRequest::formFields() const
{
    QList<QPair<QString, QString>> fields;
    std::map<QByteArray, QByteArray> params;
    if (mediaType(header("Content-Type"), &params) != "multipart/form-data")
        return fields;
    const auto boundaryIt = params.find("boundary");
    if (boundaryIt == params.end() || boundaryIt->second.isEmpty())
        return fields;

    const QByteArray delimiter = "--" + boundaryIt->second;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes straight after the boundary mark the end of the body; other delimiters are
        // followed by the headers of a part.
        if (body.sliced(pos).startsWith("--"))
            break; // the closing delimiter
        const qsizetype headStart = body.indexOf("\r\n", pos);
        if (headStart < 0)
            break;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", headStart);
        if (headEnd < 0)
            break;
        // The CRLF before a delimiter belongs to the delimiter, not to the value. The search
        // starts just behind the blank line, so an empty value is found as well.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd + 4);
        if (next < 0)
            break;

        QByteArray name;
        const QByteArray head = body.sliced(headStart + 2, headEnd - headStart - 2);
        // Splitting at the line feed leaves a carriage return at the line's end, which trimmed()
        // takes off.
        for (const QByteArray &line : head.split('\n')) {
            const QByteArray trimmed = line.trimmed();
            const qsizetype colon = trimmed.indexOf(':');
            if (colon <= 0 || trimmed.first(colon).trimmed().toLower() != "content-disposition")
                continue;
            std::map<QByteArray, QByteArray> disposition;
            // A Content-Disposition value has the same shape as a media type with parameters, so
            // the same parser serves for it.
            mediaType(trimmed.sliced(colon + 1), &disposition);
            if (const auto it = disposition.find("name"); it != disposition.end())
                name = it->second;
        }
        const QByteArray value = body.sliced(headEnd + 4, next - headEnd - 4);
        fields.append({QString::fromUtf8(name), QString::fromUtf8(value)});
        // Steps over the CRLF only, so that the position is again at the start of a delimiter, as
        // the top of the loop expects.
        pos = next + 2;
    }
    return fields;
}

// ---------------------------------------------------------------------------

FakeResponse FakeResponse::json(const Json &value, int status)
{
    FakeResponse response;
    response.status = status;
    response.headers.append({QByteArray("Content-Type"), QByteArray("application/json; charset=UTF-8")});
    response.body = QByteArray::fromStdString(value.dump());
    return response;
}

FakeResponse FakeResponse::html(const QByteArray &html, int status)
{
    FakeResponse response;
    response.status = status;
    response.headers.append({QByteArray("Content-Type"), QByteArray("text/html; charset=UTF-8")});
    response.body = html;
    return response;
}

FakeResponse FakeResponse::empty(int status)
{
    FakeResponse response;
    response.status = status;
    return response;
}

// Answers the request's Range header from the given content. A single range that can be met gives
// 206 with that part, one that lies outside gives 416, and a missing, multiple or unreadable range
// gives the whole body.
FakeResponse FakeResponse::bytes(const FakeRequest &request, const QByteArray &body, const QByteArray &contentType)
{
    FakeResponse response;
    response.headers.append({QByteArray("Content-Type"), contentType});
    response.headers.append({QByteArray("Accept-Ranges"), QByteArray("bytes")});
    const QByteArray range = request.header("Range").trimmed();
    if (!range.startsWith("bytes=") || range.contains(',')) {
        response.body = body;
        return response;
    }
    const qint64 size = body.size();
    const QByteArray ranges = range.mid(6);
    const qsizetype dash = ranges.indexOf('-');
    bool okFirst = false;
    bool okLast = false;
    // Either side of the dash may be empty, and the two flags record which side held a number.
    // "5-" sets only the first, "-5" only the second.
    qint64 first = ranges.left(dash).toLongLong(&okFirst);
    qint64 last = ranges.mid(dash + 1).toLongLong(&okLast);
    if (dash < 0 || (!okFirst && !okLast)) {
        response.body = body;
        return response;
    }
    // For 100 bytes, "bytes=-10" gives 90 to 99. A suffix longer than the content starts at 0.
    if (!okFirst) { // the last n bytes
        first = std::max<qint64>(0, size - last);
        last = size - 1;
    } else if (!okLast || last >= size) {
        // An open or too large end is pulled back to the last byte: "bytes=95-200" of 100 bytes
        // becomes 95 to 99.
        last = size - 1;
    }
    // With 100 bytes, "bytes=100-" ends up here. Empty content does too for any range that parsed,
    // as its last offset is -1.
    if (first >= size || first > last) {
        response.status = 416;
        response.headers.append({QByteArray("Content-Range"), "bytes */" + QByteArray::number(size)});
        return response;
    }
    response.status = 206;
    response.headers.append(
        {QByteArray("Content-Range"),
         "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' + QByteArray::number(size)});
    // Both offsets are inclusive, hence the extra one: 95 to 99 is 5 bytes.
    response.body = body.mid(first, last - first + 1);
    return response;
}

FakeResponse FakeResponse::redirect(int status, const QByteArray &location)
{
    FakeResponse response;
    response.status = status;
    response.headers.append({QByteArray("Location"), location});
    return response;
}

// ---------------------------------------------------------------------------

// One client connection. It is a child of the service and the context of
// every timer that works on it, so deleting it cancels what is pending.
struct FakeService::Connection : QObject
{
    // A QObject child of the connection, and so deleted with it, unless onReadyRead() detaches it
    // for a handoff.
    QTcpSocket *socket = nullptr;
    // Received bytes that have not yet been taken off as complete requests.
    QByteArray buffer;
    struct Queued
    {
        FakeRequest request;
        bool close = false; // the client wants the connection closed after it
        bool invalid = false; // could not be parsed: answer 400 and close
    };
    std::deque<Queued> pending; // parsed, waiting for the responses before them
    bool busy = false; // a response is being delivered (or stalls)
    bool processing = false; // inside processPending()
    bool closeAfter = false; // close once the current response is out
    bool broken = false; // the input could not be parsed; ignore the rest
    bool dead = false; // the socket is gone; timers do nothing

    using QObject::QObject;
};

FakeService::FakeService(QObject *parent) : QObject(parent)
{
    // sodium_init() returns 1 when the library was set up before, so a second service in the same
    // process passes; only a negative result is a failure.
    if (sodium_init() < 0)
        qFatal("FakeService: libsodium could not be initialised");
    connect(&server_, &QTcpServer::newConnection, this, &FakeService::onNewConnection);
}

FakeService::~FakeService()
{
    dropConnections(server_, connections_);
    // Connections that closed but were not yet deleted go with the QObject children.
}

// Listens on the loopback address only. Port 0 lets the system pick a free port, which port() then
// reports. Returns false when the port cannot be bound.
bool FakeService::listen(quint16 port)
{
    return server_.listen(QHostAddress::LocalHost, port);
}

quint16 FakeService::port() const
{
    return server_.serverPort();
}

QString FakeService::url(const QString &pathAndQuery) const
{
    return loopbackUrl(port(), pathAndQuery);
}

// The path is compared whole with the decoded request path, without the query. A second call for
// the same path replaces the handler.
void FakeService::route(const QString &path, FakeHandler handler)
{
    routes_[path] = std::move(handler);
}

// Connections whose next request path begins with the prefix leave the service with their socket
// and the bytes read so far. Such requests are neither checked nor recorded here, and the receiver
// has to take charge of the socket, which no longer has a parent.
void FakeService::handOff(const QString &prefix, Handoff handoff)
{
    handoffs_[prefix] = std::move(handoff);
}

void FakeService::routeJson(const QString &path, const Json &value, int status)
{
    route(path, [value, status](const FakeRequest &) { return FakeResponse::json(value, status); });
}

// Handoffs stay in place; only the handlers go.
void FakeService::clearRoutes()
{
    routes_.clear();
}

// While the key is empty, handle() skips the signature check.
void FakeService::setSigningKey(const QByteArray &key)
{
    key_ = key;
}

void FakeService::setClockSkew(qint64 seconds)
{
    skew_ = seconds;
}

void FakeService::setClockWindow(qint64 seconds)
{
    window_ = seconds;
}

// The skew moves the clock for the signature check and for the time reported in a refusal alike,
// so a client that adopts the reported time is accepted again.
qint64 FakeService::serverTime() const
{
    return QDateTime::currentSecsSinceEpoch() + skew_;
}

void FakeService::setCheckClientHeaders(bool on)
{
    checkClientHeaders_ = on;
}

void FakeService::setCheckPlatform(bool on)
{
    checkPlatform_ = on;
}

const QList<FakeRequest> &FakeService::requests() const
{
    return requests_;
}

int FakeService::requestCount(const QString &path) const
{
    int count = 0;
    for (const FakeRequest &request : requests_) {
        if (request.path == path)
            ++count;
    }
    return count;
}

// Points into the recorded list, so the pointer holds only until another request is recorded or
// the records are cleared. Returns null when the path was not asked for.
const FakeRequest *FakeService::lastRequest(const QString &path) const
{
    for (auto it = requests_.crbegin(); it != requests_.crend(); ++it) {
        if (it->path == path)
            return &*it;
    }
    return nullptr;
}

QStringList FakeService::problems() const
{
    return problems_;
}

// Nonces already used are kept, so a signed request sent before the clearing is still refused when
// repeated.
void FakeService::clearRecords()
{
    requests_.clear();
    problems_.clear();
}

// ---------------------------------------------------------------------------

void FakeService::onNewConnection()
{
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        auto *c = new Connection(this);
        c->socket = socket;
        // The socket comes as a child of the server; the new parent ties its life to the
        // connection object.
        socket->setParent(c);
        // As a real server does: the head and a body written after it must
        // not wait for the client's delayed acknowledgement.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connections_.append(c);
        connect(socket, &QTcpSocket::readyRead, c, [this, c] { onReadyRead(c); });
        // The object is deleted later rather than here because the signal comes from its own child
        // socket. Being marked dead keeps calls that are still on the stack from using the socket
        // in the meantime.
        connect(socket, &QTcpSocket::disconnected, c, [this, c] {
            if (c->dead)
                return;
            c->dead = true;
            connections_.removeOne(c);
            c->deleteLater();
        });
        // Data that arrived before readyRead was connected would otherwise wait for the client to
        // send more.
        if (socket->bytesAvailable() > 0)
            onReadyRead(c);
    }
}

namespace {

// The raw path of a request target, and its raw query. An absolute form
// ("http://host/path") loses its scheme and authority.
QByteArray splitTarget(const QByteArray &requestTarget, QByteArray *rawQuery = nullptr)
{
    QByteArray target = requestTarget;
    if (const qsizetype scheme = target.indexOf("://"); scheme > 0 && !target.startsWith('/')) {
        const qsizetype slash = target.indexOf('/', scheme + 3);
        target = slash < 0 ? QByteArray("/") : target.sliced(slash);
    }
    const qsizetype question = target.indexOf('?');
    if (rawQuery)
        *rawQuery = question < 0 ? QByteArray() : target.sliced(question + 1);
    return question < 0 ? target : target.first(question);
}

// Takes one complete request off the front of `buffer`.
Parse takeRequest(QByteArray &buffer, FakeRequest *request, bool *close, QString *error)
{
    // Stray empty lines between requests are allowed.
    while (buffer.startsWith("\r\n"))
        buffer.remove(0, 2);

    // Until the request is complete it stays in the buffer, and the next read parses it again from
    // its start.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return Parse::Incomplete;

    const QList<QByteArray> lines = buffer.first(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || requestLine[0].isEmpty() || requestLine[1].isEmpty()
        || !requestLine[2].startsWith("HTTP/1.")) {
        *error = QStringLiteral("malformed request line \"%1\"").arg(QString::fromLatin1(lines.first().trimmed()));
        return Parse::Malformed;
    }

    FakeRequest r;
    r.method = requestLine[0];
    r.target = requestLine[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            *error = QStringLiteral("malformed header line \"%1\"").arg(QString::fromLatin1(line));
            return Parse::Malformed;
        }
        r.headers.append({line.first(colon).trimmed(), line.sliced(colon + 1).trimmed()});
    }

    const qsizetype bodyStart = headEnd + 4;
    qsizetype end = bodyStart;
    // Chunked framing takes precedence over Content-Length. With neither header the request has no
    // body, and it ends where its head ends.
    if (hasToken(r.header("Transfer-Encoding"), "chunked")) {
        const Parse parsed = parseChunked(buffer, bodyStart, &r.body, &end);
        if (parsed == Parse::Malformed) {
            *error = QStringLiteral("malformed chunked body");
            return Parse::Malformed;
        }
        if (parsed == Parse::Incomplete)
            return Parse::Incomplete;
    } else if (const QByteArray lengthText = r.header("Content-Length"); !lengthText.isEmpty()) {
        bool ok = false;
        const qint64 length = lengthText.toLongLong(&ok);
        if (!ok || length < 0) {
            *error = QStringLiteral("bad Content-Length \"%1\"").arg(QString::fromLatin1(lengthText));
            return Parse::Malformed;
        }
        if (buffer.size() - bodyStart < length)
            return Parse::Incomplete;
        r.body = buffer.sliced(bodyStart, length);
        end = bodyStart + length;
    }

    QByteArray rawQuery;
    // The query is split off before decoding, so "%3F" in a path becomes a question mark of the
    // path and does not start a query.
    r.path = decodeText(splitTarget(r.target, &rawQuery), false);
    r.query = parseQuery(rawQuery);

    // HTTP/1.0 closes after every response unless it asks otherwise.
    const QByteArray connection = r.header("Connection");
    *close = hasToken(connection, "close") || (requestLine[2] == "HTTP/1.0" && !hasToken(connection, "keep-alive"));
    // Removes exactly this request, which leaves a following one that arrived in the same read at
    // the front of the buffer.
    buffer.remove(0, end);
    *request = std::move(r);
    return Parse::Complete;
}

} // namespace

// Turns what has arrived into queued requests and starts answering them. onNewConnection() also
// calls it directly, so it must cope with a buffer that does not hold a whole request yet.
void FakeService::onReadyRead(Connection *c)
{
    if (c->dead)
        return;
    c->buffer.append(c->socket->readAll());
    // After a parse error the start of the next request cannot be known, so further input is
    // thrown away.
    if (c->broken) {
        c->buffer.clear();
        return;
    }
    // A connection whose next request another server answers leaves here whole.
    if (!handoffs_.empty() && !c->busy && c->pending.empty()) {
        const qsizetype lineEnd = c->buffer.indexOf("\r\n");
        const QList<QByteArray> line = c->buffer.first(lineEnd < 0 ? 0 : lineEnd).split(' ');
        const QString path = line.size() == 3 ? decodeText(splitTarget(line[1]), false) : QString();
        for (const auto &[prefix, handoff] : handoffs_) {
            if (path.isEmpty() || !path.startsWith(prefix))
                continue;
            QTcpSocket *socket = c->socket;
            // The order matters here. The signals are cut and the parent is removed first, so that
            // the connection's deletion does not take the socket along and later data reaches only
            // the new owner.
            QObject::disconnect(socket, nullptr, c, nullptr);
            socket->setParent(nullptr);
            c->dead = true;
            connections_.removeOne(c);
            // The receiver gets the bytes already read, as they can no longer be read from the
            // socket.
            const QByteArray received = c->buffer;
            c->deleteLater();
            handoff(socket, received);
            return;
        }
    }

    for (;;) {
        Connection::Queued queued;
        QString error;
        const Parse parsed = takeRequest(c->buffer, &queued.request, &queued.close, &error);
        if (parsed == Parse::Incomplete)
            break;
        if (parsed == Parse::Malformed) {
            problems_.append(QStringLiteral("unparseable request: %1").arg(error));
            c->broken = true;
            c->buffer.clear();
            // The refusal is queued like a request, so that the responses to valid requests before
            // it still go out first.
            c->pending.push_back({{}, true, true});
            break;
        }
        c->pending.push_back(std::move(queued));
    }
    processPending(c);
}

// Answers queued requests strictly one after another, in the order they came. A response that is
// delayed or sent in pieces leaves the connection busy and ends the loop; finishResponse() calls
// this again later.
void FakeService::processPending(Connection *c)
{
    // A response that finishes at once gets back here through finishResponse() while the loop
    // below is still running. Returning lets that loop take the next request, so a long queue does
    // not deepen the stack.
    if (c->processing)
        return;
    c->processing = true;
    // Handlers and slots run inside the loop and may cause the connection to be deleted, so the
    // pointer is tested before each further use.
    const QPointer<Connection> guard(c);
    while (guard && !c->dead && !c->busy && !c->pending.empty()) {
        Connection::Queued next = std::move(c->pending.front());
        c->pending.pop_front();
        c->busy = true;
        c->closeAfter = next.close;
        if (next.invalid)
            sendResponse(c, "GET", FakeResponse::empty(400));
        else
            handle(c, std::move(next.request));
    }
    // The flag is reset only if the object still exists.
    if (guard)
        c->processing = false;
}

// Checks, records and answers one request. Wrong headers, platform or JSON only add to the
// problems and the request is still served; a bad signature is refused with 403 before the routes
// are looked at, so an unknown path gets 403 as well.
void FakeService::handle(Connection *c, FakeRequest request)
{
    const QString what =
        QStringLiteral("%1 %2").arg(QString::fromLatin1(request.method), QString::fromLatin1(request.target));
    const QByteArray rawPath = splitTarget(request.target);
    const bool api = rawPath.contains("/wp-json/");

    if (checkClientHeaders_) {
        const QByteArray agent = request.header("User-Agent");
        if (!agent.startsWith("VelmoraDesktop/"))
            problems_.append(QStringLiteral("%1: User-Agent is \"%2\", expected it to begin with \"VelmoraDesktop/\"")
                                 .arg(what, QString::fromLatin1(agent)));
        // Pictures (the posters the pages show) are not answers of the interface.
        static const QByteArrayList pictures{".png", ".jpg", ".jpeg", ".webp", ".gif"};
        // Judged by the ending of the raw path, in lower case only; such requests may send any
        // Accept header.
        const bool picture =
            std::any_of(pictures.cbegin(), pictures.cend(), [&](const QByteArray &e) { return rawPath.endsWith(e); });
        const QByteArray accept = request.header("Accept");
        if (!picture && accept != "application/json")
            problems_.append(QStringLiteral("%1: Accept is \"%2\", expected \"application/json\"")
                                 .arg(what, QString::fromLatin1(accept)));
    }
    if (checkPlatform_ && api) {
        if (!request.hasQueryKey(QStringLiteral("platform")))
            problems_.append(QStringLiteral("%1: no \"platform\" in the query").arg(what));
        else if (const QString platform = request.queryValue(QStringLiteral("platform")); platform != u"windows")
            problems_.append(QStringLiteral("%1: platform is \"%2\", expected \"windows\"").arg(what, platform));
    }
    std::map<QByteArray, QByteArray> params;
    const QByteArray contentType = request.header("Content-Type");
    mediaType(contentType, &params);
    if (contentType.trimmed().toLower().startsWith("application/json")) {
        // The message quotes at most 200 bytes of the body, so that a large upload does not flood
        // the list.
        if (!Json::accept(request.body.constBegin(), request.body.constEnd()))
            problems_.append(QStringLiteral("%1: the body is sent as JSON but does not parse: \"%2\"")
                                 .arg(what, QString::fromUtf8(request.body.left(200))));
        const auto charset = params.find("charset");
        if (charset == params.end() || charset->second.toLower() != "utf-8")
            problems_.append(QStringLiteral("%1: Content-Type \"%2\" lacks charset=utf-8")
                                 .arg(what, QString::fromLatin1(contentType)));
    }

    QString signatureProblem;
    // The check runs at most once per request because a success uses up the nonce. It is skipped
    // without a key and for paths outside the API, and checkSignature() relies on the latter.
    const bool signatureOk = key_.isEmpty() || !api || checkSignature(request, &signatureProblem);

    // Recorded before the signal, so that a slot already finds the request in the list. Refused
    // requests and those without a route are recorded too.
    requests_.append(request);
    const QPointer<Connection> guard(c);
    emit requestReceived(request.path);
    if (!guard || c->dead)
        return;

    FakeResponse response;
    if (!signatureOk) {
        qCDebug(lcFakeService).noquote() << "refused" << what << "-" << signatureProblem;
        response = FakeResponse::json(Json{{"code", "velmora_bad_signature"},
                                           {"message", "Invalid request signature"},
                                           {"data", Json{{"status", 403}, {"server_time", serverTime()}}}},
                                      403);
    } else if (const auto it = routes_.find(request.path); it != routes_.end()) {
        const FakeHandler handler = it->second; // a copy: the handler may change the routes
        // An exception must not travel up through Qt's event handling, so it becomes a recorded
        // problem and a 500 for the client.
        try {
            response = handler(request);
        } catch (const std::exception &e) {
            problems_.append(QStringLiteral("%1: the handler threw: %2").arg(what, QString::fromUtf8(e.what())));
            response = FakeResponse::json(Json{{"code", "fake_handler_threw"}, {"message", e.what()}}, 500);
        }
        // The handler may have dropped connections or let events run, so the socket could be gone
        // by now.
        if (!guard || c->dead)
            return;
    } else {
        response = FakeResponse::json(Json{{"code", "rest_no_route"},
                                           {"message", "No route was found matching the URL and request method"},
                                           {"data", Json{{"status", 404}}}},
                                      404);
    }
    sendResponse(c, request.method, response);
}

// Writes the head and then the body as the response prescribes. The connection stays busy until
// finishResponse() runs, so stalls and cut bodies, which do not reach it, block the requests
// queued behind them.
void FakeService::sendResponse(Connection *c, const QByteArray &method, const FakeResponse &response)
{
    if (response.stallHead)
        return; // stays busy: nothing more is answered on this connection

    if (response.headDelay.count() > 0) {
        QTimer::singleShot(response.headDelay, c, [this, c, method, later = response]() mutable {
            if (c->dead)
                return;
            // Cleared in the copy, or the second pass would only start another timer. With the
            // connection as its context, the timer does not fire once that is deleted.
            later.headDelay = std::chrono::milliseconds(0);
            sendResponse(c, method, later);
        });
        return;
    }

    // These responses have no body by the rules of HTTP; writing one would make the client read it
    // as the start of the next response.
    const bool noBody = method == "HEAD" || (response.status >= 100 && response.status < 200) || response.status == 204
        || response.status == 304;
    if (hasToken(headerValue(response.headers, "Connection"), "close"))
        c->closeAfter = true;

    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    // A response to HEAD therefore falls back to a Content-Length, which announces the size of the
    // body that is left out.
    const bool chunked = response.chunked && !noBody;
    if (chunked && !hasHeader(response.headers, "Transfer-Encoding"))
        head += "Transfer-Encoding: chunked\r\n";
    // Headers set by the handler win, so a test can announce a length that does not match the
    // body.
    if (!chunked && !hasHeader(response.headers, "Content-Length") && !hasHeader(response.headers, "Transfer-Encoding")
        && response.status != 204 && response.status != 304 && response.status >= 200)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (!hasHeader(response.headers, "Connection"))
        head += c->closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    head += "\r\n";

    if (c->socket->state() != QAbstractSocket::ConnectedState)
        return;
    c->socket->write(head);

    const QByteArray body = noBody ? QByteArray() : response.body;
    if (response.stallBody)
        return; // the head promised a body that never comes
    // A cut exactly at the end of the body also counts: all bytes go out, but the connection
    // closes without the last chunk. A cut beyond the end is ignored.
    const bool cut = response.cutBodyAfter >= 0 && response.cutBodyAfter <= body.size();
    const qsizetype sendUpTo = cut ? response.cutBodyAfter : body.size();

    // The part of a piece (starting at offset) that goes out before the cut; a
    // chunk's size line always announces the whole piece.
    const auto frame = [chunked, sendUpTo](const QByteArray &piece, qsizetype offset) {
        // With 10 bytes in pieces of 4 and a cut after 6, the pieces at offsets 0, 4 and 8 may
        // send 4, 2 and 0 bytes.
        const QByteArray sent = piece.left(std::max<qsizetype>(0, sendUpTo - offset));
        // An empty chunk must not be written, since a size of 0 would tell the client that the
        // body is complete.
        if (!chunked || piece.isEmpty() || sent.isEmpty())
            return sent;
        // In the example above the second chunk reads "4", CRLF and two bytes. Without its closing
        // CRLF the client can tell that data is missing.
        return QByteArray::number(piece.size(), 16) + "\r\n" + sent + (sent.size() == piece.size() ? "\r\n" : "");
    };
    // The end of the body: the last chunk, or the connection closed at the cut.
    const auto end = [this, c, cut, chunked] {
        if (cut) {
            c->socket->disconnectFromHost(); // after what was written; the connection stays busy
            return;
        }
        if (chunked)
            c->socket->write("0\r\n\r\n");
        finishResponse(c);
    };

    // Without a piece size, or when one piece holds it all, the body goes out in one write and the
    // response ends before this call returns.
    if (response.chunkBytes <= 0 || body.size() <= response.chunkBytes) {
        c->socket->write(frame(body, 0));
        end();
        return;
    }

    // The body in pieces, one every chunkDelay; the timers die with the connection.
    struct Pieces
    {
        QByteArray body;
        qsizetype offset = 0;
        int size = 0;
        std::chrono::milliseconds delay{0};
    };
    auto pieces = std::make_shared<Pieces>(Pieces{body, 0, response.chunkBytes, response.chunkDelay});
    // Kept on the heap because the timers call the function again after this method has returned.
    // A strong reference to itself would keep it alive for good.
    auto writeNext = std::make_shared<std::function<void()>>();
    *writeNext = [c, pieces, frame, end, sendUpTo, weak = std::weak_ptr<std::function<void()>>(writeNext)] {
        if (c->dead || c->socket->state() != QAbstractSocket::ConnectedState)
            return;
        const QByteArray piece = pieces->body.mid(pieces->offset, pieces->size);
        c->socket->write(frame(piece, pieces->offset));
        // Hands the piece to the system now, so that pieces with a short delay are less likely to
        // merge in the socket's buffer.
        c->socket->flush();
        pieces->offset += piece.size();
        // Compared with the cut and not with the size of the body, so no timer is started for
        // pieces that would send nothing.
        if (pieces->offset >= sendUpTo) {
            end();
            return;
        }
        if (const auto next = weak.lock())
            QTimer::singleShot(pieces->delay, c, [next] { (*next)(); });
    };
    // The timer lambdas hold the function; it holds itself only weakly.
    (*writeNext)();
}

// Frees the connection for its next request, or closes it if the client or the response asked for
// that.
void FakeService::finishResponse(Connection *c)
{
    if (c->dead)
        return;
    c->busy = false;
    if (c->closeAfter) {
        // Requests sent after the one that asked for closing are not answered. Emptying the queue
        // also stops the loop in processPending(), which may be the caller.
        c->pending.clear();
        // Closes only after the written data has been sent.
        c->socket->disconnectFromHost();
        return;
    }
    processPending(c);
}

// Tests the form of the parameters, then the code, the clock and last the nonce; the first failure
// is explained in the problem text. The raw path must contain "/wp-json/", which handle() makes
// sure of.
bool FakeService::checkSignature(const FakeRequest &request, QString *problem) const
{
    const QByteArray rawPath = splitTarget(request.target);
    const qsizetype at = rawPath.indexOf("/wp-json/");
    // The 8 characters skipped leave the slash that begins the route: "/wp-json/app/items/" is
    // signed as "/app/items", with slashes at the end removed.
    QString route = decodeText(QByteArrayView(rawPath).sliced(at + 8), false);
    while (route.endsWith(u'/'))
        route.chop(1);

    // A missing platform is signed as "android", so a client that leaves it out must use that word
    // in its message.
    QString platform = request.queryValue(QStringLiteral("platform"));
    if (platform.isEmpty())
        platform = QStringLiteral("android");

    if (!request.hasQueryKey(QStringLiteral("_t")) || !request.hasQueryKey(QStringLiteral("_n"))
        || !request.hasQueryKey(QStringLiteral("_s"))) {
        *problem = QStringLiteral("\"_t\", \"_n\" or \"_s\" missing");
        return false;
    }
    const QString time = request.queryValue(QStringLiteral("_t"));
    const QString nonce = request.queryValue(QStringLiteral("_n"));
    const QString signature = request.queryValue(QStringLiteral("_s"));
    if (!isDecimal(time)) {
        *problem = QStringLiteral("\"_t\" is not a decimal number: \"%1\"").arg(time);
        return false;
    }
    if (!isLowerHex(nonce, 32)) {
        *problem = QStringLiteral("\"_n\" is not 32 lower-case hex characters: \"%1\"").arg(nonce);
        return false;
    }
    // The length check also guards the comparison below, which reads 64 bytes from both texts.
    if (!isLowerHex(signature, 64)) {
        *problem = QStringLiteral("\"_s\" is not 64 lower-case hex characters: \"%1\"").arg(signature);
        return false;
    }

    // The client must sign the same four decoded values in this order, joined by "|" and encoded
    // as UTF-8.
    const QByteArray message = (platform + u'|' + route + u'|' + time + u'|' + nonce).toUtf8();
    const QByteArray expected = hmacSha256Hex(key_, message);
    const QByteArray given = signature.toLatin1();
    if (sodium_memcmp(expected.constData(), given.constData(), size_t(expected.size())) != 0) {
        *problem = QStringLiteral("signature mismatch over \"%1\"").arg(QString::fromUtf8(message));
        return false;
    }

    const qint64 now = serverTime();
    const qint64 sent = time.toLongLong();
    // The limits are inclusive and apply both ways: with a window of 300 and a clock at 1000,
    // times from 700 to 1300 pass and 1301 is refused.
    if (sent - now > window_ || now - sent > window_) {
        *problem = QStringLiteral("\"_t\" %1 is %2 s from the service's clock %3").arg(sent).arg(sent - now).arg(now);
        return false;
    }
    // Comes last, so that only an otherwise valid request uses up its nonce; one refused for its
    // clock may send the same nonce again.
    if (!nonces_.insert(nonce).second) {
        *problem = QStringLiteral("nonce %1 used before").arg(nonce);
        return false;
    }
    return true;
}

} // namespace velmora::testing
