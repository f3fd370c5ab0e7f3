#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class QWebEngineFindTextResult;
class QWebEnginePage;

// The small bar under a page that finds text in it: typing finds the first match, Enter the next,
// Shift+Enter the one before, Esc closes the bar; "n of m" tells where the match in view stands.
class FindBar : public QWidget {
    Q_OBJECT
public:
    FindBar(QWebEnginePage* page, QWidget* parent);

    // Shows the bar with the focus in its box, the earlier text selected to be typed over.
    void open();
    // Opens the bar with `text` in its box and finds its first match.
    void openWith(const QString& text);
    void dismiss();
    void setVisible(bool visible) override;

    QLineEdit* txtFind;
    QLabel* lblMatches;
    QToolButton* cmdClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void find(bool backward);
    void showMatches(const QWebEngineFindTextResult& result);

    QWebEnginePage* m_page;
};
