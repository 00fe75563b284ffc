#include "controller/NfceConfiguracaoController.h"

#include "controller/EmpresaEnderecoController.h"
#include "controller/EntityController.h"

void TNfceConfiguracaoController::Register() {
    TControllerClassBuilder builder(NomeQualificado());
    // The common set, with this controller's own ConsultaObjeto in place of the common one.
    WithCommonSet<TNfceConfiguracaoVO>(builder, Access::Read, Access::Administrator)
        .Method(QStringLiteral("ConsultaObjeto"), &TNfceConfiguracaoController::ConsultaObjeto, Access::Read)
        .Register();
}

std::unique_ptr<TNfceConfiguracaoVO> TNfceConfiguracaoController::ConsultaObjeto(const QString& pFiltro) {
    std::unique_ptr<TNfceConfiguracaoVO> configuracao = TEntityOperations<TNfceConfiguracaoVO>::ConsultaObjeto(pFiltro);
    if (!configuracao)
        return nullptr;
    // The company child always exists; without a company row behind it, its id stays 0.
    TEmpresaVO* empresa = configuracao->EmpresaVO.get();
    if (empresa && empresa->Id > 0) {
        using namespace Filter::Build;
        empresa->EnderecoPrincipal = TQuorORM::ConsultarUmObjeto<TEmpresaEnderecoVO>(
            c(&TEmpresaEnderecoVO::Principal) == "S" && c(&TEmpresaEnderecoVO::IdEmpresa) == empresa->Id, true);
    }
    return configuracao;
}
