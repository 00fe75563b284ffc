/*
 * Turns the current row of a TDBXReader into the properties of a value object in two steps.
 * Converter reads one column, by the data kind the reader reports, into a tagged TValor. Atribuir
 * then writes that value into the target property by the property's own kind, and throws
 * EQuorError through ErroConversao when text or a number does not fit. FillFromDBXReader finds its
 * targets through the reader's Alvos by column name, while FillFromColumns takes targets already
 * worked out by TargetsOf. Both skip columns that have no target or whose value is Nenhum, which
 * leaves the property as it was. The GenericVO functions create objects through the class's Create
 * hook and look up column metadata by name.
 */
#include "persistence/GenericVO.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "util/Biblioteca.h"
#include "util/QuorError.h"

namespace {

// A column value after the conversion by data kind.
struct TValor {
    // Nenhum means "assign nothing"; any other tag says which one field below holds the value. The
    // field real carries both plain numbers and date-times, as a day count.
    enum Tipo { Nenhum, Texto, Booleano, Inteiro, Real, DataHora, Variante } tipo = Nenhum;
    QString texto;
    bool booleano = false;
    qint64 inteiro = 0;
    long double real = 0;
    QVariant variante;
};

// Null is handled per kind. A null text column becomes an empty QString tagged Texto, so it
// overwrites the property with empty text. A null integer or real column stays Nenhum and leaves
// the property untouched.
TValor Converter(TDBXReader& reader, int coluna) {
    TValor v;
    switch (reader.ColumnType(coluna)) {
    case TDBXDataType::AnsiString:
    case TDBXDataType::Blob:
    case TDBXDataType::WideString:
        v.tipo = TValor::Texto;
        v.texto = reader.IsNull(coluna) ? QString() : reader.AsString(coluna);
        break;
    case TDBXDataType::Date:
    case TDBXDataType::DateTime:
    case TDBXDataType::TimeStamp: {
        const TDateTime dataHora = reader.AsDateTime(coluna);
        // A day count of zero or less keeps the tag Nenhum, so the property keeps the date its
        // constructor gave it.
        if (dataHora > 0) {
            v.tipo = TValor::DataHora;
            v.real = dataHora;
        }
        break;
    }
    case TDBXDataType::Boolean:
        v.tipo = TValor::Booleano;
        // There is no IsNull test here, so whatever toBool yields for the column is assigned.
        v.booleano = reader.Value(coluna).toBool();
        break;
    case TDBXDataType::Int32:
    case TDBXDataType::Int64:
        if (!reader.IsNull(coluna)) {
            v.tipo = TValor::Inteiro;
            v.inteiro = reader.AsInt64(coluna);
        }
        break;
    case TDBXDataType::Double:
    case TDBXDataType::Bcd:
    case TDBXDataType::Currency:
        if (!reader.IsNull(coluna)) {
            v.tipo = TValor::Real;
            v.real = reader.AsExtended(coluna);
        }
        break;
    case TDBXDataType::Bytes:
    case TDBXDataType::BinaryBlob:
    case TDBXDataType::Variant:
        v.tipo = TValor::Variante;
        v.variante = reader.Value(coluna);
        break;
    case TDBXDataType::Time: {
        // The value is milliseconds since midnight, e.g. 01:00:00 gives 3600000. Midnight itself
        // (0) counts as no value.
        const int ms = reader.AsTimeMs(coluna);
        if (ms > 0) {
            v.tipo = TValor::Inteiro;
            v.inteiro = ms;
        }
        break;
    }
    default:
        break;
    }
    return v;
}

[[noreturn]] void ErroConversao(const QString& valor, const TProperty& p) {
    throw EQuorError(QStringLiteral("Não foi possível converter '%1' para a propriedade %2").arg(valor, p.Name));
}

// Surrounding spaces are trimmed first. Text such as "12.5" or "" fails toInt and throws instead
// of truncating.
int TextoParaInteiro(const QString& texto, const TProperty& p) {
    bool ok = false;
    const int numero = texto.trimmed().toInt(&ok);
    if (!ok)
        ErroConversao(texto, p);
    return numero;
}

// The whole trimmed text must be consumed by strtold. For "1,5" parsing stops at the comma, fim is
// not at the terminator, and the call throws; empty text throws as well.
long double TextoParaReal(const QString& texto, const TProperty& p) {
    const QByteArray bytes = texto.trimmed().toLatin1();
    char* fim = nullptr;
    const long double numero = std::strtold(bytes.constData(), &fim);
    if (bytes.isEmpty() || (fim && *fim != '\0'))
        ErroConversao(texto, p);
    return numero;
}

int RealParaInteiro(long double numero, const TProperty& p) {
    // nearbyintl rounds in the current rounding mode, by default to nearest with ties to even: 2.5
    // gives 2 and 3.7 gives 4. The range test is written negated so that NaN, which fails both
    // comparisons, also throws.
    const long double arredondado = std::nearbyintl(numero);
    if (!(arredondado >= std::numeric_limits<int>::min() && arredondado <= std::numeric_limits<int>::max()))
        ErroConversao(FloatToStrGeral(numero, QLatin1Char('.')), p);
    return static_cast<int>(arredondado);
}

// Child and List properties never take a column value, and a Nenhum value leaves any kind of
// property as it is.
void Atribuir(TVO& objeto, const TProperty& p, const TValor& v) {
    switch (p.Kind) {
    case TPropertyKind::Integer: {
        int& alvo = p.IntRef(objeto);
        switch (v.tipo) {
        case TValor::Texto:
            alvo = TextoParaInteiro(v.texto, p);
            break;
        case TValor::Booleano:
            alvo = v.booleano ? 1 : 0;
            break;
        case TValor::Inteiro:
            // A 64-bit value outside the int range, e.g. 3000000000, throws instead of wrapping.
            if (v.inteiro < std::numeric_limits<int>::min() || v.inteiro > std::numeric_limits<int>::max())
                ErroConversao(QString::number(v.inteiro), p);
            alvo = static_cast<int>(v.inteiro);
            break;
        case TValor::Real:
        case TValor::DataHora:
            // A date-time put into an integer property becomes its rounded day count.
            alvo = RealParaInteiro(v.real, p);
            break;
        case TValor::Variante:
            alvo = TextoParaInteiro(v.variante.toString(), p);
            break;
        case TValor::Nenhum:
            break;
        }
        break;
    }
    case TPropertyKind::String: {
        QString& alvo = p.StringRef(objeto);
        switch (v.tipo) {
        case TValor::Texto:
            alvo = v.texto;
            break;
        case TValor::Booleano:
            // Booleans become the texts "True" and "False".
            alvo = v.booleano ? QStringLiteral("True") : QStringLiteral("False");
            break;
        case TValor::Inteiro:
            alvo = QString::number(v.inteiro);
            break;
        case TValor::Real:
            alvo = FloatToStrGeral(v.real);
            break;
        case TValor::DataHora:
            // The format has no milliseconds, so any fraction of a second is dropped from the
            // text.
            alvo = QDateTimeFromDateTime(static_cast<double>(v.real)).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
            break;
        case TValor::Variante:
            alvo = v.variante.toString();
            break;
        case TValor::Nenhum:
            break;
        }
        break;
    }
    case TPropertyKind::Extended: {
        long double& alvo = p.ExtendedRef(objeto);
        switch (v.tipo) {
        case TValor::Texto:
            alvo = TextoParaReal(v.texto, p);
            break;
        case TValor::Booleano:
            alvo = v.booleano ? 1 : 0;
            break;
        case TValor::Inteiro:
            alvo = static_cast<long double>(v.inteiro);
            break;
        case TValor::Real:
        case TValor::DataHora:
            alvo = v.real;
            break;
        case TValor::Variante:
            alvo = TextoParaReal(v.variante.toString(), p);
            break;
        case TValor::Nenhum:
            break;
        }
        break;
    }
    case TPropertyKind::DateTime: {
        TDateTime& alvo = p.DateTimeRef(objeto);
        switch (v.tipo) {
        case TValor::Texto:
        case TValor::Variante: {
            // Text and variant values both go through ParseSqlDateTime. Text that does not parse
            // throws, naming the text and the property.
            const QString texto = v.tipo == TValor::Texto ? v.texto : v.variante.toString();
            QDateTime dataHora;
            if (!ParseSqlDateTime(texto, &dataHora))
                ErroConversao(texto, p);
            alvo = DateTimeFromQDateTime(dataHora);
            break;
        }
        case TValor::Booleano:
            // Booleans and integers are taken directly as a day count.
            alvo = v.booleano ? 1 : 0;
            break;
        case TValor::Inteiro:
            alvo = static_cast<double>(v.inteiro);
            break;
        case TValor::Real:
        case TValor::DataHora:
            alvo = static_cast<double>(v.real);
            break;
        case TValor::Nenhum:
            break;
        }
        break;
    }
    case TPropertyKind::Child:
    case TPropertyKind::List:
        break;
    }
}

}  // namespace

