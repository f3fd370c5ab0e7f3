#pragma once

#include <cstdint>

// 1 when an internet connection was found at start-up; any other value means offline.
extern std::int32_t OnlineState;

void OpenDonatePage();
void OpenOnlineHelp();
void OpenCoBrandPage();
void OpenHomePage();
void OpenDownloadPage();

// Takes the connection state once, into OnlineState.
void CheckOnline();

// Unloads every loaded window in load order, going on past one that fails; the program ends
// when none is left.
void UnloadAllForms();
