/*
 * A modal PDF viewer whose stacked widget switches between the document view and a message label.
 * Each showing the program asks for runs FormShow, which takes the path set by ReimprimirArquivo
 * or else asks the installed source, or the sale controller, under the busy cursor, and passes the
 * result to Exibir. Exibir checks and loads the file, or falls back to MostrarMensagem, which also
 * disables zoom and printing. m_caminho is set only while a document is loaded, and
 * MostrandoDocumento gates printing on it.
 */
#include "app/UDanfe.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/Mensagens.h"
#include "controller/Controller.h"

namespace {

// Gives the phrase placed in the "DANFE indisponível" message: a wrong password and an unsupported
// security scheme share one wording, and every other code, None included, gets the generic one.
QString TextoErro(QPdfDocument::Error erro) {
    switch (erro) {
    case QPdfDocument::Error::FileNotFound:
        return QStringLiteral("o arquivo não foi encontrado");
    case QPdfDocument::Error::InvalidFileFormat:
        return QStringLiteral("o arquivo não é um PDF válido");
    case QPdfDocument::Error::IncorrectPassword:
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return QStringLiteral("o arquivo está protegido");
    default:
        return QStringLiteral("o arquivo não pôde ser lido");
    }
}

}  // namespace

TFDanfe::TFDanfe(QWidget* parent) : QDialog(parent), m_documento(std::make_unique<QPdfDocument>()) {
    setObjectName(QStringLiteral("FDanfe"));
    setWindowTitle(QStringLiteral("DANFE"));
    setModal(true);
    resize(293, 436);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    auto* barra = new QHBoxLayout();
    barra->setContentsMargins(4, 4, 4, 4);
    m_menos = new QPushButton(QStringLiteral("−"), this);
    m_menos->setObjectName(QStringLiteral("BotaoMenosZoom"));
    // Standard key sequences, so the shortcuts follow the platform's own bindings.
    m_menos->setShortcut(QKeySequence::ZoomOut);
    m_menos->setToolTip(QStringLiteral("Diminuir (Ctrl+-)"));
    m_mais = new QPushButton(QStringLiteral("+"), this);
    m_mais->setObjectName(QStringLiteral("BotaoMaisZoom"));
    m_mais->setShortcut(QKeySequence::ZoomIn);
    m_mais->setToolTip(QStringLiteral("Aumentar (Ctrl++)"));
    m_imprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    m_imprimir->setObjectName(QStringLiteral("BotaoImprimir"));
    m_imprimir->setShortcut(QKeySequence::Print);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("BotaoFechar"));
    // No button becomes the default on focus, so Enter does not print or close by accident.
    for (QPushButton* botao : {m_menos, m_mais, m_imprimir, fechar})
        botao->setAutoDefault(false);
    m_menos->setFixedWidth(36);
    m_mais->setFixedWidth(36);
    barra->addWidget(m_menos);
    barra->addWidget(m_mais);
    barra->addStretch(1);
    barra->addWidget(m_imprimir);
    barra->addWidget(fechar);
    raiz->addLayout(barra);

    m_pilha = new QStackedWidget(this);
    m_view = new QPdfView(m_pilha);
    m_view->setObjectName(QStringLiteral("PdfView"));
    // The view only points at the document, which the dialog owns through m_documento.
    m_view->setDocument(m_documento.get());
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_mensagem = new QLabel(m_pilha);
    m_mensagem->setObjectName(QStringLiteral("lblMensagem"));
    m_mensagem->setAlignment(Qt::AlignCenter);
    m_mensagem->setWordWrap(true);
    m_mensagem->setMargin(16);
    m_pilha->addWidget(m_view);
    m_pilha->addWidget(m_mensagem);
    raiz->addWidget(m_pilha, 1);

    // Each press multiplies the current factor by 1.25 or by its inverse; Zoom keeps the result
    // within its limits.
    connect(m_menos, &QPushButton::clicked, this, [this] { Zoom(1 / 1.25); });
    connect(m_mais, &QPushButton::clicked, this, [this] { Zoom(1.25); });
    connect(m_imprimir, &QPushButton::clicked, this, [this] { BotaoImprimirClick(); });
    // Fechar accepts, so exec() returns QDialog::Accepted.
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
}

TFDanfe::~TFDanfe() {
    // The view lets go of the document before the document goes.
    m_view->setDocument(nullptr);
}

void TFDanfe::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // As in the list pickers, only showings the program asks for reload, not re-exposures from the
    // window system.
    if (!event->spontaneous())
        FormShow();
}

void TFDanfe::ReimprimirArquivo(const QString& pCaminho) {
    // The path applies only to this exec(); it is cleared afterwards, so the next showing asks the
    // source again.
    m_reimpressao = pCaminho;
    exec();
    m_reimpressao.clear();
}

