/*
 * Makes demonstration certificates with OpenSSL: a store certificate as PKCS#12 protected by a
 * random password, a certifying authority, and a TLS server certificate issued by that authority.
 * Every certificate is built by Montar, which sets serial, validity, subject and the extensions
 * for its use, then signs with the issuer's key or, when there is no issuer, with its own. Issued
 * certificates read their authority back from the PEM files that CreateAuthority wrote. OpenSSL
 * objects are held in unique_ptrs with the deleters below, so a failing step, which throws through
 * Exigir, frees what was already made. Configuracao fills a configuration and creates the store
 * certificate and its stored password only when either file is missing.
 */
#include "fiscal/CertificadoDemonstracao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>
#include <utility>

#include <arpa/inet.h>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "fiscal/CertificatePassword.h"
#include "util/QuorError.h"

namespace CertificadoDemonstracaoAux {

// Deleters that let unique_ptr free each kind of OpenSSL object on every path out, including
// thrown errors.
struct TLiberaChave {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct TLiberaX509 {
    void operator()(X509* p) const { X509_free(p); }
};
struct TLiberaPkcs12 {
    void operator()(PKCS12* p) const { PKCS12_free(p); }
};
struct TLiberaBio {
    void operator()(BIO* p) const { BIO_free(p); }
};
struct TLiberaBn {
    void operator()(BIGNUM* p) const { BN_free(p); }
};
struct TLiberaExtensao {
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
};

// The step name ends up in the operator's message, so a failure says which OpenSSL stage it came
// from.
[[noreturn]] void Falhar(const char* pEtapa) {
    throw EQuorError(
        QStringLiteral("Não foi possível criar o certificado de demonstração (%1)").arg(QString::fromLatin1(pEtapa)));
}

void Exigir(bool pOk, const char* pEtapa) {
    if (!pOk)
        Falhar(pEtapa);
}

// Letters and digits from the system's random source: 128 bits and more.
QString SenhaAleatoria() {
    // The password has 24 characters, each chosen from the 56 symbols of this alphabet. The random
    // bytes are wiped with OPENSSL_cleanse once they have been used.
    static const char kAlfabeto[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    unsigned char bytes[24];
    Exigir(RAND_bytes(bytes, sizeof bytes) == 1, "senha");
    QString senha;
    for (unsigned char b : bytes)
        senha += QLatin1Char(kAlfabeto[b % (sizeof kAlfabeto - 1)]);
    OPENSSL_cleanse(bytes, sizeof bytes);
    return senha;
}

void Extensao(X509* pCertificado, X509* pEmissor, int pNid, const char* pValor) {
    X509V3_CTX contexto;
    X509V3_set_ctx_nodb(&contexto);
    // The context carries both issuer and subject so that "hash" and "keyid:always" can be
    // computed from their keys. X509_add_ext stores its own copy, so the extension built here is
    // freed on return.
    X509V3_set_ctx(&contexto, pEmissor, pCertificado, nullptr, nullptr, 0);
    const std::unique_ptr<X509_EXTENSION, TLiberaExtensao> extensao(
        X509V3_EXT_conf_nid(nullptr, &contexto, pNid, pValor));
    Exigir(extensao && X509_add_ext(pCertificado, extensao.get(), -1) == 1, "extensão");
}

using TChave = std::unique_ptr<EVP_PKEY, TLiberaChave>;
using TX509 = std::unique_ptr<X509, TLiberaX509>;

// What a certificate is for, which decides its extensions.
enum class TUso { Loja, Autoridade, Servidor };

// The issuer of a certificate being made: null members for a self-signed one.
struct TAssinante {
    // Both members stay null for a self-signed certificate; Montar tests only Certificado to
    // decide.
    X509* Certificado = nullptr;
    EVP_PKEY* Chave = nullptr;
};

// Whether the host is written as an IPv4 or IPv6 address rather than a name.
bool EnderecoIp(const QString& pHost) {
    const QByteArray host = pHost.toLatin1();
    // Sixteen bytes hold either address family, so one buffer serves both inet_pton calls.
    unsigned char endereco[16];
    return inet_pton(AF_INET, host.constData(), endereco) == 1 || inet_pton(AF_INET6, host.constData(), endereco) == 1;
}

bool Adicionar(X509_NAME* pNome, const char* pCampo, const QByteArray& pValor) {
    // A length of -1 makes OpenSSL take the value up to its terminating NUL, and the text is
    // entered as UTF-8.
    return X509_NAME_add_entry_by_txt(pNome, pCampo, MBSTRING_UTF8,
                                      reinterpret_cast<const unsigned char*>(pValor.constData()), -1, -1, 0) == 1;
}

// The one place where a certificate is made: a fresh RSA 2048 key in pChave,
// C=BR, O, OU "SOMENTE HOMOLOGACAO" and CN, valid from a day back (a till whose
// clock is a little behind still signs) for three years.
TX509 Montar(EVP_PKEY* pChave, const QByteArray& pOrganizacao, const QByteArray& pComum, TUso pUso,
             const TAssinante& pAssinante, const QStringList& pHosts = {}) {
    TX509 certificado(X509_new());
    // Version value 2 is X.509 v3, which extensions require.
    Exigir(certificado && X509_set_version(certificado.get(), 2) == 1, "certificado");
    const std::unique_ptr<BIGNUM, TLiberaBn> serie(BN_new());
    // The serial is a random 63-bit number and so never negative; since the top bit may be zero,
    // it can be shorter.
    Exigir(serie && BN_rand(serie.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
               BN_to_ASN1_INTEGER(serie.get(), X509_get_serialNumber(certificado.get())),
           "número de série");
    // Validity starts 24 hours back and runs 3 × 365 days; leap days are not added.
    Exigir(X509_gmtime_adj(X509_getm_notBefore(certificado.get()), -24L * 3600) &&
               X509_gmtime_adj(X509_getm_notAfter(certificado.get()), 3L * 365 * 24 * 3600),
           "validade");
    X509_NAME* nome = X509_get_subject_name(certificado.get());
    Exigir(Adicionar(nome, "C", "BR") && Adicionar(nome, "O", pOrganizacao) &&
               Adicionar(nome, "OU", CertificadoDemonstracao::kHomologationUnit) && Adicionar(nome, "CN", pComum) &&
               X509_set_pubkey(certificado.get(), pChave) == 1,
           "nome");
    const bool autoassinado = pAssinante.Certificado == nullptr;
    X509* emissor = autoassinado ? certificado.get() : pAssinante.Certificado;
    Exigir(X509_set_issuer_name(certificado.get(), X509_get_subject_name(emissor)) == 1, "emissor");
    Extensao(certificado.get(), emissor, NID_subject_key_identifier, "hash");
    // Only an issued certificate names its authority's key, because a self-signed one is its own
    // issuer.
    if (!autoassinado)
        Extensao(certificado.get(), emissor, NID_authority_key_identifier, "keyid:always");
    switch (pUso) {
    case TUso::Loja:
        if (autoassinado) {
            // Its own authority, which is how a verifier given it as trusted accepts it.
            Extensao(certificado.get(), emissor, NID_basic_constraints, "critical,CA:TRUE");
            Extensao(certificado.get(), emissor, NID_key_usage, "critical,digitalSignature,nonRepudiation,keyCertSign");
        } else {
            // As an A1 of the certifying authorities: it signs invoices and opens TLS as a client.
            Extensao(certificado.get(), emissor, NID_basic_constraints, "critical,CA:FALSE");
            Extensao(certificado.get(), emissor, NID_key_usage,
                     "critical,digitalSignature,nonRepudiation,keyEncipherment");
            Extensao(certificado.get(), emissor, NID_ext_key_usage, "clientAuth,emailProtection");
        }
        break;
    case TUso::Autoridade:
        Extensao(certificado.get(), emissor, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        Extensao(certificado.get(), emissor, NID_key_usage, "critical,keyCertSign,cRLSign");
        break;
    case TUso::Servidor: {
        Extensao(certificado.get(), emissor, NID_basic_constraints, "critical,CA:FALSE");
        Extensao(certificado.get(), emissor, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        Extensao(certificado.get(), emissor, NID_ext_key_usage, "serverAuth");
        // Each host becomes one subjectAltName entry: IP: when EnderecoIp recognizes an address,
        // DNS: otherwise, and the entries are joined with commas.
        QStringList nomes;
        for (const QString& host : pHosts)
            nomes << (EnderecoIp(host) ? QStringLiteral("IP:") : QStringLiteral("DNS:")) + host;
        Extensao(certificado.get(), emissor, NID_subject_alt_name, nomes.join(QLatin1Char(',')).toLatin1().constData());
        break;
    }
    }
    // A self-signed certificate is signed with its own new key, an issued one with the authority's
    // key, using SHA-256 in both cases.
    Exigir(X509_sign(certificado.get(), autoassinado ? pChave : pAssinante.Chave, EVP_sha256()) > 0, "assinatura");
    return certificado;
}

TChave NovaChave() {
    TChave chave(EVP_RSA_gen(2048));
    Exigir(chave != nullptr, "chave RSA");
    return chave;
}

// Bytes to a file, whole or not at all; pSecreto: readable by its owner only.
void Gravar(const QString& pArquivo, const char* pDados, qint64 pTamanho, bool pSecreto) {
    if (!QDir().mkpath(QFileInfo(pArquivo).absolutePath()))
        throw EQuorError(QStringLiteral("Não foi possível criar a pasta %1").arg(QFileInfo(pArquivo).absolutePath()));
    QSaveFile arquivo(pArquivo);
    const QFileDevice::Permissions modo =
        pSecreto ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                 : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Permissions are set before any byte is written, so the secret never sits in a file that
    // others can read.
    if (!arquivo.open(QIODevice::WriteOnly) || !arquivo.setPermissions(modo) ||
        arquivo.write(pDados, pTamanho) != pTamanho || !arquivo.commit())
        throw EQuorError(QStringLiteral("Não foi possível gravar o certificado em %1").arg(pArquivo));
}

void GravarBio(const QString& pArquivo, BIO* pBio, bool pSecreto) {
    char* dados = nullptr;
    // The data pointer refers to the BIO's own memory; it stays valid only while the BIO lives,
    // which covers the write.
    const long tamanho = BIO_get_mem_data(pBio, &dados);
    Gravar(pArquivo, dados, tamanho, pSecreto);
}

// The certificate and key as PEM files; the key unencrypted, so readable by its owner only.
void GravarPem(const CertificadoDemonstracao::TIssuer& pSaida, X509* pCertificado, EVP_PKEY* pChave) {
    const std::unique_ptr<BIO, TLiberaBio> certificado(BIO_new(BIO_s_mem()));
    Exigir(certificado && PEM_write_bio_X509(certificado.get(), pCertificado) == 1, "PEM");
    const std::unique_ptr<BIO, TLiberaBio> chave(BIO_new(BIO_s_mem()));
    // The private key is written without encryption, which is why its file is owner-only while the
    // certificate is readable by all.
    Exigir(chave && PEM_write_bio_PrivateKey(chave.get(), pChave, nullptr, nullptr, 0, nullptr, nullptr) == 1, "PEM");
    GravarBio(pSaida.KeyFile, chave.get(), true);
    GravarBio(pSaida.CertificateFile, certificado.get(), false);
}

// An issuer's two PEM files, read.
std::pair<TX509, TChave> LerEmissor(const CertificadoDemonstracao::TIssuer& pEmissor) {
    const auto ler = [](const QString& pArquivo) {
        QFile arquivo(pArquivo);
        if (!arquivo.open(QIODevice::ReadOnly))
            throw EQuorError(QStringLiteral("Não foi possível ler %1").arg(pArquivo));
        return arquivo.readAll();
    };
    const QByteArray pemCertificado = ler(pEmissor.CertificateFile);
    QByteArray pemChave = ler(pEmissor.KeyFile);
    const std::unique_ptr<BIO, TLiberaBio> bioCertificado(
        BIO_new_mem_buf(pemCertificado.constData(), static_cast<int>(pemCertificado.size())));
    const std::unique_ptr<BIO, TLiberaBio> bioChave(
        BIO_new_mem_buf(pemChave.constData(), static_cast<int>(pemChave.size())));
    TX509 certificado(bioCertificado ? PEM_read_bio_X509(bioCertificado.get(), nullptr, nullptr, nullptr) : nullptr);
    TChave chave(bioChave ? PEM_read_bio_PrivateKey(bioChave.get(), nullptr, nullptr, nullptr) : nullptr);
    // The PEM text of the key is overwritten as soon as OpenSSL has parsed it.
    pemChave.fill('\0');
    // X509_check_private_key makes sure the key really belongs to the certificate before it signs
    // anything.
    if (!certificado || !chave || X509_check_private_key(certificado.get(), chave.get()) != 1)
        throw EQuorError(
            QStringLiteral("Certificado ou chave da autoridade ilegíveis: %1").arg(pEmissor.CertificateFile));
    return {std::move(certificado), std::move(chave)};
}

}  // namespace CertificadoDemonstracaoAux

namespace CertificadoDemonstracao {

using namespace CertificadoDemonstracaoAux;

QString Criar(const QString& pArquivo, const QString& pRazaoSocial, const QString& pCnpj, const TIssuer* pIssuer) {
    std::pair<TX509, TChave> emissor;
    if (pIssuer)
        emissor = LerEmissor(*pIssuer);
    const TChave chave = NovaChave();
    // The organization takes at most 64 characters. The CN joins at most 48 characters of the name
    // with ':' and the CNPJ, so a 14-digit CNPJ keeps it within 63 characters.
    const QByteArray razao = pRazaoSocial.left(64).toUtf8();
    const QByteArray comum = (pRazaoSocial.left(48) + QLatin1Char(':') + pCnpj).toUtf8();
    const TX509 certificado =
        Montar(chave.get(), razao, comum, TUso::Loja, TAssinante{emissor.first.get(), emissor.second.get()});

    QString senha = SenhaAleatoria();
    QByteArray senhaUtf8 = senha.toUtf8();
    // OpenSSL 3's defaults: AES-256 and PBKDF2, not the legacy RC2-40.
    const std::unique_ptr<PKCS12, TLiberaPkcs12> pkcs12(PKCS12_create(
        senhaUtf8.constData(), comum.constData(), chave.get(), certificado.get(), nullptr, 0, 0, 0, 0, 0));
    senhaUtf8.fill('\0');
    Exigir(pkcs12 != nullptr, "PKCS#12");
    const std::unique_ptr<BIO, TLiberaBio> memoria(BIO_new(BIO_s_mem()));
    Exigir(memoria && i2d_PKCS12_bio(memoria.get(), pkcs12.get()) == 1, "PKCS#12");
    // The PKCS#12 is written as a secret file. The password goes back to the caller, and the file
    // cannot be opened without it.
    GravarBio(pArquivo, memoria.get(), true);
    return senha;
}

void CreateAuthority(const TIssuer& pOut, const QString& pCommonName) {
    const TChave chave = NovaChave();
    // The empty TAssinante makes the authority self-signed; Montar's Autoridade case restricts it
    // to signing certificates and CRLs, with a path length of 0.
    const TX509 certificado =
        Montar(chave.get(), QByteArrayLiteral("Quor PDV"), pCommonName.left(64).toUtf8(), TUso::Autoridade, {});
    GravarPem(pOut, certificado.get(), chave.get());
}

void CreateServerCertificate(const TIssuer& pOut, const TIssuer& pIssuer, const QStringList& pHosts) {
    // Montar uses the first host as the CN and lists all the hosts in the subjectAltName, so at
    // least one host is required.
    if (pHosts.isEmpty())
        throw EQuorError(QStringLiteral("Certificado de servidor sem nome de host"));
    const auto [emissor, chaveEmissor] = LerEmissor(pIssuer);
    const TChave chave = NovaChave();
    const TX509 certificado = Montar(chave.get(), QByteArrayLiteral("Quor PDV"), pHosts.first().toUtf8(),
                                     TUso::Servidor, TAssinante{emissor.get(), chaveEmissor.get()}, pHosts);
    GravarPem(pOut, certificado.get(), chave.get());
}

std::unique_ptr<TNfeConfiguracaoVO> Configuracao(int pIdEmpresa, const QString& pRazaoSocial, const QString& pCnpj,
                                                 const QString& pUf, const QString& pPasta) {
    auto configuracao = std::make_unique<TNfeConfiguracaoVO>();
    configuracao->IdEmpresa = pIdEmpresa;
    configuracao->CertificadoDigitalCaminho =
        QDir(pPasta).absoluteFilePath(QStringLiteral("certificado-demonstracao.pfx"));
    const QString& caminho = configuracao->CertificadoDigitalCaminho;
    // A new certificate is made when either the PKCS#12 or its stored password is missing, since
    // one is useless without the other.
    if (!QFileInfo::exists(caminho) || !QFileInfo::exists(CertificatePassword::FileFor(caminho))) {
        QString senha = Criar(caminho, pRazaoSocial, pCnpj);
        CertificatePassword::Store(caminho, senha);
        // The caller's copy of the password is wiped once CertificatePassword has stored it.
        senha.fill(QLatin1Char('\0'));
    }
    configuracao->SalvarXml = QStringLiteral("S");
    configuracao->CaminhoSalvarXml = QDir(pPasta).absoluteFilePath(QStringLiteral("nfce"));
    configuracao->WebserviceUf = pUf;
    configuracao->WebserviceAmbiente = 2;
    return configuracao;
}

}  // namespace CertificadoDemonstracao