TVO& FillFromDBXReader(TVO& pObjeto, TDBXReader& pReader, bool pMaiusculas) {
    // Alvos gives one entry per reader column, indexed by column number. Each entry is the target
    // property or nullptr. pMaiusculas selects the upper-cased name matching.
    const std::vector<const TProperty*>& alvos = pReader.Alvos(pObjeto.ClassInfo(), pMaiusculas);
    for (int coluna = 0; coluna < pReader.ColumnCount(); ++coluna) {
        const TProperty* alvo = alvos[static_cast<std::size_t>(coluna)];
        if (!alvo)
            continue;
        // Only columns with a target are converted, so unmapped columns are never read.
        const TValor valor = Converter(pReader, coluna);
        if (valor.tipo != TValor::Nenhum)
            Atribuir(pObjeto, *alvo, valor);
    }
    return pObjeto;
}

TVO& FillFromColumns(TVO& pObjeto, TDBXReader& pReader, std::span<const TProperty* const> pAlvos, int pPrimeira) {
    // Column pPrimeira + i feeds pAlvos[i], so the targets may start at any column of the row. A
    // nullptr entry skips its column.
    for (std::size_t i = 0; i < pAlvos.size(); ++i) {
        const TProperty* alvo = pAlvos[i];
        if (!alvo)
            continue;
        const TValor valor = Converter(pReader, pPrimeira + static_cast<int>(i));
        if (valor.tipo != TValor::Nenhum)
            Atribuir(pObjeto, *alvo, valor);
    }
    return pObjeto;
}

