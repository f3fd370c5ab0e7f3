#pragma once

#include <QListView>

class QHeaderView;

// lstKeys: a list of one column under a header of its own, whose width the user may drag. A list
// view keeps no layout item per row, as a tree view does: tens of megabytes at a million keywords.
// A row is as wide as the column, and its text is cut to it.
class KeywordListView : public QListView {
    Q_OBJECT
public:
    explicit KeywordListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QHeaderView* header() const { return m_header; }
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);

protected:
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void reportCurrentRow();

    QHeaderView* m_header;
};
