#pragma once

#include "core/lookup/KeywordIndexCache.h"
#include "core/views/TermPage.h"

#include <QWidget>
#include <memory>

class KeywordListModel;
class KeywordListView;
class NearestKeywordLinks;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QRadioButton;
class QTimer;

// The keyword panel on the left of the main window: the search options, the keyword box
// txtKey, the Search button, the keyword list lstKeys and the Display button.
class KeywordPanel : public QWidget {
    Q_OBJECT
public:
    explicit KeywordPanel(QWidget* parent = nullptr);

    // The list part of the main window's load: the column width, and every keyword, as soon as
    // the dictionary's read has finished.
    void LoadKeywords();
    // Replaces the list's items with `keywords`, in their order; no item is selected.
    void ShowKeywords(const QStringList& keywords);
    // The focus in the keyword box with its text selected, ready to be typed over.
    void FocusKeywordBox();
    // Looks `term` up as the user would by typing it and pressing Display after an exact search:
    // the list narrows to the keywords that begin with it, and the first keyword equal to it,
    // letter case aside, shows its page. A term from outside (the command line, another copy, the
    // History and Favourites menus, a "did you mean" link) that equals no keyword is looked for by
    // its words: a single keyword that has them is displayed, several are listed and shown on a
    // page of ours.
    void DisplayKeyword(const QString& term);

    QRadioButton* optWildCard;
    QRadioButton* optExact;
    QRadioButton* optGoogle;
    QLabel* Label1;
    QLineEdit* txtKey;
    QPushButton* cmdSearch;
    KeywordListView* lstKeys;
    QPushButton* cmdDisplay;
    // Under the list after a search or a display found nothing: the nearest keywords.
    NearestKeywordLinks* picNearest;

    void lstKeys_Click();
    void lstKeys_DblClick();
    void txtKey_Change();
    void txtKey_KeyPress(int keyAscii);
    void cmdSearch_Click();
    void cmdDisplay_Click();
    void optExact_Click();
    void optWildCard_Click();
    void optGoogle_Click();

signals:
    // What the panel asks of the web views; the main window, which builds them, answers.
    // The home view opens `address` where it stands, in front or behind.
    void homeViewOpenRequested(const QString& address);
    // The home view shows `address` and comes in front.
    void homeViewShowRequested(const QString& address);
    // The home view comes in front as it is.
    void homeViewForwardRequested();
    // The home view comes in front of the web search, which stays open behind it.
    void homeViewRaiseRequested();
    // The home view shows a page of ours for `term`, which is neither a web address nor a keyword,
    // with the keywords that match it: where it stands, or in front.
    void homeViewTermOpenRequested(const QString& term, const TermMatches& matches);
    void homeViewTermShowRequested(const QString& term, const TermMatches& matches);
    // A web search for the keyword box's text, in a web search window of its own.
    void webSearchRequested();
    // The page of `keyword`, as the dictionary stores it, went to the home view.
    void keywordDisplayed(const QString& keyword);
    // The read start-up began, which LoadKeywords found still under way, has landed in the list.
    void readAheadListed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void placeControls();
    void connectHandlers();

    void listEveryKeyword();
    void listKeywordsOnceRead();
    void selectRow(const QModelIndex& row);
    void selectKeyboardRow(Qt::FocusReason reason);
    void tabToChosenOptionOnly();
    bool readDictionary(std::shared_ptr<const KeywordIndex>& index);
    void takeSelectedKeyword();
    void lookUpAndShow(const std::shared_ptr<const KeywordIndex>& index, const QString& term);
    void listMatches(const std::shared_ptr<const KeywordIndex>& index, bool wildcard);
    std::vector<int> matchingRows(const KeywordIndex& index, bool wildcard) const;
    TermMatches termMatches(const KeywordIndex& index, const std::vector<int>& matching) const;
    void showTermPage(const std::shared_ptr<const KeywordIndex>& index);
    void showKeywordsWithWords(const std::shared_ptr<const KeywordIndex>& index, const std::vector<int>& rows);
    bool refillWhenBoxEmpty(const std::shared_ptr<const KeywordIndex>& index);
    void askForTerm();
    bool saidNothingFound(const KeywordIndex& index);
    void offerNearestKeywords(const KeywordIndex& index);
    void placeNearestOverList();

    KeywordListModel* m_keywords;
    // Watches a read of the dictionary that start-up began, until it lands in the list.
    QTimer* m_readWatch;
    KeywordIndexCache m_dictionary;
};
