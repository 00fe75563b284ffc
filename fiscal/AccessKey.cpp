/*
 * Builds, checks and takes apart the 44-digit access key, and draws the random cNF that goes into
 * it. Build43 checks each TAccessKeyFields value and joins them zero-padded into 43 digits.
 * CheckDigit supplies the 44th digit through Identifiers::Modulo11, IsValid recomputes it, and
 * Parse cuts a valid key back into fields at fixed offsets. RandomNumericCode and Build43 both go
 * through IsAcceptableNumericCode, so for the same invoice number a code the first draws is one
 * the second accepts.
 */
#include "fiscal/AccessKey.h"

#include <QRandomGenerator>

#include "fiscal/FormatoFiscal.h"
#include "fiscal/Identifiers.h"
#include "util/QuorError.h"

namespace AccessKeyAux {

// Pads on the left only: Zeros(42, 9) gives "000000042". A value with more digits than pWidth
// comes back longer, so callers keep values inside their width.
QString Zeros(qint64 pValue, int pWidth) {
    return QString::number(pValue).rightJustified(pWidth, QLatin1Char('0'));
}

// Only ASCII 0 to 9 count, so other Unicode digits are refused. Empty text is refused too.
bool AllDigits(const QString& pText) {
    for (const QChar c : pText)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !pText.isEmpty();
}

// 00000000, 11111111, ..., 12345678, 23456789, 34567890, ..., 87654321, 98765432, ...
bool IsTrivialRun(const QString& pCode) {
    // Each flag survives only if every adjacent pair fits it. The modulo wraps, so "89012345" is a
    // run up because (9 + 1) % 10 is 0, and "21098765" is a run down because (0 + 9) % 10 is 9.
    bool same = true, up = true, down = true;
    for (qsizetype i = 1; i < pCode.size(); ++i) {
        const int previous = pCode[i - 1].digitValue();
        const int digit = pCode[i].digitValue();
        same = same && digit == previous;
        up = up && digit == (previous + 1) % 10;
        down = down && digit == (previous + 9) % 10;
    }
    return same || up || down;
}

}  // namespace AccessKeyAux

namespace AccessKey {

using namespace AccessKeyAux;

QString Build43(const TAccessKeyFields& f) {
    const QString cnpj = FormatoFiscal::Digitos(f.Cnpj);
    if (f.Uf < 11 || f.Uf > 53)
        throw EQuorError(QStringLiteral("Chave de acesso: código de UF %1 inválido").arg(f.Uf));
    if (!f.Emission.isValid())
        throw EQuorError(QStringLiteral("Chave de acesso: sem a data de emissão"));
    // The trimmed input must already equal its digits, so a CNPJ given with punctuation is refused
    // rather than silently stripped.
    if (cnpj.size() != 14 || cnpj != f.Cnpj.trimmed())
        throw EQuorError(QStringLiteral("Chave de acesso: o CNPJ do emitente \"%1\" não tem 14 dígitos").arg(f.Cnpj));
    if (f.Model != 55 && f.Model != 65)
        throw EQuorError(QStringLiteral("Chave de acesso: modelo %1 inválido").arg(f.Model));
    if (f.Series < 0 || f.Series > 999)
        throw EQuorError(QStringLiteral("Chave de acesso: série %1 fora de 0 a 999").arg(f.Series));
    if (f.Number < 1 || f.Number > 999999999)
        throw EQuorError(QStringLiteral("Chave de acesso: número %1 fora de 1 a 999999999").arg(f.Number));
    if (f.EmissionType < 1 || f.EmissionType > 9)
        throw EQuorError(QStringLiteral("Chave de acesso: tipo de emissão %1 inválido").arg(f.EmissionType));
    if (!IsAcceptableNumericCode(f.NumericCode, f.Number))
        throw EQuorError(QStringLiteral("Rejeição 897: o código numérico (cNF) \"%1\" deve ter 8 dígitos aleatórios, "
                                        "diferentes do número da nota e sem sequência trivial")
                             .arg(f.NumericCode));
    // Widths 2 + 4 + 14 + 2 + 3 + 9 + 1 + 8 make the 43 digits. The emission date contributes only
    // two-digit year and month, and tpEmis is a single digit because of the range check above.
    return Zeros(f.Uf, 2) + f.Emission.toString(QStringLiteral("yyMM")) + cnpj + Zeros(f.Model, 2) +
           Zeros(f.Series, 3) + Zeros(f.Number, 9) + QString::number(f.EmissionType) + f.NumericCode;
}

int CheckDigit(const QString& pFirst43) {
    return Identifiers::Modulo11(pFirst43, 9);
}

// The length test comes first, so left(43) and the index 43 are always in range when reached.
bool IsValid(const QString& pKey) {
    return pKey.size() == 44 && AllDigits(pKey) && CheckDigit(pKey.left(43)) == pKey[43].digitValue();
}

TAccessKeyFields Parse(const QString& pKey) {
    if (!IsValid(pKey))
        throw EQuorError(
            QStringLiteral("A chave de acesso \"%1\" não tem 44 dígitos com o dígito verificador certo").arg(pKey));
    TAccessKeyFields f;
    f.Uf = pKey.mid(0, 2).toInt();
    // The key holds no day, so the date is set to the 1st of that month, and the year is read as
    // 2000 plus the two digits.
    f.Emission = QDate(2000 + pKey.mid(2, 2).toInt(), pKey.mid(4, 2).toInt(), 1);
    f.Cnpj = pKey.mid(6, 14);
    f.Model = pKey.mid(20, 2).toInt();
    f.Series = pKey.mid(22, 3).toInt();
    f.Number = pKey.mid(25, 9).toInt();
    f.EmissionType = pKey.mid(34, 1).toInt();
    f.NumericCode = pKey.mid(35, 8);
    return f;
}

QString RandomNumericCode(int pNumber) {
    for (;;) {
        // bounded(100000000) yields 0 to 99999999, padded to 8 digits. The loop draws again until
        // IsAcceptableNumericCode agrees; for invoice 42, "00000042" is one of the few values
        // thrown back.
        const QString code = Zeros(QRandomGenerator::system()->bounded(100000000), 8);
        if (IsAcceptableNumericCode(code, pNumber))
            return code;
    }
}

bool IsAcceptableNumericCode(const QString& pCode, int pNumber) {
    // The shape is checked before the numeric comparison, so toLongLong only ever sees eight ASCII
    // digits.
    if (pCode.size() != 8 || !AllDigits(pCode))
        return false;
    // The authority compares the code with nNF as numbers: 00000042 is invoice 42.
    if (pCode.toLongLong() == pNumber)
        return false;
    return !IsTrivialRun(pCode);
}

}  // namespace AccessKey
