// The main window under a dark desktop theme: every text and control drawn in the theme's colours,
// readable against what lies behind it.

#include "gui/lookup/KeywordPanel.h"
#include "gui/shell/MDI.h"
#include "support/Fixtures.h"
#include "support/TestMain.h"
#include "support/WindowFixtures.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>

namespace {

// A dark theme as a desktop hands it to the program: light text on dark grey.
QPalette darkPalette()
{
    QPalette dark;
    const QColor window(0x35, 0x35, 0x35), base(0x2d, 0x2d, 0x2d), text(0xee, 0xee, 0xec);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::AlternateBase})
        dark.setColor(role, window);
    dark.setColor(QPalette::Base, base);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
        dark.setColor(role, text);
    dark.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    dark.setColor(QPalette::LinkVisited, QColor(0xc5, 0x8a, 0xf9));
    dark.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

double luminance(const QColor& colour)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// The contrast ratio of two colours, 1 to 21, as readability guidelines measure it.
double contrast(const QColor& one, const QColor& other)
{
    const double lighter = std::max(luminance(one), luminance(other));
    const double darker = std::min(luminance(one), luminance(other));
    return (lighter + 0.05) / (darker + 0.05);
}

// What a control is drawn on: the nearest container that paints its background, else the window.
QColor backgroundBehind(const QWidget* control)
{
    for (const QWidget* place = control; place; place = place->parentWidget()) {
        if (place->autoFillBackground() || place->isWindow())
            return place->palette().color(place->backgroundRole());
    }
    return {};
}

} // namespace

class TestTheme : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyLabelIsReadable();
    void uncheckedOptionsAreSeen();

private:
    TempAppDir m_dir;
    QPalette m_palette;
    std::unique_ptr<MDI> m_window;
};

void TestTheme::initTestCase()
{
    m_dir.writeDictionary(rowsWithKeys({"The Fool"}));
    m_palette = QApplication::palette();
    QApplication::setPalette(darkPalette());
    m_window = std::make_unique<MDI>();
    m_window->Form_Load();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestTheme::cleanupTestCase()
{
    m_window.reset();
    QApplication::setPalette(m_palette);
}

void TestTheme::everyLabelIsReadable()
{
    QStringList unreadable;
    for (const QLabel* label : m_window->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const QColor text = label->palette().color(label->foregroundRole());
        const double ratio = contrast(text, backgroundBehind(label));
        if (ratio < 4.5)
            unreadable << QStringLiteral("\"%1\" %2 at %3:1").arg(label->text(), text.name()).arg(ratio, 0, 'f', 1);
    }
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join("; ")));
}

// The circle of an option that is not chosen stands out from the panel it is drawn on (3:1, as
// for any control's outline).
void TestTheme::uncheckedOptionsAreSeen()
{
    QRadioButton& option = *m_window->picLeft->optWildCard;
    QVERIFY(!option.isChecked());
    QStyleOptionButton drawn;
    drawn.initFrom(&option);
    const QRect circle = option.style()->subElementRect(QStyle::SE_RadioButtonIndicator, &drawn, &option);
    const QImage image = option.grab(circle).toImage();
    const QColor behind = backgroundBehind(&option);
    double strongest = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, contrast(image.pixelColor(x, y), behind));
    QVERIFY2(strongest >= 3, qPrintable(QString::number(strongest)));
}

CARDIVEX_GUI_TEST_MAIN(TestTheme)
#include "test_theme.moc"
