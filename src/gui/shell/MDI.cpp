#include "gui/shell/MDI.h"

#include "core/common/SiteAddresses.h"
#include "core/dictionary/modDB.h"
#include "core/shell/ViewSetting.h"
#include "core/update/DictionaryMerge.h"
#include "gui/fulltext/SearchDefinitions.h"
#include "gui/history/HistoryMenus.h"
#include "gui/lookup/KeywordListView.h"
#include "gui/lookup/KeywordPanel.h"
#include "gui/offline/frmKeepOffline.h"
#include "gui/offline/KeptAsRead.h"
#include "gui/platform/Announcer.h"
#include "gui/platform/ClickableLabel.h"
#include "gui/platform/controls.h"
#include "gui/platform/fontscale.h"
#include "gui/platform/FocusRing.h"
#include "gui/platform/forms.h"
#include "gui/platform/modHelp.h"
#include "gui/platform/msgbox.h"
#include "gui/shell/frmAbout.h"
#include "gui/update/UpdateWait.h"
#include "gui/shell/StatusLine.h"
#include "gui/update/frmPB.h"
#include "gui/views/ChildWindow.h"
#include "gui/views/frmBrowser.h"
#include "gui/views/frmMain.h"
#include "gui/views/NavigationButtons.h"
#include "gui/views/WebBrowser.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr int DesignedClientWidth = 9900;
constexpr int DesignedClientHeight = 7080;
// The banner is whole on a maximised window from this screen width (pixels) up.
constexpr int MaximisedFromWidth = 1024;

const QString AdPlaceholder = QStringLiteral("Place you ad here permanently");
const QString AdContactLine = QStringLiteral("Contact: ") + AdvertisingMailAddress;
const QString ForumLine = QStringLiteral("Join our tarot forum - visit our web site");
const QString OtherProductName = QStringLiteral("Numivex, the numerology dictionary");
const QString CoBrandText = QStringLiteral("Co-brand this software for your site.  Increase loyalty and traffic to "
                                           "your site. Put your site's name &  link here.");
const QString CoBrandMoreInfo = QStringLiteral("Click Here for more info on Co-branding.");

// Labels keep their text at the top left, wherever their box is larger than the text.
template <class Label = QLabel>
Label* label(const QString& text, QWidget* container)
{
    auto* created = new Label(text, container);
    created->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return created;
}

int leftOf(const QWidget* control) { return fontscale::twips(control->x()); }
int topOf(const QWidget* control) { return fontscale::twips(control->y()); }
int widthOf(const QWidget* control) { return fontscale::twips(control->width()); }
int heightOf(const QWidget* control) { return fontscale::twips(control->height()); }

// A control refuses a negative size; the resize step that asked for it is then skipped.
void setWidth(QWidget* control, int twipsWide)
{
    if (twipsWide >= 0)
        control->resize(fontscale::pixels(twipsWide), control->height());
}

void setHeight(QWidget* control, int twipsHigh)
{
    if (twipsHigh >= 0)
        control->resize(control->width(), fontscale::pixels(twipsHigh));
}

void setLeft(QWidget* control, int twipsLeft) { control->move(fontscale::pixels(twipsLeft), control->y()); }
void setTop(QWidget* control, int twipsTop) { control->move(control->x(), fontscale::pixels(twipsTop)); }

} // namespace

MDI::MDI()
{
    FocusRing::Install();
    setWindowTitle(controls::ProductCaption);
    createFrame();
    createNavigationButtons();
    createMenus();
    connectHandlers();
    createKeys();
    showAtDesignedSize();
}

