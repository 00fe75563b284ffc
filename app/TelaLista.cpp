/*
 * Implements the list picker's base. CriarLista ties a QListView to the table, or to a proxy over
 * it, and turns each tap into a table row for LinhaTocada. CarregarLista runs a controller's list
 * call under the busy cursor and hands each object to a callback that appends a row. showEvent
 * calls FormShow on every showing the program asks for, so subclasses reload there.
 */
#include "app/TelaLista.h"

#include <QAbstractProxyModel>
#include <QListView>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/Mensagens.h"
#include "controller/Controller.h"
#include "util/QuorError.h"

TTelaLista::TTelaLista(QWidget* parent, const QString& nomeObjeto, const QString& legenda, const QString& titulo)
    : TTelaCelular(parent, nomeObjeto, legenda, titulo), m_tabela(std::make_unique<MemTable>()) {}

TTelaLista::~TTelaLista() = default;

QListView* TTelaLista::CriarLista(const QString& nomeObjeto, int pColuna, TLinhaDelegate::Texto detalhe,
                                  TLinhaDelegate::Texto direita, QAbstractProxyModel* pFiltro) {
    auto* lista = new QListView(this);
    lista->setObjectName(nomeObjeto);
    // The cast gives both branches of the conditional a common type.
    lista->setModel(pFiltro ? static_cast<QAbstractItemModel*>(pFiltro) : m_tabela.get());
    lista->setModelColumn(pColuna);
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->setItemDelegate(new TLinhaDelegate(std::move(detalhe), std::move(direita), lista));
    Corpo()->addWidget(lista, 1);
    // Through a proxy the view's row differs from the table's; mapToSource turns it back, so
    // LinhaTocada always receives a row of the table.
    const auto tocar = [this, pFiltro](const QModelIndex& indice) {
        LinhaTocada(pFiltro ? pFiltro->mapToSource(indice).row() : indice.row());
    };
    // A tap may report both: the pickers ignore the second once they have closed.
    connect(lista, &QListView::clicked, this, tocar);
    connect(lista, &QListView::activated, this, tocar);
    return lista;
}

int TTelaLista::CarregarLista(const QString& pController, const QString& pMetodo, const TParametros& pParametros,
                              bool pAcrescentar, const std::function<void(const TVO&)>& pAcrescentarObjeto) {
    TCursorOcupado cursor;
    MemTable& tabela = *m_tabela;
    // A new list resets the view once; a further page inserts its rows below
    // the ones shown, so the view keeps its place.
    if (!pAcrescentar)
        tabela.DisableControls();
    // Stays -1 when the call throws or returns no list.
    int lidos = -1;
    try {
        if (!pAcrescentar)
            tabela.EmptyDataSet();
        const std::unique_ptr<TVOList> lista =
            TController::BuscarLista(pController, pMetodo, pParametros, QStringLiteral("GET"));
        for (int i = 0; lista && i < lista->Count(); ++i) {
            // A null item is skipped, yet it still counts in the total returned.
            if (const TVO* objeto = lista->ItemAt(i))
                pAcrescentarObjeto(*objeto);
        }
        if (lista)
            lidos = lista->Count();
    } catch (const EQuorError& erro) {
        // Cancel drops a row that was appended but never posted; a new list is emptied again so
        // that no partial result stays on screen.
        tabela.Cancel();
        if (!pAcrescentar)
            tabela.EmptyDataSet();
        Aviso::Mostrar(windowTitle(), erro.Message());
    }
    // Reached after success and after a caught error alike, since the catch does not return.
    if (!pAcrescentar)
        tabela.EnableControls();
    return lidos;
}

void TTelaLista::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when the window is
    // restored, so those do not start a reload.
    if (!event->spontaneous())
        FormShow();
}
