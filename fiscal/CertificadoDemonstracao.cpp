#include "fiscal/CertificadoDemonstracao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "fiscal/CertificatePassword.h"
#include "util/QuorError.h"

namespace CertificadoDemonstracaoAux {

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
    static const char kAlfabeto[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    unsigned char bytes[24];
    Exigir(RAND_bytes(bytes, sizeof bytes) == 1, "senha");
    QString senha;
    for (unsigned char b : bytes)
        senha += QLatin1Char(kAlfabeto[b % (sizeof kAlfabeto - 1)]);
    OPENSSL_cleanse(bytes, sizeof bytes);
    return senha;
}

void Extensao(X509* pCertificado, int pNid, const char* pValor) {
    X509V3_CTX contexto;
    X509V3_set_ctx_nodb(&contexto);
    X509V3_set_ctx(&contexto, pCertificado, pCertificado, nullptr, nullptr, 0);
    const std::unique_ptr<X509_EXTENSION, TLiberaExtensao> extensao(
        X509V3_EXT_conf_nid(nullptr, &contexto, pNid, pValor));
    Exigir(extensao && X509_add_ext(pCertificado, extensao.get(), -1) == 1, "extensão");
}

}  // namespace CertificadoDemonstracaoAux

namespace CertificadoDemonstracao {

using namespace CertificadoDemonstracaoAux;

QString Criar(const QString& pArquivo, const QString& pRazaoSocial, const QString& pCnpj) {
    const std::unique_ptr<EVP_PKEY, TLiberaChave> chave(EVP_RSA_gen(2048));
    Exigir(chave != nullptr, "chave RSA");

    const std::unique_ptr<X509, TLiberaX509> certificado(X509_new());
    Exigir(certificado && X509_set_version(certificado.get(), 2) == 1, "certificado");
    const std::unique_ptr<BIGNUM, TLiberaBn> serie(BN_new());
    Exigir(serie && BN_rand(serie.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
               BN_to_ASN1_INTEGER(serie.get(), X509_get_serialNumber(certificado.get())),
           "número de série");
    // Valid from a day back, so that a till whose clock is a little behind still signs.
    Exigir(X509_gmtime_adj(X509_getm_notBefore(certificado.get()), -24L * 3600) &&
               X509_gmtime_adj(X509_getm_notAfter(certificado.get()), 3L * 365 * 24 * 3600),
           "validade");
    X509_NAME* nome = X509_get_subject_name(certificado.get());
    const QByteArray razao = pRazaoSocial.left(64).toUtf8();
    const QByteArray comum = (pRazaoSocial.left(48) + QLatin1Char(':') + pCnpj).toUtf8();
    Exigir(
        X509_NAME_add_entry_by_txt(nome, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("BR"), -1, -1, 0) ==
                1 &&
            X509_NAME_add_entry_by_txt(nome, "O", MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(razao.constData()), -1, -1, 0) == 1 &&
            X509_NAME_add_entry_by_txt(nome, "OU", MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char*>("SOMENTE HOMOLOGACAO"), -1, -1, 0) == 1 &&
            X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(comum.constData()), -1, -1, 0) == 1 &&
            X509_set_issuer_name(certificado.get(), nome) == 1 && X509_set_pubkey(certificado.get(), chave.get()) == 1,
        "nome");
    // Self-signed: it is its own authority, which is how a verifier given it as trusted accepts it.
    Extensao(certificado.get(), NID_basic_constraints, "critical,CA:TRUE");
    Extensao(certificado.get(), NID_key_usage, "critical,digitalSignature,nonRepudiation,keyCertSign");
    Extensao(certificado.get(), NID_subject_key_identifier, "hash");
    Exigir(X509_sign(certificado.get(), chave.get(), EVP_sha256()) > 0, "assinatura");

    QString senha = SenhaAleatoria();
    QByteArray senhaUtf8 = senha.toUtf8();
    // OpenSSL 3's defaults: AES-256 and PBKDF2, not the legacy RC2-40.
    const std::unique_ptr<PKCS12, TLiberaPkcs12> pkcs12(PKCS12_create(
        senhaUtf8.constData(), comum.constData(), chave.get(), certificado.get(), nullptr, 0, 0, 0, 0, 0));
    senhaUtf8.fill('\0');
    Exigir(pkcs12 != nullptr, "PKCS#12");
    const std::unique_ptr<BIO, TLiberaBio> memoria(BIO_new(BIO_s_mem()));
    Exigir(memoria && i2d_PKCS12_bio(memoria.get(), pkcs12.get()) == 1, "PKCS#12");
    char* dados = nullptr;
    const long tamanho = BIO_get_mem_data(memoria.get(), &dados);

    if (!QDir().mkpath(QFileInfo(pArquivo).absolutePath()))
        throw EQuorError(QStringLiteral("Não foi possível criar a pasta %1").arg(QFileInfo(pArquivo).absolutePath()));
    QSaveFile arquivo(pArquivo);
    if (!arquivo.open(QIODevice::WriteOnly) ||
        !arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        arquivo.write(dados, tamanho) != tamanho || !arquivo.commit())
        throw EQuorError(QStringLiteral("Não foi possível gravar o certificado de demonstração em %1").arg(pArquivo));
    return senha;
}

std::unique_ptr<TNfeConfiguracaoVO> Configuracao(int pIdEmpresa, const QString& pRazaoSocial, const QString& pCnpj,
                                                 const QString& pUf, const QString& pPasta) {
    auto configuracao = std::make_unique<TNfeConfiguracaoVO>();
    configuracao->IdEmpresa = pIdEmpresa;
    configuracao->CertificadoDigitalCaminho =
        QDir(pPasta).absoluteFilePath(QStringLiteral("certificado-demonstracao.pfx"));
    QString senha = Criar(configuracao->CertificadoDigitalCaminho, pRazaoSocial, pCnpj);
    CertificatePassword::Store(configuracao->CertificadoDigitalCaminho, senha);
    senha.fill(QLatin1Char('\0'));
    configuracao->SalvarXml = QStringLiteral("S");
    configuracao->CaminhoSalvarXml = QDir(pPasta).absoluteFilePath(QStringLiteral("nfce"));
    configuracao->WebserviceUf = pUf;
    configuracao->WebserviceAmbiente = 2;
    return configuracao;
}

}  // namespace CertificadoDemonstracao
