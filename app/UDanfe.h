#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QPdfDocument;
class QPdfView;
class QPushButton;
class QStackedWidget;

// The DANFE viewer: at every showing it asks its source for the invoice file
// (the sale screen's closed sale; without a source, the sale controller's
// "GerarNFe") and shows the PDF, with zoom and printing.
// When no file comes back, or the file does not open, the viewer says so in
// its own window instead of showing an empty page.
class TFDanfe : public QDialog {
    Q_OBJECT

public:
    explicit TFDanfe(QWidget* parent = nullptr);
    ~TFDanfe() override;

    // Gives the DANFE's path, or an empty path and the reason in pMotivo.
    using TOrigem = std::function<QString(QString& pMotivo)>;
    void SetOrigem(TOrigem pOrigem) { m_origem = std::move(pOrigem); }

    void FormShow();
    // Shows a kept DANFE (a reprint) instead of asking the source, this once.
    void ReimprimirArquivo(const QString& pCaminho);
    // Shows the PDF at pCaminho, or the reason why it cannot; true when shown.
    bool Exibir(const QString& pCaminho);
    void BotaoImprimirClick();

    // The file shown last, empty when none.
    const QString& Caminho() const { return m_caminho; }
    bool MostrandoDocumento() const;
    QLabel* LblMensagem() const { return m_mensagem; }
    QPdfDocument* Documento() const { return m_documento.get(); }
    QPdfView* Visualizador() const { return m_view; }
    QPushButton* BotaoImprimir() const { return m_imprimir; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void MostrarMensagem(const QString& texto);
    void Zoom(qreal fator);

    std::unique_ptr<QPdfDocument> m_documento;
    QStackedWidget* m_pilha = nullptr;
    QPdfView* m_view = nullptr;
    QLabel* m_mensagem = nullptr;
    QPushButton* m_imprimir = nullptr;
    QPushButton* m_mais = nullptr;
    QPushButton* m_menos = nullptr;
    QString m_caminho;
    TOrigem m_origem;
    // Set by ReimprimirArquivo for the showing it opens.
    QString m_reimpressao;
};
