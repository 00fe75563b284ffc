#pragma once

#include <QString>
#include <memory>

#include "controller/Controller.h"
#include "model/NfceConfiguracaoVO.h"

// The till configuration. The common operations; ConsultaObjeto also attaches
// the company's principal address.
class TNfceConfiguracaoController : public TController {
public:
    TNfceConfiguracaoController() = delete;

    static QString NomeQualificado() {
        return QStringLiteral("NfceConfiguracaoController.TNfceConfiguracaoController");
    }
    static void Register();

    // The first matching configuration, with its lists, and with the company's
    // address marked PRINCIPAL 'S' in EmpresaVO->EnderecoPrincipal (empty when
    // the company has none). The company owns the attached address.
    static std::unique_ptr<TNfceConfiguracaoVO> ConsultaObjeto(const QString& pFiltro);
};
