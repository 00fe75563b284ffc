#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>
#include <vector>

// Our in-memory dataset: named, typed fields that may be null, rows appended
// through an edit buffer and posted, a current record, and controls that can
// be disabled while a fill runs. It is a table model, so list views show it
// directly; the controllers deliver list results into it.
class MemTable : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class FieldType { Integer, String, Float, DateTime, Boolean };

    explicit MemTable(QObject* parent = nullptr);

    // Structure.
    void AddField(const QString& name, FieldType type);
    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    int FieldIndex(const QString& name) const;  // -1 when there is no such field
    bool HasField(const QString& name) const { return FieldIndex(name) >= 0; }
    const QString& FieldName(int field) const { return m_fields.at(static_cast<std::size_t>(field)).name; }
    FieldType FieldTypeOf(int field) const { return m_fields.at(static_cast<std::size_t>(field)).type; }

    // State.
    void Open();
    void Close();
    bool IsOpen() const { return m_open; }
    // While disabled, views are not told about each change; enabling again refreshes them once.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disabledDepth > 0; }

    // Rows.
    void EmptyDataSet();
    void Append();
    // Sets a field of the row being appended; a value that the field's type
    // cannot take throws EQuorError. An invalid QVariant makes the field null.
    void SetFieldValue(int field, const QVariant& value);
    void SetFieldValue(const QString& name, const QVariant& value);
    void ClearField(int field) { SetFieldValue(field, QVariant()); }
    // The value being edited (for the row being appended).
    QVariant EditValue(int field) const;
    void Post();
    void Cancel();
    bool IsEditing() const { return m_editing; }

    // Changes one field of a posted row; the value is converted as in SetFieldValue.
    void SetValue(int row, int field, const QVariant& value);
    // Removes a posted row. The current record keeps its row; when that row is
    // the one removed, the record after it (or the new last one) becomes current.
    void DeleteRow(int row);

    int RecordCount() const { return static_cast<int>(m_rows.size()); }
    bool IsEmpty() const { return m_rows.empty(); }
    void First();
    void Next();
    bool Eof() const { return m_current >= RecordCount(); }
    int RecNo() const { return m_current; }  // 0-based; RecordCount() when past the end

    // Values of the current record; null fields give an invalid QVariant.
    QVariant FieldValue(const QString& name) const;
    QVariant Value(int row, int field) const;
    bool IsNull(int row, int field) const { return !Value(row, field).isValid(); }

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Field {
        QString name;
        FieldType type;
    };
    using Row = std::vector<QVariant>;

    QVariant Converted(int field, const QVariant& value) const;
    void RequireOpenForEdit() const;

    std::vector<Field> m_fields;
    std::vector<Row> m_rows;
    Row m_editRow;
    bool m_editing = false;
    bool m_open = false;
    int m_current = 0;
    int m_disabledDepth = 0;
};
