#pragma once

#include <functional>
#include <memory>

#include "app/LinhaDelegate.h"
#include "app/TelaCelular.h"
#include "controller/MemTable.h"

class QAbstractProxyModel;
class QListView;
class TVO;

// A phone-sized picker over a list that a controller serves. Its table is
// reloaded every time the program shows it, and a tap or an activation on a
// row reports that row of the table, through the filter in between when there
// is one.
class TTelaLista : public TTelaCelular {
    Q_OBJECT

public:
    ~TTelaLista() override;

    // The reload that every showing runs.
    virtual void FormShow() = 0;

protected:
    TTelaLista(QWidget* parent, const QString& nomeObjeto, const QString& legenda, const QString& titulo);

    MemTable& Tabela() const { return *m_tabela; }

    // The list over the table (or over pFiltro, whose source is the table),
    // showing pColuna and drawn by a TLinhaDelegate; added to the body.
    QListView* CriarLista(const QString& nomeObjeto, int pColuna, TLinhaDelegate::Texto detalhe,
                          TLinhaDelegate::Texto direita, QAbstractProxyModel* pFiltro = nullptr);

    // Empties the table and fills it with the TObjeto objects of the
    // controller's "ConsultaLista": pPreencher(table, object) sets the fields
    // of the row appended for each one. An error is shown and leaves the
    // table empty.
    template <class TObjeto, class Preencher>
    void Recarregar(const QString& pController, Preencher pPreencher) {
        RecarregarLista(pController, [this, &pPreencher](const TVO& objeto) {
            if (const auto* lido = dynamic_cast<const TObjeto*>(&objeto)) {
                Tabela().Append();
                pPreencher(Tabela(), *lido);
                Tabela().Post();
            }
        });
    }

    // The tapped row of the table.
    virtual void LinhaTocada(int pLinha) = 0;

    void showEvent(QShowEvent* event) override;

private:
    void RecarregarLista(const QString& pController, const std::function<void(const TVO&)>& pAcrescentar);

    std::unique_ptr<MemTable> m_tabela;
};
