#pragma once

#include "player/playercontroller.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace velmora {

// The player's time text: m:ss below an hour, else h:mm:ss; whole seconds,
// a negative duration reads as 0:00.
QString formatTime(std::chrono::microseconds duration);

// The texts and choices of the player's controls and menus.
class PlayerLabels : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList speeds READ speeds CONSTANT)
    Q_PROPERTY(QVariantList scales READ scales CONSTANT)
    Q_PROPERTY(QVariantList colors READ colors CONSTANT)

public:
    explicit PlayerLabels(QObject *parent = nullptr);

    // 0.5 … 2.0, the scales 0.7 … 1.5, and {name, value} of the four colours.
    static QVariantList speeds();
    static QVariantList scales();
    static QVariantList colors();

    // formatTime of microseconds.
    Q_INVOKABLE static QString formatTime(double microseconds);
    // "عادی" for 1.0, else the speed with at least one fraction digit and "x".
    Q_INVOKABLE static QString speedLabel(double speed);
    // The scale in percent: 70, 85, 100 …
    Q_INVOKABLE static QString scaleLabel(double scale);
    // "+0.5s", "0.0s", "-0.5s".
    Q_INVOKABLE static QString delayLabel(double delay);
    // Subtitles are off: the id is "no", "false" or empty.
    Q_INVOKABLE static bool subtitlesOff(const QString &subtitleId);
};

} // namespace velmora
