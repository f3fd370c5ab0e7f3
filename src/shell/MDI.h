#pragma once

#include <QList>
#include <QMainWindow>
#include <QPixmap>

class KeywordPanel;
class QMdiArea;

// The main window: docked bars and panels around the area that holds the child windows.
class MDI : public QMainWindow {
    Q_OBJECT
public:
    MDI();

    void Form_Load();

    QWidget* TB;
    QWidget* picTop;
    KeywordPanel* picLeft;
    QWidget* picBottom;
    QMdiArea* clientArea;

    // The pictures of the navigation buttons on TB, in button order.
    QList<QPixmap> IL;
    // A navigation button on TB: acts on the home view's browser, whichever window is in front.
    void TB_ButtonClick(const QString& key);

private:
    void createFrame();
    void createNavigationButtons();
};
