#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/ConfiguracaoPDV.h"
#include "sale/VendaEmAndamento.h"

// ./run sets the till's tiers, server and database in QuorPDV.ini on every
// start; the till keeps its own keys in the same file. A till killed in the
// middle of a sale must find the sale there after the next ./run.
namespace {

struct TResultado {
    int Saida = -1;
    QString Erros;
};

TResultado IniSet(const QString& arquivo, const QStringList& chaves) {
    QProcess processo;
    processo.start(QStringLiteral("bash"), QStringList{QStringLiteral(QUOR_INI_SET), arquivo} + chaves);
    if (!processo.waitForFinished(60000))
        return {};
    return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1,
            QString::fromUtf8(processo.readAllStandardError())};
}

QByteArray Conteudo(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

void Escrever(const QString& arquivo, const QByteArray& conteudo) {
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(conteudo);
}

const QStringList kChavesDoRun = {QStringLiteral("Sessao/Camadas=2"), QStringLiteral("Servidor/Host=127.0.0.1"),
                                  QStringLiteral("Servidor/Porta=8080"), QStringLiteral("Banco/Tipo=SQLite"),
                                  QStringLiteral("Banco/Pasta=dados")};

TEST(RunSettings, ASaleInProgressAndTheTillsOwnKeysSurviveTheNextRun) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString ini = pasta.filePath(QStringLiteral("QuorPDV.ini"));
    // The file as a till leaves it when it is killed mid-sale: written by ./run, edited by
    // hand, then the sale recorded by the till itself.
    Escrever(ini, "[Sessao]\nCamadas=3\nExigirLogin=1\n[Servidor]\nHost=10.1.2.3\nPorta=9090\nTempoLimite=45\n"
                  "[Banco]\nTipo=SQLite\nPasta=dados\n[Fiscal]\nCaminhoDanfe=Temp/x.pdf\n");
    TVendaEmAndamento venda;
    venda.Id = 42;
    venda.Numero = QStringLiteral("000000042");
    venda.Prova = QStringLiteral("a1b2=c3/d4+e5");
    TVendaEmAndamento::Registrar(ini, venda);

    const TResultado resultado = IniSet(ini, kChavesDoRun);
    ASSERT_EQ(resultado.Saida, 0) << resultado.Erros.toStdString();

    const std::optional<TVendaEmAndamento> lida = TVendaEmAndamento::Ler(ini);
    ASSERT_TRUE(lida.has_value()) << Conteudo(ini).toStdString();
    EXPECT_EQ(lida->Id, 42);
    EXPECT_EQ(lida->Numero, venda.Numero);
    EXPECT_EQ(lida->Prova, venda.Prova);
    const TConfiguracaoPDV configuracao = TConfiguracaoPDV::Ler(ini);
    EXPECT_EQ(configuracao.Camadas, 2);
    EXPECT_EQ(configuracao.Servidor, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(configuracao.Porta, 8080);
    EXPECT_TRUE(configuracao.ExigirLogin);
    EXPECT_EQ(configuracao.TempoLimiteSegundos, 45);
    EXPECT_EQ(configuracao.PastaDados, QDir(pasta.path()).absoluteFilePath(QStringLiteral("dados")));
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("Fiscal/CaminhoDanfe")).toString(),
              QStringLiteral("Temp/x.pdf"));
}

TEST(RunSettings, OnlyTheGivenKeysChangeAndMissingOnesAreAdded) {
    const struct {
        const char* antes;
        const char* depois;
    } casos[] = {
        // No file yet: ./run's keys, section by section.
        {nullptr,
         "[Sessao]\nCamadas=2\n\n[Servidor]\nHost=127.0.0.1\nPorta=8080\n\n[Banco]\nTipo=SQLite\nPasta=dados\n"},
        // A key in place keeps its place; a missing one goes at the end of its section, before its blank line.
        {"[Sessao]\nExigirLogin=1\nCamadas=3\n\n[Servidor]\nPorta=1\n\n[Banco]\nTipo=SQLite\nPasta=dados\n",
         "[Sessao]\nExigirLogin=1\nCamadas=2\n\n[Servidor]\nPorta=8080\nHost=127.0.0.1\n\n[Banco]\nTipo=SQLite\n"
         "Pasta=dados\n"},
        // Spaces around "=" as a hand edit leaves them; a key of the same name in another section stays.
        {"[Outra]\nCamadas=9\n[Sessao]\nCamadas = 3\n[Servidor]\nHost=h\nPorta=1\n[Banco]\nTipo=X\nPasta=p\n",
         "[Outra]\nCamadas=9\n[Sessao]\nCamadas=2\n[Servidor]\nHost=127.0.0.1\nPorta=8080\n[Banco]\nTipo=SQLite\n"
         "Pasta=dados\n"},
        // A key that only starts like one of ours is another key.
        {"[Sessao]\nCamadasAntigas=3\n[Servidor]\nHost=h\nPorta=1\n[Banco]\nTipo=X\nPasta=p\n",
         "[Sessao]\nCamadasAntigas=3\nCamadas=2\n[Servidor]\nHost=127.0.0.1\nPorta=8080\n[Banco]\nTipo=SQLite\n"
         "Pasta=dados\n"},
    };
    for (const auto& caso : casos) {
        QTemporaryDir pasta;
        ASSERT_TRUE(pasta.isValid());
        const QString ini = pasta.filePath(QStringLiteral("QuorPDV.ini"));
        if (caso.antes)
            Escrever(ini, caso.antes);
        const TResultado resultado = IniSet(ini, kChavesDoRun);
        ASSERT_EQ(resultado.Saida, 0) << resultado.Erros.toStdString();
        EXPECT_EQ(Conteudo(ini), QByteArray(caso.depois)) << (caso.antes ? caso.antes : "(sem arquivo)");
        // Nothing of the temporary file stays behind.
        EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("QuorPDV.ini")});
    }
}

TEST(RunSettings, ABadArgumentChangesNothing) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString ini = pasta.filePath(QStringLiteral("QuorPDV.ini"));
    const QByteArray antes = "[Sessao]\nCamadas=3\n[VendaEmAndamento]\nId=7\n";
    Escrever(ini, antes);
    const QStringList ruins[] = {
        {QStringLiteral("Sessao/Camadas=2"), QStringLiteral("SemSecao=1")},
        {QStringLiteral("Sessao/Camadas")},
        {QStringLiteral("Sessao/Cam adas=2")},
        {QStringLiteral("[Sessao]/Camadas=2")},
        {QStringLiteral("Sessao/Camadas=2\nId=8")},
        {},
    };
    for (const QStringList& chaves : ruins) {
        const TResultado resultado = IniSet(ini, chaves);
        EXPECT_EQ(resultado.Saida, 2) << chaves.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(resultado.Erros.isEmpty());
        EXPECT_EQ(Conteudo(ini), antes);
    }
}

}  // namespace
