#include "util/Biblioteca.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QUuid>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "util/QuorError.h"

namespace {

constexpr int kDigitosSignificativos = 15;

// Longest general form: "-d.ddddddddddddddE-dddd" (23 characters); fixed forms are shorter.
constexpr int kTamanhoGeral = 32;

// Writes the general form of `valor` into `out` with '.' as the decimal point and returns its length.
// `posPonto` receives the index of the point, or -1 when there is none. Works from the exact
// scientific rendering of the value to 15 digits, so nothing here depends on the C locale.
template <typename Real>
int EscreveGeral(Real valor, char* out, int* posPonto) {
    *posPonto = -1;
    auto copia = [out](const char* texto) {
        const int tamanho = int(std::strlen(texto));
        std::memcpy(out, texto, tamanho);
        return tamanho;
    };
    if (std::isnan(valor))
        return copia("NAN");
    if (std::isinf(valor))
        return copia(valor < 0 ? "-INF" : "INF");
    if (valor == 0)
        return copia("0");  // negative zero too: a sign on nothing only confuses the reader

    // Layout: [-]d.ddddddddddddddde(+|-)dd[dd]
    char sci[kTamanhoGeral];
    const auto fim =
        std::to_chars(sci, sci + sizeof sci, valor, std::chars_format::scientific, kDigitosSignificativos - 1).ptr;
    const char* p = sci;
    const bool negativo = *p == '-';
    if (negativo)
        ++p;
    char digitos[kDigitosSignificativos];
    digitos[0] = p[0];
    std::memcpy(digitos + 1, p + 2, kDigitosSignificativos - 1);
    p += kDigitosSignificativos + 1;  // now at the 'e'
    int expoente = 0;
    std::from_chars(p + 2, fim, expoente);
    if (p[1] == '-')
        expoente = -expoente;
    int quantos = kDigitosSignificativos;
    while (quantos > 1 && digitos[quantos - 1] == '0')
        --quantos;

    char* o = out;
    if (negativo)
        *o++ = '-';
    if (expoente >= kDigitosSignificativos || expoente < -5) {
        *o++ = digitos[0];
        if (quantos > 1) {
            *posPonto = int(o - out);
            *o++ = '.';
            std::memcpy(o, digitos + 1, quantos - 1);
            o += quantos - 1;
        }
        *o++ = 'E';
        o = std::to_chars(o, out + kTamanhoGeral, expoente).ptr;
    } else if (expoente >= 0) {
        const int inteiros = expoente + 1;
        for (int i = 0; i < inteiros; ++i)
            *o++ = i < quantos ? digitos[i] : '0';
        if (quantos > inteiros) {
            *posPonto = int(o - out);
            *o++ = '.';
            std::memcpy(o, digitos + inteiros, quantos - inteiros);
            o += quantos - inteiros;
        }
    } else {
        *o++ = '0';
        *posPonto = int(o - out);
        *o++ = '.';
        for (int i = 0; i < -expoente - 1; ++i)
            *o++ = '0';
        std::memcpy(o, digitos, quantos);
        o += quantos;
    }
    return int(o - out);
}

// Reads back a real written by EscreveGeral (or a cut of it); the whole text must be the number.
long double LeReal(const char* inicio, const char* fim) {
    long double valor = 0;
    const auto [ptr, ec] = std::from_chars(inicio, fim, valor);
    if (ec != std::errc() || ptr != fim || inicio == fim)
        throw EQuorError(
            QStringLiteral("'%1' is not a valid floating point value").arg(QString::fromLatin1(inicio, fim - inicio)));
    return valor;
}

// 10^|casas| by repeated products: exact up to 10^27 with a 64-bit mantissa, where a power
// routine may round. Past 10^4932 it is infinite anyway, so the loop stops there.
long double PotenciaDeDez(int casas) {
    const long long vezes = std::min(casas < 0 ? -(long long)casas : (long long)casas, 4933LL);
    long double potencia = 1;
    for (long long i = 0; i < vezes; ++i)
        potencia *= 10;
    return potencia;
}

bool Branco(QChar c) {
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// `p` is at an opening quote. Returns the item without its quotes, doubled quotes made single, and
// leaves `p` just after the closing quote. An item left open runs to the end of the text.
QString ExtraiCitado(const QChar*& p, const QChar* fim) {
    QString item;
    ++p;
    for (;;) {
        const QChar* aspas = std::find(p, fim, QChar(u'"'));
        item.append(p, aspas - p);
        if (aspas == fim) {
            p = fim;
            return item;
        }
        p = aspas + 1;
        if (p == fim || *p != u'"')
            return item;
        item.append(u'"');
        ++p;
    }
}

}  // namespace

QString DigitoModulo11(const QString& digitos) {
    int soma = 0;  // kept reduced mod 11 so that no length of text can overflow it
    int peso = 2;
    for (auto it = digitos.crbegin(); it != digitos.crend(); ++it) {
        const char16_t c = it->unicode();
        if (c < u'0' || c > u'9')
            return QStringLiteral("X");
        soma = (soma + (c - u'0') * peso) % 11;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int digito = 11 - soma;
    return QString(QChar(u'0' + (digito >= 10 ? 0 : digito)));
}

QString GeraHashMd5(const QString& texto) {
    QByteArray bytes(texto.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto[i].unicode();
        bytes[i] = c < 0x80 ? char(c) : '?';
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

long double TruncaDecimais(int casas, long double valor) {
    // The text carries '.' whatever the separator in force: the cut and the read-back would use the
    // same separator, so it cannot change the result.
    if (std::isnan(valor) || std::isinf(valor))
        return valor;
    char texto[kTamanhoGeral];
    int ponto = -1;
    const int tamanho = EscreveGeral(valor, texto, &ponto);

    const char* const e = std::find(texto, texto + tamanho, 'E');
    if (e == texto + tamanho) {
        const auto corte = ponto < 0 ? tamanho : std::clamp<long long>(ponto + 1LL + casas, 0, tamanho);
        return LeReal(texto, texto + corte);
    }

    // Scientific form: count the places from the real decimal point, not from the mantissa's.
    // d.ddd x 10^x keeps its first x + casas + 1 digits; below that nothing is left.
    int expoente = 0;
    std::from_chars(e + 1 + (e[1] == '-'), texto + tamanho, expoente);
    if (e[1] == '-')
        expoente = -expoente;
    const long long manter = expoente + 1LL + casas;
    if (manter <= 0)
        return 0;
    const int sinal = texto[0] == '-' ? 1 : 0;
    const int digitosMantissa = ponto < 0 ? 1 : int(e - texto) - ponto;
    if (manter >= digitosMantissa)
        return LeReal(texto, texto + tamanho);
    char cortado[kTamanhoGeral];
    const int mantissa = sinal + 1 + (manter > 1 ? int(manter) : 0);  // "d" or "d.ddd"
    std::memcpy(cortado, texto, mantissa);
    const int resto = int(texto + tamanho - e);
    std::memcpy(cortado + mantissa, e, resto);
    return LeReal(cortado, cortado + mantissa + resto);
}

long double ArredondaOuTrunca(const QString& modo, int casas, long double valor) {
    if (modo != u"A")
        return TruncaDecimais(casas, valor);
    const long double potencia = PotenciaDeDez(casas);
    const long double fator = casas >= 0 ? 1 / potencia : potencia;
    const long double meio = valor >= 0 ? 0.5L : -0.5L;
    return fator * std::trunc(valor / fator + meio);
}

void SeparaTextoDelimitado(QChar delimitador, const QString& texto, QStringList* lista) {
    if (!lista)
        throw EQuorError(QStringLiteral("Assertion failure (Util/Biblioteca, line 609)"));
    lista->clear();

    const QChar* p = texto.constData();
    // A NUL ends the text: the parse has always stopped there.
    const QChar* const fim = std::find(p, p + texto.size(), QChar(u'\0'));
    auto pulaBrancos = [&p, fim] {
        while (p < fim && Branco(*p))
            ++p;
    };

    pulaBrancos();
    while (p < fim) {
        if (*p == u'"') {
            lista->append(ExtraiCitado(p, fim));
        } else {
            const QChar* inicio = p;
            while (p < fim && p->unicode() > 32 && *p != delimitador)
                ++p;
            lista->append(QString(inicio, p - inicio));
        }
        pulaBrancos();
        if (p < fim && *p == delimitador) {
            if (p + 1 == fim)
                lista->append(QString());
            do
                ++p;
            while (p < fim && Branco(*p));
        }
    }
}

QString GeraGuidTexto() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString FloatToStrGeral(long double valor, QChar separador) {
    char texto[kTamanhoGeral];
    int ponto = -1;
    const int tamanho = EscreveGeral(valor, texto, &ponto);
    QString resultado = QString::fromLatin1(texto, tamanho);
    if (ponto >= 0)
        resultado[ponto] = separador;
    return resultado;
}

namespace {

// Amounts are mostly whole or have a few decimals. When the double is exactly
// the nearest one to such a short decimal, that decimal is also what fifteen
// significant digits give, so it can be written without the general routine.
bool AppendCurtoExato(std::string& out, double valor) {
    static constexpr double kEscalas[] = {1, 10, 100, 1000, 10000};
    for (int casas = 0; casas < 5; ++casas) {
        const double escalado = valor * kEscalas[casas];
        if (!(std::fabs(escalado) < 1e15) || escalado != std::trunc(escalado) || escalado / kEscalas[casas] != valor)
            continue;
        if (valor != 0 && std::fabs(valor) < 0.00001)
            return false;
        long long digitos = static_cast<long long>(escalado);
        if (digitos < 0) {
            out += '-';
            digitos = -digitos;
        }
        char texto[24];
        auto [fim, erro] = std::to_chars(texto, texto + sizeof texto, digitos);
        int tamanho = static_cast<int>(fim - texto);
        if (casas == 0) {
            out.append(texto, static_cast<std::size_t>(tamanho));
            return true;
        }
        // Drop the trailing zeros of the decimals, and the point with them.
        int decimais = casas;
        while (decimais > 0 && texto[tamanho - 1] == '0' && tamanho > 1) {
            --tamanho;
            --decimais;
        }
        if (tamanho <= decimais) {
            out += "0.";
            out.append(static_cast<std::size_t>(decimais - tamanho), '0');
            out.append(texto, static_cast<std::size_t>(tamanho));
        } else {
            out.append(texto, static_cast<std::size_t>(tamanho - decimais));
            if (decimais > 0) {
                out += '.';
                out.append(texto + tamanho - decimais, static_cast<std::size_t>(decimais));
            }
        }
        return true;
    }
    return false;
}

}  // namespace

void AppendFloatGeral(std::string& out, double valor) {
    if (AppendCurtoExato(out, valor))
        return;
    char texto[kTamanhoGeral];
    int ponto = -1;
    out.append(texto, EscreveGeral(valor, texto, &ponto));
}
