#include "controller/DAVController.h"

#include <optional>
#include <vector>

#include "controller/EntityController.h"
#include "persistence/Transacao.h"
#include "util/Biblioteca.h"
#include "util/QuorError.h"

namespace DAVControllerInterno {

template <class TRegistro>
QString HashDoRegistro(TRegistro& registro) {
    registro.HashRegistro = QStringLiteral("0");
    return GeraHashMd5(registro.ToJSONString());
}

template <class TRegistro>
void AssinarRegistro(TRegistro& registro) {
    registro.HashRegistro = HashDoRegistro(registro);
}

// What Insere and Altera write into the caller's objects, kept so that a
// failed call can give the objects back as they were: an item id left behind
// by a rolled-back insert would make the next Altera update a row that is not
// there instead of inserting it.
class TEstadoDav {
public:
    explicit TEstadoDav(const TDavCabecalhoVO& cabecalho)
        : FId(cabecalho.Id), FNumeroDav(cabecalho.NumeroDav), FHash(cabecalho.HashRegistro) {
        if (cabecalho.ListaDavDetalheVO) {
            for (const TDavDetalheVO* item : *cabecalho.ListaDavDetalheVO)
                FItens.push_back({item->Id, item->IdDavCabecalho, item->NumeroDav, item->HashRegistro});
        }
    }

    void Restaurar(TDavCabecalhoVO& cabecalho) const {
        cabecalho.Id = FId;
        cabecalho.NumeroDav = FNumeroDav;
        cabecalho.HashRegistro = FHash;
        if (!cabecalho.ListaDavDetalheVO)
            return;
        std::size_t i = 0;
        for (TDavDetalheVO* item : *cabecalho.ListaDavDetalheVO) {
            if (i >= FItens.size())
                break;
            item->Id = FItens[i].Id;
            item->IdDavCabecalho = FItens[i].IdDavCabecalho;
            item->NumeroDav = FItens[i].NumeroDav;
            item->HashRegistro = FItens[i].Hash;
            ++i;
        }
    }

private:
    struct TItem {
        int Id;
        int IdDavCabecalho;
        QString NumeroDav;
        QString Hash;
    };
    int FId;
    QString FNumeroDav;
    QString FHash;
    std::vector<TItem> FItens;
};

void VincularItem(const TDavCabecalhoVO& cabecalho, TDavDetalheVO& item) {
    item.IdDavCabecalho = cabecalho.Id;
    item.NumeroDav = cabecalho.NumeroDav;
}

// Signs and stores each item under the header: an item without an id (0 or
// less) is inserted and takes its new id, so that a second Altera of the same
// object updates it; the others are updated. The result of the last update,
// or none when no item was updated.
std::optional<bool> GravarItens(TDavCabecalhoVO& cabecalho) {
    std::optional<bool> resultado;
    if (!cabecalho.ListaDavDetalheVO)
        return resultado;
    for (TDavDetalheVO* item : *cabecalho.ListaDavDetalheVO) {
        VincularItem(cabecalho, *item);
        // A negative id marks a new item as 0 does; the database gives it its id.
        if (item->Id < 0)
            item->Id = 0;
        AssinarRegistro(*item);
        if (item->Id == 0)
            item->Id = TQuorORM::Inserir(*item);
        else
            resultado = TQuorORM::Alterar(*item);
    }
    return resultado;
}

// Signs the header as the database holds it once its items are stored: read
// back whole, items included, so that the hash recomputed over the stored
// record matches. Only the hash column changes. A header that is not stored
// has nothing to sign.
void AssinarCabecalhoGravado(TDavCabecalhoVO& cabecalho) {
    std::unique_ptr<TDavCabecalhoVO> gravado =
        TQuorORM::ConsultarUmObjeto<TDavCabecalhoVO>(QStringLiteral("ID = %1").arg(cabecalho.Id), true);
    if (!gravado)
        return;
    cabecalho.HashRegistro = HashDoRegistro(*gravado);
    TQuorORM::Alterar(cabecalho, *gravado);
}

}  // namespace DAVControllerInterno

const QString& TDAVController::NomeQualificado() {
    static const QString nome = QStringLiteral("DAVController.TDAVController");
    return nome;
}

void TDAVController::Register() {
    TControllerClassBuilder builder(NomeQualificado());
    // A pre-sale document is written by the store's sellers and read by the till.
    WithCommonSet<TDavCabecalhoVO>(builder, Access::Read, Access::Till)
        .Method(QStringLiteral("Insere"), &TDAVController::Insere, Access::Till)
        .Method(QStringLiteral("Altera"), &TDAVController::Altera, Access::Till)
        .Method(QStringLiteral("Exclui"), &TDAVController::Exclui, Access::Supervisor)
        .Register();
}

QString TDAVController::NumeroDav(int pId) {
    return QString::number(pId).rightJustified(10, QLatin1Char('0'));
}

QString TDAVController::HashRegistro(TDavCabecalhoVO& pCabecalho) {
    return DAVControllerInterno::HashDoRegistro(pCabecalho);
}

QString TDAVController::HashRegistro(TDavDetalheVO& pItem) {
    return DAVControllerInterno::HashDoRegistro(pItem);
}

void TDAVController::Insere(TDavCabecalhoVO* pObjeto) {
    namespace Dav = DAVControllerInterno;
    const Dav::TEstadoDav original(*pObjeto);
    try {
        TTransacao transacao;
        pObjeto->Id = TQuorORM::Inserir(*pObjeto);
        pObjeto->NumeroDav = NumeroDav(pObjeto->Id);
        TQuorORM::Alterar(*pObjeto);
        Dav::GravarItens(*pObjeto);
        Dav::AssinarCabecalhoGravado(*pObjeto);
        transacao.Commit();
    } catch (...) {
        original.Restaurar(*pObjeto);
        throw;
    }
    TEntityOperations<TDavCabecalhoVO>::DeliverStored(pObjeto->Id);
}

bool TDAVController::Altera(TDavCabecalhoVO* pObjeto) {
    namespace Dav = DAVControllerInterno;
    const Dav::TEstadoDav original(*pObjeto);
    try {
        TTransacao transacao;
        bool resultado = TQuorORM::Alterar(*pObjeto);
        if (const std::optional<bool> itens = Dav::GravarItens(*pObjeto))
            resultado = *itens;
        Dav::AssinarCabecalhoGravado(*pObjeto);
        transacao.Commit();
        return resultado;
    } catch (...) {
        original.Restaurar(*pObjeto);
        throw;
    }
}

bool TDAVController::Exclui(int /*pId*/) {
    throw EQuorError(QStringLiteral("Não é permitido excluir uma DAV."));
}
