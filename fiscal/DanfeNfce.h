#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QStringList>
#include <array>
#include <vector>

#include "fiscal/ConfiguracaoDanfe.h"
#include "fiscal/DadosDanfe.h"
#include "fiscal/QrCodeNfce.h"
#include "fiscal/TabelaNfce.h"

class QPaintDevice;

// One thing to paint on the receipt, already placed, in device units of the PDF.
struct TElementoDanfe {
    enum class TTipo { Texto, Linha, QrCode, Logo };
    enum TFonte { Normal, Negrito, Tabela, TabelaNegrito, Titulo, Destaque, QuantidadeFontes };
    TTipo Tipo = TTipo::Texto;
    QRectF Area;
    QString Texto;
    TFonte Fonte = Normal;
    int Alinhamento = 0;
};

// The receipt laid out and measured, ready to paint on a page of its height.
struct TLayoutDanfe {
    int Resolucao = 0;
    qreal Largura = 0;
    qreal Altura = 0;
    std::array<QFont, TElementoDanfe::QuantidadeFontes> Fontes;
    std::vector<TElementoDanfe> Elementos;
    QrCodeNfce::TQrCode QrCode;
    QrCodeNfce::TMatriz Matriz;
    QImage Logo;

    qreal AlturaMm() const;
    // The texts in reading order, one per text element: what a test or a
    // reviewer reads without opening the PDF.
    QStringList Textos() const;
};

// The DANFE NFC-e of a sale: a receipt-roll page 80 mm wide with a 72 mm print
// width, whose height follows the content. The receipt is laid out first,
// every block measured with the PDF's own font metrics, then painted on a
// page of exactly that height. No widgets: it runs on a server worker thread
// with a QGuiApplication on the offscreen platform.
class TDanfeNfce {
public:
    static constexpr qreal LarguraPaginaMm = 80;
    static constexpr qreal LarguraImpressaoMm = 72;
    static constexpr qreal LadoMinimoQrMm = 25;
    static constexpr int Resolucao = 300;

    // Lays the receipt out, measuring text on pMedida (a QPdfWriter at Resolucao).
    static TLayoutDanfe Diagramar(const TDadosDanfe& pDados, const TConfiguracaoDanfe& pConfiguracao,
                                  const TTabelaNfce& pTabela, QPaintDevice& pMedida);
    // The same, measuring on a writer of its own.
    static TLayoutDanfe Diagramar(const TDadosDanfe& pDados, const TConfiguracaoDanfe& pConfiguracao,
                                  const TTabelaNfce& pTabela = TTabelaNfce::Padrao());

    // The PDF of the sale's DANFE.
    static QByteArray GerarPdf(const TDadosDanfe& pDados, const TConfiguracaoDanfe& pConfiguracao,
                               const TTabelaNfce& pTabela = TTabelaNfce::Padrao());
    // Reads the sale with that header id over the current connection and renders it.
    static QByteArray GerarPdf(int pIdVenda, const TConfiguracaoDanfe& pConfiguracao);
};
