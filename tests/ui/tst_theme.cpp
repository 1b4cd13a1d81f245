/*
 * Pins the colours of the dark and light sets, measures their contrast, and follows the change
 * from one set to the other, then checks that the registered fonts hold the glyphs in use. The
 * colour and contrast tests run on rows built by their _data functions and read only fixed sets
 * and static fills. The later ones work on the process-wide Theme::instance(), which keeps its
 * state from one test to the next, so each of them calls apply() before it relies on a set.
 */
#include "support/contrast.h"
#include "support/waits.h"
#include "ui/appcolors.h"
#include "ui/filledicons.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace velmora;

using velmora::testing::contrast;

// Qt Test runs the private slots in the order declared here and calls a slot ending in _data
// first, to fill the rows for the slot of the same name. A renamed test therefore needs its _data
// slot renamed with it.
class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    void roles_data();
    void roles();
    void accentsReadOnEverySurface_data();
    void accentsReadOnEverySurface();
    void whiteReadsOnTheFills_data();
    void whiteReadsOnTheFills();
    void brandFillKeepsTheBrandHue();
    void midpoint_data();
    void midpoint();
    void switchRunsOverTheTransition();
    void applyJumps();
    void paletteBlends();
    void fonts();
};

// Each entry of the table becomes two rows, such as "dark border" and "light border", so a failure
// names both the set and the role. The numbers are 0xAARRGGBB: 0x14FFFFFF is white at alpha 20 of
// 255, about 8 percent.
void TestTheme::roles_data()
{
    QTest::addColumn<QColor>("value");
    QTest::addColumn<QRgb>("expected");
    const AppColors &d = AppColors::dark();
    const AppColors &l = AppColors::light();
    const struct
    {
        const char *name;
        QColor dark;
        QRgb darkValue;
        QColor light;
        QRgb lightValue;
    } rows[] = {
        {"background", d.background, 0xFF0A0C10, l.background, 0xFFF3F4F7},
        {"chrome", d.chrome, 0xFF0F1218, l.chrome, 0xFFE9EBF0},
        {"surface", d.surface, 0xFF161D27, l.surface, 0xFFFFFFFF},
        {"raised", d.raised, 0xFF1E2734, l.raised, 0xFFE9ECF1},
        {"border", d.border, 0x14FFFFFF, l.border, 0x17000000},
        {"borderStrong", d.borderStrong, 0x29FFFFFF, l.borderStrong, 0x2E000000},
        {"hover", d.hover, 0x0FFFFFFF, l.hover, 0x0D000000},
        {"pressed", d.pressed, 0x1AFFFFFF, l.pressed, 0x17000000},
        {"text", d.text, 0xFFFFFFFF, l.text, 0xFF12161D},
        {"textMuted", d.textMuted, 0xFFA6AEBB, l.textMuted, 0xFF586170},
        {"textDim", d.textDim, 0xFF6D7684, l.textDim, 0xFF8B93A0},
        {"danger", d.danger, 0xFFFF453A, l.danger, 0xFFD92D20},
        {"shadow", d.shadow, 0x80000000, l.shadow, 0x29000000},
    };
    for (const auto &r : rows) {
        QTest::addRow("dark %s", r.name) << r.dark << r.darkValue;
        QTest::addRow("light %s", r.name) << r.light << r.lightValue;
    }
}

void TestTheme::roles()
{
    QFETCH(QColor, value);
    QFETCH(QRgb, expected);
    // rgba() keeps the alpha, so a translucent role that turned opaque fails even when its red,
    // green and blue are right.
    QCOMPARE(value.rgba(), expected);
}

