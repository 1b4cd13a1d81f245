/*
 * Shows a title's user rating and sends the star the user picks. The average and count come from
 * the detail constructor or the first post that is a JSON object. A picked star then takes the
 * average's place in the drawn stars until submit() clears it. An accepted vote is stored under
 * the post's key, which a later submit() checks before it sends anything.
 */
#include "pages/title/ratingstate.h"

#include "core/base/tasks.h"
#include "core/boot/seams.h"
#include "core/json/coercion.h"
#include "core/json/jsonvariant.h"
#include "core/net/request.h"
#include "core/query/actions.h"
#include "core/store/storage.h"
#include "ui/pageaction.h"
#include "ui/toastcontroller.h"

namespace velmora {

namespace {

// A count that is absent or does not read as an integer becomes 0.
qint64 countOf(const PostDetail &detail)
{
    return integer(Json(detail.userRateCount().value_or(QString()).toStdString())).value_or(0);
}

} // namespace

RatingState::RatingState(QObject *parent) : QObject(parent) { }

RatingState::RatingState(const PostDetail &detail, SessionLink *session, QObject *parent)
    : QObject(parent), postId_(detail.id()), value_(detail.userRate()), count_(countOf(detail)), session_(session),
      read_(true)
{ }

void RatingState::setPost(const QVariant &post)
{
    post_ = post;
    emit postChanged();
    const Json json = variantToJson(post);
    // A value that is not an object leaves read_ false, so the next post set is still tried.
    if (read_ || !json.is_object())
        return;
    read_ = true;
    const PostDetail detail = PostDetail::fromJson(makeRef(json));
    postId_ = detail.id();
    value_ = detail.userRate();
    count_ = countOf(detail);
    emit changed();
}

QString RatingState::voteKey(qint64 postId)
{
    return QStringLiteral("user-postRate-") + QString::number(postId);
}

double RatingState::average() const
{
    if (!value_)
        return 0;
    return number(Json(value_->toStdString())).value_or(0);
}

QString RatingState::label() const
{
    const double avg = average();
    if (avg == 0)
        return QStringLiteral("-");
    // Rounding comes before the trim: 3.96 becomes "4.0" and then "4", while 3.94 becomes "3.9".
    QString out = QString::number(avg, 'f', 1);
    if (out.endsWith(QLatin1String(".0")))
        out.chop(2);
    return out;
}

QString RatingState::summary() const
{
    return QStringLiteral(" (") + QString::number(count_) + QStringLiteral(" رای) · امتیاز بدید");
}

bool RatingState::filled(int star) const
{
    const double value = selected_ ? double(*selected_) : average();
    // Stars fill from the half upwards: an average of 3.5 fills star 4, 3.4 stops at star 3. A
    // picked 2 fills exactly stars 1 and 2.
    return value >= star - 0.5;
}

void RatingState::select(int star)
{
    if (busy_ || star < 1 || star > 5)
        return;
    selected_ = star;
    emit changed();
}

void RatingState::send()
{
    spawn(submit());
}

QCoro::Task<> RatingState::submit()
{
    if (!selected_ || busy_)
        co_return;
    const QString key = voteKey(postId_);
    if (storage && !storage->getString(key).isEmpty()) {
        toast().show(QStringLiteral("شما قبلا رای دادید"));
        selected_.reset();
        emit changed();
        co_return;
    }
    // The star, key and url are copied into the lambdas, so the request and the stored vote need
    // nothing from this object.
    const int star = *selected_;
    SessionLink *session = session_ ? session_ : sessionLink.data();
    const QString route = session ? session->route(QStringLiteral("user-postRate")).value_or(QString()) : QString();
    const QString url = withQuery(
        route, {{QStringLiteral("postID"), QString::number(postId_)}, {QStringLiteral("rate"), QString::number(star)}});
    auto action = runPageAction(
        this, &RatingState::busy_, &RatingState::changed,
        [url] {
            PostOptions options;
            options.body = Json::object();
            return velmora::post(url, std::move(options));
        },
        [key, star](RatingState *self, const Json &answer) {
            // The service's word first; a refusal without one is no success.
            const ActionAnswer outcome = readAction(answer, QStringLiteral("رأی شما با موفقیت ثبت شد"));
            toast().show(outcome.toast);
            // A refusal stores no vote and keeps the star picked, so the user can send it again.
            if (outcome.refused)
                return;
            // The device has voted even when the user left the page meanwhile.
            if (storage)
                storage->set(key, QString::number(star).toStdString());
            if (!self)
                return;
            if (auto rate = str(field(answer, "rate")))
                self->value_ = rate;
            // Without a readable total in the answer the own vote is added here, so 120 becomes
            // 121.
            self->count_ = integer(field(answer, "rateCount")).value_or(self->count_ + 1);
            self->selected_.reset();
            emit self->changed();
        },
        {.whenGone = WhenGone::AnswerAndToast});
    co_await std::move(action);
}

} // namespace velmora