// Matching is exact and case-sensitive, by key name or column name, and the first property in
// declaration order wins. A name with no match gets nullptr, so positions stay aligned with
// pNomes.
std::vector<const TProperty*> TargetsOf(const TVOClass& pClasse, std::span<const QString> pNomes) {
    std::vector<const TProperty*> alvos;
    alvos.reserve(pNomes.size());
    for (const QString& nome : pNomes) {
        const TProperty* alvo = nullptr;
        for (const TProperty& p : pClasse.Properties) {
            if ((p.Id && p.Id->NameField() == nome) || (p.Column && p.Column->Name() == nome)) {
                alvo = &p;
                break;
            }
        }
        alvos.push_back(alvo);
    }
    return alvos;
}

TVO& FillFromDBXReader(TVO& pObjeto, TDBXReader& pReader) {
    // false: names are matched as the reader reports them, unlike FromDBXReader.
    return FillFromDBXReader(pObjeto, pReader, false);
}

namespace GenericVO {

std::unique_ptr<TVO> CreateObject(const TVOClass& pClasse) {
    // A class without a Create hook cannot be instantiated here; the error names the class.
    if (!pClasse.Create)
        throw EQuorError(QStringLiteral("A classe %1 não tem construtor.").arg(pClasse.QualifiedName));
    return pClasse.Create();
}

std::unique_ptr<TVO> FromDBXReader(const TVOClass& pClasse, TDBXReader& pReader) {
    std::unique_ptr<TVO> objeto = CreateObject(pClasse);
    // true: the upper-cased name matching is used.
    FillFromDBXReader(*objeto, pReader, true);
    return objeto;
}

std::unique_ptr<TColumn> GetColumn(const TVOClass& pClasse, const QString& pFieldName) {
    for (const TProperty& p : pClasse.Properties) {
        // Only TColumn attributes are searched, and the first match in declaration order wins. A
        // Clone is returned, so the caller owns it.
        for (const auto& atributo : p.Attributes) {
            if (auto coluna = dynamic_cast<const TColumn*>(atributo.get()); coluna && coluna->Name() == pFieldName)
                return coluna->Clone();
        }
    }
    return nullptr;
}

QString FieldCaption(const TVOClass& pClasse, const QString& pFieldName) {
    std::unique_ptr<TColumn> coluna = GetColumn(pClasse, pFieldName);
    // An unknown name gives an empty caption here and a length of 0 below.
    return coluna ? coluna->Caption() : QString();
}

int FieldLength(const TVOClass& pClasse, const QString& pFieldName) {
    std::unique_ptr<TColumn> coluna = GetColumn(pClasse, pFieldName);
    return coluna ? coluna->Length() : 0;
}

}  // namespace GenericVO
