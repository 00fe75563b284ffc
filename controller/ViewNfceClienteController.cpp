/*
 * Registers the till's customer-view controller under NomeQualificado with the common operation
 * set for TViewNfceClienteVO, passing Access::Read and Access::Administrator to WithCommonSet.
 */
#include "controller/ViewNfceClienteController.h"

#include "controller/EntityController.h"
#include "model/ViewNfceClienteVO.h"

const QString& TViewNfceClienteController::NomeQualificado() {
    static const QString nome = QStringLiteral("ViewNfceClienteController.TViewNfceClienteController");
    return nome;
}

void TViewNfceClienteController::Register() {
    TControllerClassBuilder builder(NomeQualificado());
    WithCommonSet<TViewNfceClienteVO>(builder, Access::Read, Access::Administrator).Register();
}
