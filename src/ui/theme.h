#pragma once

#include "ui/appcolors.h"

#include <QObject>
#include <QPalette>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velmora {

// The theme in force, for every view: the colour set, the accents and the
// font families. The root view sets `dark` from the preferences; a change
// runs over `transitionMs`, during which the roles switch at the midpoint.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(velmora::AppColors colors READ colors NOTIFY colorsChanged)
    Q_PROPERTY(velmora::AppColors darkColors READ darkColors CONSTANT)
    Q_PROPERTY(velmora::AppColors lightColors READ lightColors CONSTANT)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QPalette palette READ palette NOTIFY paletteChanged)
    Q_PROPERTY(int transitionMs READ transitionMs WRITE setTransitionMs NOTIFY transitionMsChanged)
    Q_PROPERTY(QColor brandRed READ brandRed CONSTANT)
    Q_PROPERTY(QColor brandRedHover READ brandRedHover CONSTANT)
    Q_PROPERTY(QColor brandFill READ brandFill CONSTANT)
    Q_PROPERTY(QColor brandFillHover READ brandFillHover CONSTANT)
    Q_PROPERTY(QColor orange READ orange CONSTANT)
    Q_PROPERTY(QColor onOrange READ onOrange CONSTANT)
    Q_PROPERTY(QColor selection READ selection CONSTANT)
    Q_PROPERTY(QColor dangerRed READ dangerRed CONSTANT)
    Q_PROPERTY(QColor dangerFill READ dangerFill CONSTANT)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QString textFamily READ textFamily CONSTANT)
    Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)
    Q_PROPERTY(QString filledIconFamily READ filledIconFamily CONSTANT)
    Q_PROPERTY(QString badgeFamily READ badgeFamily CONSTANT)
    Q_PROPERTY(int tooltipDelayMs READ tooltipDelayMs CONSTANT)

public:
    static constexpr int defaultTransitionMs = 200;
    static constexpr int tooltipDelay = 500;

    static Theme *instance();
    static Theme *create(QQmlEngine *, QJSEngine *);

    bool dark() const { return dark_; }
    // Starts the change to the other set (nothing when it is in force).
    void setDark(bool dark);
    // Puts a set in force at once, without a change (before the first frame).
    Q_INVOKABLE void apply(bool dark);

    const AppColors &colors() const { return *colors_; }
    // The two sets, for a view that keeps one whatever the theme.
    static AppColors darkColors() { return AppColors::dark(); }
    static AppColors lightColors() { return AppColors::light(); }
    // The toolkit's palette for the set in force. Unlike the roles, its colours
    // blend during a change. The application palette follows it.
    QPalette palette() const { return palette_; }
    static QPalette paletteBetween(const AppColors &from, const AppColors &to, double t);
    // Where the running change stands, 0 to 1; 1 when none runs.
    double progress() const { return progress_; }
    int transitionMs() const { return transitionMs_; }
    void setTransitionMs(int ms);

    static QColor brandRed() { return QColor::fromRgba(accent::brandRed); }
    static QColor brandRedHover() { return QColor::fromRgba(accent::brandRedHover); }
    static QColor brandFill() { return QColor::fromRgba(accent::brandFill); }
    static QColor brandFillHover() { return QColor::fromRgba(accent::brandFillHover); }
    static QColor orange() { return QColor::fromRgba(accent::orange); }
    static QColor onOrange() { return QColor::fromRgba(accent::onOrange); }
    static QColor selection();
    static QColor dangerRed() { return QColor::fromRgba(accent::dangerRed); }
    static QColor dangerFill() { return QColor::fromRgba(accent::dangerFill); }
    static QColor green() { return QColor::fromRgba(accent::green); }
    static QString textFamily();
    static QString iconFamily();
    static QString filledIconFamily();
    static QString badgeFamily() { return QStringLiteral("Segoe UI"); }
    static int tooltipDelayMs() { return tooltipDelay; }

signals:
    void darkChanged();
    void colorsChanged();
    void progressChanged();
    void paletteChanged();
    void transitionMsChanged();

private:
    explicit Theme(QObject *parent = nullptr);
    void step(double t);

    bool dark_ = true;
    const AppColors *from_ = &AppColors::dark();
    const AppColors *colors_ = &AppColors::dark();
    double progress_ = 1.0;
    QPalette palette_;
    int transitionMs_ = defaultTransitionMs;
    QVariantAnimation animation_;
};

} // namespace velmora
