#pragma once

#include <QWidget>

class QLabel;
class Recordset;
struct Dictionary;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// The keyword panel on the left of the main window: the search options, the keyword box
// txtKey, the Search button, the keyword list lstKeys and the Display button.
class KeywordPanel : public QWidget {
    Q_OBJECT
public:
    explicit KeywordPanel(QWidget* parent = nullptr);

    // The list part of the main window's load: every keyword, then the column width.
    void LoadKeywords();
    // Replaces the list's items with `keywords`, in their order; no item is selected.
    void ShowKeywords(const QStringList& keywords);
    // The focus in the keyword box with its text selected, ready to be typed over.
    void FocusKeywordBox();

    QRadioButton* optWildCard;
    QRadioButton* optExact;
    QRadioButton* optGoogle;
    QLabel* Label1;
    QLineEdit* txtKey;
    QPushButton* cmdSearch;
    QTreeWidget* lstKeys;
    QPushButton* cmdDisplay;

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
    // A web search for the keyword box's text, in a web search window of its own.
    void webSearchRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void placeControls();
    void connectHandlers();

    bool openDictionary(Dictionary& dictionary);
    void takeSelectedKeyword();
    void lookUpAndShow(Recordset& rows, const QString& term);
    void listMatches(Recordset& rows, bool wildcard);
    bool refillWhenBoxEmpty(Recordset& rows);
    void askForTerm();
    bool saidNothingFound();
};
