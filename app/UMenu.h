#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "controller/MemTable.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeDetalheVO.h"
#include "model/ProdutoVO.h"
#include "sale/Sale.h"

class QBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTabWidget;
class QFrame;
class TSessaoUsuario;
class TFCampos;

// The sale screen. One entry field always holds the focus: a scanner's code
// and Enter sells the product at once, "3*" before a code sells three, a
// product sold by weight asks for its weight there, and a scale label carries
// it. What the sale refuses is said beside the field, never in a box, and the
// field keeps the text. Every action has a key, shown in the legend:
//
//   F2 search the catalogue      F3 quantity for the next code
//   F4 discount on the item      Shift+F4 discount on the sale
//   Del void the chosen item     F6 CPF/CNPJ on the invoice
//   F7 cancel an issued NFC-e    F8 give the sale up
//   F9 print the last DANFE again F10 pay and issue
//   Esc clears the field; ↑ ↓ choose an item
//
// The sale itself, its totals and its messages are TSale's; the screen shows
// what the sale holds and says what it answers. A closed sale leaves the
// screen clear, with "Venda concluída" and the change until the next code.
// On a display wider than tall the items take the left and the total, the
// messages and the legend a column on the right.
//
// The screen does not go on when the till configuration or the open movement
// could not be loaded: it says why, keeps its buttons disabled and offers a
// retry.
//
// When the screen starts with a sale kept in the till's settings file, the
// till is scRecuperandoVenda and the operator is asked whether to take it
// back: yes continues the same sale, number and item count; no leaves it open
// on the server and starts afresh.
class TFMenu : public QWidget {
    Q_OBJECT

public:
    explicit TFMenu(QWidget* parent = nullptr);
    ~TFMenu() override;

    TSessaoUsuario& Sessao() const;

    // Start-up and totals.
    void FormShow();
    void ConfiguraConstantes();
    void TelaPadrao();

    // The sale flow; the sale itself is TSale (sale/Sale.h), and these are the screen's steps over it.
    void BotaoIncluirItemClick();
    void BotaoEmitirNFCeClick();
    // Adds the product to the sale (starting one first when none is open).
    bool IniciaVendaDeItens(int pIdProduto);
    // The entry field's text handed to the sale (Enter).
    void EntradaConfirmada();
    // The keys of the legend.
    void InformarQuantidade();
    void DarDesconto(bool pNaVenda);
    void CancelarItemSelecionado();
    void InformarCpf();
    void CancelarVenda();
    // F7 with no sale in progress: an authorized NFC-e of this till (the last, or one by its number) cancelled
    // with the authority, on a justification and a supervisor's login and password.
    void CancelarNFCeEmitida();
    void ReimprimirDanfe();
    // The item number of the row chosen with the arrows (the last sold when none is); 0 without items.
    int ItemEscolhido() const;
    bool IniciaVenda();
    bool InstanciaVendaAtual();
    void ParametrosIniciaisVenda();
    bool VendeItem(std::unique_ptr<TNfeDetalheVO> pItem);
    std::unique_ptr<TNfeDetalheVO> CompoeItemParaVenda(const TProdutoVO& pProduto, long double pQuantidade = 1);
    void AtualizaTotais();
    void IniciaEncerramentoVenda();
    void ConcluiEncerramentoVenda();

    // The sale that the screen shows.
    TSale& Venda() { return *m_venda; }
    const TSale& Venda() const { return *m_venda; }
    // The screen state, as the sale holds it.
    MemTable& CDSVendaDetalhe() { return *m_cdsVendaDetalhe; }
    int ContadorItens() const { return m_venda->ItemCounter(); }
    const TNfeDetalheVO* ItemAtual() const { return m_venda->LastItem(); }
    long double TotalProdutos() const { return m_venda->Totals().Products; }
    long double SubtotalVenda() const { return m_venda->Subtotals().Invoice; }
    long double TotalIcms() const { return m_venda->Totals().Icms; }
    long double TotalDesconto() const { return m_totalDesconto; }
    long double TotalDespesasAcessorias() const { return m_totalDespesasAcessorias; }
    // The sale's discount and expenses as the operator gives them; AtualizaTotais hands them to the sale.
    void SetTotalDesconto(long double valor) { m_totalDesconto = valor; }
    void SetTotalDespesasAcessorias(long double valor) { m_totalDespesasAcessorias = valor; }
    // True once the configuration and the open movement are loaded.
    bool Pronto() const { return m_pronto; }
    // Why the screen cannot sell, in the operator's words; empty when it can.
    QString Motivo() const;
    // The closed header that still waits for the server, or none.
    const TNfeCabecalhoVO* VendaPendente() const { return m_venda->PendingClosing(); }

