#pragma once

#include "core/lookup/KeywordIndex.h"

#include <QAbstractListModel>
#include <memory>
#include <optional>
#include <vector>

// What lstKeys shows: every keyword of an index, or some of its rows, in table order, under the
// header "Keywords". The texts stay in the index; a row's text is made only when it is drawn.
class KeywordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void ShowAll(std::shared_ptr<const KeywordIndex> index);
    void ShowRows(std::shared_ptr<const KeywordIndex> index, std::vector<int> rows);
    // Whether the list was given keywords (none, maybe) since it was made empty.
    bool isFilled() const { return m_index != nullptr; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void show(std::shared_ptr<const KeywordIndex> index, std::optional<std::vector<int>> rows);

    std::shared_ptr<const KeywordIndex> m_index;
    std::optional<std::vector<int>> m_rows; // none: every row of the index
};
