/*
 * Registers the DAV item controller under its qualified name with two read methods only, the list
 * query into the dataset and the list delivery, and no write methods.
 */
#include "controller/DavDetalheController.h"

#include "controller/EntityController.h"
#include "model/DavDetalheVO.h"

const QString& TDavDetalheController::NomeQualificado() {
    static const QString nome = QStringLiteral("DavDetalheController.TDavDetalheController");
    return nome;
}

void TDavDetalheController::Register() {
    TControllerClassBuilder(NomeQualificado())
        .Method(QStringLiteral("Consulta"), &TEntityOperations<TDavDetalheVO>::Consulta, Access::Read)
        .Method(QStringLiteral("TratarListaRetorno"), &TController::TratarListaRetorno, Access::Read)
        .Register();
}
