/*
 * Collects a type, a name and a year and posts them as one form. The setters emit changed() when a
 * value really differs, which makes bindings read canSend again. send() spawns submit(), which
 * checks canSend(), copies the trimmed fields and lets runPageAction run the request; the answer
 * handler shows a toast and emits sent() on success.
 */
#include "pages/account/newrequeststate.h"

#include "core/base/tasks.h"
#include "core/json/coercion.h"
#include "core/net/request.h"
#include "core/query/querycache.h"
#include "pages/account/accountservices.h"
#include "pages/account/requests_p.h"
#include "ui/dialogservice.h"
#include "ui/pageaction.h"
#include "ui/toastcontroller.h"

namespace velmora {

void NewRequestState::setType(const QString &type)
{
    if (type_ != type) {
        type_ = type;
        emit changed();
    }
}

void NewRequestState::setName(const QString &name)
{
    if (name_ != name) {
        name_ = name;
        emit changed();
    }
}

void NewRequestState::setYear(const QString &year)
{
    if (year_ != year) {
        year_ = year;
        emit changed();
    }
}

bool NewRequestState::canSend() const
{
    // A name of nothing but whitespace counts as empty. The year is not checked and may be left
    // blank.
    return !busy_ && !ecmaTrim(name_).isEmpty();
}

QVariantList NewRequestState::types() const
{
    QVariantList out;
    // The same table gives the list page its type labels, so a type added there appears in both
    // places.
    for (const requests::RequestType &t : requests::requestTypes)
        out.append(QVariantMap{{QStringLiteral("label"), QString::fromUtf16(t.label)},
                               {QStringLiteral("value"), QString::fromLatin1(t.value)}});
    return out;
}

void NewRequestState::send()
{
    spawn(submit());
}

QCoro::Task<> NewRequestState::submit()
{
    if (!canSend())
        co_return;
    // Trimmed as in canSend(): "  Dune " goes out as "Dune", while the field itself keeps what was
    // typed.
    const Json fields{{"title", toStd(ecmaTrim(name_))}, {"release", toStd(ecmaTrim(year_))}, {"type", toStd(type_)}};
    auto action = runPageAction(
        this, &NewRequestState::busy_, &NewRequestState::changed,
        [fields] { return postForm(requests::routeOf(QStringLiteral("user-send-request")), fields); },
        [](NewRequestState *self, const Json &answer) {
            // Strictly the text "true" (a JSON true gives it too).
            const bool success = str(field(answer, "success")) == QStringLiteral("true");
            // The service's own message wins; the built-in texts stand in when it sends none.
            toast().show(
                text(field(answer, "msg"))
                    .value_or(success ? QStringLiteral("درخواست ثبت شد") : QStringLiteral("ثبت درخواست ممکن نشد")));
            // The toast needs no dialog, but the signal does: self is null once the dialog is
            // gone.
            if (success && self)
                emit self->sent();
        },
        {.whenGone = WhenGone::AnswerAndToast});
    co_await std::move(action);
}

} // namespace velmora
