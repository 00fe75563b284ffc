/*
 * Registers the sellers' controller under NomeQualificado with the common operation set for
 * TVendedorVO, passing Access::Read and Access::Administrator to WithCommonSet.
 */
#include "controller/VendedorController.h"

#include "controller/EntityController.h"
#include "model/VendedorVO.h"

const QString& TVendedorController::NomeQualificado() {
    static const QString nome = QStringLiteral("VendedorController.TVendedorController");
    return nome;
}

void TVendedorController::Register() {
    TControllerClassBuilder builder(NomeQualificado());
    WithCommonSet<TVendedorVO>(builder, Access::Read, Access::Administrator).Register();
}
