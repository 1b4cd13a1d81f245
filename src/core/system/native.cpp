/*
 * Sends requests to the desktop's back-end over an installed channel and turns its callbacks into
 * coroutines. The public wrappers pack their arguments and go through call(), which hands the
 * channel a callback, waits until ReplyState is settled and checks the type of the answer. A
 * failure is logged there and comes back as an absent value, which the wrappers turn into their
 * own result. setChannel() has to come first, or call() has nothing to send through.
 */
#include "core/system/native.h"

#include "core/base/applog.h"

#include <QCoroSignal>
#include <QObject>

namespace velmora {

using platform::NativeResult;
using platform::NativeValue;

namespace {

std::shared_ptr<platform::NativeChannel> &installed()
{
    static std::shared_ptr<platform::NativeChannel> channel;
    return channel;
}

const char *typeName(NativeValue::Type t)
{
    switch (t) {
    case NativeValue::Type::Null: return "null";
    case NativeValue::Type::Bool: return "boolean";
    case NativeValue::Type::Integer: return "integer";
    case NativeValue::Type::Text: return "text";
    case NativeValue::Type::Map: return "map";
    }
    return "unknown";
}

void logFailure(const QString &method, const QString &error)
{
    AppLog::write(QStringLiteral("native ") + method + QStringLiteral(" failed: ") + error);
}

// Where a reply lands; the guard answers "no answer" when the back-end drops
// the reply without calling it, so that no call waits forever.
class ReplyState : public QObject
{
    Q_OBJECT

public:
    std::optional<NativeResult> result;
    void settle(NativeResult r)
    {
        // The first answer wins. ReplyGuard settles once more when it is destroyed, also after a
        // real answer, and must neither replace that answer nor signal again.
        if (result)
            return;
        // Stored before the signal, because the waiting call() reads the result once it is
        // resumed.
        result = std::move(r);
        emit settled();
    }

signals:
    void settled();
};

struct ReplyGuard
{
    explicit ReplyGuard(std::shared_ptr<ReplyState> s) : state(std::move(s)) { }
    // Not copyable: the end of a copy would settle the call as failed while the callback could
    // still bring the answer. The callback shares one guard through a shared pointer instead.
    ReplyGuard(const ReplyGuard &) = delete;
    ReplyGuard &operator=(const ReplyGuard &) = delete;
    ~ReplyGuard() { state->settle(NativeResult::failure("the channel dropped the call without an answer")); }
    std::shared_ptr<ReplyState> state;
};

} // namespace

const QString Native::channelName = QStringLiteral("velmora/native");
const QString Native::notifyTitle = QStringLiteral("دانلود تمام شد");

void Native::setChannel(std::shared_ptr<platform::NativeChannel> channel)
{
    installed() = std::move(channel);
}

platform::NativeChannel *Native::channel()
{
    // A borrowed pointer, which setChannel() can leave dangling; call() holds a shared pointer for
    // that reason.
    return installed().get();
}

QCoro::Task<std::optional<NativeValue>> Native::call(QString method, NativeValue argument, Answer expected)
{
    // Kept alive by the call even if start-up replaced the channel meanwhile.
    const std::shared_ptr<platform::NativeChannel> channel = installed();
    NativeResult result;
    if (!channel) {
        result = NativeResult::failure("channel " + channelName.toStdString() + " is not connected");
    } else {
        auto state = std::make_shared<ReplyState>();
        {
            // The inner scope gives up this function's own hold on the guard, so that only the
            // callback keeps it. If it lived on here, a dropped callback would not destroy the
            // guard and the wait below would not end.
            auto guard = std::make_shared<ReplyGuard>(state);
            channel->invoke(method.toStdString(), argument,
                            [guard](NativeResult r) { guard->state->settle(std::move(r)); });
        }
        // The channel may answer inside invoke(). The signal has then already been sent, and
        // waiting for it would last forever.
        if (!state->result) {
            auto settled = qCoro(state.get(), &ReplyState::settled);
            co_await std::move(settled);
        }
        result = std::move(*state->result);
    }
    if (!result.ok) {
        logFailure(method, QString::fromStdString(result.error));
        co_return std::nullopt;
    }
    if (result.value.type == NativeValue::Type::Null)
        co_return std::nullopt;
    // Null has left above without a log line, so only a real value of the wrong type is reported.
    // Answer::None takes whatever type remains.
    const bool fits = expected == Answer::None
        || (expected == Answer::Bool && result.value.type == NativeValue::Type::Bool)
        || (expected == Answer::Text && result.value.type == NativeValue::Type::Text);
    if (!fits) {
        logFailure(method, QStringLiteral("unexpected answer of type ") + QLatin1String(typeName(result.value.type)));
        co_return std::nullopt;
    }
    co_return std::move(result.value);
}

QCoro::Task<> Native::notify(QString body)
{
    NativeValue argument = NativeValue::of(std::vector<std::pair<std::string, NativeValue>>{
        {"title", NativeValue::of(notifyTitle.toStdString())}, {"body", NativeValue::of(body.toStdString())}});
    auto pending = call(QStringLiteral("notify"), std::move(argument), Answer::None);
    co_await std::move(pending);
}

QCoro::Task<> Native::setTaskbarProgress(std::optional<int> percent)
{
    // Clamped so that a given percentage cannot turn into the clearing value: 150 is sent as 100,
    // and -1 as 0.
    const std::int64_t value = percent ? std::clamp(*percent, 0, 100) : -1;
    auto pending = call(QStringLiteral("setProgress"), NativeValue::of(value), Answer::None);
    co_await std::move(pending);
}

QCoro::Task<bool> Native::reveal(QString path)
{
    auto pending = call(QStringLiteral("reveal"), NativeValue::of(path.toStdString()), Answer::Bool);
    const auto answer = co_await std::move(pending);
    // Presence is tested first; a value that is there has already been found to be a Bool by
    // call().
    co_return answer && answer->boolean;
}

QCoro::Task<std::optional<QString>> Native::pickFolder(QString initial)
{
    auto pending = call(QStringLiteral("pickFolder"), NativeValue::of(initial.toStdString()), Answer::Text);
    const auto answer = co_await std::move(pending);
    if (!answer)
        co_return std::nullopt;
    co_return QString::fromStdString(answer->text);
}

} // namespace velmora

#include "native.moc"
