#include "gui/views/NavigationButtons.h"

#include "gui/platform/contrast.h"
#include "gui/platform/fontscale.h"

#include <QToolButton>

// Resources of a static library are registered by hand, outside any namespace.
static void loadNavigationImages() { Q_INIT_RESOURCE(navigation); }

namespace {

constexpr int ImageSize = 24;
constexpr int ButtonWidth = 26; // six buttons end left of the banner label at 2400 twips
constexpr int ButtonHeight = 30;

// The desktop's own pictures for the buttons, in key order, where its icon theme has them.
const QStringList ThemeIconNames = {QStringLiteral("go-previous"),  QStringLiteral("go-next"),
                                    QStringLiteral("process-stop"), QStringLiteral("view-refresh"),
                                    QStringLiteral("go-home"),      QStringLiteral("edit-find")};

// How clearly a picture shows on the bar, at the size the buttons draw it.
double clarity(const QIcon& image, const QColor& bar)
{
    return contrast::ofPicture(image.pixmap(QSize(ImageSize, ImageSize), 1.0).toImage(), bar);
}

// A theme's pictures beside ours would look like two sets, some of them disabled: the theme's are
// used only when it has all six, and each shows as clearly on the bar as ours. Some themes draw
// theirs pale grey, which a user of a high-contrast desktop can hardly see.
bool themeImagesAsClear(const QList<QIcon>& ours, const QColor& bar)
{
    for (qsizetype n = 0; n < ThemeIconNames.size(); ++n) {
        if (!QIcon::hasThemeIcon(ThemeIconNames[n]) ||
            clarity(QIcon::fromTheme(ThemeIconNames[n]), bar) < clarity(ours.value(n), bar))
            return false;
    }
    return true;
}

} // namespace

QList<QIcon> NavigationImages()
{
    loadNavigationImages();
    QList<QIcon> images;
    for (const QString& key : NavigationKeys)
        images << QIcon(QStringLiteral(":/navigation/%1.svg").arg(key));
    return images;
}

QList<QToolButton*> AddNavigationButtons(QWidget* bar, const QList<QIcon>& images)
{
    const bool themed = themeImagesAsClear(images, contrast::backgroundBehind(bar));
    const int buttonWidth = fontscale::scaled(ButtonWidth), buttonHeight = fontscale::scaled(ButtonHeight);
    QList<QToolButton*> buttons;
    for (qsizetype n = 0; n < NavigationKeys.size(); ++n) {
        auto* button = new QToolButton(bar);
        button->setObjectName(NavigationKeys[n]);
        button->setToolTip(NavigationKeys[n]);
        // A button that shows only a picture is named for those who cannot see it.
        button->setAccessibleName(NavigationKeys[n]);
        button->setIcon(themed ? QIcon::fromTheme(ThemeIconNames[n]) : images.value(n));
        button->setIconSize(QSize(ImageSize, ImageSize) * fontscale::ofPlaces());
        button->setAutoRaise(true);
        button->setGeometry(int(n) * buttonWidth, (bar->height() - buttonHeight) / 2, buttonWidth, buttonHeight);
        buttons << button;
    }
    return buttons;
}
