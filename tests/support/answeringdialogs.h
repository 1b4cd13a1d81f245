#pragma once

#include "ui/dialogservice.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace velmora::testing {

// A dialog service that answers from a script instead of showing dialogs,
// in place of the real one while it lives: page states under test ask it
// like the real service. Questions without a scripted answer get "no".
class AnsweringDialogs : public DialogService
{
public:
    struct Question
    {
        QString confirmLabel;
        QString title;
        QString message;
    };

    // The answers to the next confirmations and forms, in order.
    QList<bool> confirmAnswers;
    QList<std::optional<QVariantMap>> formAnswers;
    // What was asked, in order.
    QList<Question> questions;
    QList<QUrl> forms;

    AnsweringDialogs() { DialogService::setInstance(this); }
    ~AnsweringDialogs() override { DialogService::setInstance(nullptr); }

    QCoro::Task<bool> confirm(QString confirmLabel, QString title, QString message = {}) override
    {
        questions.append({confirmLabel, title, message});
        co_return confirmAnswers.isEmpty() ? false : confirmAnswers.takeFirst();
    }

    QCoro::Task<std::optional<QVariantMap>> form(QUrl source, QVariantMap, bool) override
    {
        forms.append(source);
        co_return formAnswers.isEmpty() ? std::nullopt : formAnswers.takeFirst();
    }
};

} // namespace velmora::testing
