#pragma once

// The program's start: opens the main window.
void RunStartup();
