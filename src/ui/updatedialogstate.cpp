/*
 * Drives the update dialog from the version check to the installation and derives its texts and
 * buttons from the stage. check() and install() each spawn a coroutine that reports back into this
 * object, ending in Error when something throws. The coroutines hold the dialog through a
 * QPointer, because it can be destroyed while they wait. The endpoint, the site and the title come
 * from the opener, and the endpoint must be set before check(), which acts only once.
 */
#include "ui/updatedialogstate.h"
#include "ui/rtl.h"

#include "core/base/appinfo.h"
#include "core/base/applog.h"
#include "core/base/errors.h"
#include "core/base/tasks.h"
#include "core/system/externalapps.h"

#include <algorithm>

namespace velmora {

const QString UpdateDialogState::caption = QStringLiteral("بروزرسانی برنامه");
const QString UpdateDialogState::checkingTitle = QStringLiteral("بررسی نسخه جدید");
const QString UpdateDialogState::noUpdateText = QStringLiteral("نسخه جدیدی برای نصب خودکار پیدا نشد.");
const QString UpdateDialogState::errorText =
    QStringLiteral("بروزرسانی خودکار انجام نشد. نسخه جدید را از سایت دانلود و نصب کنید.");
const QString UpdateDialogState::progressTail = QStringLiteral(
    " · بعد از دانلود، نصب انجام می‌شود و برنامه دوباره باز می‌شود");

UpdateDialogState::UpdateDialogState(QObject *parent) : QObject(parent) { }

void UpdateDialogState::setEndpoint(const QString &endpoint)
{
    if (endpoint == endpoint_)
        return;
    endpoint_ = endpoint;
    emit openerChanged();
}

void UpdateDialogState::setSiteUrl(const QString &url)
{
    if (url == siteUrl_)
        return;
    siteUrl_ = url;
    emit openerChanged();
    // Emitted as well because canClose() and showsSiteButton() depend on the site.
    emit changed();
}

void UpdateDialogState::setTitle(const QString &title)
{
    if (title == title_)
        return;
    title_ = title;
    emit openerChanged();
    emit changed();
}

void UpdateDialogState::setRequired(bool required)
{
    if (required == required_)
        return;
    required_ = required;
    emit openerChanged();
    emit changed();
}

QString UpdateDialogState::toString(Stage stage)
{
    switch (stage) {
    case Checking: return QStringLiteral("Stage.checking");
    case None: return QStringLiteral("Stage.none");
    case Ready: return QStringLiteral("Stage.ready");
    case Installing: return QStringLiteral("Stage.installing");
    case Error: return QStringLiteral("Stage.error");
    }
    return {};
}

QString UpdateDialogState::heading() const
{
    // A title from the opener wins over the texts derived from the check.
    if (!title_.isEmpty())
        return title_;
    if (!info_)
        return checkingTitle;
    return QStringLiteral("نسخه ") + ltrIsolated(info_->version) + QStringLiteral(" آماده نصب است");
}

QString UpdateDialogState::currentVersionText()
{
    return QStringLiteral("نسخه فعلی: ") + ltrIsolated(appVersion);
}

bool UpdateDialogState::showsNotes() const
{
    // Notes are optional in the update info, and they are hidden during installation.
    return info_ && info_->notes && !info_->notes->isEmpty() && stage_ != Installing;
}

double UpdateDialogState::fraction() const
{
    // -1 stands for an unknown size; the test also keeps zero out of the division.
    if (!total_ || *total_ < 1)
        return -1;
    // Held to 1 if more arrives than was announced: 120 of 100 bytes gives 1.0, not 1.2.
    return std::clamp(double(received_) / double(*total_), 0.0, 1.0);
}

QString UpdateDialogState::mb(qint64 bytes)
{
    // Divides by 1024 twice: 1572864 bytes become "1.5 MB".
    return QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 1) + QStringLiteral(" MB");
}

QString UpdateDialogState::progressText() const
{
    // Without a usable total only the received amount is shown, under the same condition that
    // makes fraction() return -1.
    const QString head = total_ && *total_ >= 1 ? mb(received_) + QStringLiteral(" از ") + mb(*total_)
                                                : QStringLiteral("در حال دانلود… ") + mb(received_);
    return head + progressTail;
}

bool UpdateDialogState::canClose() const
{
    // An optional dialog closes at every stage but Installing.
    if (!required_)
        return stage_ != Installing;
    // A required dialog that can do nothing more (no update to install, no
    // site to open) goes back to the blocked screen; that unblocks nothing.
    return (stage_ == None || stage_ == Error) && siteUrl_.isEmpty();
}

bool UpdateDialogState::showsSiteButton() const
{
    // In these two stages a required dialog offers either this button or closing, depending on
    // whether a site is set.
    return (stage_ == None || stage_ == Error) && !siteUrl_.isEmpty();
}

void UpdateDialogState::setStage(Stage stage)
{
    if (stage == stage_)
        return;
    stage_ = stage;
    emit changed();
}

void UpdateDialogState::check()
{
    // Set before the work starts and not reset on failure, so a repeated call does not ask again.
    if (checked_)
        return;
    checked_ = true;
    // Without an endpoint there is nothing to ask, which counts as no update rather than an error.
    if (endpoint_.isEmpty()) {
        setStage(None);
        return;
    }
    spawn(runCheck(QPointer<UpdateDialogState>(this), endpoint_));
}

QCoro::Task<> UpdateDialogState::runCheck(QPointer<UpdateDialogState> state, QString endpoint)
{
    try {
        auto checking = AppUpdater::check(endpoint);
        std::optional<UpdateInfo> info = co_await std::move(checking);
        // The dialog may have gone during the wait, so the pointer is tested before its first use.
        if (!state)
            co_return;
        // The info and the stage are both in place before the one signal, so no listener sees
        // Ready without an update to show.
        state->info_ = std::move(info);
        state->stage_ = state->info_ ? Ready : None;
        emit state->changed();
    } catch (...) {
        // Logged even when the dialog is gone; only the stage change needs it.
        AppLog::write(QStringLiteral("update check failed: ") + describe(std::current_exception()));
        if (state)
            state->setStage(Error);
    }
}

void UpdateDialogState::install()
{
    // Leaving Ready in the next step makes a second press do nothing.
    if (stage_ != Ready || !info_)
        return;
    // Set before the spawn, so that a failure reported at once is not overwritten by Installing.
    setStage(Installing);
    // The coroutine gets its own copy of the info, so it does not depend on the dialog's member.
    spawn(runInstall(QPointer<UpdateDialogState>(this), *info_));
}

QCoro::Task<> UpdateDialogState::runInstall(QPointer<UpdateDialogState> state, UpdateInfo info)
{
    try {
        // Holds its own QPointer, so progress arriving after the dialog is destroyed is dropped
        // while the installation goes on.
        AppUpdater::Progress progress = [state](qint64 received, std::optional<qint64> total) {
            if (!state)
                return;
            state->received_ = received;
            state->total_ = total;
            emit state->progressChanged();
        };
        auto installing = AppUpdater::install(std::move(info), std::move(progress));
        // A return without an exception leaves the stage at Installing.
        co_await std::move(installing);
    } catch (...) {
        AppLog::write(QStringLiteral("update install failed: ") + describe(std::current_exception()));
        if (state)
            state->setStage(Error);
    }
}

void UpdateDialogState::openSite()
{
    if (siteUrl_.isEmpty())
        return;
    spawn(openExternal(siteUrl_));
}

} // namespace velmora