void MDI::createFrame()
{
    auto* frame = new QWidget(this);
    auto* rows = new QVBoxLayout(frame);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    createToolbar(frame);
    createTopPanel(frame);
    picLeft = new KeywordPanel(frame);
    picLeft->setFixedWidth(fontscale::pixels(2925));
    clientArea = new QMdiArea(frame);
    clientArea->setBackground(palette().button());
    createBottomPanel(frame);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(picLeft);
    middle->addWidget(clientArea, 1);

    rows->addWidget(TB);
    rows->addWidget(picTop);
    rows->addLayout(middle, 1);
    rows->addWidget(picBottom);
    setCentralWidget(frame);
}

void MDI::createToolbar(QWidget* frame)
{
    TB = new QToolBar(frame);
    TB->setMovable(false);
    TB->setFloatable(false);
    TB->setAccessibleName(QStringLiteral("Navigation"));
    TB->installEventFilter(this);
    // Six buttons of small pictures end before the banner begins (2400 twips from the left).
    TB->setIconSize(QSize(16, 16));
    // After the icon size, which resets the toolbar's size limits.
    TB->setFixedHeight(fontscale::pixels(540));
    createBanner();
}

// The banner lies over the toolbar at fixed places; the navigation buttons, added later, stay above
// it. Label5 and Label6 stand where those buttons are, so they are left empty, and hidden, so that
// assistive technology reports no empty text.
void MDI::createBanner()
{
    Label6 = label(QString(), TB);
    controls::placeLabel(Label6, 0, 0, 2685, 195);
    Label6->hide();
    Label5 = label(QString(), TB);
    controls::placeLabel(Label5, 0, 240, 2625, 195);
    Label5->hide();
    Label8 = label(AdPlaceholder, TB);
    controls::placeLabel(Label8, 22920, 0, 2685, 195);
    Label7 = label(AdContactLine, TB);
    controls::placeLabel(Label7, 22920, 240, 2625, 195);

    Picture1 = new QWidget(TB);
    controls::place(Picture1, 2880, 60, 6525, 375);
    Label61 = label<ClickableLabel>(ForumLine, Picture1);
    controls::lookLikeLink(Label61, QPalette::Link);
    controls::placeLabel(Label61, 0, -30, 5520, 465);
    // Its box starts above the banner's, where the designed font left blank space; this one's
    // letters start at once, so they keep clear of the banner's top edge.
    Label61->setContentsMargins(0, -Label61->y(), 0, 0);

    Label4 = label<ClickableLabel>(OtherProductName, TB);
    controls::lookLikeLink(Label4, QPalette::Link, Label4->font());
    controls::placeLabel(Label4, 2400, 300, 6255, 375);

    Picture2 = new QWidget(TB);
    controls::place(Picture2, 8400, -120, 3015, 615);
    Label9 = label(AdPlaceholder, Picture2);
    controls::placeLabel(Label9, 0, 160, 2685, 195);
    Label10 = label(AdContactLine, Picture2);
    controls::placeLabel(Label10, 0, 380, 2625, 195);
}

void MDI::createTopPanel(QWidget* frame)
{
    picTop = new QWidget(frame);
    picTop->setFixedHeight(fontscale::pixels(645));
    // Alt+D belongs to Display; Donate is reached by Tab and Space.
    cmdDonate = new QPushButton(QStringLiteral("Donate"), picTop);
    controls::place(cmdDonate, 14040, 120, 990, 360);
}

void MDI::createBottomPanel(QWidget* frame)
{
    picBottom = new QWidget(frame);
    picBottom->setFixedHeight(fontscale::pixels(525));

    Label2 = label(CoBrandText, picBottom);
    Label2->setWordWrap(true);
    Label2->setFont(controls::verdana());
    controls::place(Label2, 60, 60, 6045, 435);

    Label3 = label<ClickableLabel>(CoBrandMoreInfo, picBottom);
    controls::lookLikeLink(Label3, QPalette::WindowText);
    controls::placeLabel(Label3, 3870, 240, 3525, 195);

    cmdExit = new QPushButton(QStringLiteral("E&xit"), picBottom);
    controls::place(cmdExit, 14040, 70, 990, 360);
}

