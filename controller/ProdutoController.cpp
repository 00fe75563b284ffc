#include "controller/ProdutoController.h"

#include <QStringList>

#include "controller/EntityController.h"
#include "util/Biblioteca.h"
#include "util/QuorError.h"

const QString& TProdutoController::NomeQualificado() {
    static const QString nome = QStringLiteral("ProdutoController.TProdutoController");
    return nome;
}

void TProdutoController::Register() {
    TControllerClassBuilder builder(NomeQualificado());
    WithQueries<TProdutoVO>(builder, Access::Read)
        .Method(QStringLiteral("Altera"), &TEntityOperations<TProdutoVO>::Altera, Access::Administrator)
        .Method(QStringLiteral("ConsultaPorTipo"), &TProdutoController::ConsultaPorTipo, Access::Read)
        .Method(QStringLiteral("Produto"), &TProdutoController::Produto, Access::Read)
        .Register();
}

std::unique_ptr<TProdutoVO> TProdutoController::ConsultaPorTipo(const QString& pFiltro) {
    QStringList partes;
    SeparaTextoDelimitado(QLatin1Char('|'), pFiltro, &partes);
    if (partes.isEmpty())
        throw EQuorError(QStringLiteral("Informe o código do produto."));
    // The piece comes from the operator's input: a validated integer, bound as a value.
    bool numero = false;
    const int id = partes.first().toInt(&numero, 10);
    if (!numero)
        return nullptr;
    return TQuorORM::ConsultarUmObjeto<TProdutoVO>(Filter::Build::c(&TProdutoVO::Id) == id, true);
}

void TProdutoController::Produto(const QString& pFiltro) {
    TController::TratarRetorno(std::unique_ptr<TVO>(TQuorORM::ConsultarUmObjeto<TProdutoVO>(pFiltro, true)));
}
