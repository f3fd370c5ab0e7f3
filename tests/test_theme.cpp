// The windows under the desktop's colours, light, dark and high contrast: every text and control
// drawn readable against what lies behind it.

#include "gui/lookup/KeywordPanel.h"
#include "gui/lookup/NearestKeywordLinks.h"
#include "gui/platform/contrast.h"
#include "gui/shell/frmAbout.h"
#include "gui/shell/MDI.h"
#include "gui/views/NavigationButtons.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "support/WindowFixtures.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

using Roles = QList<std::pair<QPalette::ColorRole, QColor>>;

QPalette paletteOf(const Roles& roles)
{
    QPalette palette;
    for (const auto& [role, colour] : roles)
        palette.setColor(role, colour);
    return palette;
}

// Light: the style's own colours, as a desktop without a theme of its own hands them.
QPalette lightPalette() { return QApplication::style()->standardPalette(); }

// GTK's dark Adwaita as Qt's GTK theme hands it to the program: its link colour, #308cc6, is too
// faint for text on its own window.
QPalette gtkDarkPalette()
{
    using P = QPalette;
    return paletteOf({{P::WindowText, 0xf0f0f0},
                      {P::Button, 0x323232},
                      {P::Light, 0x4b4b4b},
                      {P::Midlight, 0x2a2a2a},
                      {P::Dark, 0x212121},
                      {P::Mid, 0x262626},
                      {P::Text, 0xf0f0f0},
                      {P::BrightText, 0x4b4b4b},
                      {P::ButtonText, 0xf0f0f0},
                      {P::Base, 0x242424},
                      {P::Window, 0x323232},
                      {P::Shadow, 0x191919},
                      {P::Highlight, 0x308cc6},
                      {P::HighlightedText, 0xf0f0f0},
                      {P::Link, 0x308cc6},
                      {P::LinkVisited, 0xff00ff},
                      {P::AlternateBase, 0x2b2b2b}});
}

// A high-contrast palette, as a user sets one: white on black, yellow links.
QPalette highContrastPalette()
{
    using P = QPalette;
    return paletteOf({{P::WindowText, Qt::white},
                      {P::Button, Qt::black},
                      {P::Light, Qt::white},
                      {P::Midlight, Qt::white},
                      {P::Dark, Qt::white},
                      {P::Mid, Qt::white},
                      {P::Text, Qt::white},
                      {P::BrightText, Qt::white},
                      {P::ButtonText, Qt::white},
                      {P::Base, Qt::black},
                      {P::Window, Qt::black},
                      {P::Shadow, Qt::white},
                      {P::Highlight, 0x1aebff},
                      {P::HighlightedText, Qt::black},
                      {P::Link, 0xffff00},
                      {P::LinkVisited, 0xffff00},
                      {P::AlternateBase, Qt::black}});
}

void addPaletteRows()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light") << lightPalette();
    QTest::newRow("GTK dark") << gtkDarkPalette();
    QTest::newRow("high contrast") << highContrastPalette();
}

// The application palette while it lives, as a desktop theme sets it.
class ApplicationPalette {
public:
    explicit ApplicationPalette(const QPalette& palette) : m_kept(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~ApplicationPalette() { QApplication::setPalette(m_kept); }
    ApplicationPalette(const ApplicationPalette&) = delete;
    ApplicationPalette& operator=(const ApplicationPalette&) = delete;

private:
    QPalette m_kept;
};

// The shown labels of `window` whose text stands less than 4.5:1 from what lies behind it.
QStringList unreadableLabels(const QWidget& window)
{
    QStringList unreadable;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const QColor text = label->palette().color(label->foregroundRole());
        const QColor behind = contrast::backgroundBehind(label);
        const double ratio = contrast::ratio(text, behind);
        if (ratio < contrast::ForText)
            unreadable << QStringLiteral("\"%1\" %2 on %3 at %4:1")
                              .arg(label->text(), text.name(), behind.name())
                              .arg(ratio, 0, 'f', 2);
    }
    return unreadable;
}

