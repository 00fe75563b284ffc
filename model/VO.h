#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "model/Atributos.h"
#include "util/QuorError.h"

// Day count in the OLE Automation convention: whole days since 30 December 1899,
// time of day as the fraction. 0 means "no date".
using TDateTime = double;

class TVO;
class TVOClass;
class TObjectListBase;
template <class T>
class TObjectList;

// Base of every value object. A VO is plain data: public members named like
// its properties, described by one static TVOClass that the JSON form, the
// mapper, the generic reader, the dataset fill and the schema all walk.
// A VO owns its children and child lists.
class TVO {
public:
    virtual ~TVO() = default;
    TVO(const TVO&) = delete;
    TVO& operator=(const TVO&) = delete;

    virtual const TVOClass& ClassInfo() const = 0;

    // Deep copy, children and lists included. Owned by the caller.
    std::unique_ptr<TVO> Clone() const;
    // The exact JSON text of the object (UTF-16 and UTF-8 forms).
    QString ToJSONString() const;
    std::string ToJSON() const;

protected:
    TVO() = default;
};

// Null-tolerant forms: the JSON text of nothing is the empty text, a clone of nothing is nothing.
QString ToJSONString(const TVO* vo);
std::unique_ptr<TVO> CloneVO(const TVO* vo);

template <class T>
std::unique_ptr<T> CloneAs(const T& vo) {
    return std::unique_ptr<T>(static_cast<T*>(vo.Clone().release()));
}

// The owning list of VOs. It keeps an explicit capacity because the JSON form
// shows it: 0 for a new list, the exact count needed on the first addition,
// then doubled until the count fits; removing never shrinks it.
class TObjectListBase {
public:
    virtual ~TObjectListBase() = default;
    TObjectListBase(const TObjectListBase&) = delete;
    TObjectListBase& operator=(const TObjectListBase&) = delete;

    int Count() const { return static_cast<int>(m_items.size()); }
    int Capacity() const { return m_capacity; }
    bool IsEmpty() const { return m_items.empty(); }

    TVO* ItemAt(int index) const { return m_items.at(static_cast<std::size_t>(index)).get(); }
    // Appends a VO; it must be of the element class (any VO for a list of TVO).
    void AddVO(std::unique_ptr<TVO> item);
    // Takes an element out of the list, so that it can outlive the list.
    std::unique_ptr<TVO> ExtractAt(int index);
    void DeleteAt(int index) { ExtractAt(index); }
    // Puts a VO of the element class in the place of the element at index, which it hands back.
    std::unique_ptr<TVO> ReplaceAt(int index, std::unique_ptr<TVO> item);
    void Clear() { m_items.clear(); }
    // Capacity never drops below the count.
    void SetCapacity(int capacity);

    // The element class, or nullptr for a list that takes any VO.
    const TVOClass* ElementClass() const { return m_elementClass ? &m_elementClass() : nullptr; }
    // "System.Generics.Collections.TObjectList<Module.TClass>"
    std::string TypeNameUtf8() const;

    std::unique_ptr<TObjectListBase> CloneList() const;

protected:
    using ClassGetter = const TVOClass& (*)();
    explicit TObjectListBase(ClassGetter elementClass) : m_elementClass(elementClass) {}
    virtual std::unique_ptr<TObjectListBase> NewEmpty() const = 0;

    std::vector<std::unique_ptr<TVO>> m_items;

private:
    // Refuses an empty element or one of another class.
    void CheckElement(const TVO* item) const;

    ClassGetter m_elementClass;
    int m_capacity = 0;
};

template <class T>
class TObjectList final : public TObjectListBase {
public:
    TObjectList() : TObjectListBase(ElementGetter()) {}

    T* operator[](int index) const { return static_cast<T*>(ItemAt(index)); }
    T* Add(std::unique_ptr<T> item) {
        T* raw = item.get();
        AddVO(std::move(item));
        return raw;
    }
    std::unique_ptr<T> Extract(int index) { return std::unique_ptr<T>(static_cast<T*>(ExtractAt(index).release())); }
    T* Replace(int index, std::unique_ptr<T> item) {
        T* raw = item.get();
        ReplaceAt(index, std::move(item));
        return raw;
    }

    struct Iterator {
        typename std::vector<std::unique_ptr<TVO>>::const_iterator it;
        T* operator*() const { return static_cast<T*>(it->get()); }
        Iterator& operator++() {
            ++it;
            return *this;
        }
        bool operator==(const Iterator&) const = default;
    };
    Iterator begin() const { return {m_items.begin()}; }
    Iterator end() const { return {m_items.end()}; }

