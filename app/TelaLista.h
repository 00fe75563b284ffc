#pragma once

#include <functional>
#include <memory>

#include "app/LinhaDelegate.h"
#include "app/TelaCelular.h"
#include "controller/MemTable.h"
#include "controller/Value.h"

class QAbstractProxyModel;
class QListView;
class TVO;

// A phone-sized picker over a list that a controller serves. Its table is
// loaded every time the program shows it, and a tap or an activation on a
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
        Carregar<TObjeto>(pController, QStringLiteral("ConsultaLista"), {QStringLiteral("ID>0")}, false, pPreencher);
    }

    // The same for any list operation of the controller, the table emptied
    // first unless pAcrescentar (a further page: the rows are added below
    // the ones shown, which stay where they are). How many objects came, or
    // -1 when the call failed: the error is shown, and a table that was to
    // be emptied is left empty.
    template <class TObjeto, class Preencher>
    int Carregar(const QString& pController, const QString& pMetodo, const TParametros& pParametros, bool pAcrescentar,
                 Preencher pPreencher) {
        return CarregarLista(pController, pMetodo, pParametros, pAcrescentar, [this, &pPreencher](const TVO& objeto) {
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
    int CarregarLista(const QString& pController, const QString& pMetodo, const TParametros& pParametros,
                      bool pAcrescentar, const std::function<void(const TVO&)>& pAcrescentarObjeto);

    std::unique_ptr<MemTable> m_tabela;
};
