#pragma once

#include <QString>
#include <vector>

// One state's NFC-e addresses in one environment (1 production, 2 homologation).
struct TEnderecoNfce {
    QString Uf;
    int CodigoIbge = 0;
    int Ambiente = 0;
    // 2 or 3: the QR code version that the state asks for.
    int VersaoQrCode = 0;
    QString UrlQrCode;
    QString UrlConsulta;
};

// The states' QR code and query-by-key addresses. The rows are data, kept in
// nfce-urls.csv beside this library and carried in its resources, so a state
// that moves its address changes a line of text, not the code.
class TTabelaNfce {
public:
    // The table of the library's resources, read once.
    static const TTabelaNfce& Padrao();
    // Reads a table in the CSV form of nfce-urls.csv (a header line, then
    // uf,ibge,ambiente,versao_qr,url_qrcode,url_consulta). Throws EQuorError
    // naming the line when a row does not fit.
    static TTabelaNfce Ler(const QString& pTexto);

    // The row of the state (IBGE code) and environment; nullptr when there is none.
    const TEnderecoNfce* Buscar(int pCodigoIbge, int pAmbiente) const;
    const std::vector<TEnderecoNfce>& Linhas() const { return m_linhas; }

private:
    std::vector<TEnderecoNfce> m_linhas;
};