// Every accent a set draws as text or an icon reads at 4.5:1 on each of the
// set's opaque surfaces; the light set's variants are what make that hold
// there (the plain accents reach 1.4:1 to 3.8:1 on it).
void TestTheme::accentsReadOnEverySurface_data()
{
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("surface");
    for (const bool dark : {true, false}) {
        const AppColors &c = dark ? AppColors::dark() : AppColors::light();
        // Eight foregrounds on four surfaces in two sets give 64 rows, named like "light goldText
        // on raised". An accent added to AppColors is measured only once it is listed here.
        const std::pair<const char *, QColor> accents[] = {
            {"orangeText", c.orangeText},
            {"goldText", c.goldText},
            {"greenText", c.greenText},
            {"dangerText", c.dangerText},
            {"brandText", c.brandText},
            {"blueText", c.blueText},
            {"text", c.text},
            {"textMuted", c.textMuted},
        };
        const std::pair<const char *, QColor> surfaces[] = {
            {"background", c.background}, {"chrome", c.chrome}, {"surface", c.surface}, {"raised", c.raised}};
        for (const auto &[name, colour] : accents)
            for (const auto &[on, surface] : surfaces)
                QTest::addRow("%s %s on %s", dark ? "dark" : "light", name, on) << colour << surface;
    }
}

void TestTheme::accentsReadOnEverySurface()
{
    QFETCH(QColor, foreground);
    QFETCH(QColor, surface);
    const double ratio = contrast(foreground, surface);
    // The message rounds to two decimals but the check does not: a ratio of 4.496 fails and is
    // printed as 4.50:1.
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1:1").arg(ratio, 0, 'f', 2)));
}

// White labels and glyphs on the filled controls (primary buttons, count
// badges, checked boxes, selected tabs, the filled danger button) read at
// 4.5:1, idle and under the pointer; the plain brand red gives 3.64:1 and its
// hover 3.19:1, which is why the fills are deeper.
void TestTheme::whiteReadsOnTheFills_data()
{
    QTest::addColumn<QColor>("fill");
    QTest::newRow("brand fill") << Theme::brandFill();
    QTest::newRow("brand fill under the pointer") << Theme::brandFillHover();
    QTest::newRow("danger fill") << Theme::dangerFill();
}

void TestTheme::whiteReadsOnTheFills()
{
    QFETCH(QColor, fill);
    // The contrast is measured against the fill alone, which holds on screen only if nothing
    // behind it shows through.
    QCOMPARE(fill.alpha(), 255);
    const double ratio = contrast(Qt::white, fill);
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1:1").arg(ratio, 0, 'f', 2)));
}

// The fills are the brand red, deeper: its hue and saturation, and a hover
// that still differs from the idle fill.
void TestTheme::brandFillKeepsTheBrandHue()
{
    const QColor brand = Theme::brandRed();
    for (const QColor &fill : {Theme::brandFill(), Theme::brandFillHover()}) {
        // The hue must match to the whole degree, while the saturation may be off by 3 of 255,
        // since a darker colour has fewer steps per channel to express the same ratio.
        QCOMPARE(fill.hsvHue(), brand.hsvHue());
        QVERIFY2(std::abs(fill.hsvSaturation() - brand.hsvSaturation()) <= 3, qPrintable(fill.name()));
        QVERIFY(fill.value() < brand.value());
    }
    // The loop bounds both fills below the brand red; this orders them among themselves, with the
    // hover the lighter of the two.
    QVERIFY(Theme::brandFillHover().value() > Theme::brandFill().value());
}

void TestTheme::midpoint_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<bool>("towards");
    QTest::addColumn<bool>("expectLight");
    QTest::newRow("start") << 0.0 << true << false;
    QTest::newRow("just below the midpoint") << 0.49 << true << false;
    QTest::newRow("midpoint") << 0.5 << true << true;
    QTest::newRow("end") << 1.0 << true << true;
    // Without a target the starting set is kept, even at 0.9, well past the midpoint.
    QTest::newRow("no target") << 0.9 << false << false;
}

void TestTheme::midpoint()
{
    QFETCH(double, t);
    QFETCH(bool, towards);
    QFETCH(bool, expectLight);
    // lerp() gives back one whole set and mixes nothing: dark at 0.49, light from 0.5 on. With
    // `towards` false the target is null.
    const AppColors &result = AppColors::lerp(AppColors::dark(), towards ? &AppColors::light() : nullptr, t);
    QCOMPARE(result, expectLight ? AppColors::light() : AppColors::dark());
}

