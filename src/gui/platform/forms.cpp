/*
 * Keeps the list of loaded windows. Each entry holds a guarded pointer and its class's unload
 * call, so windows can be listed and unloaded without knowing their type. The document area is
 * reached through a loader the main window installs.
 */
#include "gui/platform/forms.h"

#include <QObject>
#include <QtGlobal>
#include <vector>

namespace forms {
namespace {

struct LoadedForm {
    QPointer<QWidget> form;
    std::function<void()> unloader;
};

std::vector<LoadedForm>& registry()
{
    static std::vector<LoadedForm> forms;
    return forms;
}

std::function<QMdiArea&()>& documentAreaLoader()
{
    static std::function<QMdiArea&()> loader;
    return loader;
}

} // namespace

QMdiArea& documentArea()
{
    if (!documentAreaLoader())
        qFatal("A document window was made before the main window said how it is loaded");
    return documentAreaLoader()();
}

void setDocumentAreaLoader(std::function<QMdiArea&()> loader) { documentAreaLoader() = std::move(loader); }

QList<QWidget*> loadedForms()
{
    QList<QWidget*> forms;
    for (const LoadedForm& entry : registry())
        if (entry.form)
            forms << entry.form.data();
    return forms;
}

bool unloadForm(QWidget* form)
{
    for (const LoadedForm& entry : registry()) {
        if (entry.form == form) {
            // The unloader is copied first because it calls forgetForm, which erases this very
            // entry. The loop returns before touching the vector again.
            const std::function<void()> unloader = entry.unloader;
            unloader();
            return true;
        }
    }
    return false;
}

namespace detail {

void registerForm(QWidget* form, std::function<void()> unloader)
{
    registry().push_back({form, std::move(unloader)});
    // A window destroyed along with its parent leaves the list as well.
    QObject::connect(form, &QObject::destroyed, [form] { forgetForm(form); });
}

void forgetForm(QWidget* form)
{
    // This also drops entries whose pointer has turned null, so windows deleted some other way do
    // not linger.
    std::erase_if(registry(), [form](const LoadedForm& entry) { return entry.form == form || !entry.form; });
}

} // namespace detail
} // namespace forms
