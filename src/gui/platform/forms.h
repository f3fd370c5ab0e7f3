#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QMdiArea;

// Windows are created on first use and live until they are unloaded. At most one of each
// class exists. form<T>() returns it, creating it and running its Form_Load first when it is
// not loaded; a child window's constructor asks for its parent the same way, so the parent
// loads first. unload<T>() runs its Form_Unload and destroys it, so the next use starts afresh.
namespace forms {

// The loaded windows, in the order they were loaded.
QList<QWidget*> loadedForms();

// Unloads one loaded window, whatever its class; false when it is not loaded.
bool unloadForm(QWidget* form);

// The main window's area for document windows, loading the main window first. The main window
// tells the registry how it is loaded (setDocumentAreaLoader), so the document windows, which it
// builds, never include it.
QMdiArea& documentArea();
void setDocumentAreaLoader(std::function<QMdiArea&()> loader);

namespace detail {
void registerForm(QWidget* form, std::function<void()> unloader);
void forgetForm(QWidget* form);

template <class T>
QPointer<T>& instance()
{
    static QPointer<T> form;
    return form;
}
} // namespace detail

template <class T>
bool loaded()
{
    return !detail::instance<T>().isNull();
}

template <class T>
void unload()
{
    T* form = detail::instance<T>().data();
    if (!form)
        return;
    detail::instance<T>().clear();
    detail::forgetForm(form);
    if constexpr (requires { form->Form_Unload(); })
        form->Form_Unload();
    form->hide();
    // Deferred, because a window often unloads itself from inside one of its own handlers.
    form->deleteLater();
}

template <class T>
T& form()
{
    QPointer<T>& slot = detail::instance<T>();
    if (slot.isNull()) {
        T* created = new T();
        slot = created;
        detail::registerForm(created, [] { unload<T>(); });
        if constexpr (requires { created->Form_Load(); })
            created->Form_Load();
    }
    return *slot;
}

} // namespace forms