void TFDanfe::FormShow() {
    if (!m_reimpressao.isEmpty()) {
        Exibir(m_reimpressao);
        return;
    }
    QString caminho;
    QString motivo;
    {
        TCursorOcupado cursor;
        // Only a source can fill motivo; the controller branch leaves it empty, so an empty path
        // from it gets Exibir's generic message.
        if (m_origem)
            caminho = m_origem(motivo);
        else
            caminho = TController::BuscarArquivo(QStringLiteral("VendaController.TVendaController"),
                                                 QStringLiteral("GerarNFe"), {QString()}, QStringLiteral("GET"));
    }
    // The source's reason is used only with an empty path; a path that comes with a reason still
    // goes to Exibir.
    if (caminho.isEmpty() && !motivo.isEmpty()) {
        m_documento->close();
        m_caminho.clear();
        MostrarMensagem(QStringLiteral("DANFE indisponível: ") + motivo);
        return;
    }
    Exibir(caminho);
}

bool TFDanfe::Exibir(const QString& pCaminho) {
    // Closing first means a failed attempt never leaves the previous DANFE shown or printable.
    m_documento->close();
    m_caminho.clear();
    if (pCaminho.isEmpty()) {
        MostrarMensagem(QStringLiteral("DANFE indisponível: o arquivo da nota não foi entregue."));
        return false;
    }
    if (!QFileInfo(pCaminho).isFile()) {
        MostrarMensagem(
            QStringLiteral("DANFE indisponível: o arquivo %1 não foi encontrado.").arg(QFileInfo(pCaminho).fileName()));
        return false;
    }
    const QPdfDocument::Error erro = m_documento->load(pCaminho);
    // A file that loads but has no pages also counts as a failure; with erro None, TextoErro gives
    // the generic wording.
    if (erro != QPdfDocument::Error::None || m_documento->pageCount() < 1) {
        m_documento->close();
        MostrarMensagem(
            QStringLiteral("DANFE indisponível: %1 (%2).").arg(TextoErro(erro), QFileInfo(pCaminho).fileName()));
        return false;
    }
    m_caminho = pCaminho;
    m_pilha->setCurrentWidget(m_view);
    // Each new document starts fitted to the width again, undoing any custom zoom from before.
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    for (QPushButton* botao : {m_menos, m_mais, m_imprimir})
        botao->setEnabled(true);
    return true;
}

bool TFDanfe::MostrandoDocumento() const {
    // Both must hold: the view is on top and a file is loaded.
    return m_pilha->currentWidget() == m_view && !m_caminho.isEmpty();
}

void TFDanfe::MostrarMensagem(const QString& texto) {
    m_mensagem->setText(texto);
    m_pilha->setCurrentWidget(m_mensagem);
    for (QPushButton* botao : {m_menos, m_mais, m_imprimir})
        botao->setEnabled(false);
}

void TFDanfe::Zoom(qreal fator) {
    // The factor is read before the switch to Custom mode and clamped to 0.25..8: at 7.0, "+"
    // gives 8.75, held at 8.0.
    const qreal atual = m_view->zoomFactor();
    m_view->setZoomMode(QPdfView::ZoomMode::Custom);
    m_view->setZoomFactor(qBound(0.25, atual * fator, 8.0));
}

void TFDanfe::BotaoImprimirClick() {
    // With a message showing there is nothing to print.
    if (!MostrandoDocumento())
        return;
    QPrinter impressora(QPrinter::HighResolution);
    QPrintDialog dialogo(&impressora, this);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    QPainter pintor;
    // The printer is opened only after the operator confirms the print dialog; if it cannot be
    // started, the operator is told and nothing prints.
    if (!pintor.begin(&impressora)) {
        Aviso::Mostrar(windowTitle(), QStringLiteral("A impressora não pôde ser iniciada."));
        return;
    }
    for (int pagina = 0; pagina < m_documento->pageCount(); ++pagina) {
        // A new sheet before every page except the first.
        if (pagina > 0)
            impressora.newPage();
        const QRect area = pintor.viewport();
        // The page at the printer's resolution, as wide as the printable area.
        const QSizeF pontos = m_documento->pagePointSize(pagina);
        // A page 595 points wide on a printable area 4800 pixels wide gives a scale of about 8.07,
        // so a height of 842 points becomes 6793 pixels.
        const qreal escala = area.width() / pontos.width();
        const QSize tamanho(area.width(), qRound(pontos.height() * escala));
        // The page is rendered at the target size, so drawImage places it without rescaling.
        pintor.drawImage(QRect(area.topLeft(), tamanho), m_documento->render(pagina, tamanho));
    }
    pintor.end();
}
