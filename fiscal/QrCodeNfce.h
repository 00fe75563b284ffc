#pragma once

#include <QString>
#include <vector>

#include "fiscal/ConfiguracaoDanfe.h"
#include "fiscal/TabelaNfce.h"

// What the DANFE's QR code holds, online emission only (an offline
// contingency's QR is signed and is not built here).
namespace QrCodeNfce {

// Version 2: "chave|2|tpAmb|idCSC|hash", the id without leading zeros and the
// hash the upper-case hexadecimal SHA-1 of "chave|2|tpAmb|idCSC" followed by the CSC.
QString ParametroV2(const QString& pChave, int pAmbiente, const QString& pIdCsc, const QString& pCsc);
// Version 3: "chave|3|tpAmb", with no CSC and no hash.
QString ParametroV3(const QString& pChave, int pAmbiente);
// The CSC id without its leading zeros ("000001" gives "1", "0000" gives "0").
QString IdCscSemZeros(const QString& pIdCsc);

// The addresses and QR content of one sale.
struct TQrCode {
    int Versao = 0;
    QString UrlConsulta;
    QString Conteudo;
    // Version 2 without a CSC: the QR only points at the query page with the key.
    bool SemCsc = false;
};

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
