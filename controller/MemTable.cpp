/*
 * Keeps rows as vectors of QVariant, one slot per field in field order, and serves them both
 * through a cursor (First, Next, Eof, FieldValue) and as a flat Qt table model. A new row is built
 * in a separate edit buffer that Append opens and SetFieldValue fills through the type conversion,
 * and Post moves it into the rows or Cancel drops it. Each row change is announced to views with
 * the model's begin/end calls unless controls are disabled; in that case DisableControls has
 * already begun a reset, which the outermost EnableControls ends. Fields can be added only while
 * there are no rows.
 */
#include "controller/MemTable.h"

#include <QDateTime>
#include <algorithm>

#include "util/QuorError.h"

MemTable::MemTable(QObject* parent) : QAbstractTableModel(parent) {}

void MemTable::AddField(const QString& name, FieldType type) {
    // The lookup ignores case, so "Nome" is refused when "NOME" exists.
    if (HasField(name))
        throw EQuorError(QStringLiteral("O campo %1 já existe.").arg(name));
    // Each existing row has one slot per field, so a field added later would leave those rows one
    // slot short.
    if (!m_rows.empty())
        throw EQuorError(QStringLiteral("Campos só podem ser criados com a tabela vazia."));
    // The column count changes, so views are reset rather than told about one insertion.
    beginResetModel();
    m_fields.push_back({name, type});
    endResetModel();
}

int MemTable::FieldIndex(const QString& name) const {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void MemTable::Open() {
    m_open = true;
}

void MemTable::Close() {
    Cancel();
    m_open = false;
}

void MemTable::DisableControls() {
    // Calls nest as a counter: only the first Disable begins the reset. For example, Disable,
    // Disable, Enable leaves controls disabled, and the second Enable ends the reset.
    if (m_disabledDepth++ == 0)
        beginResetModel();
}

void MemTable::EnableControls() {
    // An Enable without a matching Disable is ignored, so the depth never goes below zero.
    if (m_disabledDepth > 0 && --m_disabledDepth == 0)
        endResetModel();
}

void MemTable::EmptyDataSet() {
    // A pending edit buffer is dropped even when there are no rows to clear.
    Cancel();
    if (m_rows.empty())
        return;
    if (!ControlsDisabled())
        beginResetModel();
    m_rows.clear();
    // With no rows, 0 equals RecordCount, so Eof is true.
    m_current = 0;
    if (!ControlsDisabled())
        endResetModel();
}

void MemTable::Append() {
    // Appending to a closed table opens it, as an in-memory table is always usable.
    m_open = true;
    // One invalid QVariant per field, so any field left unset is posted as null; an earlier buffer
    // that was never posted is overwritten.
    m_editRow.assign(m_fields.size(), QVariant());
    m_editing = true;
}

void MemTable::RequireOpenForEdit() const {
    if (!m_editing)
        throw EQuorError(QStringLiteral("A tabela não está em edição."));
}

QVariant MemTable::Converted(int field, const QVariant& value) const {
    // Invalid or null input becomes a null field, whatever the field's type.
    if (!value.isValid() || value.isNull())
        return QVariant();
    const Field& f = m_fields.at(static_cast<std::size_t>(field));
    bool ok = true;
    QVariant converted;
    switch (f.type) {
    case FieldType::Integer:
        // For example, "42" becomes 42, while "4.5" or "abc" fails the conversion and throws
        // below.
        converted = value.toLongLong(&ok);
        break;
    case FieldType::Float:
        converted = value.toDouble(&ok);
        break;
    case FieldType::String:
        converted = value.toString();
        break;
    case FieldType::Boolean:
        ok = value.canConvert<bool>();
        converted = value.toBool();
        break;
    case FieldType::DateTime:
        // A QDate becomes a QDateTime. Any other value must be numeric: 45000 is kept as the
        // double 45000.0, and "abc" throws.
        if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate) {
            converted = value.toDateTime();
        } else {
            // A number is a day count; keep it as such.
            converted = value.toDouble(&ok);
        }
        break;
    }
    if (!ok)
        throw EQuorError(QStringLiteral("O campo %1 não aceita o valor %2").arg(f.name, value.toString()));
    return converted;
}

