#pragma once

// The program's start, before any window: refuses to run without the data file or beside a
// running copy, gives the update reminder its chance, takes the connection state, then opens
// the main window with the home view.
void RunStartup();
