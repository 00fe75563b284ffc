/*
 * Ler writes the PDF bytes into a temporary folder that is removed on return, runs each tool there
 * through Executar, and fills one TLeitura from the tools' standard output. The page count and
 * page size come from parsing pdfinfo lines, the text from pdftotext, and the QR code from a 200
 * dpi PNG that zbarimg decodes. A tool that times out or crashes leaves Executar's marker text in
 * the field instead of output, so a failure shows up in the test's comparison.
 */
#pragma once

// Reads a rendered DANFE back as its reader would: the text through pdftotext,
// the QR code through a pdftoppm raster decoded by zbarimg (poppler-utils and
// zbar-tools, installed by scripts/bootstrap).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace DanfeProbe {

inline QString Executar(const QString& programa, const QStringList& argumentos) {
    QProcess processo;
    processo.start(programa, argumentos);
    // Only a timeout or an abnormal end gives the "<program falhou>" marker; a nonzero exit code
    // is not checked, and only standard output is returned.
    if (!processo.waitForFinished(60000) || processo.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("<%1 falhou>").arg(programa);
    return QString::fromUtf8(processo.readAllStandardOutput());
}

struct TLeitura {
    QString Texto;
    QString QrCode;
    int Paginas = 0;
    double LarguraPt = 0;
    double AlturaPt = 0;
};

inline TLeitura Ler(const QByteArray& pdf) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("danfe.pdf"));
    QFile saida(arquivo);
    // If the file cannot be opened or not every byte is written, an empty TLeitura comes back:
    // zero pages and size, empty text and QR code.
    if (!saida.open(QIODevice::WriteOnly) || saida.write(pdf) != pdf.size())
        return {};
    saida.close();
    TLeitura leitura;
    leitura.Texto = Executar(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    const QString info = Executar(QStringLiteral("pdfinfo"), {arquivo});
    // "Pages:" is 6 characters and "Page size:" 10, hence mid(6) and mid(10); the example splits
    // into "226.772", "x", "623.622", "pts", so parts 0 and 2 are width and height.
    for (const QString& linha : info.split(QLatin1Char('\n')))
        if (linha.startsWith(QLatin1String("Pages:")))
            leitura.Paginas = linha.mid(6).trimmed().toInt();
        else if (linha.startsWith(QLatin1String("Page size:"))) {
            // "Page size:      226.772 x 623.622 pts"
            const QStringList partes = linha.mid(10).simplified().split(QLatin1Char(' '));
            if (partes.size() >= 3) {
                leitura.LarguraPt = partes[0].toDouble();
                leitura.AlturaPt = partes[2].toDouble();
            }
        }
    const QString raiz = pasta.filePath(QStringLiteral("danfe"));
    // -singlefile renders only the first page to raiz plus ".png"; its result is ignored, and a
    // failed render shows as zbarimg's marker in QrCode.
    Executar(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), arquivo, raiz});
    leitura.QrCode = Executar(QStringLiteral("zbarimg"),
                              {QStringLiteral("--raw"), QStringLiteral("-q"), raiz + QStringLiteral(".png")})
                         .trimmed();
    return leitura;
}

}  // namespace DanfeProbe