void MemTable::SetFieldValue(int field, const QVariant& value) {
    RequireOpenForEdit();
    if (field < 0 || field >= FieldCount())
        throw EQuorError(QStringLiteral("Campo inexistente: %1").arg(field));
    m_editRow[static_cast<std::size_t>(field)] = Converted(field, value);
}

void MemTable::SetFieldValue(const QString& name, const QVariant& value) {
    const int field = FieldIndex(name);
    if (field < 0)
        throw EQuorError(QStringLiteral("Campo inexistente: %1").arg(name));
    SetFieldValue(field, value);
}

QVariant MemTable::EditValue(int field) const {
    RequireOpenForEdit();
    // A field outside the buffer makes at() throw std::out_of_range, not EQuorError.
    return m_editRow.at(static_cast<std::size_t>(field));
}

void MemTable::Post() {
    RequireOpenForEdit();
    // The new row's index is the count before the push; with 3 rows it goes in at 3.
    const int row = RecordCount();
    if (!ControlsDisabled())
        beginInsertRows(QModelIndex(), row, row);
    m_rows.push_back(std::move(m_editRow));
    // After the move the buffer's contents are unspecified; clearing it leaves a known empty
    // state.
    m_editRow.clear();
    m_editing = false;
    // The posted row becomes the current record.
    m_current = row;
    if (!ControlsDisabled())
        endInsertRows();
}

void MemTable::SetValue(int row, int field, const QVariant& value) {
    if (row < 0 || row >= RecordCount() || field < 0 || field >= FieldCount())
        throw EQuorError(QStringLiteral("Registro ou campo inexistente: %1, %2").arg(row).arg(field));
    m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(field)] = Converted(field, value);
    if (!ControlsDisabled())
        emit dataChanged(index(row, field), index(row, field));
}

void MemTable::DeleteRow(int row) {
    if (row < 0 || row >= RecordCount())
        throw EQuorError(QStringLiteral("Registro inexistente: %1").arg(row));
    if (!ControlsDisabled())
        beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    // With rows 0..4 and current 3: deleting row 1 makes current 2, the same record; deleting row
    // 3 keeps 3, which is now the old row 4; deleting row 4 while current is 4 makes current 3,
    // the new last row.
    if (m_current > row || m_current >= RecordCount())
        m_current = std::max(0, m_current - 1);
    if (!ControlsDisabled())
        endRemoveRows();
}

void MemTable::Cancel() {
    m_editRow.clear();
    m_editing = false;
}

void MemTable::First() {
    m_current = 0;
}

void MemTable::Next() {
    // Next stops at RecordCount, so a Next past the end leaves Eof true.
    if (m_current < RecordCount())
        ++m_current;
}

QVariant MemTable::FieldValue(const QString& name) const {
    const int field = FieldIndex(name);
    if (field < 0)
        throw EQuorError(QStringLiteral("Campo inexistente: %1").arg(name));
    // An unknown name has already thrown above, even at Eof; at Eof a known field gives an invalid
    // QVariant.
    if (Eof())
        return QVariant();
    return Value(m_current, field);
}

QVariant MemTable::Value(int row, int field) const {
    // at() throws std::out_of_range for a row or field outside the table.
    return m_rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(field));
}

int MemTable::rowCount(const QModelIndex& parent) const {
    // The table is flat, so no valid index has child rows or columns.
    return parent.isValid() ? 0 : RecordCount();
}

int MemTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FieldCount();
}

QVariant MemTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= RecordCount() || index.column() >= FieldCount())
        return QVariant();
    // Other roles, such as decoration, get no value.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return Value(index.row(), index.column());
}

QVariant MemTable::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers, other roles and out-of-range sections go to the base class.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= FieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return FieldName(section);
}
