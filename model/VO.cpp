/*
 * Runs the VO model at run time: copying objects through their class's property table, JSON entry
 * points, owning object lists, property lookup, and the pass that turns Describe declarations into
 * field names and JSON keys. It also holds the class registry, keyed by qualified name. The
 * generic code walks TVOClass::Properties and switches on TPropertyKind, relying on
 * FinishClassInfo having set Id, Column, FieldName, JsonKey and JsonFields. DeepCopy, CopyFields
 * and CloneList call one another for nested children and lists.
 */
#include "model/VO.h"

#include <QHash>
#include <algorithm>
#include <unordered_map>

#include "model/JSonVO.h"

// ---- TVO ------------------------------------------------------------------

namespace {

void CopyFields(const TVO& source, TVO& target);

std::unique_ptr<TVO> DeepCopy(const TVO& source) {
    // Creates a blank object of the source's class through its class info, so the copy keeps the
    // concrete type.
    std::unique_ptr<TVO> copy = source.ClassInfo().Create();
    CopyFields(source, *copy);
    return copy;
}

void CopyFields(const TVO& source, TVO& target) {
    for (const TProperty& p : source.ClassInfo().Properties) {
        switch (p.Kind) {
        case TPropertyKind::Integer:
            p.IntRef(target) = p.IntValue(source);
            break;
        case TPropertyKind::String:
            p.StringRef(target) = p.StringValue(source);
            break;
        case TPropertyKind::Extended:
            p.ExtendedRef(target) = p.ExtendedValue(source);
            break;
        case TPropertyKind::DateTime:
            p.DateTimeRef(target) = p.DateTimeValue(source);
            break;
        // A null child stays null; otherwise the target gets its own deep copy, never the source's
        // object.
        case TPropertyKind::Child: {
            const TVO* child = p.Child().Get(source);
            p.Child().Set(target, child ? DeepCopy(*child) : nullptr);
            break;
        }
        case TPropertyKind::List: {
            const TObjectListBase* list = p.List().Get(source);
            p.List().Set(target, list ? list->CloneList() : nullptr);
            break;
        }
        }
    }
}

}  // namespace

std::unique_ptr<TVO> TVO::Clone() const {
    return DeepCopy(*this);
}

QString TVO::ToJSONString() const {
    return QString::fromStdString(ToJSON());
}

std::string TVO::ToJSON() const {
    return TJSonVO::ObjectToJSON(*this);
}

QString ToJSONString(const TVO* vo) {
    return vo ? vo->ToJSONString() : QString();
}

std::unique_ptr<TVO> CloneVO(const TVO* vo) {
    return vo ? vo->Clone() : nullptr;
}

// ---- TObjectListBase ----------------------------------------------------------

void TObjectListBase::CheckElement(const TVO* item) const {
    if (!item)
        throw EQuorError(QStringLiteral("Uma lista de objetos não aceita um elemento vazio."));
    // Class info is compared by address, so only the exact element class passes; with no element
    // class set, any non-null VO passes.
    if (m_elementClass && &item->ClassInfo() != &m_elementClass())
        throw EQuorError(QStringLiteral("Uma lista de %1 não aceita %2.")
                             .arg(m_elementClass().QualifiedName, item->ClassInfo().QualifiedName));
}

void TObjectListBase::AddVO(std::unique_ptr<TVO> item) {
    CheckElement(item.get());
    // m_capacity is bookkeeping kept apart from the vector. It starts at the first needed size,
    // then doubles until it fits, giving 1, 2, 4, 4, 8 after the first five single adds.
    const int needed = Count() + 1;
    if (needed > m_capacity) {
        if (m_capacity == 0) {
            m_capacity = needed;
        } else {
            while (m_capacity < needed)
                m_capacity *= 2;
        }
    }
    // The check ran first, so a rejected item is destroyed as the exception unwinds and the list
    // is unchanged.
    m_items.push_back(std::move(item));
}

std::unique_ptr<TVO> TObjectListBase::ExtractAt(int index) {
    // Ownership passes to the caller and later items shift down: extracting 1 from [a,b,c] returns
    // b and leaves [a,c].
    if (index < 0 || index >= Count())
        throw EQuorError(QStringLiteral("Índice de lista fora dos limites (%1).").arg(index));
    auto position = m_items.begin() + index;
    std::unique_ptr<TVO> item = std::move(*position);
    m_items.erase(position);
    return item;
}

