/*
 * Lays out the consumer receipt (DANFE NFC-e) and renders it as a single PDF page whose height
 * fits its content. Diagramar builds the QR payload and its matrix, then feeds a TDiagramador
 * section by section (issuer, items, totals, lookup, identification, QR code, taxes). The
 * diagramador appends positioned elements to a TLayoutDanfe while moving a vertical cursor down,
 * measuring text with font metrics on the device that will paint it. GerarPdf measures on a
 * QPdfWriter, sizes the page to the layout's height, then Pintar draws the elements in order. Both
 * entry points throw unless the process runs a QGuiApplication.
 */
#include "fiscal/DanfeNfce.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include "fiscal/FormatoFiscal.h"
#include "util/QuorError.h"

namespace DanfeNfceAux {

using TFonte = TElementoDanfe::TFonte;
using TTipo = TElementoDanfe::TTipo;

// Each side margin is half of the width the page has beyond the print width, so the print area
// sits centred on the page.
constexpr qreal MargemMm = (TDanfeNfce::LarguraPaginaMm - TDanfeNfce::LarguraImpressaoMm) / 2;
constexpr qreal LadoQrMm = 30;
constexpr qreal AlturaMaximaLogoMm = 18;

// Converts millimetres to device units at TDanfeNfce::Resolucao dots per inch, with 25.4 mm to the
// inch; at a resolution of 300, for example, 25.4 mm gives 300 units.
qreal Mm(qreal pMm) {
    return pMm * TDanfeNfce::Resolucao / 25.4;
}

// The SansSerif style hint lets font matching fall back to some sans face when the named family is
// not installed.
QFont Fonte(const char* pFamilia, qreal pPontos, bool pNegrito) {
    QFont fonte(QString::fromLatin1(pFamilia));
    fonte.setStyleHint(QFont::SansSerif);
    fonte.setPointSizeF(pPontos);
    fonte.setBold(pNegrito);
    // A letter spacing of a hair keeps the shaper from joining "fi" into one
    // ligature glyph, so the PDF's text is the receipt's text when copied or searched.
    fonte.setLetterSpacing(QFont::AbsoluteSpacing, 0.05);
    return fonte;
}

// A column of a table row: its text, width and alignment.
struct TColuna {
    QString Texto;
    qreal LarguraMm;
    // Alignment and wrapping flags of the cell.
    int Formato;
};

// Places the receipt's elements top to bottom over the print width, measuring
// each text with the fonts' metrics on the PDF device.
class TDiagramador {
public:
    // Fonts are stored in the layout so Pintar draws with the same faces that were measured here.
    TDiagramador(TLayoutDanfe& pLayout, QPaintDevice& pMedida) : m_layout(pLayout) {
        m_layout.Resolucao = TDanfeNfce::Resolucao;
        // One family in two faces: the PDF embeds each face it uses, and that
        // embedding is most of a receipt's cost. The condensed cut fits a
        // 13-digit code and six columns in 72 mm.
        m_layout.Largura = Mm(TDanfeNfce::LarguraPaginaMm);
        m_layout.Fontes[TElementoDanfe::Normal] = Fonte("DejaVu Sans Condensed", 7, false);
        m_layout.Fontes[TElementoDanfe::Negrito] = Fonte("DejaVu Sans Condensed", 7, true);
        m_layout.Fontes[TElementoDanfe::Tabela] = Fonte("DejaVu Sans Condensed", 6, false);
        m_layout.Fontes[TElementoDanfe::TabelaNegrito] = Fonte("DejaVu Sans Condensed", 6, true);
        m_layout.Fontes[TElementoDanfe::Titulo] = Fonte("DejaVu Sans Condensed", 7.5, true);
        m_layout.Fontes[TElementoDanfe::Destaque] = Fonte("DejaVu Sans Condensed", 8.5, true);
        // One metrics object per font, in font index order, so m_metricas[pFonte] matches
        // m_layout.Fontes[pFonte]; measuring on pMedida keeps widths equal to those of the
        // painting device.
        for (int i = 0; i < TElementoDanfe::QuantidadeFontes; ++i)
            m_metricas.emplace_back(m_layout.Fontes[i], &pMedida);
        // The cursor starts below the top margin; Fechar adds the same margin at the bottom.
        m_y = Mm(MargemMm);
    }