void MDI::createMenus()
{
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuUpdate = mnuFile->addAction(QStringLiteral("&Update"));
    searchDefinitions = new SearchDefinitions(this);
    mnuFile->addAction(searchDefinitions->action());
    mnuFileSep1 = mnuFile->addSeparator();
    mnuKeepOffline = AddKeepOfflineItem(mnuFile, mnuFileSep1);
    mnuExit = mnuFile->addAction(QStringLiteral("E&xit"));

    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    History = new HistoryMenus(menuBar(), mnuHelp->menuAction(), this);
    mnuOnline = mnuHelp->addAction(QStringLiteral("&Online Help"));
    mnuVisit = mnuHelp->addAction(QStringLiteral("&Visit Us Online"));
    mnuHelpSep1 = mnuHelp->addSeparator();
    mnuUpdateSoftware = mnuHelp->addAction(QStringLiteral("Check for Software &Update"));
    mnuHelpSep2 = mnuHelp->addSeparator();
    mnuAbout = mnuHelp->addAction(QStringLiteral("&About Software"));

    // Without a mnemonic, so that Alt+D presses Display; F10 and the arrow keys reach it.
    mnuDonate = menuBar()->addAction(QStringLiteral("Donate"));
}

void MDI::connectHandlers()
{
    connect(mnuUpdate, &QAction::triggered, this, &MDI::mnuUpdate_Click);
    connect(mnuAbout, &QAction::triggered, this, &MDI::mnuAbout_Click);
    connect(mnuExit, &QAction::triggered, this, &MDI::mnuExit_Click);
    connect(cmdExit, &QPushButton::clicked, this, &MDI::cmdExit_Click);
    connect(cmdDonate, &QPushButton::clicked, this, &MDI::cmdDonate_Click);
    connect(mnuDonate, &QAction::triggered, this, &MDI::mnuDonate_Click);
    connect(mnuOnline, &QAction::triggered, this, &MDI::mnuOnline_Click);
    connect(mnuVisit, &QAction::triggered, this, &MDI::mnuVisit_Click);
    connect(Label4, &ClickableLabel::clicked, this, &MDI::Label4_Click);
    connect(Label61, &ClickableLabel::clicked, this, &MDI::Label61_Click);
    connect(mnuUpdateSoftware, &QAction::triggered, this, &MDI::mnuUpdateSoftware_Click);
    connect(Label3, &ClickableLabel::clicked, this, &MDI::Label3_Click);
    connectKeywordRequests();
}

// The keyword panel asks for pages and searches; the web views it asks for are the main window's.
void MDI::connectKeywordRequests()
{
    connect(picLeft, &KeywordPanel::homeViewOpenRequested, this, OpenInHomeView);
    connect(picLeft, &KeywordPanel::homeViewShowRequested, this, ShowInHomeView);
    connect(picLeft, &KeywordPanel::homeViewForwardRequested, this, BringHomeViewForward);
    connect(picLeft, &KeywordPanel::homeViewRaiseRequested, this, RaiseHomeView);
    connect(picLeft, &KeywordPanel::homeViewTermOpenRequested, this, OpenTermInHomeView);
    connect(picLeft, &KeywordPanel::homeViewTermShowRequested, this, ShowTermInHomeView);
    connect(picLeft, &KeywordPanel::webSearchRequested, this, RunWebSearch);
    connect(picLeft, &KeywordPanel::keywordDisplayed, History, &HistoryMenus::Record);
    connect(History, &HistoryMenus::keywordChosen, picLeft, &KeywordPanel::DisplayKeyword);
    connect(&HomeViewRequests::instance(), &HomeViewRequests::keywordChosen, picLeft, &KeywordPanel::DisplayKeyword);
    connect(History, &HistoryMenus::problemFound, this, &MDI::showProblem);
    new KeptAsRead(picLeft, this);
    connect(&Announcer::instance(), &Announcer::problemReported, this, &MDI::showProblem);
    connect(&Announcer::instance(), &Announcer::announced, this, &MDI::showNews);
}

