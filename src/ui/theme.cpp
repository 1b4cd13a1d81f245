/*
 * Runs the switch between the dark and light colour sets and tells the views about it. setDark()
 * starts an animation whose ticks go through step(); apply() goes straight to the end. step()
 * derives the palette, the progress and the colour set in force from from_, dark_ and the position
 * t, so the first two must be set before it is called. The one instance is shared by C++ and QML.
 */
#include "ui/theme.h"

#include "ui/fonts.h"

#include <QGuiApplication>
#include <QJSEngine>

namespace velmora {

Theme::Theme(QObject *parent) : QObject(parent)
{
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setDuration(transitionMs_);
    connect(&animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { step(value.toDouble()); });
    connect(&animation_, &QVariantAnimation::finished, this, [this] { step(1.0); });
    // Only fills palette_; the application palette is first set by step().
    palette_ = paletteBetween(*colors_, *colors_, 1.0);
}

namespace {

QColor blend(const QColor &a, const QColor &b, double t)
{
    // Linear per channel: from 0.2 to 0.6 at t = 0.25 gives 0.2 + 0.4 * 0.25 = 0.3.
    const auto mix = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

} // namespace

QPalette Theme::paletteBetween(const AppColors &from, const AppColors &to, double t)
{
    QPalette p;
    const auto set = [&](QPalette::ColorRole role, QColor AppColors::*field) {
        p.setColor(role, blend(from.*field, to.*field, t));
    };
    set(QPalette::Window, &AppColors::background);
    set(QPalette::Base, &AppColors::background);
    set(QPalette::AlternateBase, &AppColors::surface);
    set(QPalette::Button, &AppColors::surface);
    set(QPalette::WindowText, &AppColors::text);
    set(QPalette::Text, &AppColors::text);
    set(QPalette::ButtonText, &AppColors::text);
    set(QPalette::BrightText, &AppColors::text);
    set(QPalette::HighlightedText, &AppColors::text);
    set(QPalette::ToolTipBase, &AppColors::raised);
    set(QPalette::ToolTipText, &AppColors::text);
    set(QPalette::PlaceholderText, &AppColors::textDim);
    set(QPalette::Mid, &AppColors::border);
    set(QPalette::Dark, &AppColors::borderStrong);
    set(QPalette::Light, &AppColors::hover);
    set(QPalette::Midlight, &AppColors::pressed);
    set(QPalette::Shadow, &AppColors::shadow);
    // The accents are the same in both sets, so these two roles are not blended.
    p.setColor(QPalette::Highlight, selection());
    p.setColor(QPalette::Link, orange());
    return p;
}

Theme *Theme::instance()
{
    static Theme *theme = new Theme;
    return theme;
}

Theme *Theme::create(QQmlEngine *, QJSEngine *)
{
    Theme *theme = instance();
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

void Theme::setDark(bool dark)
{
    if (dark == dark_)
        return;
    dark_ = dark;
    // A change turned round midway starts from the set now in force, not from the blended palette.
    from_ = colors_;
    animation_.stop();
    emit darkChanged();
    // With no duration the change completes here, without starting the animation.
    if (transitionMs_ <= 0) {
        step(1.0);
        return;
    }
    animation_.setDuration(transitionMs_);
    // Brings progress to 0 at once, before the animation's first tick.
    step(0.0);
    animation_.start();
}

void Theme::apply(bool dark)
{
    animation_.stop();
    const bool changed = dark != dark_;
    dark_ = dark;
    // Start and target are the same set here, so nothing is left to blend.
    from_ = dark ? &AppColors::dark() : &AppColors::light();
    if (changed)
        emit darkChanged();
    // Runs even when `dark` did not change, so that the application palette is set in that case
    // too.
    step(1.0);
}

void Theme::step(double t)
{
    const AppColors *target = dark_ ? &AppColors::dark() : &AppColors::light();
    // colors_ keeps this address, so lerp must return a set that outlives the call.
    const AppColors *next = &AppColors::lerp(*from_, target, t);
    palette_ = paletteBetween(*from_, *target, t);
    emit paletteChanged();
    // qGuiApp is null while no application object exists.
    if (qGuiApp)
        QGuiApplication::setPalette(palette_);
    if (progress_ != t) {
        progress_ = t;
        emit progressChanged();
    }
    if (next != colors_) {
        colors_ = next;
        emit colorsChanged();
    }
}

void Theme::setTransitionMs(int ms)
{
    if (ms == transitionMs_)
        return;
    // Read at the next setDark(); a change already running keeps its duration.
    transitionMs_ = ms;
    emit transitionMsChanged();
}

QColor Theme::selection()
{
    QColor c = QColor::fromRgba(accent::orange);
    c.setAlphaF(accent::selectionOpacity);
    return c;
}

QString Theme::textFamily()
{
    // first() requires the list to hold at least one family.
    return textFontFamilies().first();
}

QString Theme::iconFamily()
{
    const QString f = fontFamilies().icons;
    return f.isEmpty() ? QStringLiteral("lucide") : f;
}

QString Theme::filledIconFamily()
{
    const QString f = fontFamilies().filledIcons;
    return f.isEmpty() ? QStringLiteral("Material Icons Round") : f;
}

} // namespace velmora
