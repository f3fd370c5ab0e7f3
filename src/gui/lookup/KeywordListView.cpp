#include "gui/lookup/KeywordListView.h"

#include <QAccessible>
#include <QHeaderView>
#include <QTimer>
#include <QStyledItemDelegate>

namespace {

// Rows as wide as the header's one section: the list lays them out and cuts their text to it.
class ColumnDelegate : public QStyledItemDelegate {
public:
    ColumnDelegate(const QHeaderView* header, QObject* parent) : QStyledItemDelegate(parent), m_header(header) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {m_header->sectionSize(0), QStyledItemDelegate::sizeHint(option, index).height()};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem inColumn = option;
        inColumn.rect.setWidth(m_header->sectionSize(0));
        QStyledItemDelegate::paint(painter, inColumn, index);
    }

private:
    const QHeaderView* m_header;
};

} // namespace

KeywordListView::KeywordListView(QWidget* parent) : QListView(parent), m_header(new QHeaderView(Qt::Horizontal, this))
{
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_header->setStretchLastSection(false);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setFocusPolicy(Qt::NoFocus);
    setItemDelegate(new ColumnDelegate(m_header, this));
    // The first row's size stands for every row's, so a fill measures one row, not a million.
    setUniformItemSizes(true);
    // Scrolling by item walks every row above the one scrolled to; by pixel it does not.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(m_header, &QHeaderView::sectionResized, this, [this] { scheduleDelayedItemsLayout(); });
}

void KeywordListView::setModel(QAbstractItemModel* model)
{
    QListView::setModel(model);
    m_header->setModel(model);
}

int KeywordListView::columnWidth(int column) const { return m_header->sectionSize(column); }

void KeywordListView::setColumnWidth(int column, int width) { m_header->resizeSection(column, width); }

// The header stands in the margin above the rows, as wide as they are.
void KeywordListView::updateGeometries()
{
    const int height = m_header->sizeHint().height();
    setViewportMargins(0, height, 0, 0);
    const QRect rows = viewport()->geometry();
    m_header->setGeometry(rows.left(), rows.top() - height, rows.width(), height);
    m_header->setOffset(horizontalOffset());
    QListView::updateGeometries();
}

void KeywordListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    if (dx != 0)
        m_header->setOffset(horizontalOffset());
}

// Assistive technology hears of the list taking the focus only after this handler has run: the row
// the keyboard is on is told after that, so that a screen reader names it, as it does in any list.
void KeywordListView::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    QTimer::singleShot(0, this, &KeywordListView::reportCurrentRow);
}

void KeywordListView::reportCurrentRow()
{
    if (!QAccessible::isActive() || !hasFocus() || !currentIndex().isValid())
        return;
    QAccessibleEvent focused(this, QAccessible::Focus);
    focused.setChild(currentIndex().row());
    QAccessible::updateAccessibility(&focused);
}
