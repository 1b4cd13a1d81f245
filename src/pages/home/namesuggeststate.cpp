/*
 * Turns edits of a name field into a delayed lookup and publishes the names found. An edit passes
 * through edited, the single-shot timer, fire and the request coroutine, which hands its names to
 * setSuggestions. A request carries the generation_ it was started under, and its answer counts
 * only while that number is still current.
 */
#include "pages/home/namesuggeststate.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/net/request.h"
#include "core/query/pagerequests.h"

namespace velmora {

namespace {

const QString namesRoute = QStringLiteral("search-tax-names");

} // namespace

std::chrono::milliseconds NameSuggestState::debounce{300};

NameSuggestState::NameSuggestState(QObject *parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &NameSuggestState::fire);
}

SessionLink *NameSuggestState::session() const
{
    return session_ ? session_.data() : sessionLink.data();
}

void NameSuggestState::setTax(const QString &tax)
{
    if (tax == tax_)
        return;
    tax_ = tax;
    emit taxChanged();
}

void NameSuggestState::setSuggestions(const QStringList &names)
{
    if (names == suggestions_)
        return;
    suggestions_ = names;
    emit suggestionsChanged();
}

void NameSuggestState::edited(const QString &text)
{
    timer_.stop();
    text_ = ecmaTrim(text);
    SessionLink *link = session();
    if (text_.size() < 2 || !link || !link->route(namesRoute)) {
        setSuggestions({});
        return;
    }
    // Outdates a request already on its way before the new one is sent: if "to" was asked under 1,
    // this edit makes it 2 and the answer for 1 is dropped in request.
    ++generation_;
    timer_.start(debounce);
}

void NameSuggestState::pick()
{
    ++generation_;
    timer_.stop();
    setSuggestions({});
}

void NameSuggestState::fire()
{
    // The route is looked up again because the session can change during the delay.
    SessionLink *link = session();
    const std::optional<QString> route = link ? link->route(namesRoute) : std::nullopt;
    if (!route)
        return;
    const QString url = withQuery(*route, {{QStringLiteral("tax"), tax_}, {QStringLiteral("query"), text_}});
    spawn(request(QPointer<NameSuggestState>(this), generation_, url));
}

QStringList NameSuggestState::namesOf(const Json &answer)
{
    QStringList out;
    if (boolean(field(answer, "error")))
        return out;
    for (const Json *o : objList(field(answer, "results"))) {
        // Counts names taken, not elements read: if the first two of seven results give no name,
        // the other five are still returned.
        if (out.size() >= maxSuggestions)
            break;
        if (auto name = str(field(*o, "name")))
            out.append(*name);
    }
    return out;
}

QCoro::Task<> NameSuggestState::request(QPointer<NameSuggestState> self, int generation, QString url)
{
    QStringList names;
    try {
        auto asking = post(url);
        const Json answer = co_await std::move(asking);
        names = namesOf(answer);
    } catch (...) {
        // No suggestions and no message.
    }
    if (self && self->generation_ == generation)
        self->setSuggestions(names);
}

} // namespace velmora
