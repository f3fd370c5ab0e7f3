/*
 * Builds the "Did you mean" panel: a label over Most link labels, made once and hidden until Offer
 * fills them. Offer sets each link's text and visibility and announces the list; a click on a link
 * emits chosen with that link's current text, and offered reads the visible links' texts back.
 */
#include "gui/lookup/NearestKeywordLinks.h"

#include "gui/platform/Announcer.h"
#include "gui/platform/ClickableLabel.h"
#include "gui/platform/controls.h"

#include <QLabel>
#include <QVBoxLayout>

NearestKeywordLinks::NearestKeywordLinks(QWidget* parent)
    : QWidget(parent), lblDidYouMean(new QLabel(QStringLiteral("Did you mean:"), this))
{
    setAccessibleName(QStringLiteral("Did you mean"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(lblDidYouMean);
    // Every link exists from the start and Offer only changes text and visibility, so the tab
    // order the keyword panel sets on lblKeywords holds.
    for (int i = 0; i < Most; ++i) {
        auto* link = new ClickableLabel(QString(), this);
        controls::lookLikeLink(link);
        connect(link, &ClickableLabel::clicked, this, [this, link] { emit chosen(link->text()); });
        layout->addWidget(link);
        lblKeywords << link;
    }
    lblDidYouMean->setFont(controls::verdana());
    hide();
}

void NearestKeywordLinks::Offer(const QStringList& keywords)
{
    for (int i = 0; i < Most; ++i) {
        ClickableLabel* link = lblKeywords[i];
        // QStringList::value gives an empty string past the end: with three keywords, links 0 to 2
        // show them and links 3 and 4 are blanked and hidden.
        link->setText(keywords.value(i));
        link->setAccessibleName(keywords.value(i));
        link->setVisible(i < keywords.size());
    }
    setVisible(!keywords.isEmpty());
    // The links come without the focus, which stays in the keyword box: they are said instead.
    if (!keywords.isEmpty())
        Announce(lblDidYouMean->text() + QLatin1Char(' ') + keywords.mid(0, Most).join(QStringLiteral(", ")));
}

QStringList NearestKeywordLinks::offered() const
{
    QStringList keywords;
    // A hidden panel offers nothing, even if its links still hold text from an earlier Offer.
    if (isHidden())
        return keywords;
    for (const ClickableLabel* link : lblKeywords) {
        if (!link->isHidden())
            keywords << link->text();
    }
    return keywords;
}
