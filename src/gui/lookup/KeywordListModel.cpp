/*
 * Holds a shared keyword index and, when given, a list of its row numbers. rowCount and data read
 * through that list when it is there, and straight from the index otherwise. Each change of index
 * or rows resets the whole model.
 */
#include "gui/lookup/KeywordListModel.h"

void KeywordListModel::ShowAll(std::shared_ptr<const KeywordIndex> index) { show(std::move(index), std::nullopt); }

void KeywordListModel::ShowRows(std::shared_ptr<const KeywordIndex> index, std::vector<int> rows)
{
    show(std::move(index), std::move(rows));
}

void KeywordListModel::show(std::shared_ptr<const KeywordIndex> index, std::optional<std::vector<int>> rows)
{
    beginResetModel();
    m_index = std::move(index);
    m_rows = std::move(rows);
    endResetModel();
}

int KeywordListModel::rowCount(const QModelIndex& parent) const
{
    // Before any index is given, the list is empty.
    if (parent.isValid() || !m_index)
        return 0;
    return m_rows ? int(m_rows->size()) : m_index->size();
}

QVariant KeywordListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    // For example, rows {4, 9} show the index's keywords 4 and 9 as list rows 0 and 1.
    return m_index->keyword(m_rows ? (*m_rows)[size_t(index.row())] : index.row());
}

QVariant KeywordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("Keywords");
    return {};
}
