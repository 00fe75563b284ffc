/*
 * Registers the company address controller with the common query and write set, reads open to
 * Access::Read and writes to Access::Administrator, and also exposes ConsultaObjeto as a plain
 * static call.
 */
#include "controller/EmpresaEnderecoController.h"

#include "controller/EntityController.h"

const QString& TEmpresaEnderecoController::NomeQualificado() {
    static const QString nome = QStringLiteral("EmpresaEnderecoController.TEmpresaEnderecoController");
    return nome;
}

void TEmpresaEnderecoController::Register() {
    TControllerClassBuilder builder(NomeQualificado());
    WithCommonSet<TEmpresaEnderecoVO>(builder, Access::Read, Access::Administrator).Register();
}

std::unique_ptr<TEmpresaEnderecoVO> TEmpresaEnderecoController::ConsultaObjeto(const QString& pFiltro) {
    return TEntityOperations<TEmpresaEnderecoVO>::ConsultaObjeto(pFiltro);
}
