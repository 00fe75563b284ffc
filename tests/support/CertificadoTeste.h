#pragma once

// A throwaway certificate for the signed invoice tests, made with the openssl
// command: the PEM for xmlsec1, a PKCS#12 with the current encryption and one
// with the legacy RC2-40 of many A1 files, under a random password.

#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <utility>

namespace CertificadoTeste {

// Runs a command; its exit code and what it wrote. pSenha reaches it as the
// variable QUOR_TESTE_SENHA, never on the command line that others can see.
inline std::pair<int, QString> Rodar(const QString& programa, const QStringList& argumentos,
                                     const QString& pSenha = QString()) {
    QProcess processo;
    if (!pSenha.isEmpty()) {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("QUOR_TESTE_SENHA"), pSenha);
        processo.setProcessEnvironment(ambiente);
    }
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(programa, argumentos);
    if (!processo.waitForFinished(60000))
        return {-1, QStringLiteral("%1 não terminou: %2").arg(programa, processo.errorString())};
    return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1,
            QString::fromLocal8Bit(processo.readAll())};
}

struct TCertificado {
    QTemporaryDir pasta;
    QString senha = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString Caminho(const char* nome) const { return pasta.filePath(QString::fromLatin1(nome)); }

    void Criar() {
        ASSERT_TRUE(pasta.isValid());
        auto [rc, saida] =
            Rodar(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                              Caminho("chave.pem"), "-out", Caminho("cert.pem"), "-days", "2", "-subj",
                                              "/C=BR/O=MERCADO QUOR LTDA/CN=MERCADO QUOR LTDA:14200166000187"});
        ASSERT_EQ(rc, 0) << saida.toStdString();
        for (const auto& [arquivo, legado] : {std::pair{"a1.pfx", false}, std::pair{"legado.pfx", true}}) {
            QStringList argumentos = {
                "pkcs12", "-export",        "-in",      Caminho("cert.pem"),   "-inkey", Caminho("chave.pem"),
                "-out",   Caminho(arquivo), "-passout", "env:QUOR_TESTE_SENHA"};
            if (legado)
                argumentos << QStringLiteral("-legacy");
            std::tie(rc, saida) = Rodar(QStringLiteral("openssl"), argumentos, senha);
            ASSERT_EQ(rc, 0) << saida.toStdString();
        }
    }
};

// xmlsec1's verdict on the signed invoice in the file, against the certificate's PEM.
inline std::pair<int, QString> Verificar(const TCertificado& pCertificado, const QString& pArquivo) {
    return Rodar(QStringLiteral("xmlsec1"), {"--verify", "--trusted-pem", pCertificado.Caminho("cert.pem"),
                                             "--id-attr:Id", "http://www.portalfiscal.inf.br/nfe:infNFe", pArquivo});
}

}  // namespace CertificadoTeste
