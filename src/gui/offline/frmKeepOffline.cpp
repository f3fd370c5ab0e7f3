/*
 * Reads the keyword index, hands every page not yet kept to a DefinitionFetcher on the shared web
 * profile, and turns the fetcher's progressed and finished signals into the count, keyword and
 * store labels and the progress bar. The fetcher exists only from a successful Form_Load until
 * Form_Unload or the window's destruction, and showProgress and showEnd read it, so they run only
 * through its signals. When the dictionary cannot be read, no fetcher is made and the window only
 * offers Close. The menu entry opens the window through forms, which hands back the one
 * frmKeepOffline.
 */
#include "gui/offline/frmKeepOffline.h"

#include "core/dictionary/modDB.h"
#include "core/lookup/KeywordIndexCache.h"
#include "core/offline/KeptPages.h"
#include "gui/offline/DefinitionFetcher.h"
#include "gui/platform/Announcer.h"
#include "gui/platform/forms.h"
#include "gui/views/WebBrowser.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Wide enough for the folder and the size on one line at any font.
constexpr int WidthInCharacters = 64;

} // namespace

frmKeepOffline::frmKeepOffline() : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Keep Definitions Offline"));
    createControls();
    connect(cmdCancel, &QPushButton::clicked, this, &frmKeepOffline::cmdCancel_Click);
}

frmKeepOffline::~frmKeepOffline() = default;

void frmKeepOffline::createControls()
{
    lblCount = new QLabel(this);
    lblKeyword = new QLabel(this);
    lblKeyword->setWordWrap(true);
    PB = new QProgressBar(this);
    PB->setAccessibleName(QStringLiteral("Definitions fetched"));
    lblStore = new QLabel(this);
    lblStore->setWordWrap(true);
    lblStore->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    cmdCancel = buttons->button(QDialogButtonBox::Cancel);

    auto* rows = new QVBoxLayout(this);
    for (QWidget* control : std::initializer_list<QWidget*>{lblCount, lblKeyword, PB, lblStore})
        rows->addWidget(control);
    rows->addStretch(1);
    rows->addWidget(buttons);
    // At an average character width of 7 pixels, this gives a minimum width of 448 pixels.
    setMinimumWidth(fontMetrics().averageCharWidth() * WidthInCharacters);
}

void frmKeepOffline::Form_Load()
{
    KeywordIndexCache dictionary;
    std::shared_ptr<const KeywordIndex> index;
    // On failure the Cancel button is renamed Close and the store is still described, so the
    // window remains useful with nothing to fetch.
    if (const Status read = dictionary.Current(DataFilePath(), index); !read) {
        lblCount->setText(QStringLiteral("The dictionary cannot be read: %1").arg(read.error()));
        cmdCancel->setText(QStringLiteral("Close"));
        showStore();
        return;
    }
    // The fetcher holds only the pages that are missing, so a run cut short picks up where the
    // last one stopped.
    m_fetcher = std::make_unique<DefinitionFetcher>(WebBrowser::SharedProfile(), PagesNotKept(*index));
    connect(m_fetcher.get(), &DefinitionFetcher::progressed, this, &frmKeepOffline::showProgress);
    connect(m_fetcher.get(), &DefinitionFetcher::finished, this, &frmKeepOffline::showEnd);
    // With a total of zero, both ends of the range are 0, which Qt draws as a busy bar.
    PB->setRange(0, m_fetcher->total());
    // Shows "0 of N" before the fetcher's first signal arrives.
    showProgress();
    m_fetcher->Start();
}

// The engine pages go before the program ends, while their profile is still there.
void frmKeepOffline::Form_Unload() { m_fetcher.reset(); }

void frmKeepOffline::cmdCancel_Click() { reject(); }

void frmKeepOffline::reject()
{
    // QDialog hides the window first, then forms unloads it, so Esc and the close box take the
    // same path as Cancel.
    QDialog::reject();
    forms::unload<frmKeepOffline>();
}

void frmKeepOffline::showProgress()
{
    // Done counts kept and failed pages together: 3 kept and 1 failed of 10 reads "4 of 10".
    lblCount->setText(QStringLiteral("%1 of %2").arg(m_fetcher->done()).arg(m_fetcher->total()));
    const QStringList fetching = m_fetcher->fetching();
    // Several keywords are joined, as in "Fetching apple, pear"; with none in flight the label is
    // blank.
    lblKeyword->setText(fetching.isEmpty() ? QString() : QStringLiteral("Fetching %1").arg(fetching.join(", ")));
    PB->setValue(m_fetcher->done());
    showStore();
}

void frmKeepOffline::showEnd()
{
    // A total of zero means nothing needed fetching. Otherwise 8 kept and 2 failed of 10 reads
    // "Kept 8 of 10 definitions. 2 could not be fetched…".
    QString result = m_fetcher->total() == 0
                         ? QStringLiteral("Every definition is kept already.")
                         : QStringLiteral("Kept %1 of %2 definitions.").arg(m_fetcher->kept()).arg(m_fetcher->total());
    if (m_fetcher->failed() > 0)
        result += QStringLiteral(" %1 could not be fetched; they are tried again next time.").arg(m_fetcher->failed());
    lblCount->setText(result);
    lblKeyword->clear();
    cmdCancel->setText(QStringLiteral("Close"));
    showStore();
    Announce(result);
}

void frmKeepOffline::showStore() { lblStore->setText(DescribeKeptPages(MeasureKeptPages()) + QLatin1Char('.')); }

QAction* AddKeepOfflineItem(QMenu* file, QAction* before)
{
    auto* item = new QAction(QStringLiteral("&Keep Definitions Offline…"), file);
    file->insertAction(before, item);
    // The menu is the connection's context, so the entry stops opening the window once the menu is
    // gone.
    QObject::connect(item, &QAction::triggered, file, OpenKeepOffline);
    return item;
}

void OpenKeepOffline()
{
    frmKeepOffline& window = forms::form<frmKeepOffline>();
    window.show();
    window.raise();
    window.activateWindow();
}
