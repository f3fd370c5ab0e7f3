#pragma once

#include "core/shell/CommandLine.h"

#include <QString>

// The program's start, before any window: refuses to run without the data file or beside a
// running copy, gives the update reminder its chance, takes the connection state, then opens
// the main window with the home view. What the command line asks to look up is displayed once the
// window is open (the selection or the clipboard read once the window has the focus); beside a
// running copy it is handed to that copy instead, a request to read with the launcher's
// activation token, and this start ends quietly.
void RunStartup(const LookUpRequest& request);
void RunStartup(const QString& keyword = QString());

// Starts reading the dictionary's keywords, key derivation included, on a worker thread, so the
// program calls it before it makes its application object: the read then runs while the
// application connects to the display, and start-up's main window takes what was read. An
// installed program's first run finds no user copy yet; start-up then reads the file itself.
void ReadDictionaryAhead();

// Tells the user, in a box and on standard error, that the program cannot run as root while the
// web engine's sandbox is on (runtime::sandboxRefusesRoot), and how to turn it off. The program
// then ends before it writes anything or starts the web engine.
void RefuseToRunAsRoot();
