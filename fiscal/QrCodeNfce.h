#pragma once

#include <QString>
#include <vector>

#include "fiscal/ConfiguracaoDanfe.h"
#include "fiscal/TabelaNfce.h"

// What the DANFE's QR code holds. Online, it names the key; offline (an
// invoice issued in contingency, tpEmis 9, that the authority has not seen
// yet) it also carries what the consumer can check before the authority
// knows the invoice: the day, the total, and a proof that the issuer made it
// (the CSC's hash over the signature's digest in version 2, the issuer's own
// signature in version 3).
namespace QrCodeNfce {

// Version 2: "chave|2|tpAmb|idCSC|hash", the id without leading zeros and the
// hash the upper-case hexadecimal SHA-1 of "chave|2|tpAmb|idCSC" followed by the CSC.
QString ParametroV2(const QString& pChave, int pAmbiente, const QString& pIdCsc, const QString& pCsc);
// Version 3: "chave|3|tpAmb", with no CSC and no hash.
QString ParametroV3(const QString& pChave, int pAmbiente);
// What an offline QR code says of its invoice.
struct TOffline {
    int Day = 0;            // of dhEmi, as the issuer's clock read it
    QString Total;          // vNF as the invoice writes it ("12.50")
    QString DigestValue;    // the signature's base64 digest of infNFe (version 2)
    int RecipientKind = 0;  // version 3: 1 CNPJ, 2 CPF, 3 foreign id, 0 none
    QString Recipient;      // version 3: its digits
};
// Version 2 offline: "chave|2|tpAmb|dia|vNF|digVal|idCSC|hash", digVal the
// hexadecimal of the digest's base64 text, the hash the upper-case
// hexadecimal SHA-1 of the rest followed by the CSC.
QString ParametroV2Offline(const QString& pChave, int pAmbiente, const TOffline& pDados, const QString& pIdCsc,
                           const QString& pCsc);
// Version 3 offline, without its last field: "chave|3|tpAmb|dia|vNF|tp_idDest|cDest". The issuer signs
// exactly this text, and the QR carries "|" and the base64 signature after it.
QString TextoV3Offline(const QString& pChave, int pAmbiente, const TOffline& pDados);
// The CSC id without its leading zeros ("000001" gives "1", "0000" gives "0").
QString IdCscSemZeros(const QString& pIdCsc);

// The addresses and QR content of one sale.
struct TQrCode {
    int Versao = 0;
    QString UrlQrCode;  // the address before "?p="
    QString UrlConsulta;
    QString Conteudo;
    // Version 2 without a CSC: the QR only points at the query page with the key.
    bool SemCsc = false;
};

// The version and addresses for the state and environment, without content.
TQrCode Enderecos(int pCodigoIbgeUf, int pAmbiente, const TConfiguracaoDanfe& pConfiguracao,
                  const TTabelaNfce& pTabela);

// Chooses the version and the addresses for the state and environment (the
// settings first, then the table) and builds the content: the QR address,
// "?p=" and the parameter. Throws EQuorError when neither names an address.
TQrCode Montar(const QString& pChave, int pCodigoIbgeUf, int pAmbiente, const TConfiguracaoDanfe& pConfiguracao,
               const TTabelaNfce& pTabela);

// Whether the state and environment ask for a QR code of version 2, which
// needs the CSC, and the settings give none.
bool FaltaCsc(int pCodigoIbgeUf, int pAmbiente, const TConfiguracaoDanfe& pConfiguracao, const TTabelaNfce& pTabela);
// Why no invoice can be issued then, naming the settings to fill in.
QString MensagemSemCsc(int pCodigoIbgeUf, int pAmbiente);

// The QR code's modules, row by row (true: dark), error correction level M.
struct TMatriz {
    int Lado = 0;
    std::vector<bool> Modulos;
    bool Escuro(int x, int y) const { return Modulos[static_cast<size_t>(y) * Lado + x]; }
};
TMatriz Codificar(const QString& pConteudo);

}  // namespace QrCodeNfce
