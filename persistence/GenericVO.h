#pragma once

#include <QString>
#include <memory>
#include <span>
#include <vector>

#include "model/VO.h"
#include "persistence/DBXReader.h"

// Turning the current row of a reader into a value object.
//
// Each column is converted by the data kind its reader reports:
//   text kinds (1, 3, 26)            the text; null reads as empty text, which is assigned
//   date (2)                         nothing when the day count is 0 or less, else the date-time
//   boolean (4)                      the boolean (no null test)
//   32-bit and 64-bit integers       nothing when null, else the integer
//   double, BCD, currency (7, 8, 25) nothing when null, else the number
//   bytes, blobs, variant (9, 33, 35) the variant
//   time (10)                        nothing when 0 or less, else milliseconds since midnight
//   date-time, timestamp (11, 24)    nothing when 0 or less, else the date-time
//   every other kind                 nothing
// and the value is then converted to the type of the target property; a value
// that does not convert (text into an integer property) throws EQuorError.
// "Nothing" leaves the property as the constructor made it.

// Fills pObjeto from the reader's current row, matching column names exactly
// as the reader reports them (FromDBXReader upper-cases them first).
TVO& FillFromDBXReader(TVO& pObjeto, TDBXReader& pReader);
TVO& FillFromDBXReader(TVO& pObjeto, TDBXReader& pReader, bool pMaiusculas);
// Fills pObjeto from the columns pPrimeira, pPrimeira + 1, ... of the current
// row, column pPrimeira + i going to pAlvos[i] (nullptr: no target). The
// targets are worked out once per statement, so a row costs no name lookup.
TVO& FillFromColumns(TVO& pObjeto, TDBXReader& pReader, std::span<const TProperty* const> pAlvos, int pPrimeira);
// The target of each name by the reader's matching rule (the first property,
// in declaration order, whose key or column has exactly that name).
std::vector<const TProperty*> TargetsOf(const TVOClass& pClasse, std::span<const QString> pNomes);

namespace GenericVO {
std::unique_ptr<TVO> CreateObject(const TVOClass& pClasse);
std::unique_ptr<TVO> FromDBXReader(const TVOClass& pClasse, TDBXReader& pReader);
// A copy of the column mapped to the name (keys are not searched), or nullptr.
std::unique_ptr<TColumn> GetColumn(const TVOClass& pClasse, const QString& pFieldName);
QString FieldCaption(const TVOClass& pClasse, const QString& pFieldName);
int FieldLength(const TVOClass& pClasse, const QString& pFieldName);
}  // namespace GenericVO

template <class T>
class TGenericVO {
public:
    // A new T through its own constructor, so its children and lists exist.
    static std::unique_ptr<T> CreateObject() { return Cast(GenericVO::CreateObject(T::StaticClassInfo())); }
    static std::unique_ptr<T> FromDBXReader(TDBXReader& pReader) {
        return Cast(GenericVO::FromDBXReader(T::StaticClassInfo(), pReader));
    }
    static std::unique_ptr<TColumn> GetColumn(const QString& pFieldName) {
        return GenericVO::GetColumn(T::StaticClassInfo(), pFieldName);
    }
    static QString FieldCaption(const QString& pFieldName) {
        return GenericVO::FieldCaption(T::StaticClassInfo(), pFieldName);
    }
    static int FieldLength(const QString& pFieldName) {
        return GenericVO::FieldLength(T::StaticClassInfo(), pFieldName);
    }

private:
    static std::unique_ptr<T> Cast(std::unique_ptr<TVO> objeto) {
        return std::unique_ptr<T>(static_cast<T*>(objeto.release()));
    }
};
