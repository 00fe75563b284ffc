// Delivery of VO lists into a controller's in-memory dataset, driven by the
// mapping attributes: the key and plain columns by name, display columns
// ("CFOP.DESCRICAO") from an associated VO.
#include "controller/CallContext.h"
#include "controller/Controller.h"
#include "controller/MemTable.h"
#include "util/DataHora.h"

namespace {

// Re-enables the dataset's controls however the fill ends.
class ControlsDisabledScope {
public:
    // Disables the controls on construction and re-enables them in the destructor, so an exception
    // during the fill still restores them; copying is deleted so each disable is matched by
    // exactly one enable.
    explicit ControlsDisabledScope(MemTable& table) : m_table(table) { m_table.DisableControls(); }
    ~ControlsDisabledScope() { m_table.EnableControls(); }
    ControlsDisabledScope(const ControlsDisabledScope&) = delete;
    ControlsDisabledScope& operator=(const ControlsDisabledScope&) = delete;

private:
    MemTable& m_table;
};

QVariant FieldValueOf(const TProperty& p, const TVO& vo, MemTable::FieldType fieldType) {
    if (p.Kind == TPropertyKind::DateTime) {
        const TDateTime value = p.DateTimeValue(vo);
        if (value == 0)
            return QVariant();  // the zero date is "no date"
        if (fieldType != MemTable::FieldType::DateTime)
            return value;
        // The day count is a wall-clock time: show it as that local time.
        const QDateTime wallClock = QDateTimeFromDateTime(value);
        // Rebuilding from date and time alone gives a local-time QDateTime with the same clock
        // reading.
        return QDateTime(wallClock.date(), wallClock.time());
    }
    return p.Value(vo);
}

// Fills one row from the VO's properties: an id goes to its NameField column as the raw value, a
// display column is read from the associated VO, and a plain column goes through FieldValueOf;
// properties with no matching dataset field are skipped.
void FillRow(MemTable& table, const TVO& vo) {
    for (const TProperty& p : vo.ClassInfo().Properties) {
        if (p.Id) {
            const int field = table.FieldIndex(p.Id->NameField());
            if (field >= 0)
                table.SetFieldValue(field, p.Value(vo));
        } else if (p.ColumnDisplay) {
            const int field = table.FieldIndex(p.ColumnDisplay->Name());
            if (field < 0)
                continue;
            const QString& name = p.ColumnDisplay->Name();
            // The source column is the text after the first dot: "CFOP.DESCRICAO" gives
            // "DESCRICAO"; with no dot, indexOf returns -1 and the whole name is used.
            const QString column = name.mid(name.indexOf(QLatin1Char('.')) + 1);
            const TVO* associated = TController::LocalizarObjetoAssociado(vo, p.ColumnDisplay->QualifiedName());
            if (!associated)
                continue;
            for (const TProperty& source : associated->ClassInfo().Properties) {
                // Every source property with that column name is written, so a later match
                // overwrites an earlier one.
                if (source.Column && source.Column->Name() == column)
                    table.SetFieldValue(field, FieldValueOf(source, *associated, table.FieldTypeOf(field)));
            }
        } else if (p.Column) {
            const int field = table.FieldIndex(p.Column->Name());
            if (field >= 0)
                table.SetFieldValue(field, FieldValueOf(p, vo, table.FieldTypeOf(field)));
        }
    }
}

// Searches depth-first through single-valued association children for the first set child of the
// given class; the shared found flag lets every level stop once a match is made.
const TVO* SearchAssociation(const TVO& object, const QString& qualifiedName, bool& found) {
    for (const TProperty& p : object.ClassInfo().Properties) {
        if (found)
            return nullptr;
        if (p.Kind != TPropertyKind::Child || !p.Association || p.ManyValued)
            continue;
        const TVO* child = p.Child().Get(object);
        if (p.Child().ChildClass().QualifiedName == qualifiedName) {
            if (child) {
                found = true;
                return child;
            }
            // An empty slot of the wanted class answers for this level: the next
            // slot of that class (the manager after the operator) is another role.
            return nullptr;
        }
        if (child) {
            if (const TVO* result = SearchAssociation(*child, qualifiedName, found))
                return result;
        }
    }
    return nullptr;
}

}  // namespace

void TController::TratarRetorno(std::unique_ptr<TVO> pObjeto) {
    SetObjetoRetorno(std::move(pObjeto));
}

// A null list is ignored; in a two-tier call the controller takes ownership, otherwise the list is
// freed when this returns, after the dataset has been filled.
void TController::TratarRetorno(std::unique_ptr<TObjectListBase> pListaObjetos) {
    if (!pListaObjetos)
        return;
    const TObjectListBase& list = *pListaObjetos;
    const TCallContext* context = TCallContext::Current();
    if (context && context->Tiers == 2)
        SetListaObjetosRetorno(std::move(pListaObjetos));  // freed when ExecutarMetodo ends
    PreencherDataSet(list);
}

void TController::TratarListaRetorno(TVOList* pListaObjetos) {
    if (pListaObjetos)
        PreencherDataSet(*pListaObjetos);
}

// Refills the current controller class's dataset, if it has one: it is emptied, then one row is
// appended and posted per item; a failing row is cancelled and the error rethrown, leaving earlier
// rows posted; the cursor ends on the first row.
void TController::PreencherDataSet(const TObjectListBase& pListaObjetos) {
    MemTable* table = TControllerRegistry::Require(ClasseControllerAtual()).GetDataSet();
    if (!table)
        return;
    ControlsDisabledScope disabled(*table);
    table->EmptyDataSet();
    for (int i = 0; i < pListaObjetos.Count(); ++i) {
        table->Append();
        try {
            FillRow(*table, *pListaObjetos.ItemAt(i));
        } catch (...) {
            table->Cancel();
            throw;
        }
        table->Post();
    }
    table->Open();
    table->First();
}

const TVO* TController::LocalizarObjetoAssociado(const TVO& pObjeto, const QString& pNomeQualificado) {
    bool found = false;
    return SearchAssociation(pObjeto, pNomeQualificado, found);
}
