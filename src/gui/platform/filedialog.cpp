/*
 * Wraps the open dialog so that a pick set in advance stands in for it once. An empty result,
 * whether a cancel or an empty preset, leaves FileName unchanged.
 */
#include "gui/platform/filedialog.h"

#include <QFileDialog>
#include <utility>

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

std::optional<QString> setNextFileName(std::optional<QString> fileName)
{
    return std::exchange(nextFileName, std::move(fileName));
}

} // namespace filedialog
