/*
 * Holds what the user types into the list form and sends it to the service. Whether editing_ has a
 * value decides the mode: it picks the wording, the route and whether a list id is sent. setList
 * fills the form, the setters change it, and submit starts save as a detached task. save posts
 * through listPost, then shows the toast, drops the cached lists and emits saved.
 */
#include "ui/listformstate.h"

#include "core/base/tasks.h"
#include "core/boot/seams.h"
#include "core/json/coercion.h"
#include "core/query/actions.h"
#include "ui/pageaction.h"
#include "ui/toastcontroller.h"

namespace velmora {

ListFormState::ListFormState(QObject *parent) : QObject(parent) { }

QVariant ListFormState::list() const
{
    return editing_ ? QVariant(publicListToMap(*editing_)) : QVariant();
}

void ListFormState::setList(const QVariant &list)
{
    // A map without entries falls through to the reset below, so it puts the form in create mode
    // just as a value that is no map does.
    if (list.metaType() == QMetaType::fromType<QVariantMap>() || list.canConvert<QVariantMap>()) {
        const QVariantMap map = list.toMap();
        if (!map.isEmpty()) {
            editing_ = publicListFromMap(map);
            // The editable texts are copies, so typing leaves editing_ as it was given. Setting a
            // list again replaces whatever had been typed.
            title_ = editing_->title;
            description_ = editing_->description.value_or(QString());
            // Both signals are needed: listChanged refreshes the mode and its wording, changed
            // refreshes title, description and canSubmit.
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
    // Shows the title the list came with, not title_, so the line stays still while the user
    // types.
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
    // The size counts UTF-16 units after trimming: " a " gives 1 and is refused, "ab" gives 2 and
    // passes.
    return ecmaTrim(title_).size() >= 2;
}

void ListFormState::submit()
{
    spawn(save());
}

QCoro::Task<bool> ListFormState::save()
{
    if (busy_ || !canSubmit())
        co_return false;
    Json body{{"title", ecmaTrim(title_).toStdString()}, {"description", ecmaTrim(description_).toStdString()}};
    // Copied out of editing_ before the request, because setList may change the form while the
    // answer is pending; the answer then still concerns the list that was sent.
    std::optional<qint64> listId;
    if (editing_) {
        listId = editing_->id;
        body["list_id"] = *listId;
    }
    const QString route = listId ? QStringLiteral("update-list-info") : QStringLiteral("create-user-list");

    // An answer after the dialog closed still drops the stale lists.
    bool ok = false;
    // ok is captured by reference, which holds because this coroutine awaits the action before it
    // returns. self can be null when the answer arrives, so the handler uses only its captures
    // until it has checked it.
    auto action = runPageAction(
        this, &ListFormState::busy_, &ListFormState::changed,
        [route, body] { return listPost(sessionLink, route, body); },
        [&ok, listId](ListFormState *self, const Json &answer) {
            const ActionAnswer outcome = readAction(answer, QStringLiteral("ذخیره شد"));
            toast().show(outcome.toast);
            if (outcome.refused)
                return;
            // Reached only when the service accepted. For a new list listId is empty, so just the
            // overview entries are dropped, with no single list's entry.
            invalidateLists(listId);
            ok = true;
            if (self)
                emit self->saved();
        },
        {.whenGone = WhenGone::AnswerAndToast});
    co_await std::move(action);
    co_return ok;
}

} // namespace velmora
