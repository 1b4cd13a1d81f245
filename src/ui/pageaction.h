// One user action of a page state (send a form, apply a code, vote, delete
// the account): the steps they all share, so that a state writes only its
// request and what it does with the answer.
//
//   QCoro::Task<> NewRequestState::submit()
//   {
//       if (!canSend())
//           co_return;
//       auto action = runPageAction(this, &NewRequestState::busy_, &NewRequestState::changed,
//           [fields] { return postForm(routeOf(u"user-send-request"_s), fields); },
//           [](NewRequestState *self, const Json &answer) { ... });
//       co_await std::move(action);
//   }
//
// (The task is named before it is awaited, as every task of the program is:
// this compiler destroys a temporary of a co_await expression twice.)
//
// While the action runs, `busy` is true (the state's signal tells each
// change) and a second call does nothing. The answer goes to `onAnswer` after
// `busy` is cleared, so the handler may close the view that holds the state.
// A handler that has more to await (open the browser, reload a list) returns
// a task and takes the state as a QPointer<State>, which it checks after each
// of its own awaits; `busy` then stays set until that task has ended. A
// `send` that yields std::optional<Json> may end the action without an
// answer (a confirmation the user dismissed): nothing is handled or shown.
//
// An action that may run for several items at once (add a title to a list,
// delete a list) has no busy flag: `runPageAction(this, send, onAnswer)`
// sends on every call and only guards the state.
//
// A request that fails shows a toast: the server's message, else the
// options' `failureText` (or `failureText` whatever the server said, when
// `serverMessage` is false). When the state is gone before the answer
// arrives, the answer and a failure's toast are dropped, unless the options
// say otherwise: `WhenGone::Toast` still shows a failure (toasts are not the
// page's), `WhenGone::Answer` still hands the answer on, with a null state
// (what the service did must still be acted on), `WhenGone::AnswerAndToast`
// does both.
#pragma once

#include "core/base/json.h"
#include "core/net/request.h"
#include "ui/toastcontroller.h"

#include <QCoroTask>
#include <QPointer>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace velmora {

enum class WhenGone { Drop, Toast, Answer, AnswerAndToast };

struct PageActionOptions
{
    WhenGone whenGone = WhenGone::Drop;
    QString failureText = defaultErrorText;
    bool serverMessage = true;
};

template <typename State, typename Send, typename OnAnswer>
QCoro::Task<> runPageAction(State *state, bool State::*busy, void (State::*changed)(), Send send, OnAnswer onAnswer,
                            PageActionOptions options = {})
{
    using Request = std::invoke_result_t<Send &>;
    constexpr bool mayEndQuietly = std::is_same_v<Request, QCoro::Task<std::optional<Json>>>;
    static_assert(mayEndQuietly || std::is_same_v<Request, QCoro::Task<Json>>,
                  "send yields QCoro::Task<Json> or QCoro::Task<std::optional<Json>>");
    constexpr bool handlerAwaits =
        std::is_same_v<std::invoke_result_t<OnAnswer &, QPointer<State>, const Json &>, QCoro::Task<>>;

    if (busy) {
        if (state->*busy)
            co_return;
        state->*busy = true;
        emit(state->*changed)();
    }
    QPointer<State> self(state);
    const bool answerWhenGone = options.whenGone == WhenGone::Answer || options.whenGone == WhenGone::AnswerAndToast;
    const bool toastWhenGone = options.whenGone == WhenGone::Toast || options.whenGone == WhenGone::AnswerAndToast;
    bool settled = false;
    const auto settle = [&] {
        if (settled)
            return;
        settled = true;
        if (self && busy) {
            self->*busy = false;
            emit(self.data()->*changed)();
        }
    };
    try {
        auto request = send();
        std::optional<Json> answer;
        if constexpr (mayEndQuietly)
            answer = co_await std::move(request);
        else
            answer.emplace(co_await std::move(request));
        if (!answer) {
            settle();
            co_return;
        }
        if constexpr (handlerAwaits) {
            if (self || answerWhenGone) {
                auto handling = onAnswer(self, *answer);
                co_await std::move(handling);
            }
            settle();
        } else {
            settle();
            if (self || answerWhenGone)
                onAnswer(self.data(), *answer);
        }
    } catch (...) {
        settle();
        if (self || toastWhenGone)
            toast().show(options.serverMessage ? errorMessage(std::current_exception(), options.failureText)
                                               : options.failureText);
    }
}

// The form without a busy flag: every call sends.
template <typename State, typename Send, typename OnAnswer>
QCoro::Task<> runPageAction(State *state, Send send, OnAnswer onAnswer, PageActionOptions options = {})
{
    return runPageAction(state, static_cast<bool State::*>(nullptr), static_cast<void (State::*)()>(nullptr),
                         std::move(send), std::move(onAnswer), std::move(options));
}

} // namespace velmora