void TestTheme::switchRunsOverTheTransition()
{
    Theme *theme = Theme::instance();
    // The known start is set before the spies exist, so the signals it may send are not counted.
    theme->apply(true);
    theme->setTransitionMs(60);
    QSignalSpy colors(theme, &Theme::colorsChanged);
    QSignalSpy dark(theme, &Theme::darkChanged);

    theme->setDark(false);
    // The flag changes inside setDark(), while the colours follow later: no event loop has run
    // yet, so the transition cannot have moved on.
    QCOMPARE(dark.count(), 1);
    QVERIFY(!theme->dark());
    // The roles stay dark until the midpoint, then switch once.
    QCOMPARE(theme->colors(), AppColors::dark());
    QTRY_COMPARE(theme->colors(), AppColors::light());
    // Waiting for the end before counting lets a second colorsChanged in the later half of the
    // transition show up.
    QTRY_COMPARE(theme->progress(), 1.0);
    QCOMPARE(colors.count(), 1);

    // Asking for the mode already set sends no further darkChanged.
    theme->setDark(false);
    QCOMPARE(dark.count(), 1);
    // The instance is shared, so the short duration must not stay for the tests that follow.
    theme->setTransitionMs(Theme::defaultTransitionMs);
}

void TestTheme::applyJumps()
{
    Theme *theme = Theme::instance();
    // Starting from light makes the next call a real change. No event loop runs between the calls,
    // so the checks see what apply() does by itself, without a transition.
    theme->apply(false);
    theme->apply(true);
    QCOMPARE(theme->colors(), AppColors::dark());
    QCOMPARE(theme->progress(), 1.0);
    QCOMPARE(theme->colors().surface.rgba(), 0xFF161D27u);
    theme->apply(false);
    QCOMPARE(theme->colors().surface.rgba(), 0xFFFFFFFFu);
    QCOMPARE(theme->colors().text.rgba(), 0xFF12161Du);
}

void TestTheme::paletteBlends()
{
    // The toolkit's colours blend while the roles switch at the midpoint.
    const QPalette half = Theme::paletteBetween(AppColors::dark(), AppColors::light(), 0.5);
    const QColor window = half.color(QPalette::Window);
    // The red channels are 10 and 243; their mean of 126.5 is expected rounded up, and (10 + 243 +
    // 1) / 2 gives 127.
    QCOMPARE(window.red(), (0x0A + 0xF3 + 1) / 2);
    QCOMPARE(Theme::paletteBetween(AppColors::dark(), AppColors::light(), 1.0).color(QPalette::Text).rgba(),
             0xFF12161Du);
    Theme *theme = Theme::instance();
    theme->apply(false);
    // apply() also hands its palette to the application: the window colour is now the light set's
    // background.
    QCOMPARE(QGuiApplication::palette().color(QPalette::Window).rgba(), 0xFFF3F4F7u);
    QCOMPARE(theme->palette().color(QPalette::Highlight), Theme::selection());
}

void TestTheme::fonts()
{
    const FontFamilies &families = registerFonts();
    QCOMPARE(families.text, QStringLiteral("Vazirmatn"));
    QVERIFY(!families.icons.isEmpty());
    QVERIFY(!families.filledIcons.isEmpty());
    // registerFonts() must come first: the application font is checked for the state that call
    // leaves behind.
    QCOMPARE(QGuiApplication::font().families(), textFontFamilies());
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Vazirmatn")));

    // Icons are drawn as characters, so each code point must exist in its own font. A missing one
    // is reported in hexadecimal.
    const QFontMetrics icons{QFont(families.icons)};
    for (int glyph : {int(Icons::Close), int(Icons::Search), int(Icons::Check), int(Icons::BackArrow)})
        QVERIFY2(icons.inFontUcs4(uint(glyph)), qPrintable(QString::number(glyph, 16)));
    const QFontMetrics filled{QFont(families.filledIcons)};
    for (int glyph : {int(FilledIcons::Star), int(FilledIcons::Play), int(FilledIcons::Heart)})
        QVERIFY2(filled.inFontUcs4(uint(glyph)), qPrintable(QString::number(glyph, 16)));
}

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
