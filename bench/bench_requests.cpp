// Sends 1,000 signed requests to a loopback server one after another, two
// ways, in interleaved rounds:
//   - through the request pipeline (`post`: the platform key and signature
//     on the URL, the client's headers, the time limits, the proxy choice,
//     the answer decoded as JSON);
//   - through a plain QNetworkAccessManager loop that signs each URL with
//     the same HMAC, sends the same headers and decodes the same answer.
// Then the same requests all at once. Prints the medians and the
// pipeline's time over the plain loop's.
//
//   bench_requests [--quick] [--requests N] [--rounds N] [--only pipeline|plain]
// --quick only checks that both ways get every answer and that every
// request the server saw carried a valid signature (exit 1 otherwise); no
// time is judged. --only runs one way alone (for a profiler).
//
// The server runs on threads of its own with blocking sockets and answers
// every request with the same small JSON object, so that the client's work
// is what differs between the two ways.

#include "core/base/appinfo.h"
#include "core/base/tasks.h"
#include "core/net/request.h"
#include "core/net/systemproxy.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace velmora;

namespace {

// main gives the same key to setSigningKey(), so the plain client's own HMAC and the pipeline sign
// alike and one check fits both.
const QByteArray benchKey = "4f1c7a9e2b6d8035c1e7f94a2d6b0c83e5f1a7d9c2b4e6083f5a1c7e9d2b4f60";
// Both ways count a request as answered only when the decoded object has an "id", so that member
// must stay. The title is UTF-8: size() counts its four letters as eight bytes, which is what
// Content-Length needs.
const QByteArray answer = R"({"id":7,"title":"فیلم","items":[1,2,3],"ok":true})";

// A loopback HTTP/1.1 server with keep-alive: one thread per connection.
class LoopbackServer
{
public:
    // Gives true only once the socket is bound, listening and its port known. Clients may connect
    // from then on, even before the acceptor first runs, as the kernel queues them.
    bool listen()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (listener_ < 0)
            return false;
        const int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // Zeroed, so sin_port stays 0 and the kernel picks a free port; getsockname() below reads
        // back which one.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(listener_, 64) != 0)
            return false;
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
        return true;
    }
    ~LoopbackServer()
    {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        // Joinable only if listen() got to its end. The join comes before the lock because
        // acceptLoop() takes the same mutex to add a connection; after it, neither list can grow.
        if (acceptor_.joinable())
            acceptor_.join();
        std::lock_guard lock(mutex_);
        // A shut down socket makes a blocking read() in serve() return 0, so that worker leaves
        // its loop and can be joined.
        for (int fd : connections_)
            ::shutdown(fd, SHUT_RDWR);
        for (std::thread &t : workers_)
            t.join();
    }
    int port() const { return port_; }
    // The request targets seen, in order.
    std::vector<std::string> takeTargets()
    {
        std::lock_guard lock(mutex_);
        // Leaves the list empty, so each call returns only what came since the call before it.
        return std::exchange(targets_, {});
    }

private:
    void acceptLoop()
    {
        while (!stopping_) {
            // The 200 ms limit lets the loop look at stopping_ again even when nobody connects.
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0)
                continue;
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0)
                continue;
            // Sends each small answer at once instead of letting the kernel hold it back to join
            // it with later data, which would add waiting to the measured times.
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            std::lock_guard lock(mutex_);
            connections_.push_back(fd);
            workers_.emplace_back([this, fd] { serve(fd); });
        }
    }

    // Serves one connection until the client closes it or a read or write fails. `in` holds bytes
    // not yet used: it may have part of a request or the start of the next, so every turn first
    // looks for a complete head and reads more only when there is none.
    void serve(int fd)
    {
        std::string in;
        char buffer[16384];
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
                                 "Content-Length: "
            + std::to_string(answer.size()) + "\r\n\r\n";
        const std::string reply = head + answer.toStdString();
        for (;;) {
            const size_t end = in.find("\r\n\r\n");
            if (end == std::string::npos) {
                const ssize_t got = ::read(fd, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                in.append(buffer, size_t(got));
                continue;
            }
            size_t bodyLength = 0;
            // Header names may come in any case. Only the search uses the lowered copy; the
            // request line is later taken from `in`, with its case kept.
            std::string lower = in.substr(0, end);
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            // The leading line break keeps a longer name that merely ends in "content-length" from
            // matching. The text searched for is 17 characters long, so stoul starts right at the
            // value, skips a space and stops at the line's end. Without the header the body length
            // stays 0.
            if (const size_t at = lower.find("\r\ncontent-length:"); at != std::string::npos)
                bodyLength = std::stoul(lower.substr(at + 17));
            // The body has to be read in full, though it is not looked at: bytes left over would
            // be taken for the head of the next request.
            while (in.size() < end + 4 + bodyLength) {
                const ssize_t got = ::read(fd, buffer, sizeof buffer);
                if (got <= 0)
                    return finish(fd);
                in.append(buffer, size_t(got));
            }
            const size_t lineEnd = in.find("\r\n");
            const std::string line = in.substr(0, lineEnd);
            {
                std::lock_guard lock(mutex_);
                // The target lies between the first and the last space: in "POST /a?b=1 HTTP/1.1"
                // a is 4 and b is 11, which gives the 6 characters "/a?b=1".
                const size_t a = line.find(' '), b = line.rfind(' ');
                // Noted before the answer is written, so once a client has all its answers,
                // takeTargets() has all their targets.
                targets_.push_back(line.substr(a + 1, b - a - 1));
            }
            // Removes just this request (head, the four bytes of the blank line, body) and keeps
            // what has already come of the next.
            in.erase(0, end + 4 + bodyLength);
            if (::write(fd, reply.data(), reply.size()) != ssize_t(reply.size()))
                break;
        }
        finish(fd);
    }
    void finish(int fd) { ::close(fd); }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_ = false;
    std::thread acceptor_;
    // Guards workers_, connections_ and targets_, which the acceptor, the workers and the main
    // thread share.
    std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::vector<int> connections_;
    std::vector<std::string> targets_;
};