    // With two tiers: opens and prepares the local database, answering the reason when it cannot.
    void SetPreparoBanco(std::function<QString()> preparo) { m_preparoBanco = std::move(preparo); }
    // The till's settings file, where the sale in progress is kept; empty: kept nowhere.
    void SetArquivoCaixa(const QString& arquivo) { m_venda->SetTillFile(arquivo); }
    // The till's own rules (scale labels, discount limit) from its settings file.
    void ConfigurarCaixa(const QString& arquivo) { m_venda->ReadTillSettings(arquivo); }

    // The controls, by their names.
    QPushButton* BotaoEmitirNFCe() const { return m_botaoEmitir; }
    QPushButton* BotaoIncluirItem() const { return m_botaoIncluir; }
    QPushButton* BotaoTentarNovamente() const { return m_botaoTentar; }
    QLabel* LblTitle5() const { return m_lblTitle5; }
    QLabel* LblTotal() const { return m_lblTotal; }
    QListView* ListViewItensNFCe() const { return m_listView; }
    QLineEdit* EditEntrada() const { return m_entrada; }
    QLabel* LblEntrada() const { return m_lblEntrada; }
    QLabel* LblMensagem() const { return m_lblMensagem; }
    QLabel* LblTeclas() const { return m_lblTeclas; }
    QLabel* LblAutorizador() const { return m_lblAutorizador; }
    QFrame* PainelConcluida() const { return m_painelConcluida; }
    QLabel* LblConcluida() const { return m_lblConcluida; }
    TFCampos* Campos() const { return m_campos; }
    // The path of the last DANFE shown, kept under its access key.
    const QString& UltimoDanfe() const { return m_ultimoDanfe; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool CarregarPrincipais();
    // The sale that this till left open, offered to the operator and taken back.
    void OferecerRetomada();
    bool RetomaVenda(const TVendaEmAndamento& pVenda);
    // The item list as the sale holds it.
    void MostrarItens();
    void MostrarTotais();
    void MostrarEstado();
    // The status line of the tax authority, asked of the process that transmits.
    void MostrarAutorizador();
    // A step of the sale from the entry field or a key: its refusal is said
    // beside the field; a discount past the limit asks for a supervisor and
    // tries again; a server gone quiet turns the screen to the red panel, the
    // sale kept in memory.
    bool Passo(const std::function<TSaleResult()>& pPasso);
    void MostrarMensagem(const QString& pTexto, bool pErro);
    void MostrarEntrada();
    void VoltarAoCampo();
    void AjustarOrientacao();
    std::unique_ptr<MemTable> m_cdsVendaDetalhe;
    QTabWidget* m_tabControl1 = nullptr;
    QLabel* m_lblTitle5 = nullptr;
    QPushButton* m_botaoEmitir = nullptr;
    QPushButton* m_botaoIncluir = nullptr;
    QListView* m_listView = nullptr;
    QFrame* m_painelProblema = nullptr;
    QLabel* m_lblProblema = nullptr;
    QPushButton* m_botaoTentar = nullptr;
    QLabel* m_lblTotal = nullptr;
    QLabel* m_lblResumo = nullptr;
    QLineEdit* m_entrada = nullptr;
    QLabel* m_lblEntrada = nullptr;
    QLabel* m_lblMensagem = nullptr;
    QLabel* m_lblTeclas = nullptr;
    QLabel* m_lblAutorizador = nullptr;
    QFrame* m_painelConcluida = nullptr;
    QLabel* m_lblConcluida = nullptr;
    QBoxLayout* m_corpo = nullptr;
    TFCampos* m_campos = nullptr;
    QString m_ultimoDanfe;

    std::unique_ptr<TSale> m_venda;
    long double m_totalDesconto = 0;
    long double m_totalDespesasAcessorias = 0;

    bool m_pronto = false;
    QString m_motivo;
    std::function<QString()> m_preparoBanco;
    // Set while a handler runs, so that a key held down does not start a second one.
    bool m_ocupado = false;
};
