#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>

#include <functional>
#include <vector>

namespace velmora {

// Ends the process in a fixed order when the window is asked to close. The
// window never closes by itself: its close request only starts the shutdown.
// The shutdown runs once; later requests do nothing. A failing step is
// logged and the next one runs, so the window is always destroyed.
class CloseHandler : public QObject
{
    Q_OBJECT

public:
    struct Step
    {
        QString name;
        std::function<QCoro::Task<>()> run;
    };

    CloseHandler() = default;
    static CloseHandler &instance();

    void setSteps(std::vector<Step> steps) { steps_ = std::move(steps); }
    // Prevent-close: the window's close requests come here instead.
    void watch(QWindow *window);
    bool closing() const { return closing_; }

    QCoro::Task<> onWindowClose();

signals:
    // The shutdown has begun (before its first step).
    void shutdownStarted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<Step> steps_;
    bool closing_ = false;
};

} // namespace velmora