// The plain way: what any Qt program that signs its URLs would write.
class PlainClient
{
public:
    explicit PlainClient(QString base) : base_(std::move(base)), hmac_(QCryptographicHash::Sha256, benchKey) { }

    // Signs "windows|/ROUTE|TIME|NONCE" and puts the time, nonce and signature in the query.
    // badlySigned() rebuilds the signature from those parts, so the signed text and the query must
    // change together.
    QNetworkRequest request(const QString &route)
    {
        const QString time = QString::number(QDateTime::currentSecsSinceEpoch());
        // Four 32-bit words are 16 random bytes, written as 32 hex digits.
        quint32 words[4];
        QRandomGenerator::system()->fillRange(words);
        const QString nonce =
            QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
        // Drops the message of the request before but keeps the key, so one HMAC object serves
        // every request.
        hmac_.reset();
        hmac_.addData((QStringLiteral("windows|/") + route + u'|' + time + u'|' + nonce).toUtf8());
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("platform"), QStringLiteral("windows"));
        query.addQueryItem(QStringLiteral("_t"), time);
        query.addQueryItem(QStringLiteral("_n"), nonce);
        query.addQueryItem(QStringLiteral("_s"), QString::fromLatin1(hmac_.result().toHex()));
        QUrl url(base_ + QStringLiteral("/wp-json/") + route);
        url.setQuery(query);
        QNetworkRequest r(url);
        r.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
        r.setRawHeader("Accept", "application/json");
        // A transfer that stalls for 20 seconds ends with an error and so counts as a failure
        // instead of hanging the loop.
        r.setTransferTimeout(20'000);
        return r;
    }

    QNetworkAccessManager client;

private:
    QString base_;
    QMessageAuthenticationCode hmac_;
};

bool decodes(const QByteArray &body)
{
    const Json value = parseJsonLenient(body);
    return value.is_object() && value.contains("id");
}

QString route(int i)
{
    // Has no leading slash: callers put "/wp-json/" before it, and PlainClient::request() adds the
    // slash that is signed.
    return QStringLiteral("wp/v2/posts/%1").arg(i);
}

// As a page's task sends them: each awaited before the next.
double oneByOnePipeline(const QString &base, int n, int *failures)
{
    QElapsedTimer timer;
    timer.start();
    // The values are passed as parameters, not captured: a coroutine copies its parameters into
    // its own frame, while captures stay in the lambda object. `failures` can be a pointer because
    // waitFor() returns only after the loop is done.
    velmora::waitFor([](QString base, int n, int *failures) -> QCoro::Task<> {
        for (int i = 0; i < n; ++i) {
            try {
                // Made before the co_await: g++ 12 destroys temporaries of a
                // co_await expression twice.
                auto sending = post(base + QStringLiteral("/wp-json/") + route(i));
                const Json value = co_await std::move(sending);
                if (!value.contains("id"))
                    ++*failures;
            } catch (...) {
                ++*failures;
            }
        }
    }(base, n, failures));
    return double(timer.nsecsElapsed()) / 1e6;
}

double oneByOnePlain(PlainClient &plain, int n, int *failures)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < n; ++i) {
        QNetworkReply *reply = plain.client.sendCustomRequest(plain.request(route(i)), "POST");
        // Sleeps until an event comes rather than spinning, and checks the reply again after each
        // batch of events.
        while (!reply->isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (reply->error() != QNetworkReply::NoError || !decodes(reply->readAll()))
            ++*failures;
        reply->deleteLater();
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

double allAtOncePipeline(const QString &base, int n, int *failures)
{
    QElapsedTimer timer;
    timer.start();
    int done = 0;
    std::vector<QCoro::Task<>> tasks;
    tasks.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        // Each task has its own copy of the URL. The pointers stay valid because the function does
        // not return before `done` reaches n.
        tasks.push_back([](QString url, int *done, int *failures) -> QCoro::Task<> {
            try {
                auto sending = post(url);
                const Json value = co_await std::move(sending);
                if (!value.contains("id"))
                    ++*failures;
            } catch (...) {
                ++*failures;
            }
            // Outside the try, so a failed request counts as done too; otherwise the wait below
            // would never end.
            ++*done;
        }(base + QStringLiteral("/wp-json/") + route(i), &done, failures));
    }
    while (done < n)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return double(timer.nsecsElapsed()) / 1e6;
}

double allAtOncePlain(PlainClient &plain, int n, int *failures)
{
    QElapsedTimer timer;
    timer.start();
    int done = 0;
    for (int i = 0; i < n; ++i) {
        QNetworkReply *reply = plain.client.sendCustomRequest(plain.request(route(i)), "POST");
        // The event loop has not turned since the request was sent, so the signal cannot have been
        // missed.
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, &done, failures] {
            if (reply->error() != QNetworkReply::NoError || !decodes(reply->readAll()))
                ++*failures;
            ++done;
            reply->deleteLater();
        });
    }
    while (done < n)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Whether every target carries "_t", "_n" and a matching "_s".
