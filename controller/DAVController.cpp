#include "controller/DAVController.h"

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

// What Insere writes into the caller's objects, kept so that a failed insert
// can give the objects back as they were.
class TEstadoDav {
public:
    explicit TEstadoDav(const TDavCabecalhoVO& cabecalho)
        : FId(cabecalho.Id), FNumeroDav(cabecalho.NumeroDav), FHash(cabecalho.HashRegistro) {
        if (cabecalho.ListaDavDetalheVO) {
            for (const TDavDetalheVO* item : *cabecalho.ListaDavDetalheVO)
                FItens.push_back({item->IdDavCabecalho, item->NumeroDav, item->HashRegistro});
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
            item->IdDavCabecalho = FItens[i].IdDavCabecalho;
            item->NumeroDav = FItens[i].NumeroDav;
            item->HashRegistro = FItens[i].Hash;
            ++i;
        }
    }

private:
    struct TItem {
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

}  // namespace DAVControllerInterno

const QString& TDAVController::NomeQualificado() {
    static const QString nome = QStringLiteral("DAVController.TDAVController");
    return nome;
}

void TDAVController::Register() {
    TControllerClassBuilder builder(NomeQualificado());
    WithCommonSet<TDavCabecalhoVO>(builder)
        .Method(QStringLiteral("Insere"), &TDAVController::Insere)
        .Method(QStringLiteral("Altera"), &TDAVController::Altera)
        .Method(QStringLiteral("Exclui"), &TDAVController::Exclui)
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
        Dav::AssinarRegistro(*pObjeto);
        TQuorORM::Alterar(*pObjeto);
        if (pObjeto->ListaDavDetalheVO) {
            for (TDavDetalheVO* item : *pObjeto->ListaDavDetalheVO) {
                Dav::VincularItem(*pObjeto, *item);
                Dav::AssinarRegistro(*item);
                TQuorORM::Inserir(*item);
            }
        }
        transacao.Commit();
    } catch (...) {
        original.Restaurar(*pObjeto);
        throw;
    }
    TEntityOperations<TDavCabecalhoVO>::DeliverStored(pObjeto->Id);
}

bool TDAVController::Altera(TDavCabecalhoVO* pObjeto) {
    namespace Dav = DAVControllerInterno;
    TTransacao transacao;
    Dav::AssinarRegistro(*pObjeto);
    bool resultado = TQuorORM::Alterar(*pObjeto);
    if (pObjeto->ListaDavDetalheVO) {
        for (TDavDetalheVO* item : *pObjeto->ListaDavDetalheVO) {
            Dav::VincularItem(*pObjeto, *item);
            // A negative id marks a new item as 0 does; the database gives it its id.
            if (item->Id < 0)
                item->Id = 0;
            Dav::AssinarRegistro(*item);
            if (item->Id == 0)
                TQuorORM::Inserir(*item);
            else
                resultado = TQuorORM::Alterar(*item);
        }
    }
    transacao.Commit();
    return resultado;
}

bool TDAVController::Exclui(int /*pId*/) {
    throw EQuorError(QStringLiteral("Não é permitido excluir uma DAV."));
}