    // Wraps between words over the full print width and moves the cursor down by the measured
    // height.
    void Texto(const QString& pTexto, TFonte pFonte, int pAlinhamento = Qt::AlignLeft) {
        m_y += Colocar(pTexto, pFonte, pAlinhamento | Qt::TextWordWrap, m_x0, Largura());
    }

    // A text that may break anywhere, such as an address on the web.
    void TextoQuebrado(const QString& pTexto, TFonte pFonte, int pAlinhamento) {
        m_y += Colocar(pTexto, pFonte, pAlinhamento | Qt::TextWrapAnywhere, m_x0, Largura());
    }

    // A label on the left and its value on the right of one line; a long label wraps.
    void Par(const QString& pRotulo, const QString& pValor, TFonte pFonte) {
        // The value keeps its natural width plus 1 mm of gap, and the label wraps within what is
        // left; a value 10 mm wide leaves 61 mm of a 72 mm line for the label.
        const qreal larguraValor = m_metricas[pFonte].horizontalAdvance(pValor) + Mm(1);
        const qreal alturaRotulo =
            Colocar(pRotulo, pFonte, Qt::AlignLeft | Qt::TextWordWrap, m_x0, Largura() - larguraValor);
        const qreal alturaValor =
            Colocar(pValor, pFonte, Qt::AlignRight, m_x0 + Largura() - larguraValor, larguraValor);
        // Both cells start at the same cursor, so the line grows by the taller of the two.
        m_y += std::max(alturaRotulo, alturaValor);
    }

    // One row of a table; each cell wraps within its column, and the row is as tall as its tallest cell.
    void Linha(const std::vector<TColuna>& pColunas, TFonte pFonte) {
        qreal x = m_x0;
        qreal altura = 0;
        // A hair of space between neighbouring cells, on the side away from the alignment.
        const qreal folga = Mm(0.6);
        for (const TColuna& coluna : pColunas) {
            const qreal largura = Mm(coluna.LarguraMm);
            // Every cell loses the gap from its width; a left-aligned cell keeps its start and has
            // the gap on its right, any other cell starts one gap later. An 11 mm right-aligned
            // column at x holds its text in 10.4 mm ending at the column's right edge.
            const qreal inicio = coluna.Formato & Qt::AlignLeft ? x : x + folga;
            altura = std::max(altura, Colocar(coluna.Texto, pFonte, coluna.Formato, inicio, largura - folga));
            // The next column starts after the full width, gap included, so columns stay on the
            // fixed grid.
            x += largura;
        }
        m_y += altura;
    }

    // A zero-height line element with 1 mm above and below, 2 mm of cursor in all.
    void Regua() {
        Espaco(1);
        m_layout.Elementos.push_back({TTipo::Linha, QRectF(m_x0, m_y, Largura(), 0), QString(), TFonte::Normal, 0});
        Espaco(1);
    }

    void Espaco(qreal pMm) { m_y += Mm(pMm); }

    void Logo(const QImage& pLogo) {
        // A null image, such as a file that failed to load, leaves no element and no space.
        if (pLogo.isNull())
            return;
        QSizeF tamanho = pLogo.size();
        // Fits inside print width by 18 mm while keeping the aspect ratio: a 400×200 image reaches
        // 18 mm tall first and is drawn 36 × 18 mm, centred.
        tamanho.scale(Largura(), Mm(AlturaMaximaLogoMm), Qt::KeepAspectRatio);
        // The layout keeps a single logo image, so only one logo element is meaningful.
        m_layout.Logo = pLogo;
        m_layout.Elementos.push_back(
            {TTipo::Logo, QRectF(m_x0 + (Largura() - tamanho.width()) / 2, m_y, tamanho.width(), tamanho.height()),
             QString(), TFonte::Normal, 0});
        m_y += tamanho.height();
        Espaco(1);
    }