int badlySigned(const std::vector<std::string> &targets)
{
    int bad = 0;
    for (const std::string &target : targets) {
        // A target has only a path and a query; the host is there just to make it a full URL and
        // is not looked at.
        const QUrl url(QStringLiteral("http://x") + QString::fromStdString(target));
        const QUrlQuery query(url);
        QString path = url.path();
        // Skips the 8 characters of "/wp-json" and keeps the slash after them:
        // "/wp-json/wp/v2/posts/3" gives "/wp/v2/posts/3", the form that was signed.
        const QString routeText = path.mid(path.indexOf(u"/wp-json/") + 8);
        const QString expected =
            signatureOf(query.queryItemValue(QStringLiteral("platform")), routeText,
                        query.queryItemValue(QStringLiteral("_t")), query.queryItemValue(QStringLiteral("_n")));
        if (query.queryItemValue(QStringLiteral("_s")) != expected)
            ++bad;
    }
    return bad;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // With an even count this is the upper of the two middle values: of five rounds the third, of
    // four also the third.
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool quick = args.contains("--quick");
    const auto option = [&](const char *name, int fallback) {
        const qsizetype at = args.indexOf(QString::fromLatin1(name));
        return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
    };
    const qsizetype onlyAt = args.indexOf(QStringLiteral("--only"));
    const QString only = onlyAt >= 0 && onlyAt + 1 < args.size() ? args[onlyAt + 1] : QString();
    // A number given with --requests or --rounds wins over the smaller defaults of --quick.
    const int n = option("--requests", quick ? 50 : 1000);
    const int rounds = option("--rounds", quick ? 1 : 5);

    // As the client is set up: every HTTP client gets the system proxy choice.
    SystemProxyOverrides::install();
    setSigningKey(benchKey);
    appVersion = QStringLiteral("1.0.0");

    LoopbackServer server;
    if (!server.listen()) {
        std::printf("FAIL: cannot listen on loopback\n");
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    // Declared after the server and so destroyed before it, while the server still runs.
    PlainClient plain(base);

    int failures = 0;
    std::vector<double> pipeline, plainLoop, pipelineAll, plainAll;
    // One of each first, so that both ways have their connection open.
    oneByOnePipeline(base, 5, &failures);
    oneByOnePlain(plain, 5, &failures);
    // Drops the warm-up's targets, so `bad` covers the measured rounds only. Failures of the
    // warm-up do stay in `failures` and fail the run.
    server.takeTargets();
    int bad = 0;
    for (int round = 0; round < rounds; ++round) {
        if (only.isEmpty() || only == u"pipeline") {
            pipeline.push_back(oneByOnePipeline(base, n, &failures));
            // Taken after each run, outside its timed span, so that checking signatures adds
            // nothing to either time.
            bad += badlySigned(server.takeTargets());
        }
        if (only.isEmpty() || only == u"plain") {
            plainLoop.push_back(oneByOnePlain(plain, n, &failures));
            bad += badlySigned(server.takeTargets());
        }
        if (only.isEmpty()) {
            pipelineAll.push_back(allAtOncePipeline(base, n, &failures));
            bad += badlySigned(server.takeTargets());
            plainAll.push_back(allAtOncePlain(plain, n, &failures));
            bad += badlySigned(server.takeTargets());
        }
    }
    std::printf("%d signed requests a round, %d rounds, answers of %lld bytes\n", n, rounds, qlonglong(answer.size()));
    if (failures || bad) {
        std::printf("FAIL: %d requests failed, %d carried no valid signature\n", failures, bad);
        return 1;
    }
    std::printf("every request answered and validly signed, both ways\n");
    // With --only, three of the four lists are empty and their medians 0, so there is no ratio to
    // print.
    if (quick || !only.isEmpty())
        return 0;
    // A ratio above 1 means the pipeline is slower: 300 ms against 250 ms prints 1.20.
    const double a = median(pipeline), b = median(plainLoop), c = median(pipelineAll), d = median(plainAll);
    std::printf("one after another: pipeline %7.1f ms, plain loop %7.1f ms, ratio %.2f\n", a, b, a / b);
    std::printf("all at once:       pipeline %7.1f ms, plain loop %7.1f ms, ratio %.2f\n", c, d, c / d);
    return 0;
}
