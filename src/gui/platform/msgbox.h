#pragma once

#include <QString>
#include <functional>

class QWidget;

// Message boxes as the program asks for them: flags 64 (information, OK) or 68 (information,
// Yes and No); the answer is 1 (OK), 6 (Yes) or 7 (No). Without a title the box shows "Cardivex".
namespace msgbox {

constexpr int vbOKOnly = 0;
constexpr int vbYesNo = 4;
constexpr int vbInformation = 64;
constexpr int vbOK = 1;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

inline const QString ApplicationTitle = QStringLiteral("Cardivex");

int MsgBox(const QString& prompt, int flags = vbOKOnly, const QString& title = QString());

// A box as it would be shown, for tests.
struct Box {
    QString prompt;
    int flags;
    QString title;
};
using Handler = std::function<int(const Box&)>;
// Replaces the real box; returns the handler it replaced. An empty handler restores the real box.
Handler setHandler(Handler handler);

} // namespace msgbox