    // Reserves a centred 30 mm square with 2 mm above and below; the modules themselves are drawn
    // later from the layout's matrix.
    void QrCode() {
        const qreal lado = Mm(LadoQrMm);
        Espaco(2);
        m_layout.Elementos.push_back(
            {TTipo::QrCode, QRectF(m_x0 + (Largura() - lado) / 2, m_y, lado, lado), QString(), TFonte::Normal, 0});
        m_y += lado;
        Espaco(2);
    }

    // Must be the last call: GerarPdf sizes the page from this height, and anything placed
    // afterwards would fall off the page.
    void Fechar() { m_layout.Altura = m_y + Mm(MargemMm); }

private:
    qreal Largura() const { return Mm(TDanfeNfce::LarguraImpressaoMm); }

    // Measures inside a rectangle 1e6 units tall so the height is never clipped, and stores that
    // height in the element. The cursor is not moved here; callers do that, which lets Par and
    // Linha place several cells on one line.
    qreal Colocar(const QString& pTexto, TFonte pFonte, int pFlags, qreal pX, qreal pLargura) {
        const qreal altura = m_metricas[pFonte].boundingRect(QRectF(pX, m_y, pLargura, 1e6), pFlags, pTexto).height();
        m_layout.Elementos.push_back({TTipo::Texto, QRectF(pX, m_y, pLargura, altura), pTexto, pFonte, pFlags});
        return altura;
    }

