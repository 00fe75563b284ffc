/*
 * Checks how TillEntry::Parse reads a cashier's typed or scanned text as an empty line, a product
 * code, a quantity multiplier with or without a code, a scale label, or an invalid entry carrying
 * an error message. A parameterised suite parses each case's text under its own scale-label
 * settings and compares kind, code, quantity, scale code and label value. A separate test checks
 * ParseQuantity alone, where a negative result marks rejected text.
 */
#include <gtest/gtest.h>

#include "sale/TillEntry.h"

namespace {

using TillEntry::TEntry;
using TillEntry::TScaleLabels;

// One table row: the text to parse, the scale-label setup to parse it under, and every expected
// field; nome also becomes the generated test's name.
struct TCasoEntrada {
    const char* nome;
    const char* texto;
    TScaleLabels::TValue etiqueta;
    int digitosCodigo;
    TEntry::TKind tipo;
    const char* codigo;
    const char* quantidade;  // thousandths as text, "0" for none
    int codigoBalanca;
    qint64 valorEtiqueta;
};

class TEntrada : public ::testing::TestWithParam<TCasoEntrada> {};

TEST_P(TEntrada, IsReadAsTheCashierMeantIt) {
    const TCasoEntrada& caso = GetParam();
    // The label settings are built fresh per case, so one case's Value or CodeDigits never leaks
    // into the next.
    TScaleLabels etiquetas;
    etiquetas.Value = caso.etiqueta;
    etiquetas.CodeDigits = caso.digitosCodigo;
    const TEntry entrada = TillEntry::Parse(QString::fromUtf8(caso.texto), etiquetas);
    // Stops the case on a wrong kind and prints Parse's error text, which shows why a valid entry
    // was rejected.
    ASSERT_EQ(entrada.Kind, caso.tipo) << qPrintable(entrada.Error);
    // An invalid entry only has to carry some error message; its other fields are not compared.
    if (caso.tipo == TEntry::TKind::Invalid) {
        EXPECT_FALSE(entrada.Error.isEmpty());
        return;
    }
    EXPECT_EQ(entrada.Code, QString::fromUtf8(caso.codigo));
    // Quantity is compared in whole thousandths, rounded half up, so a stored 0.35 that is really
    // 349.9999 thousandths still gives 350 and not 349.
    EXPECT_EQ(static_cast<qint64>(entrada.Quantity * 1000 + 0.5L), QString::fromUtf8(caso.quantidade).toLongLong());
    EXPECT_EQ(entrada.ScaleCode, caso.codigoBalanca);
    EXPECT_EQ(entrada.LabelValue, caso.valorEtiqueta);
}

// With kSem no scale labels are set, so label-shaped digits are read as an ordinary code.
constexpr auto kSem = TScaleLabels::TValue::None;
constexpr auto kPreco = TScaleLabels::TValue::Price;
constexpr auto kPeso = TScaleLabels::TValue::Weight;
using K = TEntry::TKind;

// The final lambda names each test after its case's nome, so every nome in the table must be
// unique and usable as a test name.
INSTANTIATE_TEST_SUITE_P(
    Casos, TEntrada,
    ::testing::Values(
        TCasoEntrada{"Vazio", "  ", kSem, 5, K::Empty, "", "0", 0, 0},
        TCasoEntrada{"Gtin", "7891002000013", kSem, 5, K::Code, "7891002000013", "0", 0, 0},
        TCasoEntrada{"CodigoDaLoja", "000002", kSem, 5, K::Code, "000002", "0", 0, 0},
        TCasoEntrada{"Multiplicador", "3*7891002000013", kSem, 5, K::Code, "7891002000013", "3000", 0, 0},
        TCasoEntrada{"MultiplicadorComEspacos", " 3 * 7891002000013 ", kSem, 5, K::Code, "7891002000013", "3000", 0, 0},
        TCasoEntrada{"PesoComVirgula", "0,350*7891002000013", kSem, 5, K::Code, "7891002000013", "350", 0, 0},
        TCasoEntrada{"PesoComPonto", "1.5*7891002000013", kSem, 5, K::Code, "7891002000013", "1500", 0, 0},
        TCasoEntrada{"SoOMultiplicador", "12*", kSem, 5, K::Multiplier, "", "12000", 0, 0},
        TCasoEntrada{"MultiplicadorZero", "0*7891002000013", kSem, 5, K::Invalid, "", "0", 0, 0},
        TCasoEntrada{"QuatroCasas", "0,3501*7891002000013", kSem, 5, K::Invalid, "", "0", 0, 0},
        TCasoEntrada{"AcimaDoMaximo", "10000*7891002000013", kSem, 5, K::Invalid, "", "0", 0, 0},
        TCasoEntrada{"NaoENumero", "x*7891002000013", kSem, 5, K::Invalid, "", "0", 0, 0},
        TCasoEntrada{"CodigoComAspas", "78910'; DROP", kSem, 5, K::Invalid, "", "0", 0, 0},
        // 2 00017 0 00350 and its check digit: code 17, 350 g (or R$ 3,50).
        TCasoEntrada{"EtiquetaDePeso", "2000170003502", kPeso, 5, K::ScaleLabel, "2000170003502", "0", 17, 350},
        TCasoEntrada{"EtiquetaDePreco", "2000170003502", kPreco, 5, K::ScaleLabel, "2000170003502", "0", 17, 350},
        // 2 0017 00 01234 with four digits of code.
        TCasoEntrada{"EtiquetaCodigoDeQuatro", "2001700012346", kPreco, 4, K::ScaleLabel, "2001700012346", "0", 17,
                     1234},
        // 2 000019 01234: six digits of code.
        TCasoEntrada{"EtiquetaCodigoDeSeis", "2000019012344", kPreco, 6, K::ScaleLabel, "2000019012344", "0", 19, 1234},
        // Without labels set, the same digits are an ordinary code.
        TCasoEntrada{"EtiquetaSemBalanca", "2000170003502", kSem, 5, K::Code, "2000170003502", "0", 0, 0},
        // A wrong check digit is no label: looked up as a code, it will match nothing.
        TCasoEntrada{"EtiquetaComDigitoErrado", "2000170003503", kPeso, 5, K::Code, "2000170003503", "0", 0, 0},
        TCasoEntrada{"EtiquetaComQuantidade", "2*2000170003502", kPeso, 5, K::Invalid, "", "0", 0, 0},
        TCasoEntrada{"EtiquetaSemValor", "2000170000006", kPeso, 5, K::Invalid, "", "0", 0, 0}),
    [](const auto& info) { return std::string(info.param.nome); });

// Comma and dot both work as the decimal point; each rejected text, including zero, a negative,
// four decimals, exponent notation and 10000, gives a negative result.
TEST(TQuantidade, IsReadInThousandthsWhateverTheDecimalPoint) {
    EXPECT_EQ(TillEntry::ParseQuantity(QStringLiteral("0,350")) * 1000, 350);
    EXPECT_EQ(TillEntry::ParseQuantity(QStringLiteral("2")), 2);
    EXPECT_EQ(TillEntry::ParseQuantity(QStringLiteral("1.25")) * 1000, 1250);
    for (const char* errada : {"", "0", "-1", "1,2345", "abc", "1e3", "10000"})
        EXPECT_LT(TillEntry::ParseQuantity(QString::fromLatin1(errada)), 0) << errada;
}

}  // namespace
