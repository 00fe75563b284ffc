#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "controller/MemTable.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeDetalheVO.h"

class QLabel;
class QListView;
class QPushButton;
class QTabWidget;
class QFrame;
class TSessaoUsuario;

// The sale screen and its flow: "+ Item" picks a product and sells it (the
// first item of a sale starts the sale: number, access key, header stored),
// "Emitir" takes the payment, shows the DANFE and sends the closed header.
//
// The screen does not go on when the till configuration or the open movement
// could not be loaded: it says why, keeps its buttons disabled and offers a
// retry. A sale that the server did not store, an item it did not store and a
// payment it did not record add nothing; the closed header that the server did
// not take is kept and sent again before the next sale.
//
// The sale in progress is kept in the till's settings file (TVendaEmAndamento)
// until it is closed. When the screen starts with one kept there, the till is
// scRecuperandoVenda and the operator is asked whether to take it back: yes
// continues the same sale, number and item count; no leaves it open on the
// server and starts afresh.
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

    // The sale flow.
    void BotaoIncluirItemClick();
    void BotaoEmitirNFCeClick();
    bool IniciaVendaDeItens();
    bool IniciaVenda();
    bool InstanciaVendaAtual();
    void ParametrosIniciaisVenda();
    bool VendeItem();
    void CompoeItemParaVenda();
    void AtualizaTotais();
    void IniciaEncerramentoVenda();
    void ConcluiEncerramentoVenda();

    // The screen state.
    MemTable& CDSVendaDetalhe() { return *m_cdsVendaDetalhe; }
    int ContadorItens() const { return m_contadorItens; }
    TNfeDetalheVO* ItemAtual() const { return m_itemAtual; }
    long double TotalProdutos() const { return m_totalProdutos; }
    long double SubtotalVenda() const { return m_subtotalVenda; }
    long double TotalIcms() const { return m_totalIcms; }
    long double TotalDesconto() const { return m_totalDesconto; }
    long double TotalDespesasAcessorias() const { return m_totalDespesasAcessorias; }
    void SetTotalDesconto(long double valor) { m_totalDesconto = valor; }
    void SetTotalDespesasAcessorias(long double valor) { m_totalDespesasAcessorias = valor; }
    // True once the configuration and the open movement are loaded.
    bool Pronto() const { return m_pronto; }
    // Why the screen cannot sell, in the operator's words; empty when it can.
    QString Motivo() const;
    // The closed header that still waits for the server, or none.
    const TNfeCabecalhoVO* VendaPendente() const { return m_vendaPendente.get(); }

    // With two tiers: opens and prepares the local database, answering the reason when it cannot.
    void SetPreparoBanco(std::function<QString()> preparo) { m_preparoBanco = std::move(preparo); }
    // The till's settings file, where the sale in progress is kept; empty: kept nowhere.
    void SetArquivoCaixa(const QString& arquivo) { m_arquivoCaixa = arquivo; }

    // The controls, by their names.
    QPushButton* BotaoEmitirNFCe() const { return m_botaoEmitir; }
    QPushButton* BotaoIncluirItem() const { return m_botaoIncluir; }
    QPushButton* BotaoTentarNovamente() const { return m_botaoTentar; }
    QLabel* LblTitle5() const { return m_lblTitle5; }
    QLabel* LblTotal() const { return m_lblTotal; }
    QListView* ListViewItensNFCe() const { return m_listView; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool CarregarPrincipais();
    bool ReenviarVendaPendente();
    // The sale that this till left open, offered to the operator and taken back.
    void OferecerRetomada();
    bool RetomaVenda(int pIdVenda, const QString& pProva);
    // Keeps the sale in progress in the till's settings, under the current session.
    void RegistrarVendaEmAndamento();
    void EsquecerVendaEmAndamento();
    // The payment already stored for the whole of a sale taken back, or none.
    const TNfeFormaPagamentoVO* PagamentoRegistrado() const;
    // Takes the row that the picker appended off the list again.
    void DescartarLinhaAtual();
    // Leaves on the list only its last row, the new sale's first item.
    void ListaSomenteUltimaLinha();
    void MostrarTotais();
    void MostrarEstado();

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

    int m_contadorItens = 0;
    // The item being composed; once stored, the server's copy is owned by the sale.
    std::unique_ptr<TNfeDetalheVO> m_itemNovo;
    TNfeDetalheVO* m_itemAtual = nullptr;
    long double m_totalProdutos = 0;
    long double m_subtotalVenda = 0;
    long double m_totalIcms = 0;
    long double m_totalDesconto = 0;
    long double m_totalDespesasAcessorias = 0;

    bool m_pronto = false;
    QString m_motivo;
    std::unique_ptr<TNfeCabecalhoVO> m_vendaPendente;
    std::function<QString()> m_preparoBanco;
    QString m_arquivoCaixa;
    // Set while a handler runs, so that a key held down does not start a second one.
    bool m_ocupado = false;
};
