#pragma once

#include <QMainWindow>

class KeywordPanel;
class QAction;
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

    QAction* mnuAbout;
    void mnuAbout_Click();

private:
    void createFrame();
};
