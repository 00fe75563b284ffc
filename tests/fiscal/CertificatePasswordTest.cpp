// The certificate's password beside the certificate, not in NFE_CONFIGURACAO:
// where it goes, how signing finds it, and the move of a row that still holds
// it, including the states a start that died in the middle leaves behind.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

#include "fiscal/CertificadoDemonstracao.h"
#include "fiscal/CertificatePassword.h"
#include "model/EmpresaVO.h"
#include "model/NfeConfiguracaoVO.h"
#include "persistence/QuorORM.h"
#include "support/TestDatabase.h"
#include "util/QuorError.h"

namespace {

// Owner read and write; with group and other read added below it makes a file others can read.
const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Every group and other permission bit; a file whose permissions share none of them is reachable
// by its owner alone.
const QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Creates or empties the file and writes the bytes; an ASSERT failure here ends only this helper,
// not the calling test.
void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
}

// nullopt when the file cannot be opened, so a missing file is told apart from an empty one.
std::optional<QByteArray> FileContent(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

}  // namespace

TEST(CertificatePassword, TheFileSitsBesideTheCertificate) {
    // The last extension gives way to .senha whatever its case or kind (.pfx, .PFX, .p12); a name
    // without one, or one that is only an extension, gets .senha appended; spaces around the path
    // are dropped.
    const struct {
        const char* certificate;
        const char* expected;
    } cases[] = {
        {"/srv/loja/loja.pfx", "/srv/loja/loja.senha"},
        {"/srv/loja/LOJA.PFX", "/srv/loja/LOJA.senha"},
        {"/srv/loja/a1.p12", "/srv/loja/a1.senha"},
        {"/srv/loja/a1.v2.pfx", "/srv/loja/a1.v2.senha"},
        {"/srv/loja/certificado", "/srv/loja/certificado.senha"},
        {"/srv/loja/.pfx", "/srv/loja/.pfx.senha"},
        {"  /srv/loja/loja.pfx  ", "/srv/loja/loja.senha"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CertificatePassword::FileFor(QString::fromUtf8(c.certificate)), QString::fromUtf8(c.expected))
            << c.certificate;
}

// Signing reads the file; the row only while no file was written for it yet.
TEST(CertificatePassword, SigningReadsTheFileAndTheRowOnlyUntilItMoved) {
    // A trailing \n or \r\n is dropped while spaces, also at the ends, are kept; an empty file is
    // the empty password, and a file wins over the row.
    const struct {
        const char* name;
        std::optional<QByteArray> file;
        const char* row;
        std::optional<QString> expected;  // none: refused
    } cases[] = {
        {"the file alone", QByteArray("s3nha"), "", QStringLiteral("s3nha")},
        {"a file written by hand, with its line break", QByteArray("s3nha\n"), "", QStringLiteral("s3nha")},
        {"a file written on Windows", QByteArray("s3nha\r\n"), "", QStringLiteral("s3nha")},
        {"spaces are part of a password", QByteArray(" s3 nha "), "", QStringLiteral(" s3 nha ")},
        {"a certificate without a password", QByteArray(""), "", QString()},
        {"the file over a row not cleared yet", QByteArray("nova"), "velha", QStringLiteral("nova")},
        {"a row not moved yet", std::nullopt, "velha", QStringLiteral("velha")},
        {"neither", std::nullopt, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        TNfeConfiguracaoVO configuracao;
        // Only the certificate's path is set; Read derives loja.senha from it.
        configuracao.CertificadoDigitalCaminho = folder.filePath(QStringLiteral("loja.pfx"));
        configuracao.CertificadoDigitalSenha = QString::fromUtf8(c.row);
        if (c.file)
            WriteFile(folder.filePath(QStringLiteral("loja.senha")), *c.file);
        if (!c.expected) {
            try {
                CertificatePassword::Read(configuracao);
                ADD_FAILURE() << "read a password that is nowhere";
            } catch (const EQuorError& error) {
                // The refusal names the file where the password was looked for.
                EXPECT_TRUE(error.Message().contains(folder.filePath(QStringLiteral("loja.senha")))) << error.what();
            }
            continue;
        }
        EXPECT_EQ(CertificatePassword::Read(configuracao), *c.expected);
    }
    // Without a certificate path there is no file to look in, and the row's password alone is not
    // accepted.
    TNfeConfiguracaoVO semCertificado;
    semCertificado.CertificadoDigitalSenha = QStringLiteral("velha");
    EXPECT_THROW(CertificatePassword::Read(semCertificado), EQuorError);
}

TEST(CertificatePassword, StoreWritesAFileForItsOwnerAlone) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // One that another tool left readable by all, and one in a folder still to be made.
    const QString loose = folder.filePath(QStringLiteral("loja.senha"));
    WriteFile(loose, "antiga");
    // Owner read and write plus group and other read: a file others can read, which Store must
    // tighten.
    ASSERT_TRUE(QFile::setPermissions(loose, kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    for (const QString& certificate :
         {folder.filePath(QStringLiteral("loja.pfx")), folder.filePath(QStringLiteral("nova/pasta/a1.pfx"))}) {
        // Quotes, accents and a trailing space, plus the certificate's last six characters so the
        // two passwords differ.
        const QString password = QStringLiteral("s'3nha çã ") + certificate.right(6);
        CertificatePassword::Store(certificate, password);
        const QString file = CertificatePassword::FileFor(certificate);
        // The bytes are the password in UTF-8, with no line break added and the earlier content
        // gone.
        EXPECT_EQ(FileContent(file), password.toUtf8()) << file.toStdString();
        // No group or other bit is left, also on the file that had them before.
        EXPECT_EQ(QFile::permissions(file) & kOthers, 0) << file.toStdString();
        TNfeConfiguracaoVO configuracao;
        configuracao.CertificadoDigitalCaminho = certificate;
        // Read finds what Store wrote through the same FileFor path.
        EXPECT_EQ(CertificatePassword::Read(configuracao), password);
    }
    // A path of only blanks is refused.
    EXPECT_THROW(CertificatePassword::Store(QStringLiteral(" "), QStringLiteral("x")), EQuorError);
    // A folder that cannot be made: a file stands where it would be.
    WriteFile(folder.filePath(QStringLiteral("ocupado")), "x");
    EXPECT_THROW(CertificatePassword::Store(folder.filePath(QStringLiteral("ocupado/a1.pfx")), QStringLiteral("x")),
                 EQuorError);
}

// Each test gets a fresh database with one company, whose id every configuration row takes.
class CertificatePasswordMove : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        TEmpresaVO empresa;
        empresa.RazaoSocial = QStringLiteral("MERCADO QUOR LTDA");
        m_empresa = TQuorORM::Inserir(empresa);
    }

    // Inserts an NFE_CONFIGURACAO row for the certificate path and password and returns its id.
    int Row(const QString& certificate, const QString& password) {
        TNfeConfiguracaoVO configuracao;
        configuracao.IdEmpresa = m_empresa;
        configuracao.CertificadoDigitalCaminho = certificate;
        configuracao.CertificadoDigitalSenha = password;
        return TQuorORM::Inserir(configuracao);
    }
    // Reads the stored password column of one row straight from the table.
    QString Column(int id) {
        return m_db
            .Valor(QStringLiteral("SELECT CERTIFICADO_DIGITAL_SENHA FROM NFE_CONFIGURACAO WHERE ID = %1").arg(id))
            .toString();
    }

    TTestDatabase m_db;
    QTemporaryDir m_folder;
    int m_empresa = 0;
};

// Each state a database and its files can be in at a start: the row is emptied
// only once its file holds the row's password, and a row that cannot be moved
// keeps it.
TEST_F(CertificatePasswordMove, TheRowIsEmptiedOnlyOnceTheFileHoldsItsPassword) {
    const QString kPassword = QStringLiteral("s'3nha çã");
    // Each case: the certificate's name, the password file before and after (none: absent), the
    // row's password before and after, and whether one log line is expected.
    const struct {
        const char* name;
        const char* certificate;  // in the test's folder; empty: none
        std::optional<QByteArray> fileBefore;
        QString row;
        std::optional<QByteArray> fileAfter;
        QString rowAfter;
        bool said;  // a line for the log: the row was moved, or kept for want of a path
    } cases[] = {
        {"an older release: the password in the row only", "a.pfx", std::nullopt, kPassword, kPassword.toUtf8(),
         QString(), true},
        {"a start that died after writing the file", "b.pfx", kPassword.toUtf8(), kPassword, kPassword.toUtf8(),
         QString(), true},
        {"a file that holds another password", "c.pfx", QByteArray("antiga"), kPassword, kPassword.toUtf8(), QString(),
         true},
        {"a row without a certificate keeps its password", "", std::nullopt, kPassword, std::nullopt, kPassword, true},
        {"nothing to move", "d.pfx", std::nullopt, QString(), std::nullopt, QString(), false},
        {"moved already", "e.pfx", kPassword.toUtf8(), QString(), kPassword.toUtf8(), QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty name means a row with no certificate path, and then there is no password file
        // for it.
        const QString certificate = *c.certificate ? m_folder.filePath(QString::fromUtf8(c.certificate)) : QString();
        const QString file = certificate.isEmpty() ? QString() : CertificatePassword::FileFor(certificate);
        if (c.fileBefore)
            WriteFile(file, *c.fileBefore);
        const int id = Row(certificate, c.row);

        // Runs over the rows of NFE_CONFIGURACAO; in this loop the table holds only the case's
        // row.
        const QStringList said = CertificatePassword::MoveOutOfDatabase(m_db.Conexao());
        EXPECT_EQ(said.size(), c.said ? 1 : 0) << said.join('\n').toStdString();
        for (const QString& line : said)
            EXPECT_FALSE(line.contains(kPassword)) << line.toStdString();
        EXPECT_EQ(Column(id), c.rowAfter);
        if (!file.isEmpty()) {
            EXPECT_EQ(FileContent(file), c.fileAfter);
            // Permissions are checked only where the move wrote the file.
            if (c.fileAfter && c.said) {
                EXPECT_EQ(QFile::permissions(file) & kOthers, 0);
            }
        }
        // A second start finds nothing left to do.
        EXPECT_EQ(CertificatePassword::MoveOutOfDatabase(m_db.Conexao()).size(), certificate.isEmpty() ? 1 : 0);
        // Clears the rows so the next case's run sees only its own row.
        TQuorORM::ComandoSQLOuErro(QStringLiteral("DELETE FROM NFE_CONFIGURACAO"));
    }
}

// A file that cannot be written leaves the row as it was: the password is never lost on the way.
TEST_F(CertificatePasswordMove, AFileThatCannotBeWrittenLeavesTheRowAsItWas) {
    // A file named ocupado stands where the certificate's folder would be, so the password file
    // cannot be created.
    WriteFile(m_folder.filePath(QStringLiteral("ocupado")), "x");
    const int blocked = Row(m_folder.filePath(QStringLiteral("ocupado/a1.pfx")), QStringLiteral("s3nha"));
    // The move throws rather than clearing the row.
    EXPECT_THROW(CertificatePassword::MoveOutOfDatabase(m_db.Conexao()), EQuorError);
    EXPECT_EQ(Column(blocked), QStringLiteral("s3nha"));
}

// The demo's configuration keeps a certificate placed before it (./run puts one issued by the local authority's
// CA there) when its password is beside it, and makes a self-signed one of its own otherwise.
TEST(CertificadoDemonstracao, TheConfigurationKeepsACertificateOnlyWithItsPassword) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pfx = folder.filePath(QStringLiteral("certificado-demonstracao.pfx"));
    const CertificadoDemonstracao::TIssuer ca{folder.filePath(QStringLiteral("ac.pem")),
                                              folder.filePath(QStringLiteral("ac.key"))};
    // A local CA is made first; Criar issues the certificate from it and returns its password,
    // which Store writes beside the certificate.
    CertificadoDemonstracao::CreateAuthority(ca, QStringLiteral("AC de teste"));
    CertificatePassword::Store(pfx, CertificadoDemonstracao::Criar(pfx, QStringLiteral("MERCADO QUOR LTDA"),
                                                                   QStringLiteral("11222333000181"), &ca));
    // The certificate's bytes, or empty when it cannot be read; comparing them shows whether
    // Configuracao replaced it.
    const auto bytes = [&pfx] {
        QFile file(pfx);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray issued = bytes();
    ASSERT_FALSE(issued.isEmpty());

    struct TCase {
        const char* Name;
        bool PasswordBeside;
        bool Kept;
    };
    // Order matters: the first case keeps the issued certificate, and only then is its password
    // file removed for the second.
    for (const TCase& c : {TCase{"com a senha ao lado", true, true}, TCase{"sem a senha", false, false}}) {
        SCOPED_TRACE(c.Name);
        if (!c.PasswordBeside) {
            ASSERT_TRUE(QFile::remove(CertificatePassword::FileFor(pfx)));
        }
        // With the password beside it the issued certificate stays byte for byte; without it a new
        // certificate replaces it at the same path.
        const auto configuration = CertificadoDemonstracao::Configuracao(1, QStringLiteral("MERCADO QUOR LTDA"),
                                                                         QStringLiteral("11222333000181"),
                                                                         QStringLiteral("SP"), folder.path());
        EXPECT_EQ(configuration->CertificadoDigitalCaminho, pfx);
        EXPECT_EQ(bytes() == issued, c.Kept);
        // Either way a password file is beside the certificate afterwards, so signing can read it.
        EXPECT_TRUE(QFile::exists(CertificatePassword::FileFor(pfx)));
    }
}
