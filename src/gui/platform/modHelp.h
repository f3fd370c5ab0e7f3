#pragma once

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
