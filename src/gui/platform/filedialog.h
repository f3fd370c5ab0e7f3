#pragma once

#include <QString>
#include <optional>

class QWidget;

// The file-open dialog as the program asks for it: no filter, no title, no starting folder and
// no default extension. A cancelled dialog leaves FileName empty, provided it was cleared first.
namespace filedialog {

class CommonDialog {
public:
    QString FileName;

    // Lets the user pick an existing file; FileName receives its full path, or stays as it was
    // when the user cancels.
    void ShowOpen(QWidget* parent = nullptr);
};

// The next ShowOpen picks `fileName` without showing anything (an empty name acts as a
// cancel); used once, then the real dialog returns. std::nullopt withdraws a pick not yet used.
// Returns the pick it replaced.
std::optional<QString> setNextFileName(std::optional<QString> fileName);

} // namespace filedialog
