/*
 * Turns lists of titles into what QML shows and sends the user's changes to the service.
 * PublicList values cross into QML as maps and into the query cache as JSON, and the converters
 * here keep an absent text distinct from a present one only on the C++ and JSON side. The three
 * state objects run their requests as coroutines on the shared sessionLink, so the object may be
 * gone or hold newer input when an answer arrives. Successful writes call invalidateLists before
 * they signal success.
 */
#include "ui/listviews.h"

#include "core/base/tasks.h"
#include "core/boot/seams.h"
#include "core/json/coercion.h"
#include "core/json/jsonvariant.h"
#include "core/net/request.h"
#include "core/query/actions.h"
#include "ui/pageaction.h"
#include "ui/toastcontroller.h"

#include <chrono>

namespace velmora {

using namespace std::chrono_literals;

QVariantMap publicListToMap(const PublicList &list)
{
    return {
        {QStringLiteral("id"), list.id},
        {QStringLiteral("title"), list.title},
        {QStringLiteral("description"), list.description.value_or(QString())},
        {QStringLiteral("count"), list.count},
        {QStringLiteral("owner"), list.owner.value_or(QString())},
        {QStringLiteral("thumbnails"), list.thumbnails},
        {QStringLiteral("saveCount"), list.saveCount},
        {QStringLiteral("isSaved"), list.isSaved},
    };
}

// A missing key reads as 0, false or an empty text. A blank description or owner becomes none,
// which undoes the "" that publicListToMap writes; a text that is kept is stored untrimmed.
PublicList publicListFromMap(const QVariantMap &map)
{
    PublicList list;
    list.id = map.value(QStringLiteral("id")).toLongLong();
    list.title = map.value(QStringLiteral("title")).toString();
    const QString description = map.value(QStringLiteral("description")).toString();
    if (!ecmaTrim(description).isEmpty())
        list.description = description;
    list.count = map.value(QStringLiteral("count")).toLongLong();
    const QString owner = map.value(QStringLiteral("owner")).toString();
    if (!ecmaTrim(owner).isEmpty())
        list.owner = owner;
    list.thumbnails = map.value(QStringLiteral("thumbnails")).toStringList();
    list.saveCount = map.value(QStringLiteral("saveCount")).toLongLong();
    list.isSaved = map.value(QStringLiteral("isSaved")).toBool();
    return list;
}

// An absent description or owner gets no key at all, so the difference from an empty text survives
// the cache.
Json publicListToJson(const PublicList &list)
{
    Json thumbs = Json::array();
    for (const QString &t : list.thumbnails)
        thumbs.push_back(t.toStdString());
    Json out{{"id", list.id}, {"title", list.title.toStdString()}};
    if (list.description)
        out["description"] = list.description->toStdString();
    out["count"] = list.count;
    if (list.owner)
        out["owner"] = list.owner->toStdString();
    out["thumbnails"] = std::move(thumbs);
    out["save_count"] = list.saveCount;
    out["is_saved"] = list.isSaved;
    return out;
}

QStringList thumbnailCells(const QStringList &thumbnails)
{
    if (thumbnails.size() <= 1)
        return thumbnails;
    // Two thumbnails a and b give a, b and two empty cells; six give just the first four.
    QStringList cells = thumbnails.mid(0, 4);
    while (cells.size() < 4)
        cells.append(QString());
    return cells;
}

QString listCountLine(qint64 count, const std::optional<QString> &owner)
{
    QString line = QString::number(count) + QStringLiteral(" عنوان");
    if (owner)
        line += QStringLiteral(" · ") + *owner;
    return line;
}

QStringList ListRules::thumbnailCells(const QStringList &thumbnails)
{
    // The namespace must be spelled out: inside the class the bare name finds this method, which
    // would call itself without end.
    return velmora::thumbnailCells(thumbnails);
}

QString ListRules::countLine(double count, const QString &owner)
{
    // QML numbers arrive as doubles, so 12.0 is cut to 12 before printing. A blank owner becomes
    // none, or the line would end in a bare " · ".
    return listCountLine(qint64(count), ecmaTrim(owner).isEmpty() ? std::nullopt : std::optional<QString>(owner));
}

// Asking has a side effect, the toast for guests, so call it when the user acts and not from a
// binding. Without a session link the user counts as a guest.
bool ListRules::mayAddToList()
{
    if (sessionLink && sessionLink->isLoggedIn())
        return true;
    toast().show(QStringLiteral("برای افزودن به لیست ابتدا وارد شوید"));
    return false;
}

// ---- the list form

ListFormState::ListFormState(QObject *parent) : QObject(parent) { }

QVariant ListFormState::list() const
{
    return editing_ ? QVariant(publicListToMap(*editing_)) : QVariant();
}

// Each call overwrites the typed title and description, even when the same list is set again. An
// empty map counts as no list. The fields are filled before either signal, so slots read a
// consistent form; both signals are needed because heading and the labels follow listChanged,
// while title, description and canSubmit follow changed.
void ListFormState::setList(const QVariant &list)
{
    if (list.metaType() == QMetaType::fromType<QVariantMap>() || list.canConvert<QVariantMap>()) {
        const QVariantMap map = list.toMap();
        if (!map.isEmpty()) {
            editing_ = publicListFromMap(map);
            title_ = editing_->title;
            description_ = editing_->description.value_or(QString());
            emit listChanged();
            emit changed();
            return;
        }
    }
    editing_.reset();
    title_.clear();
    description_.clear();
    emit listChanged();
    emit changed();
}

QString ListFormState::heading() const
{
    return editing() ? QStringLiteral("ویرایش لیست") : QStringLiteral("لیست جدید");
}

QString ListFormState::subheading() const
{
    // Shows the title the list came with, not title_, so the line stays put while the user types.
    return editing() ? editing_->title : QStringLiteral("یک لیست بسازید و با دیگران به اشتراک بگذارید");
}

QString ListFormState::submitLabel() const
{
    return editing() ? QStringLiteral("ذخیره") : QStringLiteral("ساخت لیست");
}

void ListFormState::setTitle(const QString &title)
{
    if (title == title_)
        return;
    title_ = title;
    emit changed();
}

void ListFormState::setDescription(const QString &description)
{
    if (description == description_)
        return;
    description_ = description;
    emit changed();
}

bool ListFormState::canSubmit() const
{
    // The size is taken after trimming and in UTF-16 units: " a " counts 1 and is refused, "ab"
    // passes.
    return ecmaTrim(title_).size() >= 2;
}

void ListFormState::submit()
{
    spawn(save());
}

QCoro::Task<bool> ListFormState::save()
{
    // Checked here and not in submit(), so that callers who await save() directly are held to the
    // same rule.
    if (busy_ || !canSubmit())
        co_return false;
    Json body{{"title", ecmaTrim(title_).toStdString()}, {"description", ecmaTrim(description_).toStdString()}};
    std::optional<qint64> listId;
    if (editing_) {
        // The id is copied because the form may be given another list, or be destroyed, before the
        // answer comes. Its presence also picks the route below.
        listId = editing_->id;
        body["list_id"] = *listId;
    }
    const QString route = listId ? QStringLiteral("update-list-info") : QStringLiteral("create-user-list");

    // An answer after the dialog closed still drops the stale lists.
    bool ok = false;
    auto action = runPageAction(
        this, &ListFormState::busy_, &ListFormState::changed,
        [route, body] { return listPost(sessionLink, route, body); },
        [&ok, listId](ListFormState *self, const Json &answer) {
            const ActionAnswer outcome = readAction(answer, QStringLiteral("ذخیره شد"));
            toast().show(outcome.toast);
            if (outcome.refused)
                return;
            // Comes after the refusal check, so a refused save leaves the cached lists alone, and
            // before saved(), so that slots which fetch again do so after the invalidation.
            invalidateLists(listId);
            ok = true;
            if (self)
                emit self->saved();
        },
        {.whenGone = WhenGone::AnswerAndToast});
    co_await std::move(action);
    co_return ok;
}

// ---- the add-to-list dialog

AddToListState::AddToListState(QObject *parent) : QObject(parent) { }

void AddToListState::setPostId(qint64 postId)
{
    if (postId == postId_)
        return;
    // Does not fetch: the lists belong to the user and stay the same for another title.
    postId_ = postId;
    emit postIdChanged();
}

QVariantList AddToListState::lists() const
{
    QVariantList out;
    for (const PublicList &list : lists_)
        out.append(publicListToMap(list));
    return out;
}

void AddToListState::reload()
{
    spawn(load());
}

QCoro::Task<> AddToListState::load()
{
    // Numbers the fetches so that the latest call wins. If calls 1 and 2 overlap, answer 1 finds
    // sequence_ at 2 and is dropped, and loading_ stays true until answer 2 arrives.
    const int number = ++sequence_;
    loading_ = true;
    emit changed();
    QPointer<AddToListState> self(this);
    std::optional<std::vector<PublicList>> result;
    try {
        auto task = fetchMyLists(sessionLink);
        result = co_await std::move(task);
    } catch (...) {
        // A failed fetch leaves only the row that makes a new list.
    }
    // `self` has to be tested first, since after the await this object may be destroyed and no
    // member may be touched.
    if (!self || self->sequence_ != number)
        co_return;
    // A failure replaces the earlier lists with none instead of keeping them.
    self->lists_ = result ? std::move(*result) : std::vector<PublicList>();
    self->loading_ = false;
    emit self->changed();
}

void AddToListState::add(qint64 listId)
{
    spawn(addTo(listId));
}

QCoro::Task<bool> AddToListState::addTo(qint64 listId)
{
    QPointer<AddToListState> self(this);
    try {
        // postId_ is read before the first await, so a title set later does not change a request
        // under way.
        auto request =
            listPost(sessionLink, QStringLiteral("add-post-to-list"), Json{{"list_id", listId}, {"post_id", postId_}});
        const Json answer = co_await std::move(request);
        const ActionAnswer outcome = readAction(answer, QStringLiteral("اضافه شد"));
        toast().show(outcome.toast);
        if (outcome.refused)
            co_return false;
        // Runs even when the dialog is gone, because the service has already changed the list;
        // only the signal needs the object.
        invalidateLists(listId);
        if (self)
            emit self->added();
        co_return true;
    } catch (...) {
        toast().show(errorMessage(std::current_exception()));
    }
    co_return false;
}

// ---- the related-lists shelf

RelatedListsState::RelatedListsState(QObject *parent) : QObject(parent) { }

QString RelatedListsState::cacheKey(qint64 postId)
{
    return QStringLiteral("related-lists:") + QString::number(postId);
}

void RelatedListsState::setPostId(qint64 postId)
{
    // The same id passes through while there is no query, so setting it again looks for the route
    // once more.
    if (postId == postId_ && query_)
        return;
    postId_ = postId;
    emit postIdChanged();
    // Dropping the old query first also ends its connection, so it can't report changes for the
    // former title.
    query_.reset();
    const QPointer<SessionLink> link(sessionLink);
    hasRoute_ = link && link->route(QStringLiteral("related-lists")).has_value();
    if (hasRoute_ && postId_ > 0) {
        const qint64 id = postId_;
        QueryBuilder::Description description;
        description.queryKey = cacheKey(id);
        description.maxAge = 60s;
        // Captures the link and the id instead of `this`, so the fetch does not depend on this
        // object. In a coroutine lambda the captures live in the closure, not in the frame, so
        // they are used up before the first await; keep it that way when adding code.
        description.fetch = [link, id]() -> QCoro::Task<Json> {
            auto request = listPost(link.data(), QStringLiteral("related-lists"), Json{{"post_id", id}});
            const Json answer = co_await std::move(request);
            Json lists = Json::array();
            // Rewrites the answer in the form that lists() reads back with PublicList::fromJson.
            for (const PublicList &list : readPublicLists(answer))
                lists.push_back(publicListToJson(list));
            co_return lists;
        };
        query_ = std::make_unique<QueryBuilder>(std::move(description), nullptr, link.data());
        connect(query_.get(), &QueryBuilder::stateChanged, this, &RelatedListsState::changed);
    }
    // Emitted also without a query, since lists and hasRoute may both have just become empty or
    // false.
    emit changed();
}

QVariantList RelatedListsState::lists() const
{
    QVariantList out;
    // Loading and failed states both end here, so QML sees an empty list and no error.
    if (!query_ || query_->state() != QueryBuilder::AsyncData)
        return out;
    for (const Json *o : objList(query_->value()))
        out.append(publicListToMap(PublicList::fromJson(*o)));
    return out;
}

} // namespace velmora