std::unique_ptr<TVO> TObjectListBase::ReplaceAt(int index, std::unique_ptr<TVO> item) {
    if (index < 0 || index >= Count())
        throw EQuorError(QStringLiteral("Índice de lista fora dos limites (%1).").arg(index));
    CheckElement(item.get());
    // The old item goes back to the caller; a bad index or a rejected item throws before anything
    // changes.
    std::swap(m_items[static_cast<std::size_t>(index)], item);
    return item;
}

void TObjectListBase::SetCapacity(int capacity) {
    // Capacity never drops below the count: SetCapacity(2) on five items gives 5.
    m_capacity = std::max(capacity, Count());
}

std::string TObjectListBase::TypeNameUtf8() const {
    std::string name = "System.Generics.Collections.TObjectList<";
    name += m_elementClass ? m_elementClass().QualifiedNameUtf8 : std::string("VO.TVO");
    name += '>';
    return name;
}

std::unique_ptr<TObjectListBase> TObjectListBase::CloneList() const {
    // Items are deep-copied straight into the vector, skipping AddVO's checks, and the recorded
    // capacity is copied as is.
    std::unique_ptr<TObjectListBase> copy = NewEmpty();
    copy->m_items.reserve(m_items.size());
    for (const auto& item : m_items)
        copy->m_items.push_back(DeepCopy(*item));
    copy->m_capacity = m_capacity;
    return copy;
}

// ---- TProperty -------------------------------------------------------------------

QString TProperty::ColumnName() const {
    if (Id)
        return Id->NameField();
    if (Column)
        return Column->Name();
    return QString();
}

QVariant TProperty::Value(const TVO& vo) const {
    switch (Kind) {
    case TPropertyKind::Integer:
        return IntValue(vo);
    case TPropertyKind::String:
        return StringValue(vo);
    case TPropertyKind::Extended:
        // The value is narrowed to double because QVariant has no long double; children and lists
        // fall through to an invalid QVariant.
        return static_cast<double>(ExtendedValue(vo));
    case TPropertyKind::DateTime:
        return DateTimeValue(vo);
    case TPropertyKind::Child:
    case TPropertyKind::List:
        break;
    }
    return QVariant();
}

// ---- TVOClass --------------------------------------------------------------------

const TProperty* TVOClass::FindProperty(const QString& name) const {
    for (const TProperty& p : Properties) {
        if (p.Name == name)
            return &p;
    }
    return nullptr;
}

const TProperty* TVOClass::FindField(std::string_view fieldName) const {
    for (const TProperty* p : JsonFields) {
        // Strips the quotes and colon from the key: for "FID": substr(1, size-3) gives FID, so
        // callers must include the F prefix.
        if (std::string_view(p->JsonKey).substr(1, p->JsonKey.size() - 3) == fieldName)
            return p;
    }
    return nullptr;
}

