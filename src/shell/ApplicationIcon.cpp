#include "shell/ApplicationIcon.h"

#include <QString>

QIcon ApplicationIcon()
{
    // The build renders these from the same drawing as the icons a desktop shows for the
    // installed program, so the window and its launcher look alike.
    QIcon icon;
    for (int size : ApplicationIconSizes)
        icon.addFile(QStringLiteral(":/icons/%1/" CARDIVEX_DESKTOP_ID ".png").arg(size), QSize(size, size));
    return icon;
}
