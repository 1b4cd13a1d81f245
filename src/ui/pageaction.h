// One user action of a page state (send a form, apply a code, delete the
// account): the steps they all share, so that a state writes only its request
// and what it does with the answer.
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
// A request that fails shows its error text as a toast. When the state is
// gone before the answer arrives, the answer and a failure's toast are
// dropped, unless the action says otherwise: `WhenGone::Answer` still hands
// the answer on, with a null state (what the service did must still be
// acted on), `WhenGone::AnswerAndToast` also shows a failure.
#pragma once

#include "core/base/json.h"
#include "core/net/request.h"
#include "ui/toastcontroller.h"

#include <QCoroTask>
#include <QPointer>

#include <exception>
#include <utility>

namespace velmora {

enum class WhenGone { Drop, Answer, AnswerAndToast };

template <typename State, typename Send, typename OnAnswer>
QCoro::Task<> runPageAction(State *state, bool State::*busy, void (State::*changed)(), Send send, OnAnswer onAnswer,
                            WhenGone whenGone = WhenGone::Drop)
{
    if (state->*busy)
        co_return;
    state->*busy = true;
    emit(state->*changed)();
    QPointer<State> self(state);
    const auto settle = [&] {
        if (self) {
            self->*busy = false;
            emit(self->*changed)();
        }
    };
    try {
        auto request = send();
        const Json answer = co_await std::move(request);
        settle();
        if (self || whenGone != WhenGone::Drop)
            onAnswer(self.data(), answer);
    } catch (...) {
        settle();
        if (self || whenGone == WhenGone::AnswerAndToast)
            toast().show(errorMessage(std::current_exception()));
    }
}

} // namespace velmora
