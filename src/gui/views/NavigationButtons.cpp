#include "gui/views/NavigationButtons.h"

#include <QToolButton>
#include <algorithm>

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

// A theme's pictures beside ours would look like two sets, some of them disabled: the theme's are
// used only when it has all six.
bool themeHasEveryImage()
{
    return std::all_of(ThemeIconNames.begin(), ThemeIconNames.end(),
                       [](const QString& name) { return QIcon::hasThemeIcon(name); });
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
    const bool themed = themeHasEveryImage();
    QList<QToolButton*> buttons;
    for (qsizetype n = 0; n < NavigationKeys.size(); ++n) {
        auto* button = new QToolButton(bar);
        button->setObjectName(NavigationKeys[n]);
        button->setToolTip(NavigationKeys[n]);
        // A button that shows only a picture is named for those who cannot see it.
        button->setAccessibleName(NavigationKeys[n]);
        button->setIcon(themed ? QIcon::fromTheme(ThemeIconNames[n]) : images.value(n));
        button->setIconSize(QSize(ImageSize, ImageSize));
        button->setAutoRaise(true);
        button->setGeometry(int(n) * ButtonWidth, (bar->height() - ButtonHeight) / 2, ButtonWidth, ButtonHeight);
        buttons << button;
    }
    return buttons;
}