// What went wrong out of the user's sight, where the user can read it.
void MDI::showProblem(const QString& problem)
{
    statusLine()->ShowProblem(problem);
    MDIForm_Resize();
}

void MDI::showNews(const QString& news)
{
    statusLine()->ShowNews(news);
    MDIForm_Resize();
}

// The status bar is made once there is something to tell; the keyword panel makes room for it.
StatusLine* MDI::statusLine()
{
    if (auto* line = findChild<StatusLine*>(QString(), Qt::FindDirectChildrenOnly))
        return line;
    auto* line = new StatusLine(this);
    setStatusBar(line);
    return line;
}

// The designed size is that of the area below the menu bar.
void MDI::showAtDesignedSize()
{
    resize(fontscale::pixels(DesignedClientWidth),
           fontscale::pixels(DesignedClientHeight) + menuBar()->sizeHint().height());
    controls::centreOnScreen(this);
}

void MDI::ShowAtStart()
{
    // The size and state the user left the window in, from the last run.
    if (const std::optional<QByteArray> geometry = StoredWindowGeometry(); geometry && restoreGeometry(*geometry)) {
        show();
        return;
    }
    const QScreen* shownOn = screen();
    if (shownOn && shownOn->availableGeometry().width() >= MaximisedFromWidth)
        showMaximized();
    else
        show();
}

void MDI::Form_Load()
{
    picLeft->LoadKeywords();
    History->Load();
}

void MDI::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    MDIForm_Resize();
}

bool MDI::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TB && event->type() == QEvent::Resize)
        hideBannerBeyondEdge();
    return QMainWindow::eventFilter(watched, event);
}

// A banner label the toolbar's edge cuts off entirely is hidden, so that assistive technology does
// not report it as shown; a wider window shows it again.
void MDI::hideBannerBeyondEdge()
{
    for (QLabel* banner : {Label7, Label8, Label9, Label10}) {
        const QRect onToolbar(banner->mapTo(TB, QPoint(0, 0)), banner->size());
        banner->setVisible(TB->rect().intersects(onToolbar));
    }
}

// The window manager adds the frame after the window is first shown and sized, without a resize;
// the rule runs again once the outer size it read has changed.
bool MDI::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    switch (event->type()) {
    // The first page pane makes the platform create the shown window anew, and the new one comes
    // back unmaximised; it keeps the state the window had.
    case QEvent::WinIdChange:
        if (isVisible() && !m_stateBeforeRecreation)
            m_stateBeforeRecreation = windowState();
        break;
    case QEvent::WindowStateChange:
        if (const std::optional<Qt::WindowStates> kept = std::exchange(m_stateBeforeRecreation, std::nullopt);
            kept && *kept != windowState())
            setWindowState(*kept);
        break;
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::WindowActivate:
        if (outerSize() != m_fittedSize)
            MDIForm_Resize();
        break;
    default:
        break;
    }
    return handled;
}

// Window sizes are the outer ones, frame, title and menu bar included.
void MDI::MDIForm_Resize()
{
    m_fittedSize = outerSize();
    // A status bar, made once there is something to tell, takes its height from the panel.
    const auto* status = findChild<const QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    const int statusHeight = status ? status->sizeHint().height() : 0;
    fitKeywordPanel(fontscale::twips(m_fittedSize.height() - statusHeight));
    keepButtonsAtRightEdge(fontscale::twips(m_fittedSize.width()));
}

// A maximised window fills the screen's free area. Some window managers keep its borders beyond
// that area's edges, and say so only when they frame the window again (as they do when the first
// page pane has the window made anew): borders out of sight take no room.
QSize MDI::outerSize() const
{
    const QScreen* shownOn = screen();
    if (!(isMaximized() || isFullScreen()) || !shownOn)
        return frameGeometry().size();
    return frameGeometry().intersected(shownOn->availableGeometry()).size();
}

