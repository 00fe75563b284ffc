/*
 * Declares the value objects that describe how a VO class maps to its table, keys, columns,
 * associations and display formats. Every attribute derives from TCustomAttribute through the
 * TAttribute template, which supplies Copy by copy-constructing the most derived type, so a
 * descriptor can hold owned copies behind base pointers. TId and TColumn also inherit
 * TLocalDisplayHolder, which keeps the set of display places as a TLocalDisplayColumn bit set.
 * TColumnDisplay extends TColumn, and TManyValuedAssociation extends TAssociation, by passing the
 * parent as the second template argument. The free functions at the end build the formatters that
 * many columns share.
 */
#pragma once

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <memory>

// Mapping attributes. Each VO class describes its table, key, columns and
// children with these small immutable objects, declared once in the class's
// descriptor; the mapper, the generic reader, the dataset fill and the schema
// generator read nothing else.

enum TLocalDisplay : std::uint8_t { ldGrid, ldLookup, ldComboBox };

// A set of TLocalDisplay kept in one byte: bit n stands for the element of ordinal n.
class TLocalDisplayColumn {
public:
    constexpr TLocalDisplayColumn() = default;
    // Sets one bit per listed place, so {ldGrid, ldComboBox} gives bits 0 and 2, a byte of 5; a
    // place listed twice sets the same bit again and changes nothing.
    constexpr TLocalDisplayColumn(std::initializer_list<TLocalDisplay> places) {
        for (TLocalDisplay place : places)
            m_bits = static_cast<std::uint8_t>(m_bits | (1u << place));
    }
    // Takes the byte as it is, including bits above the three enumerators, which Contains still
    // reports for ordinals up to 7.
    static constexpr TLocalDisplayColumn FromBits(std::uint8_t bits) {
        TLocalDisplayColumn set;
        set.m_bits = bits;
        return set;
    }

    // Ordinals below 0 or above 7 report false before any shift happens, so any int can be passed.
    constexpr bool Contains(int ordinal) const { return ordinal >= 0 && ordinal < 8 && (m_bits >> ordinal) & 1u; }
    constexpr std::uint8_t Bits() const { return m_bits; }
    // Two sets are equal exactly when their bytes are equal.
    constexpr bool operator==(const TLocalDisplayColumn&) const = default;

private:
    // Zero is the empty set, the same value as ldNone.
    std::uint8_t m_bits = 0;
};

// The two display sets that most columns use.
inline constexpr TLocalDisplayColumn ldAll{ldGrid, ldLookup, ldComboBox};
inline constexpr TLocalDisplayColumn ldNone{};

enum TStrategy { sAuto, sIdentity, sSequence, sTable };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TFieldType { ftUnknown, ftString };

// Polymorphic root of every attribute; Copy hands the caller a new object that it owns, with the
// dynamic type of the original.
class TCustomAttribute {
public:
    virtual ~TCustomAttribute() = default;
    virtual std::unique_ptr<TCustomAttribute> Copy() const = 0;
};

// CRTP helper so that every attribute can be copied into a descriptor.
template <class Derived, class Base = TCustomAttribute>
class TAttribute : public Base {
public:
    using Base::Base;
    // Derived is the most derived class, so a TColumnDisplay copied through a TColumn pointer
    // keeps its display fields, unlike TColumn::Clone.
    std::unique_ptr<TCustomAttribute> Copy() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

// Carries no data; only its type is meaningful.
class TEntity final : public TAttribute<TEntity> {};

class TTable final : public TAttribute<TTable> {
public:
    explicit TTable(QString pName) : FName(std::move(pName)) {}
    // The two-argument form takes name then schema and leaves the catalog empty, while the
    // three-argument form puts the catalog between them.
    TTable(QString pName, QString pSchema) : FName(std::move(pName)), FSchema(std::move(pSchema)) {}
    TTable(QString pName, QString pCatalog, QString pSchema)
        : FName(std::move(pName)), FCatalog(std::move(pCatalog)), FSchema(std::move(pSchema)) {}