// An icon theme of six pictures in one colour, for the navigation buttons' names.
class OneColourIconTheme {
public:
    explicit OneColourIconTheme(const QColor& colour)
        : m_keptPaths(QIcon::themeSearchPaths()), m_keptName(QIcon::themeName())
    {
        QDir theme(m_dir.path() + QStringLiteral("/plain"));
        theme.mkpath(QStringLiteral("actions"));
        writeFile(theme.filePath(QStringLiteral("index.theme")),
                  "[Icon Theme]\nName=plain\nDirectories=actions\n\n[actions]\nSize=24\nType=Scalable\n"
                  "MinSize=8\nMaxSize=512\n");
        const QByteArray arrow = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\">"
                                 "<path d=\"M3 12 12 3v5h9v8h-9v5z\" fill=\"" +
                                 colour.name().toLatin1() + "\"/></svg>";
        for (const char* name : {"go-previous", "go-next", "process-stop", "view-refresh", "go-home", "edit-find"})
            writeFile(theme.filePath(QStringLiteral("actions/%1.svg").arg(QLatin1String(name))), arrow);
        QIcon::setThemeSearchPaths({m_dir.path()});
        QIcon::setThemeName(QStringLiteral("plain"));
    }
    ~OneColourIconTheme()
    {
        QIcon::setThemeSearchPaths(m_keptPaths);
        QIcon::setThemeName(m_keptName);
    }
    OneColourIconTheme(const OneColourIconTheme&) = delete;
    OneColourIconTheme& operator=(const OneColourIconTheme&) = delete;

private:
    static void writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir m_dir;
    QStringList m_keptPaths;
    QString m_keptName;
};

} // namespace

class TestTheme : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void contrastOfKnownPairs_data();
    void contrastOfKnownPairs();
    void readableColourChangesOnlyWhatItMust_data();
    void readableColourChangesOnlyWhatItMust();
    void everyLabelIsReadable_data() { addPaletteRows(); }
    void everyLabelIsReadable();
    void aboutWindowIsReadable_data() { addPaletteRows(); }
    void aboutWindowIsReadable();
    void uncheckedOptionsAreSeen_data() { addPaletteRows(); }
    void uncheckedOptionsAreSeen();
    void toolbarTakesThemeIconsOnlyAsClearAsOurs_data();
    void toolbarTakesThemeIconsOnlyAsClearAsOurs();

private:
    TempAppDir m_dir;
};

void TestTheme::initTestCase() { m_dir.writeDictionary(rowsWithKeys({"The Fool"})); }

// Ratios that readability guidelines and the desktop's own colours give.
void TestTheme::contrastOfKnownPairs_data()
{
    QTest::addColumn<QColor>("one");
    QTest::addColumn<QColor>("other");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("the same colour") << QColor(0x308cc6) << QColor(0x308cc6) << 1.0;
    QTest::newRow("white on the About window's orange") << QColor(Qt::white) << QColor(0xff8000) << 2.52;
    QTest::newRow("GTK's dark link on its window") << QColor(0x308cc6) << QColor(0x323232) << 3.48;
    QTest::newRow("either way round") << QColor(0x323232) << QColor(0x308cc6) << 3.48;
}

void TestTheme::contrastOfKnownPairs()
{
    QFETCH(QColor, one);
    QFETCH(QColor, other);
    QFETCH(double, ratio);
    QCOMPARE(qRound(contrast::ratio(one, other) * 100), qRound(ratio * 100));
}

// A colour too faint on its background is moved in lightness alone, just far enough; one that
// reads already is left as it is.
void TestTheme::readableColourChangesOnlyWhatItMust_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("kept");
    QTest::newRow("readable link kept") << QColor(Qt::blue) << QColor(0xefefef) << true;
    QTest::newRow("dark theme's link made lighter") << QColor(0x308cc6) << QColor(0x323232) << false;
    QTest::newRow("dark theme's link on the list made lighter") << QColor(0x308cc6) << QColor(0x242424) << false;
    QTest::newRow("pale link on white made darker") << QColor(0x8ab4f8) << QColor(Qt::white) << false;
    QTest::newRow("white on orange made dark") << QColor(Qt::white) << QColor(0xff8000) << false;
    QTest::newRow("black on mid grey made light") << QColor(Qt::black) << QColor(0x595959) << false;
}

