#pragma once

// The program's start, before any window: refuses to run without the data file or beside a
// running copy, gives the update reminder its chance, takes the connection state, then opens
// the main window with the home view.
void RunStartup();

// Starts reading the dictionary's keywords, key derivation included, on a worker thread, so the
// program calls it before it makes its application object: the read then runs while the
// application connects to the display, and start-up's main window takes what was read. An
// installed program's first run finds no user copy yet; start-up then reads the file itself.
void ReadDictionaryAhead();
