#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The small window that asks which words to look for in the kept definitions. Enter searches and
// closes it, Esc closes it; it keeps the words for the next time it asks.
class SearchDefinitionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SearchDefinitionsDialog(QWidget* parent);

    // Shows the window in front with the focus in the field, its earlier words selected.
    void Ask();

    QLineEdit* txtWords;
    QPushButton* cmdSearch;

signals:
    void searchRequested(const QString& words);
};