void TestTheme::readableColourChangesOnlyWhatItMust()
{
    QFETCH(QColor, colour);
    QFETCH(QColor, background);
    QFETCH(bool, kept);
    const QColor readable = contrast::readableOn(colour, background);

    const double ratio = contrast::ratio(readable, background);
    QVERIFY2(ratio >= contrast::ForText, qPrintable(readable.name()));
    QCOMPARE(readable == colour, kept);
    if (kept)
        return;
    QVERIFY2(ratio < contrast::ForText + 0.1, qPrintable(QString::number(ratio)));
    if (colour.hslSaturation() > 0)
        QVERIFY(std::abs(readable.hslHue() - colour.hslHue()) <= 2);
}

void TestTheme::everyLabelIsReadable()
{
    QFETCH(QPalette, palette);
    const ApplicationPalette theme(palette);
    MDI window;
    window.Form_Load();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The "did you mean" links stand over the list.
    window.picLeft->picNearest->Offer({QStringLiteral("The Fool")});

    const QStringList unreadable = unreadableLabels(window);
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join("; ")));
}

// The About window keeps its orange with text that reads on it; a high-contrast palette is
// followed instead.
void TestTheme::aboutWindowIsReadable()
{
    QFETCH(QPalette, palette);
    const ApplicationPalette theme(palette);
    frmAbout about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));

    const QStringList unreadable = unreadableLabels(about);
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join("; ")));
    const QColor window = about.palette().color(QPalette::Window);
    if (QTest::currentDataTag() == QByteArray("high contrast"))
        QCOMPARE(window, palette.color(QPalette::Window));
    else
        QCOMPARE(window, QColor(255, 128, 0));
}

// The circle of an option that is not chosen stands out from the panel it is drawn on (3:1, as
// for any control's outline).
void TestTheme::uncheckedOptionsAreSeen()
{
    QFETCH(QPalette, palette);
    const ApplicationPalette theme(palette);
    MDI window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QRadioButton& option = *window.picLeft->optWildCard;
    QVERIFY(!option.isChecked());
    QStyleOptionButton drawn;
    drawn.initFrom(&option);
    const QRect circle = option.style()->subElementRect(QStyle::SE_RadioButtonIndicator, &drawn, &option);
    const QImage image = option.grab(circle).toImage();
    const QColor behind = contrast::backgroundBehind(&option);
    double strongest = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, contrast::ratio(image.pixelColor(x, y), behind));
    QVERIFY2(strongest >= contrast::ForShapes, qPrintable(QString::number(strongest)));
}

// An icon theme whose pictures are pale grey on the light toolbar (as GTK's high-contrast desktop
// hands them) gives way to ours; one that draws them dark is taken.
void TestTheme::toolbarTakesThemeIconsOnlyAsClearAsOurs_data()
{
    QTest::addColumn<QColor>("themeColour");
    QTest::addColumn<bool>("themeTaken");
    QTest::newRow("pale grey theme") << QColor(0x919290) << false;
    QTest::newRow("dark theme icons") << QColor(0x2e3436) << true;
}

void TestTheme::toolbarTakesThemeIconsOnlyAsClearAsOurs()
{
    QFETCH(QColor, themeColour);
    QFETCH(bool, themeTaken);
    const ApplicationPalette theme(lightPalette());
    const OneColourIconTheme icons(themeColour);
    QVERIFY(QIcon::hasThemeIcon(QStringLiteral("go-previous")));
    QWidget bar;
    bar.resize(200, 36);
    const QList<QIcon> ours = NavigationImages();

    const QList<QToolButton*> buttons = AddNavigationButtons(&bar, ours);

    QCOMPARE(buttons.size(), ours.size());
    for (qsizetype n = 0; n < buttons.size(); ++n)
        QCOMPARE(buttons[n]->icon().cacheKey() != ours[n].cacheKey(), themeTaken);
}

CARDIVEX_GUI_TEST_MAIN(TestTheme)
#include "test_theme.moc"
