#include "gui/platform/msgbox.h"

#include <QApplication>
#include <QMessageBox>

namespace msgbox {
namespace {

Handler installed;

int showReal(const Box& box)
{
    QMessageBox message(QMessageBox::Information, box.title, box.prompt, QMessageBox::NoButton,
                        QApplication::activeWindow());
    // A lone carriage return separates the lines of the program's messages.
    message.setText(QString(box.prompt).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    // An address or a reason in a box is there to be copied.
    message.setTextInteractionFlags(Qt::TextSelectableByMouse);
    if ((box.flags & 7) == vbYesNo) {
        message.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        message.setDefaultButton(QMessageBox::Yes);
        return message.exec() == QMessageBox::Yes ? vbYes : vbNo;
    }
    message.setStandardButtons(QMessageBox::Ok);
    message.exec();
    return vbOK;
}

} // namespace

int MsgBox(const QString& prompt, int flags, const QString& title)
{
    const Box box{prompt, flags, title.isEmpty() ? ApplicationTitle : title};
    return installed ? installed(box) : showReal(box);
}

Handler setHandler(Handler handler) { return std::exchange(installed, std::move(handler)); }

} // namespace msgbox
