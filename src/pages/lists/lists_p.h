#pragma once

// What the states of the lists pages share; not for use outside this folder.

#include "core/base/json.h"
#include "core/base/postid.h"
#include "core/boot/seams.h"
#include "core/query/actions.h"
#include "ui/listsservice.h"
#include "ui/pageaction.h"
#include "ui/toastcontroller.h"

#include <QCoroTask>
#include <QString>

namespace velmora::lists {

inline int authVersionNow()
{
    return sessionLink ? sessionLink->authVersion() : 0;
}

inline bool signedInNow()
{
    return sessionLink && sessionLink->isLoggedIn();
}

// Adds a title to a list or takes it out (`action`): every call sends, the
// lists are out of date whether or not the page is still open, and `then`
// runs on the page when it is.
template <class Page>
QCoro::Task<> changeListPost(Page *page, QString action, qint64 listId, PostId postId, QString doneText,
                             void (*then)(Page *))
{
    auto run = runPageAction(
        page,
        [action, listId, postId] {
            return listPost(sessionLink, action, Json{{"list_id", listId}, {"post_id", postId}});
        },
        [listId, doneText, then](Page *self, const Json &answer) {
            toast().show(readAction(answer, doneText).toast);
            invalidateLists(listId);
            if (self)
                then(self);
        },
        {.whenGone = WhenGone::AnswerAndToast});
    co_await std::move(run);
}

} // namespace velmora::lists