    const QString& Name() const { return FName; }
    const QString& Catalog() const { return FCatalog; }
    const QString& Schema() const { return FSchema; }
    void SetName(const QString& value) { FName = value; }
    void SetCatalog(const QString& value) { FCatalog = value; }
    void SetSchema(const QString& value) { FSchema = value; }

private:
    QString FName;
    QString FCatalog;
    QString FSchema;
};

class TGeneratedValue final : public TAttribute<TGeneratedValue> {
public:
    // The generator name stays empty unless the second constructor is used.
    explicit TGeneratedValue(TStrategy pStrategy) : FStrategy(pStrategy) {}
    TGeneratedValue(TStrategy pStrategy, QString pGenerator)
        : FStrategy(pStrategy), FGenerator(std::move(pGenerator)) {}

    TStrategy Strategy() const { return FStrategy; }
    const QString& Generator() const { return FGenerator; }
    void SetStrategy(TStrategy value) { FStrategy = value; }
    void SetGenerator(const QString& value) { FGenerator = value; }

private:
    TStrategy FStrategy = sAuto;
    QString FGenerator;
};

// Display-place tests shared by TId and TColumn.
class TLocalDisplayHolder {
public:
    TLocalDisplayColumn LocalDisplay() const { return FLocalDisplay; }
    void SetLocalDisplay(TLocalDisplayColumn value) { FLocalDisplay = value; }

    bool LocalDisplayIs(TLocalDisplay pLocalDisplay) const { return FLocalDisplay.Contains(pLocalDisplay); }
    // True when the two sets share at least one place, found by testing all eight ordinals; for
    // example a holder with {ldGrid} against {ldLookup, ldGrid} matches on ordinal 0, and an empty
    // argument always gives false.
    bool LocalDisplayContainsOneTheseItems(TLocalDisplayColumn pLocalDisplay) const {
        for (int ordinal = 0; ordinal < 8; ++ordinal) {
            if (pLocalDisplay.Contains(ordinal) && FLocalDisplay.Contains(ordinal))
                return true;
        }
        return false;
    }

protected:
    // Protected, so only TId and TColumn build a holder; the default one starts with no places.
    TLocalDisplayHolder() = default;
    explicit TLocalDisplayHolder(TLocalDisplayColumn places) : FLocalDisplay(places) {}

private:
    TLocalDisplayColumn FLocalDisplay;
};

// Inherits from both bases, so Copy copy-constructs the name field and the display set together.
class TId final : public TAttribute<TId>, public TLocalDisplayHolder {
public:
    explicit TId(QString pNameField) : FNameField(std::move(pNameField)) {}
    TId(QString pNameField, TLocalDisplayColumn pLocalDisplay)
        : TLocalDisplayHolder(pLocalDisplay), FNameField(std::move(pNameField)) {}

    const QString& NameField() const { return FNameField; }
    void SetNameField(const QString& value) { FNameField = value; }

private:
    QString FNameField;
};

// Not final, because TColumnDisplay derives from it through TAttribute.
class TColumn : public TAttribute<TColumn>, public TLocalDisplayHolder {
public:
    // This form leaves the length at 0.
    TColumn(QString pName, QString pCaption, TLocalDisplayColumn pLocalDisplay, bool pTransiente)
        : TLocalDisplayHolder(pLocalDisplay), FName(std::move(pName)), FCaption(std::move(pCaption)),
          FTransiente(pTransiente) {}
    TColumn(QString pName, QString pCaption, int pLength, TLocalDisplayColumn pLocalDisplay, bool pTransiente)
        : TLocalDisplayHolder(pLocalDisplay), FName(std::move(pName)), FCaption(std::move(pCaption)), FLength(pLength),
          FTransiente(pTransiente) {}

    const QString& Name() const { return FName; }
    const QString& Caption() const { return FCaption; }
    int Length() const { return FLength; }
    bool Transiente() const { return FTransiente; }
    void SetName(const QString& value) { FName = value; }
    void SetCaption(const QString& value) { FCaption = value; }
    void SetLength(int value) { FLength = value; }
    void SetTransiente(bool value) { FTransiente = value; }

