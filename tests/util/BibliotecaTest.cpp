/*
 * Tests the utility library: modulus-11 check digits, MD5 of text, general number formatting with
 * a chosen separator and for JSON, truncating and rounding decimals, splitting delimited text,
 * GUID text, and settings that are kept per thread. The fixture captures the thread's decimal
 * separator when it is built and puts it back in TearDown, since several tests change it. The
 * truncation and rounding tables run under both separators, so each case must give the same number
 * either way.
 */
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "util/Biblioteca.h"
#include "util/Constantes.h"
#include "util/FormatSettings.h"
#include "util/QuorError.h"

namespace {

// Restores the thread's decimal separator so that no test leaks its choice into the next.
class Biblioteca : public ::testing::Test {
protected:
    void TearDown() override { SetDecimalSeparator(m_separador); }

private:
    // Initialised when the fixture is constructed, before the test body changes anything.
    QChar m_separador = DecimalSeparator();
};

const QChar kSeparadores[] = {u',', u'.'};

// The expected digits fit a weighted sum with weights 2, 3, 4 and so on from the right. For "123",
// 6 + 6 + 4 = 16, 16 mod 11 = 5, and 11 - 5 = 6. Any character that is not an ASCII digit gives
// "X", and empty input gives "0".
TEST_F(Biblioteca, DigitoModulo11) {
    const struct {
        const char16_t* digitos;
        const char* esperado;
    } casos[] = {
        {u"123", "6"},
        {u"1", "9"},
        {u"", "0"},
        {u"0", "0"},  // 11 - 0 = 11
        {u"6", "0"},  // 11 - 1 = 10
        {u"5206043300991100250655012000000780026730161", "5"},
        {u"3508059999909091027055001000000001518005127", "3"},
        {u"12 3", "X"},
        {u" 123", "X"},
        {u"12a3", "X"},
        {u"1.23", "X"},
        {u"-1", "X"},
        {u"1\u0663", "X"},  // a decimal digit, but not an ASCII one
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(QString::fromUtf16(caso.digitos).toStdString());
        EXPECT_EQ(DigitoModulo11(QString::fromUtf16(caso.digitos)), QString::fromLatin1(caso.esperado));
    }
}

TEST_F(Biblioteca, GeraHashMd5) {
    const struct {
        const char16_t* texto;
        const char* esperado;
    } casos[] = {
        {u"", "d41d8cd98f00b204e9800998ecf8427e"},
        {u"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {u"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {u"a\u00e7\u00e3o", "b4a84869c331443bcbbb49ff63dca3aa"},  // hashed as "a??o"
        {u"\U0001F600", "ea03fcb8c47822bce772cf6c07d0ebbb"},      // two UTF-16 units: "??"
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.esperado);
        EXPECT_EQ(GeraHashMd5(QString::fromUtf16(caso.texto)), QString::fromLatin1(caso.esperado));
    }
    // Shows the loss directly: two texts that differ only where a non-ASCII character stands hash
    // alike.
    EXPECT_EQ(GeraHashMd5(QStringLiteral("pre\u00e7o")), GeraHashMd5(QStringLiteral("pre?o")));
}

// Uses 15 significant digits, with no exponent from 1E-5 up to below 1E15 and "E" form outside
// that range, without a plus sign or leading zeros in the exponent. Negative zero prints as "0".
// The 1e4000 case needs a long double with a wider range than double.
TEST_F(Biblioteca, FormatoGeral) {
    const struct {
        long double valor;
        const char* esperado;
    } casos[] = {
        {1234.5L, "1234.5"},
        {0, "0"},
        {-0.0L, "0"},
        {0.1L, "0.1"},
        {-2.5L, "-2.5"},
        {100, "100"},
        {10.459L, "10.459"},
        {2.675L, "2.675"},  // just below 2.675 in binary, 2.675 at 15 digits
        {1.0L / 3, "0.333333333333333"},
        {2.0L / 3, "0.666666666666667"},
        {0.00001L, "0.00001"},
        {-0.000012345L, "-0.000012345"},
        {0.000001L, "1E-6"},
        {1.5e-7L, "1.5E-7"},
        {-1.5e-7L, "-1.5E-7"},
        {123456789012345.0L, "123456789012345"},
        {999999999999999.9L, "1E15"},  // rounds up to 16 integer digits
        {1234567890123456.0L, "1.23456789012346E15"},
        {1e20L, "1E20"},
        {1e-300L, "1E-300"},
        {1e4000L, "1E4000"},
        {std::numeric_limits<long double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<long double>::infinity(), "INF"},
        {-std::numeric_limits<long double>::infinity(), "-INF"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.esperado);
        EXPECT_EQ(FloatToStrGeral(caso.valor, u'.'), QString::fromLatin1(caso.esperado));
    }
}

// The separator may be any character, even a non-ASCII one. With no argument, the thread's current
// separator is used.
TEST_F(Biblioteca, FormatoGeralUsaOSeparadorPedido) {
    EXPECT_EQ(FloatToStrGeral(1234.5L, u','), QStringLiteral("1234,5"));
    EXPECT_EQ(FloatToStrGeral(-1.5e-7L, u','), QStringLiteral("-1,5E-7"));
    EXPECT_EQ(FloatToStrGeral(0.25L, u'\u066b'), QStringLiteral("0\u066b25"));

    SetDecimalSeparator(u',');
    EXPECT_EQ(FloatToStrGeral(0.5L), QStringLiteral("0,5"));
    SetDecimalSeparator(u'.');
    EXPECT_EQ(FloatToStrGeral(0.5L), QStringLiteral("0.5"));
}

TEST_F(Biblioteca, FormatoGeralParaJson) {
    const struct {
        double valor;
        const char* esperado;
    } casos[] = {
        // clang-format off
        {1234.5, "1234.5"},
        {0, "0"},
        {0.1, "0.1"},
        {1e20, "1E20"},
        {1.5e-7, "1.5E-7"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"}, // 0.30000000000000004 at 17 digits
        {1e308, "1E308"},
        {5e-324, "4.94065645841247E-324"}, // the smallest subnormal
        // clang-format on
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.esperado);
        std::string texto = "[";
        AppendFloatGeral(texto, caso.valor);
        EXPECT_EQ(texto, std::string("[") + caso.esperado);
    }
    // The JSON text never follows the separator in force.
    SetDecimalSeparator(u',');
    std::string texto;
    AppendFloatGeral(texto, 0.5);
    EXPECT_EQ(texto, "0.5");
}

// The number is rounded to 15 significant digits before the cut. With negative casas the kept
// length shrinks further: "123.45" keeps 3 + 1 - 1 = 3 characters for -1, giving 123, and 2 for
// -2, giving 12. The last case ends in 60 because digits past the fifteenth are gone before the
// cut.
TEST_F(Biblioteca, TruncaDecimais) {
    const struct {
        int casas;
        long double valor;
        long double esperado;
    } casos[] = {
        {2, 10.459L, 10.45L},
        {2, -1.239L, -1.23L},
        {2, 7, 7},
        {2, 2.675L, 2.67L},
        {2, 1.15L, 1.15L},  // 1.15 * 100 in binary is just below 115
        {2, 0.29L, 0.29L},
        {0, 9.99L, 9},
        {0, -9.99L, -9},
        {3, 1.0005L, 1},
        {4, 1.23456789L, 1.2345L},
        {2, 0.999999999999999999L, 1},  // rounded to 15 digits before the cut
        {-1, 123.45L, 123},             // the cut drops the point itself
        {-2, 123.45L, 12},              // and then reaches into the integer digits
        {2, 1.5e-7L, 0},
        {7, 1.5e-7L, 1e-7L},
        {8, -1.5e-7L, -1.5e-7L},
        {2, 1e20L, 1e20L},
        {2, 1234567890123456.7L, 1234567890123460.0L},
    };
    for (const QChar separador : kSeparadores) {
        SetDecimalSeparator(separador);
        for (const auto& caso : casos) {
            SCOPED_TRACE(FloatToStrGeral(caso.valor, u'.').toStdString() + " casas " + std::to_string(caso.casas) +
                         " separador " + QString(separador).toStdString());
            EXPECT_EQ(TruncaDecimais(caso.casas, caso.valor), caso.esperado);
        }
    }
}

TEST_F(Biblioteca, TruncaDecimaisSemNumeroNoCorte) {
    // "10.5" cut to 2 + 1 - 3 = 0 characters leaves nothing to read back.
    EXPECT_THROW(TruncaDecimais(-3, 10.5L), EQuorError);
    // NaN passes through as NaN rather than throwing.
    EXPECT_TRUE(std::isnan(TruncaDecimais(2, std::numeric_limits<long double>::quiet_NaN())));
}

// Only the exact mode "A" rounds, half away from zero. Any other mode (lower case, empty, trailing
// space, "T") truncates. With -1 places, 1255 rounds to 1260. The 1e-15 tolerance absorbs binary
// representation of the expected values.
TEST_F(Biblioteca, ArredondaOuTrunca) {
    const struct {
        const char16_t* modo;
        int casas;
        long double valor;
        long double esperado;
    } casos[] = {
        // clang-format off
        {u"A", 2, 0.125L, 0.13L}, // exactly half
        {u"A", 2, -0.125L, -0.13L},
        {u"A", 2, 1.005L, 1.01L}, // 1.00499... in double precision, which would give 1.00
        {u"A", 2, 2.675L, 2.68L},
        {u"A", 2, 0.124L, 0.12L},
        {u"A", 2, -0.124L, -0.12L},
        {u"A", 0, 2.5L, 3},
        {u"A", 0, -2.5L, -3},
        {u"A", 3, 1.0005L, 1.001L},
        {u"A", -1, 1255, 1260},
        {u"a", 2, 0.125L, 0.12L},
        {u"T", 2, 2.675L, 2.67L},
        {u"", 2, -0.125L, -0.12L},
        {u"A ", 2, 0.125L, 0.12L}, // only "A" itself rounds
        // clang-format on
    };
    for (QChar separador : kSeparadores) {
        SetDecimalSeparator(separador);
        for (const auto& caso : casos) {
            SCOPED_TRACE(QString::fromUtf16(caso.modo).toStdString() + " " + std::to_string(caso.casas) + " " +
                         FloatToStrGeral(caso.valor, u'.').toStdString());
            EXPECT_NEAR(ArredondaOuTrunca(QString::fromUtf16(caso.modo), caso.casas, caso.valor), caso.esperado,
                        1e-15L);
        }
    }
}

// The list starts with "anterior" to show that the call replaces its contents. Whitespace also
// separates items and is trimmed around them, and text of only whitespace yields no items. Inside
// quotes, a doubled quote is one literal quote, and an unclosed quote runs to the end.
TEST_F(Biblioteca, SeparaTextoDelimitado) {
    const struct {
        char16_t delimitador;
        const char16_t* texto;
        std::vector<const char16_t*> itens;
    } casos[] = {
        {u',', u"65,66,67", {u"65", u"66", u"67"}},
        {u',', u"1,2,", {u"1", u"2", u""}},
        {u',', u"a b,c", {u"a", u"b", u"c"}},
        {u'|', u"12|x", {u"12", u"x"}},
        {u'|', u"1,2|3", {u"1,2", u"3"}},
        {u',', u"", {}},
        {u',', u" \t\r\n", {}},
        {u',', u",", {u"", u""}},
        {u',', u"1,,2", {u"1", u"", u"2"}},
        {u',', u"  x ,\t y  ", {u"x", u"y"}},
        {u',', u"1,2, ", {u"1", u"2"}},  // the final delimiter is not the last character
        {u',', u"\"a \"\"b\"\",c\",d", {u"a \"b\",c", u"d"}},
        {u',', u"\"\",x", {u"", u"x"}},
        {u',', u"\"a\"b", {u"a", u"b"}},
        {u',', u"\"open, item", {u"open, item"}},
        {u',', u"p\u00e7o,\u00e1gua", {u"p\u00e7o", u"\u00e1gua"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(QString::fromUtf16(caso.texto).toStdString());
        QStringList lista{QStringLiteral("anterior")};
        SeparaTextoDelimitado(caso.delimitador, QString::fromUtf16(caso.texto), &lista);
        QStringList esperado;
        for (const char16_t* item : caso.itens)
            esperado.append(QString::fromUtf16(item));
        EXPECT_EQ(lista, esperado);
    }
}

// Reading stops at the NUL, so "c,d" never appears.
TEST_F(Biblioteca, SeparaTextoDelimitadoParaNoNul) {
    QStringList lista;
    SeparaTextoDelimitado(u',', QStringLiteral("a,b") + QChar(u'\0') + QStringLiteral("c,d"), &lista);
    EXPECT_EQ(lista, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(Biblioteca, SeparaTextoDelimitadoSemLista) {
    EXPECT_THROW(SeparaTextoDelimitado(u',', QStringLiteral("a,b"), nullptr), EQuorError);
}

// The expected form is 38 characters: braces around upper-case hex groups of 8-4-4-4-12. Two calls
// must differ.
TEST_F(Biblioteca, GeraGuidTexto) {
    static const QRegularExpression forma(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    const QString primeiro = GeraGuidTexto();
    const QString segundo = GeraGuidTexto();
    for (const QString& guid : {primeiro, segundo}) {
        EXPECT_EQ(guid.size(), 38);
        EXPECT_TRUE(forma.match(guid).hasMatch()) << guid.toStdString();
    }
    EXPECT_NE(primeiro, segundo);
}

// Each worker thread serves its own till, so the settings start from the defaults there and
// changes on one thread stay on it.
TEST_F(Biblioteca, ConfiguracaoPorThread) {
    // The integer settings are saved here and restored at the end, because the fixture restores
    // only the separator.
    const int quantidade = CasasDecimaisQuantidade;
    const int valor = CasasDecimaisValor;
    CasasDecimaisQuantidade = 4;
    CasasDecimaisValor = 3;
    SetDecimalSeparator(u'.');

    QChar separadorNaThread;
    int quantidadeNaThread = 0;
    int valorNaThread = 0;
    std::thread([&] {
        separadorNaThread = DecimalSeparator();
        quantidadeNaThread = CasasDecimaisQuantidade;
        valorNaThread = CasasDecimaisValor;
        SetDecimalSeparator(u'#');
        CasasDecimaisValor = 9;
    }).join();

    // The new thread starts from the defaults (',' with 3 and 2 places), not from the main
    // thread's 4, 3 and '.'. Its own changes to '#' and 9 do not come back.
    EXPECT_EQ(separadorNaThread, QChar(u','));
    EXPECT_EQ(quantidadeNaThread, 3);
    EXPECT_EQ(valorNaThread, 2);
    EXPECT_EQ(DecimalSeparator(), QChar(u'.'));
    EXPECT_EQ(CasasDecimaisValor, 3);

    CasasDecimaisQuantidade = quantidade;
    CasasDecimaisValor = valor;
}

}  // namespace