    std::unique_ptr<TObjectList<T>> Clone() const {
        return std::unique_ptr<TObjectList<T>>(static_cast<TObjectList<T>*>(CloneList().release()));
    }

protected:
    std::unique_ptr<TObjectListBase> NewEmpty() const override { return std::make_unique<TObjectList<T>>(); }

private:
    static ClassGetter ElementGetter() {
        if constexpr (std::is_same_v<T, TVO>)
            return nullptr;
        else
            return &T::StaticClassInfo;
    }
};

using TVOList = TObjectList<TVO>;

// Whether a JSON text carries the values of secret properties (TProperty::Secret).
// The local form keeps them; every object that goes over the network is
// written with them blanked, except a request that sets a password.
enum class TSecrets { Kept, Blanked };

enum class TPropertyKind { Integer, String, Extended, DateTime, Child, List };

// Reads and writes a child VO or child list member without knowing its type.
class TChildAccess {
public:
    virtual ~TChildAccess() = default;
    virtual TVO* Get(const TVO& owner) const = 0;
    virtual void Set(TVO& owner, std::unique_ptr<TVO> child) const = 0;
    virtual const TVOClass& ChildClass() const = 0;
};

class TListAccess {
public:
    virtual ~TListAccess() = default;
    virtual TObjectListBase* Get(const TVO& owner) const = 0;
    virtual void Set(TVO& owner, std::unique_ptr<TObjectListBase> list) const = 0;
    virtual std::unique_ptr<TObjectListBase> NewList() const = 0;
    virtual const TVOClass& ElementClass() const = 0;
};

// One property of a VO class: its name, field name, kind, attributes in
// declaration order, and direct access to the member. The attribute pointers
// are resolved once, so consumers never search the attribute list in a loop.
class TProperty {
public:
    QString Name;       // "DataCadastro"
    QString FieldName;  // "FDATA_CADASTRO": the member name in the JSON form
    TPropertyKind Kind = TPropertyKind::Integer;
    std::vector<std::unique_ptr<TCustomAttribute>> Attributes;

    const TId* Id = nullptr;
    const TColumn* Column = nullptr;                // also set for display columns
    const TColumnDisplay* ColumnDisplay = nullptr;  // display columns only
    const TAssociation* Association = nullptr;      // to-one children and lists
    const TManyValuedAssociation* ManyValued = nullptr;
    const TFormatter* Formatter = nullptr;
    // A password or similar: the network form of an object never carries its
    // value (TJSonVO, TSecrets), and a filter may not name its column.
    bool Secret = false;
    // A column by which rows are looked up (a scanned code): the schema indexes it.
    bool Indexed = false;

    // The stored column of this property: the key or a non-transient column.
    QString ColumnName() const;
    bool IsStoredColumn() const { return Id || (Column && !Column->Transiente()); }

    int& IntRef(TVO& vo) const { return vo.*m_int; }
    int IntValue(const TVO& vo) const { return vo.*m_int; }
    QString& StringRef(TVO& vo) const { return vo.*m_string; }
    const QString& StringValue(const TVO& vo) const { return vo.*m_string; }
    long double& ExtendedRef(TVO& vo) const { return vo.*m_extended; }
    long double ExtendedValue(const TVO& vo) const { return vo.*m_extended; }
    TDateTime& DateTimeRef(TVO& vo) const { return vo.*m_dateTime; }
    TDateTime DateTimeValue(const TVO& vo) const { return vo.*m_dateTime; }
    const TChildAccess& Child() const { return *m_child; }
    const TListAccess& List() const { return *m_list; }

    // Whether the property is this member: the typed filters find their column so.
    bool Is(int TVO::*m) const { return m_int && m_int == m; }
    bool Is(QString TVO::*m) const { return m_string && m_string == m; }
    bool Is(long double TVO::*m) const { return m_extended && m_extended == m; }
    bool Is(TDateTime TVO::*m) const { return m_dateTime && m_dateTime == m; }

    // Scalar value as a variant (int, QString, long double as double, TDateTime as double);
    // invalid for children and lists.
    QVariant Value(const TVO& vo) const;

    // JSON member prefix, "\"FID\":", built once.
    std::string JsonKey;

private:
    template <class C>
    friend class TVOClassBuilder;

