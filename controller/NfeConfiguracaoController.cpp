/*
 * Registers the invoice configuration's three queries, each at AdministratorRead access, and
 * nothing that writes.
 */
#include "controller/NfeConfiguracaoController.h"

#include "controller/EntityController.h"
#include "model/NfeConfiguracaoVO.h"

const QString& TNfeConfiguracaoController::NomeQualificado() {
    // A function-local static builds the name once on the first call, so the returned reference
    // stays valid for the rest of the program.
    static const QString nome = QStringLiteral("NfeConfiguracaoController.TNfeConfiguracaoController");
    return nome;
}

void TNfeConfiguracaoController::Register() {
    using Operacoes = TEntityOperations<TNfeConfiguracaoVO>;
    TControllerClassBuilder(NomeQualificado())
        .Method(QStringLiteral("Consulta"), &Operacoes::Consulta, Access::AdministratorRead)
        .Method(QStringLiteral("ConsultaLista"), &Operacoes::ConsultaLista, Access::AdministratorRead)
        .Method(QStringLiteral("ConsultaObjeto"), &Operacoes::ConsultaObjeto, Access::AdministratorRead)
        .Register();
}
