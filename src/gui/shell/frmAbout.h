#pragma once

#include <QDialog>

class ClickableLabel;
class QFrame;
class QLabel;
class QPushButton;

// The About window: the product, what it holds, a link to the maker's site and a co-branding
// offer. Modal, fixed in size, closed with OK, Enter, Esc or the close box.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    frmAbout();

    QLabel* Picture1;
    QLabel* Label2;
    QLabel* Label1;
    ClickableLabel* lblHomePage;
    QLabel* Label3;
    ClickableLabel* lblCoBrand;
    QFrame* Line1;
    QPushButton* cmdOK;

    void cmdOK_Click();
    void lblHomePage_Click();
    void lblCoBrand_Click();

    // Esc and the close box close the window as OK does.
    void reject() override;

private:
    void createControls();
    void placeControls();
};
