#pragma once

#include "gui/platform/filedialog.h"
#include "gui/platform/msgbox.h"
#include "gui/platform/shell.h"
#include "support/Fixtures.h"
#include "support/HttpServer.h"
#include "support/Seam.h"

#include <QFont>
#include <QList>
#include <QStringList>
#include <deque>
#include <functional>

class QAbstractItemView;
class QWidget;

// The texts a list shows, top to bottom.
QStringList listedKeywords(const QAbstractItemView& list);

// The next file the Open dialog picks, without showing it.
using NextFileName = Seam<&filedialog::setNextFileName>;

// Answers message boxes instead of showing them, and keeps what they said.
class FakeMessageBoxes {
public:
    FakeMessageBoxes();
    void setNextAnswer(int answer) { m_answers.push_back(answer); }
    const QList<msgbox::Box>& shown() const { return m_shown; }
    QStringList prompts() const;

private:
    std::deque<int> m_answers;
    QList<msgbox::Box> m_shown;
    Seam<&msgbox::setHandler> m_handler;
};

// Records the pages the program opens in the default browser instead of opening them, or, once
// told so, finds no browser to open them with.
class FakeShell {
public:
    FakeShell();
    const QStringList& opened() const { return m_opened; }
    void removeBrowser() { m_browserMissing = true; }

private:
    QStringList m_opened;
    bool m_browserMissing = false;
    Seam<&shell::setHandler> m_handler;
};

// Runs the program's event loop, as main() does, after calling `start`, until something ends it.
// Returns the exit code, or 1 when nothing ended it within five seconds. Meanwhile Qt's own quit on
// closing the last visible window is off, so that only the program can end the run.
int runUntilProgramEnds(const std::function<void()>& start);

// Unloads every window, the last loaded first, and lets them go at once, so the next test starts
// with none.
void unloadEveryForm();

// The program as a desktop user starts it, online: the maker's site and the search engine are
// loopback servers, the dictionary and settings temporary, message boxes answered.
struct OnlineProgram {
    HttpServer maker;
    HttpServer search;
    TempAppDir dir;
    TempSettings settings;
    FakeMessageBoxes boxes;
    FakeSiteAddresses sites{{maker.address(), search.address(), QStringLiteral("partner")}};
    FakeConnectivity online{[] { return 1; }};
};

// The application font at `points` while it lives, as a desktop sets the user's font; the windows
// made meanwhile follow it.
class ApplicationFont {
public:
    explicit ApplicationFont(qreal points);
    ~ApplicationFont();
    ApplicationFont(const ApplicationFont&) = delete;
    ApplicationFont& operator=(const ApplicationFont&) = delete;

private:
    QFont m_kept;
};

// What a label's or a button's place, or a container round it, cuts off its text: the size its text
// needs and the size it has, or nothing when the whole text shows. The window's own edge is not
// counted.
QString textCutOff(const QWidget& control);
