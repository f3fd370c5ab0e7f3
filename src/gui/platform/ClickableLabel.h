#pragma once

#include <QLabel>

// A label with a Click event, as the program's link labels need: a left-button press and release
// both inside the label, or Enter or Space while it has the focus. Tab reaches it, a focus frame
// shows where the keyboard is, and assistive technology hears it as a link that can be pressed.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(const QString& text, QWidget* parent = nullptr);

    void click() { emit clicked(); }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pressed = false;
};
