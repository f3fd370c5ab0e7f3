#pragma once

#include "core/history/KeywordLists.h"
#include "core/platform/settings.h"
#include "gui/platform/modHelp.h"
#include "gui/platform/msgbox.h"
#include "gui/shell/MDI.h"
#include "support/TempCacheFolder.h"
#include "support/TempUserPlaces.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <functional>

// The main of a benchmark of the windows. Home and the XDG folders, the folder the windows record
// the keywords displayed in, the settings and the keys of the files opened are the run's own, never
// the user's; boxes are answered at once; the windows are unloaded at the end. `prepare` runs once
// all that is in place, before the first benchmark.
inline int RunWindowBenchmarks(int argc, char** argv, const std::function<void()>& prepare = {})
{
    static const TempUserPlaces places;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallMainWindow();
    const QTemporaryDir userFiles;
    setKeptListsFolder(userFiles.path());
    settings::setDirectory(userFiles.path());
    const TempCacheFolder cache;
    msgbox::setHandler([](const msgbox::Box&) { return msgbox::vbOK; });
    if (prepare)
        prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    UnloadAllForms();
    return 0;
}