    // A plain column with the same name, caption, width, places and transient
    // flag; display columns lose their display fields. Owned by the caller.
    std::unique_ptr<TColumn> Clone() const {
        return std::make_unique<TColumn>(FName, FCaption, FLength, LocalDisplay(), FTransiente);
    }

private:
    QString FName;
    QString FCaption;
    int FLength = 0;
    bool FTransiente = false;
};

// A column shown from an associated object: Name is "TABLE.COLUMN" and
// QualifiedName names the VO class that supplies it.
class TColumnDisplay final : public TAttribute<TColumnDisplay, TColumn> {
public:
    // The first five arguments reach TColumn's constructor through the constructors that
    // TAttribute inherits from its base.
    TColumnDisplay(QString pName, QString pCaption, int pLength, TLocalDisplayColumn pLocalDisplay,
                   TFieldType pFieldDisplayType, QString pQualifiedName, bool pTransiente)
        : TAttribute(std::move(pName), std::move(pCaption), pLength, pLocalDisplay, pTransiente),
          FFieldDisplayType(pFieldDisplayType), FQualifiedName(std::move(pQualifiedName)) {}

    TFieldType FieldDisplayType() const { return FFieldDisplayType; }
    const QString& QualifiedName() const { return FQualifiedName; }
    void SetFieldDisplayType(TFieldType value) { FFieldDisplayType = value; }
    void SetQualifiedName(const QString& value) { FQualifiedName = value; }

private:
    TFieldType FFieldDisplayType = ftUnknown;
    QString FQualifiedName;
};

// Not final, because TManyValuedAssociation derives from it; both constructors take the foreign
// column first and the local column second.
class TAssociation : public TAttribute<TAssociation> {
public:
    TAssociation(QString pForeingColumn, QString pLocalColumn)
        : FForeingColumn(std::move(pForeingColumn)), FLocalColumn(std::move(pLocalColumn)) {}

    const QString& ForeingColumn() const { return FForeingColumn; }
    const QString& LocalColumn() const { return FLocalColumn; }
    void SetForeingColumn(const QString& value) { FForeingColumn = value; }
    void SetLocalColumn(const QString& value) { FLocalColumn = value; }

private:
    QString FForeingColumn;
    QString FLocalColumn;
};

// Reuses the two-column constructor unchanged; only the type distinguishes it from a single
// association.
class TManyValuedAssociation final : public TAttribute<TManyValuedAssociation, TAssociation> {
public:
    using TAttribute::TAttribute;
};

class TFormatter final : public TAttribute<TFormatter> {
public:
    explicit TFormatter(QString pFormatter) : FFormatter(std::move(pFormatter)) {}
    // A formatter built from an alignment alone has an empty format string, and one built from a
    // string alone is left-justified.
    explicit TFormatter(TAlignment pAlignment) : FAlignment(pAlignment) {}
    TFormatter(QString pFormatter, TAlignment pAlignment) : FFormatter(std::move(pFormatter)), FAlignment(pAlignment) {}

    const QString& Formatter() const { return FFormatter; }
    TAlignment Alignment() const { return FAlignment; }
    void SetFormatter(const QString& value) { FFormatter = value; }
    void SetAlignment(TAlignment value) { FAlignment = value; }

private:
    QString FFormatter;
    TAlignment FAlignment = taLeftJustify;
};

// The display formats that many columns share.
inline TFormatter CodeFormat() {
    // Each factory returns a fresh value, so a caller may change its copy without affecting other
    // columns.
    return TFormatter(QStringLiteral("000000"), taCenter);
}
inline TFormatter AmountFormat() {
    return TFormatter(QStringLiteral("###,###,##0.00"), taRightJustify);
}
inline TFormatter CnpjFormat() {
    return TFormatter(QStringLiteral("##.###.###/####-##;0;_"), taLeftJustify);
}
inline TFormatter CpfFormat() {
    return TFormatter(QStringLiteral("###.###.###-##;0;_"), taLeftJustify);
}
inline TFormatter CepFormat() {
    return TFormatter(QStringLiteral("##.###-####;0;_"), taLeftJustify);
}
inline TFormatter PhoneFormat() {
    return TFormatter(QStringLiteral("(##)####-####;0;_"), taLeftJustify);
}
