#include "gui/shell/StatusLine.h"

#include <QAccessibleWidget>
#include <QLabel>

namespace {

constexpr int ProblemShownMs = 30000;
constexpr int NewsShownMs = 10000;

// A label of the status bar that tells what happened: screen readers speak a notification inside
// a status bar the moment it is shown.
class StatusNotification : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

class AccessibleNotification : public QAccessibleWidget {
public:
    explicit AccessibleNotification(QWidget* label) : QAccessibleWidget(label, QAccessible::Notification) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* accessibleNotifications(const QString& className, QObject* object)
{
    if (className == QLatin1StringView("StatusNotification") && object->isWidgetType())
        return new AccessibleNotification(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

StatusLine::StatusLine(QWidget* parent) : QStatusBar(parent)
{
    static const bool factoryInstalled = (QAccessible::installFactory(accessibleNotifications), true);
    Q_UNUSED(factoryInstalled);
    setAccessibleName(QStringLiteral("Status"));
    lblMessage = new StatusNotification(this);
    lblMessage->setTextFormat(Qt::PlainText);
    // A permanent widget stays while a message is shown; the bar's own text would hide it.
    addPermanentWidget(lblMessage, 1);
    lblMessage->hide();
    connect(this, &QStatusBar::messageChanged, this, &StatusLine::present);
}

void StatusLine::ShowProblem(const QString& problem)
{
    m_problemShown.setRemainingTime(ProblemShownMs);
    say(problem, ProblemShownMs);
}

void StatusLine::ShowNews(const QString& news)
{
    if (!m_problemShown.hasExpired())
        return;
    say(news, NewsShownMs);
}

// The bar tells of a new message only: the same one again is presented here.
void StatusLine::say(const QString& message, int shownMs)
{
    const bool again = message == currentMessage();
    showMessage(message, shownMs);
    if (again)
        present(message);
}

void StatusLine::present(const QString& message)
{
    lblMessage->setText(message);
    // Screen readers keep what they last read of a label: its new name is told before it shows.
    QAccessibleEvent renamed(lblMessage, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    // Hidden and shown again, so that even a message said twice running is heard twice.
    lblMessage->hide();
    lblMessage->setVisible(!message.isEmpty());
}

void StatusLine::paintEvent(QPaintEvent*) {}

#include "StatusLine.moc"