    int TVO::*m_int = nullptr;
    QString TVO::*m_string = nullptr;
    long double TVO::*m_extended = nullptr;
    TDateTime TVO::*m_dateTime = nullptr;
    std::unique_ptr<TChildAccess> m_child;
    std::unique_ptr<TListAccess> m_list;
};

// The run-time description of one VO class.
class TVOClass {
public:
    QString QualifiedName;  // "NfceCaixaVO.TNfceCaixaVO"
    std::string QualifiedNameUtf8;
    std::vector<std::unique_ptr<TCustomAttribute>> Attributes;
    const TEntity* Entity = nullptr;
    const TTable* Table = nullptr;
    std::vector<TProperty> Properties;         // declaration order
    std::vector<const TProperty*> JsonFields;  // field order of the JSON form
    const TProperty* IdProperty = nullptr;
    std::unique_ptr<TVO> (*Create)() = nullptr;

    // "{\"type\":\"<name>\",\"id\":", built once.
    std::string JsonHead;

    QString TableName() const { return Table ? Table->Name() : QString(); }
    const TProperty* FindProperty(const QString& name) const;
    const TProperty* FindField(std::string_view fieldName) const;
    const TProperty* FindColumn(const QString& columnName) const;  // case-insensitive
};

// Builds a TVOClass from member pointers. Property names come from the member
// names through the VO_MEMBER macro, field names from the key or column name
// ("F" + column) or, for children and unmapped members, from the property name.
template <class C>
class TVOClassBuilder {
public:
    explicit TVOClassBuilder(const char* qualifiedName) : m_info(std::make_unique<TVOClass>()) {
        m_info->QualifiedName = QString::fromUtf8(qualifiedName);
        m_info->Create = [] { return std::unique_ptr<TVO>(std::make_unique<C>()); };
    }

    template <class... A>
    TVOClassBuilder& Class(A&&... attributes) {
        (m_info->Attributes.push_back(std::make_unique<std::decay_t<A>>(std::forward<A>(attributes))), ...);
        return *this;
    }

    template <class V, class... A>
    TVOClassBuilder& Property(const char* name, V C::*member, A&&... attributes) {
        TProperty& p = m_info->Properties.emplace_back();
        p.Name = QString::fromUtf8(name);
        (p.Attributes.push_back(std::make_unique<std::decay_t<A>>(std::forward<A>(attributes))), ...);
        Bind(p, member);
        return *this;
    }

    // The field of the last property breaks the naming rule.
    TVOClassBuilder& Field(const char* fieldName) {
        m_info->Properties.back().FieldName = QString::fromUtf8(fieldName);
        return *this;
    }

    // The last property holds a secret. Only a text can: its blank form is the empty text.
    TVOClassBuilder& Secret() {
        TProperty& p = m_info->Properties.back();
        if (p.Kind != TPropertyKind::String)
            throw EQuorError(QStringLiteral("%1.%2: só um texto pode ser secreto.").arg(m_info->QualifiedName, p.Name));
        p.Secret = true;
        return *this;
    }

    // Rows are looked up by the last property's value (a barcode, a code
    // typed at the till): the schema gives its column an index. Only a stored
    // column other than the key can have one.
    TVOClassBuilder& Indexed() {
        m_info->Properties.back().Indexed = true;
        return *this;
    }

    // The JSON form lists the fields in an order other than the properties'.
    TVOClassBuilder& JsonOrder(std::initializer_list<const char*> fieldNames) {
        m_jsonOrder.assign(fieldNames.begin(), fieldNames.end());
        return *this;
    }

    std::unique_ptr<TVOClass> Build();

