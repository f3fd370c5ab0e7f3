#pragma once

#include <QStringList>
#include <QWidget>

class ClickableLabel;
class QLabel;

// "Did you mean": the keywords nearest a term that found nothing, as links a click, or the
// keyboard, chooses.
class NearestKeywordLinks : public QWidget {
    Q_OBJECT
public:
    static constexpr int Most = 5;

    explicit NearestKeywordLinks(QWidget* parent = nullptr);

    // Shows `keywords` (at most Most of them) as links, or hides itself when there is none.
    void Offer(const QStringList& keywords);
    QStringList offered() const;

    QLabel* lblDidYouMean;
    QList<ClickableLabel*> lblKeywords;

signals:
    void chosen(const QString& keyword);
};
