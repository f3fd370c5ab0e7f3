#include "gui/platform/filedialog.h"

#include <QFileDialog>

namespace filedialog {
namespace {
std::optional<QString> nextFileName;
} // namespace

void CommonDialog::ShowOpen(QWidget* parent)
{
    const QString picked =
        nextFileName ? *std::exchange(nextFileName, std::nullopt) : QFileDialog::getOpenFileName(parent);
    if (!picked.isEmpty())
        FileName = picked;
}

void setNextFileName(std::optional<QString> fileName) { nextFileName = std::move(fileName); }

} // namespace filedialog