    // The finished descriptor of C, as C::Describe fills it.
    static std::unique_ptr<TVOClass> Describe(const char* qualifiedName) {
        TVOClassBuilder builder(qualifiedName);
        C::Describe(builder);
        return builder.Build();
    }

private:
    static void Bind(TProperty& p, int C::*m) {
        p.Kind = TPropertyKind::Integer;
        p.m_int = static_cast<int TVO::*>(m);
    }
    static void Bind(TProperty& p, QString C::*m) {
        p.Kind = TPropertyKind::String;
        p.m_string = static_cast<QString TVO::*>(m);
    }
    static void Bind(TProperty& p, long double C::*m) {
        p.Kind = TPropertyKind::Extended;
        p.m_extended = static_cast<long double TVO::*>(m);
    }
    static void Bind(TProperty& p, TDateTime C::*m) {
        p.Kind = TPropertyKind::DateTime;
        p.m_dateTime = static_cast<TDateTime TVO::*>(m);
    }
    template <class Child>
    static void Bind(TProperty& p, std::unique_ptr<Child> C::*m) {
        struct Access final : TChildAccess {
            std::unique_ptr<Child> C::*member;
            TVO* Get(const TVO& owner) const override { return (static_cast<const C&>(owner).*member).get(); }
            void Set(TVO& owner, std::unique_ptr<TVO> child) const override {
                if (child && &child->ClassInfo() != &Child::StaticClassInfo())
                    throw EQuorError(
                        QStringLiteral("%1 não pode receber %2")
                            .arg(Child::StaticClassInfo().QualifiedName, child->ClassInfo().QualifiedName));
                (static_cast<C&>(owner).*member).reset(static_cast<Child*>(child.release()));
            }
            const TVOClass& ChildClass() const override { return Child::StaticClassInfo(); }
        };
        auto access = std::make_unique<Access>();
        access->member = m;
        p.Kind = TPropertyKind::Child;
        p.m_child = std::move(access);
    }
    template <class Element>
    static void Bind(TProperty& p, std::unique_ptr<TObjectList<Element>> C::*m) {
        struct Access final : TListAccess {
            std::unique_ptr<TObjectList<Element>> C::*member;
            TObjectListBase* Get(const TVO& owner) const override {
                return (static_cast<const C&>(owner).*member).get();
            }
            void Set(TVO& owner, std::unique_ptr<TObjectListBase> list) const override {
                (static_cast<C&>(owner).*member).reset(static_cast<TObjectList<Element>*>(list.release()));
            }
            std::unique_ptr<TObjectListBase> NewList() const override {
                return std::make_unique<TObjectList<Element>>();
            }
            const TVOClass& ElementClass() const override { return Element::StaticClassInfo(); }
        };
        auto access = std::make_unique<Access>();
        access->member = m;
        p.Kind = TPropertyKind::List;
        p.m_list = std::move(access);
    }

    std::unique_ptr<TVOClass> m_info;
    std::vector<const char*> m_jsonOrder;
};

// Finishes a descriptor: resolves attribute pointers, field names, JSON order and prefixes.
void FinishClassInfo(TVOClass& info, const std::vector<const char*>& jsonOrder);

template <class C>
std::unique_ptr<TVOClass> TVOClassBuilder<C>::Build() {
    FinishClassInfo(*m_info, m_jsonOrder);
    return std::move(m_info);
}

// Declares the descriptor accessors of a VO class. Describe fills the builder
// in the class's source file; Self lets VO_MEMBER name the member once.
#define QUOR_VO(ClassName)                                                                                             \
public:                                                                                                                \
    using Self = ClassName;                                                                                            \
    static const TVOClass& StaticClassInfo();                                                                          \
    const TVOClass& ClassInfo() const override {                                                                       \
        return StaticClassInfo();                                                                                      \
    }                                                                                                                  \
    static void Describe(TVOClassBuilder<ClassName>& vo);

// Defines StaticClassInfo from the class's Describe; the descriptor is built
// once, on first use. Written with a semicolon, like a declaration:
//   QUOR_VO_CLASS(TNfceCaixaVO, "NfceCaixaVO");
//
//   void TNfceCaixaVO::Describe(TVOClassBuilder<TNfceCaixaVO>& vo) {
//       vo.Class(TEntity(), TTable("NFCE_CAIXA"));
//       vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
//   }
#define QUOR_VO_CLASS(ClassName, ModuleName)                                                                           \
    const TVOClass& ClassName::StaticClassInfo() {                                                                     \
        static const std::unique_ptr<TVOClass> info = TVOClassBuilder<ClassName>::Describe(ModuleName "." #ClassName); \
        return *info;                                                                                                  \
    }                                                                                                                  \
    static_assert(std::is_base_of_v<TVO, ClassName>, #ClassName " must derive from TVO")

// The property name and member pointer of a member of the described class.
#define VO_MEMBER(Member) #Member, &Self::Member

// The registry of VO classes by qualified name. Filled once at start-up,
// before any worker thread runs, and only read afterwards.
namespace TClassRegistry {
void Register(const TVOClass& info);
void Unregister(const TVOClass& info);
const TVOClass* Find(const QString& qualifiedName);
const TVOClass* Find(std::string_view qualifiedNameUtf8);
std::vector<const TVOClass*> All();
}  // namespace TClassRegistry