void MDI::fitKeywordPanel(int windowHeight)
{
    KeywordPanel& panel = *picLeft;
    setHeight(panel.lstKeys, windowHeight - 4850);
    setTop(panel.cmdDisplay, topOf(panel.lstKeys) + heightOf(panel.lstKeys));
    setHeight(panel.cmdDisplay, 500);
    for (QWidget* control :
         std::initializer_list<QWidget*>{panel.txtKey, panel.lstKeys, panel.cmdSearch, panel.cmdDisplay})
        setLeft(control, leftOf(picLeft));
    setWidth(panel.txtKey, widthOf(picLeft) - 75);
    for (QWidget* control : std::initializer_list<QWidget*>{panel.lstKeys, panel.cmdSearch, panel.cmdDisplay})
        setWidth(control, widthOf(picLeft) - 50);
}

void MDI::keepButtonsAtRightEdge(int windowWidth)
{
    setLeft(cmdDonate, windowWidth - widthOf(cmdDonate) - 300);
    setLeft(cmdExit, windowWidth - widthOf(cmdExit) - 300);
}

// The close box, the system, mnuExit and cmdExit all arrive here; every window goes, and the program ends.
void MDI::closeEvent(QCloseEvent* event)
{
    event->accept();
    MDIForm_Unload();
}

// The window's size and state are the next start's. A store that cannot be written costs only
// that, so the user, who is leaving, is not troubled with it.
void MDI::MDIForm_Unload()
{
    [[maybe_unused]] const Status stored = StoreWindowGeometry(saveGeometry());
    UnloadAllForms();
}

void MDI::mnuExit_Click() { close(); }

void MDI::cmdExit_Click() { mnuExit_Click(); }

void MDI::cmdDonate_Click() { OpenDonatePage(); }

void MDI::mnuDonate_Click() { OpenDonatePage(); }

void MDI::mnuOnline_Click() { OpenOnlineHelp(); }

void MDI::mnuVisit_Click() { OpenHomePage(); }

void MDI::Label4_Click() { OpenHomePage(); }

void MDI::Label61_Click() { OpenHomePage(); }

void MDI::mnuUpdateSoftware_Click() { OpenDownloadPage(); }

void MDI::Label3_Click() { OpenCoBrandPage(); }

void MDI::mnuUpdate_Click()
{
    CD.FileName.clear();
    CD.ShowOpen(this);
    if (CD.FileName.isEmpty())
        return;
    const MergeResult result = RunUpdateWork(this, CD.FileName, DataFilePath());
    if (result.outcome == MergeOutcome::Cancelled)
        return;
    if (result.outcome == MergeOutcome::Merged) {
        forms::form<frmPB>().exec();
        // The list shows the new keywords at once; the message's restart is not needed.
        if (result.added > 0)
            picLeft->LoadKeywords();
    }
    msgbox::MsgBox(UpdateMessage(result), msgbox::vbInformation);
    picLeft->txtKey->setFocus();
}

void MDI::mnuAbout_Click() { forms::form<frmAbout>().exec(); }

void MDI::createNavigationButtons()
{
    IL = NavigationImages();
    for (QToolButton* button : AddNavigationButtons(TB, IL))
        connect(button, &QToolButton::clicked, this, [this, key = button->objectName()] { TB_ButtonClick(key); });
}

void MDI::TB_ButtonClick(const QString& key)
{
    using Action = void (WebBrowser::*)();
    static const QList<std::pair<QString, Action>> actions = {
        {QStringLiteral("Back"), &WebBrowser::GoBack},     {QStringLiteral("Forward"), &WebBrowser::GoForward},
        {QStringLiteral("Refresh"), &WebBrowser::Refresh}, {QStringLiteral("Home"), &WebBrowser::GoHome},
        {QStringLiteral("Search"), &WebBrowser::GoSearch}, {QStringLiteral("Stop"), &WebBrowser::Stop},
    };
    for (const auto& [actionKey, action] : actions) {
        if (actionKey == key) {
            (forms::form<frmMain>().WB->*action)();
            return;
        }
    }
}