const TProperty* TVOClass::FindColumn(const QString& columnName) const {
    for (const TProperty& p : Properties) {
        // Only key and column properties count, matched without regard to case, so "gtin" finds
        // TProdutoVO's Gtin.
        if ((p.Id || p.Column) && p.ColumnName().compare(columnName, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

void FinishClassInfo(TVOClass& info, const std::vector<const char*>& jsonOrder) {
    // Caches the UTF-8 name used as the registry key and in JsonHead; if several TTable or TEntity
    // attributes exist, the last one wins.
    info.QualifiedNameUtf8 = info.QualifiedName.toStdString();
    for (const auto& attribute : info.Attributes) {
        if (auto table = dynamic_cast<const TTable*>(attribute.get()))
            info.Table = table;
        else if (auto entity = dynamic_cast<const TEntity*>(attribute.get()))
            info.Entity = entity;
    }

    for (TProperty& p : info.Properties) {
        for (const auto& attribute : p.Attributes) {
            const TCustomAttribute* a = attribute.get();
            if (auto id = dynamic_cast<const TId*>(a)) {
                p.Id = id;
            } else if (auto display = dynamic_cast<const TColumnDisplay*>(a)) {
                p.ColumnDisplay = display;
                p.Column = display;
            } else if (auto column = dynamic_cast<const TColumn*>(a)) {
                p.Column = column;
            } else if (auto many = dynamic_cast<const TManyValuedAssociation*>(a)) {
                p.ManyValued = many;
                p.Association = many;
            } else if (auto association = dynamic_cast<const TAssociation*>(a)) {
                p.Association = association;
            } else if (auto formatter = dynamic_cast<const TFormatter*>(a)) {
                p.Formatter = formatter;
            }
        }
        // Without a given name, key and plain column scalars take F plus the column, e.g.
        // FID_SUBGRUPO for IdSubGrupo. Children, lists and display columns take F plus the member,
        // e.g. FCfopDescricao.
        if (p.FieldName.isEmpty()) {
            const bool scalar = p.Kind != TPropertyKind::Child && p.Kind != TPropertyKind::List;
            p.FieldName =
                QLatin1Char('F') + (scalar && (p.Id || (p.Column && !p.ColumnDisplay)) ? p.ColumnName() : p.Name);
        }
        p.JsonKey = '"' + p.FieldName.toStdString() + "\":";
        // Class setup fails when Indexed is set on the key or on a property that IsStoredColumn
        // rejects.
        if (p.Indexed && (p.Id || !p.IsStoredColumn()))
            throw EQuorError(QStringLiteral("%1.%2: só uma coluna gravada, fora a chave, recebe um índice.")
                                 .arg(info.QualifiedName, p.Name));
        if (p.Id && !info.IdProperty)
            info.IdProperty = &p;
    }

    info.JsonFields.clear();
    for (const char* fieldName : jsonOrder) {
        // The match is exact and case-sensitive on finished field names; a typo such as FId for
        // FID throws EQuorError.
        auto match = std::find_if(info.Properties.begin(), info.Properties.end(),
                                  [&](const TProperty& p) { return p.FieldName == QLatin1String(fieldName); });
        if (match == info.Properties.end())
            throw EQuorError(QStringLiteral("%1: campo %2 desconhecido na ordem JSON")
                                 .arg(info.QualifiedName, QLatin1String(fieldName)));
        info.JsonFields.push_back(&*match);
    }
    // Fields not named in an explicit order follow in declaration order.
    for (const TProperty& p : info.Properties) {
        if (std::find(info.JsonFields.begin(), info.JsonFields.end(), &p) == info.JsonFields.end())
            info.JsonFields.push_back(&p);
    }

    // For qualified name Q the head reads {"type":"Q","id": and the id value follows.
    info.JsonHead = "{\"type\":\"" + info.QualifiedNameUtf8 + "\",\"id\":";
}

// ---- registry --------------------------------------------------------------------

namespace {

std::unordered_map<std::string, const TVOClass*>& Registry() {
    // A function-local static, built on first use, so start-up registration never runs before the
    // map exists.
    static std::unordered_map<std::string, const TVOClass*> registry;
    return registry;
}

}  // namespace

namespace TClassRegistry {

void Register(const TVOClass& info) {
    // operator[] overwrites, so a second class with the same qualified name replaces the first.
    Registry()[info.QualifiedNameUtf8] = &info;
}

void Unregister(const TVOClass& info) {
    Registry().erase(info.QualifiedNameUtf8);
}

const TVOClass* Find(std::string_view qualifiedNameUtf8) {
    auto& registry = Registry();
    auto found = registry.find(std::string(qualifiedNameUtf8));
    return found == registry.end() ? nullptr : found->second;
}

const TVOClass* Find(const QString& qualifiedName) {
    return Find(qualifiedName.toStdString());
}

std::vector<const TVOClass*> All() {
    std::vector<const TVOClass*> classes;
    for (const auto& [name, info] : Registry())
        classes.push_back(info);
    // Sorted by qualified name because unordered_map iteration order is unspecified.
    std::sort(classes.begin(), classes.end(),
              [](const TVOClass* a, const TVOClass* b) { return a->QualifiedNameUtf8 < b->QualifiedNameUtf8; });
    return classes;
}

}  // namespace TClassRegistry