    TLayoutDanfe& m_layout;
    std::vector<QFontMetricsF> m_metricas;
    const qreal m_x0 = Mm(MargemMm);
    qreal m_y = 0;
};

void Emitente(TDiagramador& d, const TDadosDanfe& pDados) {
    // The logo is only attempted when the path names an existing file.
    if (!pDados.CaminhoLogomarca.isEmpty() && QFileInfo(pDados.CaminhoLogomarca).isFile())
        d.Logo(QImage(pDados.CaminhoLogomarca));
    d.Texto(pDados.RazaoSocial, TFonte::Negrito, Qt::AlignHCenter);
    d.Texto(QStringLiteral("CNPJ: ") + FormatoFiscal::CpfCnpj(pDados.Cnpj), TFonte::Normal, Qt::AlignHCenter);
    // A state registration that is blank after trimming prints no line at all.
    if (!pDados.InscricaoEstadual.trimmed().isEmpty())
        d.Texto(QStringLiteral("Inscrição Estadual: ") + pDados.InscricaoEstadual.trimmed(), TFonte::Normal,
                Qt::AlignHCenter);
    if (!pDados.Endereco.isEmpty())
        d.Texto(pDados.Endereco, TFonte::Normal, Qt::AlignHCenter);
    d.Regua();
    d.Texto(QStringLiteral("DANFE NFC-e - Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"), TFonte::Titulo,
            Qt::AlignHCenter);
    d.Regua();
}

void Itens(TDiagramador& d, const TDadosDanfe& pDados) {
    // Widths in millimetres over the 72 mm line: a 13-digit GTIN fits its column.
    constexpr qreal codigo = 17, descricao = 19.5, qtde = 8.5, un = 5, unitario = 11, total = 11;
    // Changing one column's width needs another changed too, or the build fails.
    static_assert(codigo + descricao + qtde + un + unitario + total == TDanfeNfce::LarguraImpressaoMm);
    // A code too long for its column breaks anywhere, a description between words.
    const int esquerda = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere,
              texto = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, direita = Qt::AlignRight | Qt::AlignTop,
              centro = Qt::AlignHCenter | Qt::AlignTop;
    d.Linha({{QStringLiteral("Código"), codigo, esquerda},
             {QStringLiteral("Descrição"), descricao, texto},
             {QStringLiteral("Qtde"), qtde, direita},
             {QStringLiteral("Un"), un, centro},
             {QStringLiteral("Vl Unit"), unitario, direita},
             {QStringLiteral("Vl Total"), total, direita}},
            TFonte::TabelaNegrito);
    // Item rows take the item's fields as given; only quantity and money values are formatted
    // here.
    for (const TItemDanfe& item : pDados.Itens) {
        // 0.3 mm between rows keeps wrapped descriptions of neighbouring items apart.
        d.Espaco(0.3);
        d.Linha({{item.Codigo, codigo, esquerda},
                 {item.Descricao, descricao, texto},
                 {FormatoFiscal::Quantidade(item.Quantidade, 3), qtde, direita},
                 {item.Unidade, un, centro},
                 {FormatoFiscal::Moeda(item.ValorUnitario), unitario, direita},
                 {FormatoFiscal::Moeda(item.ValorTotal), total, direita}},
                TFonte::Tabela);
    }
    d.Regua();
}

void Totais(TDiagramador& d, const TDadosDanfe& pDados) {
    // The count is the number of item lines, not the sum of their quantities.
    d.Par(QStringLiteral("Qtde. total de itens"), QString::number(pDados.Itens.size()), TFonte::Normal);
    d.Par(QStringLiteral("Valor total R$"), FormatoFiscal::Moeda(pDados.TotalProdutos()), TFonte::Normal);
    // Shown only when there is something to show; a zero in cents is nothing.
    const QString desconto = FormatoFiscal::Moeda(pDados.Desconto());
    if (desconto != QLatin1String("0,00"))
        d.Par(QStringLiteral("Desconto R$"), desconto, TFonte::Normal);
    const QString acrescimos = FormatoFiscal::Moeda(pDados.Acrescimos());
    if (acrescimos != QLatin1String("0,00"))
        d.Par(QStringLiteral("Acréscimos R$"), acrescimos, TFonte::Normal);
    d.Par(QStringLiteral("Valor a Pagar R$"), FormatoFiscal::Moeda(pDados.ValorAPagar()), TFonte::Negrito);
    d.Espaco(1);
    d.Par(QStringLiteral("FORMA PAGAMENTO"), QStringLiteral("VALOR PAGO R$"), TFonte::Negrito);
    for (const TPagamentoDanfe& pagamento : pDados.Pagamentos)
        d.Par(pagamento.Descricao, FormatoFiscal::Moeda(pagamento.Valor), TFonte::Normal);
    // The change line is printed on every receipt, zero included.
    d.Par(QStringLiteral("Troco R$"), FormatoFiscal::Moeda(pDados.Troco()), TFonte::Normal);
    d.Regua();
}

void Consulta(TDiagramador& d, const TDadosDanfe& pDados, const QrCodeNfce::TQrCode& pQr) {
    d.Texto(QStringLiteral("Consulte pela Chave de Acesso em"), TFonte::Negrito, Qt::AlignHCenter);
    // The lookup address has no spaces to break at, so it may break between any two characters.
    d.TextoQuebrado(pQr.UrlConsulta, TFonte::Tabela, Qt::AlignHCenter);
    d.Texto(FormatoFiscal::ChaveAgrupada(pDados.Chave), TFonte::Tabela, Qt::AlignHCenter);
    d.Regua();
    if (pDados.DestinatarioCpfCnpj.isEmpty()) {
        d.Texto(QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"), TFonte::Negrito, Qt::AlignHCenter);
    } else {
        // A document with 14 digits once punctuation is stripped is labelled CNPJ; any other
        // length is labelled CPF.
        const QString documento = FormatoFiscal::Digitos(pDados.DestinatarioCpfCnpj).size() == 14
                                      ? QStringLiteral("CNPJ")
                                      : QStringLiteral("CPF");
        d.Texto(
            QStringLiteral("CONSUMIDOR - %1: %2").arg(documento, FormatoFiscal::CpfCnpj(pDados.DestinatarioCpfCnpj)),
            TFonte::Negrito, Qt::AlignHCenter);
        if (!pDados.DestinatarioNome.isEmpty())
            d.Texto(pDados.DestinatarioNome, TFonte::Normal, Qt::AlignHCenter);
    }
    d.Regua();
}

void Identificacao(TDiagramador& d, const TDadosDanfe& pDados) {
    d.Texto(QStringLiteral("NFC-e nº %1   Série %2").arg(pDados.Numero, pDados.Serie), TFonte::Negrito,
            Qt::AlignHCenter);
    d.Texto(QStringLiteral("Emissão: ") + pDados.DataHoraEmissao.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
            TFonte::Normal, Qt::AlignHCenter);
    // The protocol and its date only appear once the receipt has a protocol number.
    if (!pDados.Protocolo.isEmpty()) {
        d.Texto(QStringLiteral("Protocolo de autorização: ") + pDados.Protocolo, TFonte::Normal, Qt::AlignHCenter);
        d.Texto(QStringLiteral("Data de autorização: ") + pDados.DataAutorizacao, TFonte::Normal, Qt::AlignHCenter);
    }
    d.Texto(QStringLiteral("Via Consumidor"), TFonte::Normal, Qt::AlignHCenter);
    if (pDados.Contingencia) {
        d.Espaco(1.5);
        d.Texto(QStringLiteral("EMITIDA EM CONTINGÊNCIA"), TFonte::Destaque, Qt::AlignHCenter);
        // A contingency receipt without a protocol is marked as still waiting for authorisation.
        if (pDados.Protocolo.isEmpty())
            d.Texto(QStringLiteral("Pendente de autorização"), TFonte::Negrito, Qt::AlignHCenter);
    }
    if (pDados.Ambiente == 2) {
        d.Espaco(1.5);
        d.Texto(QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"), TFonte::Destaque,
                Qt::AlignHCenter);
    }
    d.Regua();
}

void QrCode(TDiagramador& d, const QrCodeNfce::TQrCode& pQr) {
    d.Texto(QStringLiteral("Consulta via leitor de QR Code"), TFonte::Negrito, Qt::AlignHCenter);
    // The notice prints when Montar reports that no CSC was configured; the square is drawn either
    // way.
    if (pQr.SemCsc)
        d.Texto(QStringLiteral("CSC não configurado: QR Code sem código de segurança"), TFonte::Normal,
                Qt::AlignHCenter);
    d.QrCode();
    d.Regua();
}

// Lei 12.741/2012: the approximate taxes of the items, from the imported
// table and with its source. Without a table there is no figure to show, so
// the block is left out rather than filled with another tax.
void Tributos(TDiagramador& d, const TDadosDanfe& pDados) {
    const std::optional<ApproximateTaxes::TItemTaxes> tributos = pDados.TributosAproximados();
    if (!tributos)
        return;
    d.Texto(QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012)"), TFonte::Tabela, Qt::AlignHCenter);
    d.Texto(QStringLiteral("Trib. aprox. R$: %1 Federal, %2 Estadual, %3 Municipal")
                .arg(FormatoFiscal::Moeda(tributos->Federal), FormatoFiscal::Moeda(tributos->State),
                     FormatoFiscal::Moeda(tributos->Municipal)),
            TFonte::Tabela, Qt::AlignHCenter);
    d.Texto(QStringLiteral("Fonte: %1").arg(tributos->Source), TFonte::Tabela, Qt::AlignHCenter);
}

// Paints the matrix into the square reserved by the diagramador.
void PintarQr(QPainter& p, const QRectF& pArea, const QrCodeNfce::TMatriz& pMatriz) {
    // An empty matrix paints nothing and leaves the square blank.
    if (pMatriz.Lado == 0)
        return;
    // Module size is the square's width over the side count; with 25 modules a 30 mm square gives
    // 1.2 mm modules.
    const qreal modulo = pArea.width() / pMatriz.Lado;
    // One path of horizontal runs: a rasteriser fills it as a whole, so no
    // seam shows between neighbouring modules, and the modules stay sharp.
    QPainterPath caminho;
    caminho.setFillRule(Qt::WindingFill);
    for (int y = 0; y < pMatriz.Lado; ++y) {
        for (int x = 0; x < pMatriz.Lado;) {
            if (!pMatriz.Escuro(x, y)) {
                ++x;
                continue;
            }
            // A run of dark modules becomes one rectangle: dark modules at x = 3 to 6 give one
            // rectangle starting at 3 modules, 4 modules wide.
            const int inicio = x;
            while (x < pMatriz.Lado && pMatriz.Escuro(x, y))
                ++x;
            caminho.addRect(QRectF(pArea.x() + inicio * modulo, pArea.y() + y * modulo, (x - inicio) * modulo, modulo));
        }
    }
    // One fill of the whole path, in black.
    p.fillPath(caminho, Qt::black);
}

void Pintar(QPainter& p, const TLayoutDanfe& pLayout) {
    // Smooths the logo when it is scaled into its rectangle.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPen tracejado(Qt::black, Mm(0.2), Qt::DashLine);
    // Starts at -1 so the first text element always sets its font; later ones change it only when
    // it differs.
    int fonteAtual = -1;
    for (const TElementoDanfe& elemento : pLayout.Elementos) {
        switch (elemento.Tipo) {
        case TTipo::Texto:
            if (elemento.Fonte != fonteAtual) {
                fonteAtual = elemento.Fonte;
                p.setFont(pLayout.Fontes[fonteAtual]);
            }
            // The pen is reset on every text because a ruler before it leaves the dashed pen set.
            p.setPen(Qt::black);
            p.drawText(elemento.Area, elemento.Alinhamento, elemento.Texto);
            break;
        case TTipo::Linha:
            p.setPen(tracejado);
            p.drawLine(elemento.Area.topLeft(), elemento.Area.topRight());
            break;
        case TTipo::QrCode:
            PintarQr(p, elemento.Area, pLayout.Matriz);
            break;
        case TTipo::Logo:
            p.drawImage(elemento.Area, pLayout.Logo);
            break;
        }
    }
}

}  // namespace DanfeNfceAux

// Inverse of Mm; a default layout with no resolution yields 0 instead of dividing by zero.
qreal TLayoutDanfe::AlturaMm() const {
    return Resolucao > 0 ? Altura * 25.4 / Resolucao : 0;
}

// The texts of the layout in placement order, for checking a receipt's content without rendering
// it.
QStringList TLayoutDanfe::Textos() const {
    QStringList textos;
    for (const TElementoDanfe& elemento : Elementos)
        if (elemento.Tipo == TElementoDanfe::TTipo::Texto)
            textos << elemento.Texto;
    return textos;
}

TLayoutDanfe TDanfeNfce::Diagramar(const TDadosDanfe& pDados, const TConfiguracaoDanfe& pConfiguracao,
                                   const TTabelaNfce& pTabela, QPaintDevice& pMedida) {
    using namespace DanfeNfceAux;
    TLayoutDanfe layout;
    // Built from key, state code, environment, configuration and table.
    layout.QrCode = QrCodeNfce::Montar(pDados.Chave, pDados.CodigoIbgeUf, pDados.Ambiente, pConfiguracao, pTabela);
    // A stored contingency payload replaces the generated content, while the lookup address and
    // the CSC flag still come from Montar.
    if (!pDados.QrCodeContingencia.isEmpty())
        layout.QrCode.Conteudo = pDados.QrCodeContingencia;
    // The matrix encodes whichever content is final, so it matches what the receipt prints.
    layout.Matriz = QrCodeNfce::Codificar(layout.QrCode.Conteudo);
    TDiagramador d(layout, pMedida);
    // The call order is the print order from top to bottom; Fechar must follow the last section.
    Emitente(d, pDados);
    Itens(d, pDados);
    Totais(d, pDados);
    Consulta(d, pDados, layout.QrCode);
    Identificacao(d, pDados);
    DanfeNfceAux::QrCode(d, layout.QrCode);
    Tributos(d, pDados);
    d.Fechar();
    return layout;
}

namespace DanfeNfceAux {

// QPdfWriter measures and paints text with the platform's fonts, which only a
// QGuiApplication provides (on a server, with the offscreen platform).
void ExigirAplicacaoGrafica() {
    // Any other application type, or none, stops here before a writer is created.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw EQuorError(QStringLiteral("O DANFE só pode ser gerado num processo com QGuiApplication"));
}

std::unique_ptr<QPdfWriter> NovoEscritor(QBuffer& pBuffer) {
    ExigirAplicacaoGrafica();
    // The buffer is opened before the writer is attached to it.
    pBuffer.open(QIODevice::WriteOnly);
    auto escritor = std::make_unique<QPdfWriter>(&pBuffer);
    // The same resolution Mm converts with, so measured units and painted units agree.
    escritor->setResolution(TDanfeNfce::Resolucao);
    escritor->setCreator(QStringLiteral("Quor PDV"));
    escritor->setTitle(QStringLiteral("DANFE NFC-e"));
    return escritor;
}

}  // namespace DanfeNfceAux

// Measures only: the writer sits over a throwaway buffer and no painter is begun, so nothing is
// drawn, and both are gone on return.
TLayoutDanfe TDanfeNfce::Diagramar(const TDadosDanfe& pDados, const TConfiguracaoDanfe& pConfiguracao,
                                   const TTabelaNfce& pTabela) {
    QBuffer buffer;
    const auto escritor = DanfeNfceAux::NovoEscritor(buffer);
    return Diagramar(pDados, pConfiguracao, pTabela, *escritor);
}

QByteArray TDanfeNfce::GerarPdf(const TDadosDanfe& pDados, const TConfiguracaoDanfe& pConfiguracao,
                                const TTabelaNfce& pTabela) {
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        const auto escritor = DanfeNfceAux::NovoEscritor(buffer);
        const TLayoutDanfe layout = Diagramar(pDados, pConfiguracao, pTabela, *escritor);
        // The page is exactly as tall as the layout; ExactMatch keeps it from being snapped to a
        // standard size, and the zero margins are because the layout carries its own.
        const QPageSize pagina(QSizeF(LarguraPaginaMm, layout.AlturaMm()), QPageSize::Millimeter, QString(),
                               QPageSize::ExactMatch);
        // The page layout is set before the painter begins, so the single page gets this size.
        if (!escritor->setPageLayout(QPageLayout(pagina, QPageLayout::Portrait, QMarginsF())))
            throw EQuorError(QStringLiteral("Página do DANFE recusada (%1 mm de altura)").arg(layout.AlturaMm()));
        QPainter pintor;
        if (!pintor.begin(escritor.get()))
            throw EQuorError(QStringLiteral("Não foi possível desenhar o DANFE"));
        DanfeNfceAux::Pintar(pintor, layout);
        pintor.end();
    }
    return pdf;
}

QByteArray TDanfeNfce::GerarPdf(int pIdVenda, const TConfiguracaoDanfe& pConfiguracao) {
    // Loads the sale's receipt data by id and hands it to the other overload.
    return GerarPdf(TDadosDanfe::Carregar(pIdVenda), pConfiguracao);
}
