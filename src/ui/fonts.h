#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// The families of the bundled fonts, as registered with the font database.
struct FontFamilies
{
    QString text; // Vazirmatn, regular and bold
    QString icons; // the outline icon font
    QString filledIcons; // the filled, rounded glyphs
};

// The text font and its fall-backs, in order.
QStringList textFontFamilies();

// Registers the fonts bundled in the resources of the UI module and makes the
// text font (with its fall-backs) the application font. A font that cannot be
// loaded is logged and left out. Idempotent; needs a QGuiApplication.
const FontFamilies &registerFonts();

// The families of the last registration (empty before it).
const FontFamilies &fontFamilies();

} // namespace velmora