WebBrowser* MDI::PaneInFront() const
{
    const auto* front = qobject_cast<const ChildWindow*>(clientArea->currentSubWindow());
    return front && front->isVisible() ? front->Pane() : nullptr;
}

// The keys a reader of web pages expects, each acting on the page in front as the toolbar does.
void MDI::createKeys()
{
    using Action = void (WebBrowser::*)();
    const QList<std::pair<QKeySequence, Action>> pageKeys = {
        {QKeySequence(Qt::ALT | Qt::Key_Left), &WebBrowser::GoBack},
        {QKeySequence(Qt::ALT | Qt::Key_Right), &WebBrowser::GoForward},
        {QKeySequence(Qt::Key_F5), &WebBrowser::Refresh},
        {QKeySequence(Qt::CTRL | Qt::Key_R), &WebBrowser::Refresh},
        {QKeySequence(Qt::Key_Escape), &WebBrowser::Stop},
        {QKeySequence(Qt::ALT | Qt::Key_Home), &WebBrowser::GoHome},
        {QKeySequence(Qt::CTRL | Qt::Key_F), &WebBrowser::FindInPage},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), &WebBrowser::ZoomIn},
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), &WebBrowser::ZoomIn},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), &WebBrowser::ZoomOut},
        {QKeySequence(Qt::CTRL | Qt::Key_0), &WebBrowser::ResetZoom},
    };
    for (const auto& [keys, action] : pageKeys) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, action = action] {
            if (WebBrowser* pane = PaneInFront())
                (pane->*action)();
        });
    }
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this), &QShortcut::activated, picLeft,
            &KeywordPanel::FocusKeywordBox);
    connect(new QShortcut(QKeySequence(Qt::Key_F6), this), &QShortcut::activated, this,
            &MDI::switchFocusBetweenPanelAndPage);
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this, &MDI::openMenuBar);
    createSearchModeKeys();
}

// Alt+1, Alt+2 and Alt+3 choose the search options in the order they stand, as a click does; their
// captions keep no mnemonic of their own.
void MDI::createSearchModeKeys()
{
    const QList<QRadioButton*> options = {picLeft->optWildCard, picLeft->optExact, picLeft->optGoogle};
    for (qsizetype n = 0; n < options.size(); ++n) {
        const QKeySequence keys(Qt::ALT | Qt::Key(Qt::Key_1 + n));
        options[n]->setToolTip(keys.toString(QKeySequence::NativeText));
        connect(new QShortcut(keys, this), &QShortcut::activated, options[n], &QRadioButton::click);
    }
}

// F10 opens the File menu with the menu bar in the keyboard's hands, as Alt+F does: the arrow keys
// move along the bar and Enter chooses, Donate too, which has no menu to take the keys. A menu
// closed with Esc hands the bar the keyboard; Down opens it again.
void MDI::openMenuBar()
{
    menuBar()->setActiveAction(mnuFile->menuAction());
    for (const auto& [key, receiver] :
         {std::pair<Qt::Key, QWidget*>{Qt::Key_Escape, mnuFile}, {Qt::Key_Down, menuBar()}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(receiver, &press);
    }
}

// Tab stays inside a page; F6 is the way out of it and back.
void MDI::switchFocusBetweenPanelAndPage()
{
    WebBrowser* pane = PaneInFront();
    if (!pane || pane->isAncestorOf(QApplication::focusWidget()))
        picLeft->FocusKeywordBox();
    else
        pane->setFocus(Qt::ShortcutFocusReason);
}

void InstallMainWindow()
{
    forms::setDocumentAreaLoader([]() -> QMdiArea& { return *forms::form<MDI>().clientArea; });
}
