/*
 * Loads the table of NFC-e QR code and query addresses from CSV text and finds a row by state IBGE
 * code and environment. Padrao reads the CSV carried in the program's resources once and parses it
 * with Ler. Buscar then scans the parsed rows. Ler throws on the first row that does not fit, so a
 * table is either built whole or not built at all.
 */
#include "fiscal/TabelaNfce.h"

#include <QFile>
#include <QStringList>

#include "util/QuorError.h"

const TTabelaNfce& TTabelaNfce::Padrao() {
    // This is a function-local static, built on the first call. If reading throws, nothing is kept
    // and the next call tries again.
    static const TTabelaNfce tabela = [] {
        QFile arquivo(QStringLiteral(":/fiscal/nfce-urls.csv"));
        if (!arquivo.open(QIODevice::ReadOnly))
            throw EQuorError(QStringLiteral("Tabela de endereços da NFC-e ausente do programa"));
        return Ler(QString::fromUtf8(arquivo.readAll()));
    }();
    return tabela;
}

TTabelaNfce TTabelaNfce::Ler(const QString& pTexto) {
    TTabelaNfce tabela;
    const QStringList linhas = pTexto.split(QLatin1Char('\n'));
    // The first line names the columns.
    for (qsizetype n = 1; n < linhas.size(); ++n) {
        // Trimming also drops the carriage return of CRLF lines, so the last column compares and
        // stores without it.
        const QString linha = linhas[n].trimmed();
        if (linha.isEmpty())
            continue;
        const QStringList campos = linha.split(QLatin1Char(','));
        bool ibgeOk = false, ambienteOk = false, versaoOk = false;
        TEnderecoNfce endereco;
        // A row without exactly six fields leaves all three flags false and is rejected below.
        if (campos.size() == 6) {
            endereco.Uf = campos[0].trimmed();
            endereco.CodigoIbge = campos[1].toInt(&ibgeOk);
            endereco.Ambiente = campos[2].toInt(&ambienteOk);
            // The column holds the layout's version number: 200 is version 2, 300 version 3.
            endereco.VersaoQrCode = campos[3].toInt(&versaoOk) / 100;
            endereco.UrlQrCode = campos[4].trimmed();
            endereco.UrlConsulta = campos[5].trimmed();
        }
        // Because of the integer division, 250 passes as version 2, while 100 gives 1 and is
        // rejected.
        if (!ibgeOk || !ambienteOk || !versaoOk || (endereco.Ambiente != 1 && endereco.Ambiente != 2) ||
            (endereco.VersaoQrCode != 2 && endereco.VersaoQrCode != 3) || endereco.UrlQrCode.isEmpty() ||
            endereco.UrlConsulta.isEmpty())
            throw EQuorError(QStringLiteral("Tabela de endereços da NFC-e: linha %1 inválida").arg(n + 1));
        tabela.m_linhas.push_back(std::move(endereco));
    }
    return tabela;
}

// Returns the first matching row, so a duplicate further down is never found. The pointer stays
// valid while the table lives; for Padrao's table, that is until the program ends.
const TEnderecoNfce* TTabelaNfce::Buscar(int pCodigoIbge, int pAmbiente) const {
    for (const TEnderecoNfce& linha : m_linhas)
        if (linha.CodigoIbge == pCodigoIbge && linha.Ambiente == pAmbiente)
            return &linha;
    return nullptr;
}
