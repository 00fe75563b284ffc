/*
 * Keeps the model's VO classes in one static table of class-info pointers and walks it to add each
 * class to TClassRegistry or remove it. RegisterClasses and UnregisterClasses share the table, so
 * a class added to AllClasses is handled by both with no other edits. A class left out is not
 * registered by this code. The registry is keyed by qualified name, so two entries sharing one
 * name would leave only the later one registered.
 */
#include "model/RegisterClasses.h"

#include <array>

#include "model/CfopVO.h"
#include "model/DavCabecalhoVO.h"
#include "model/DavDetalheVO.h"
#include "model/EmpresaEnderecoVO.h"
#include "model/EmpresaVO.h"
#include "model/FinLancamentoReceberVO.h"
#include "model/FinParcelaReceberVO.h"
#include "model/NfceCaixaVO.h"
#include "model/NfceConfiguracaoBalancaVO.h"
#include "model/NfceConfiguracaoLeitorSerVO.h"
#include "model/NfceConfiguracaoVO.h"
#include "model/NfceFechamentoVO.h"
#include "model/NfceMovimentoVO.h"
#include "model/NfceOperadorVO.h"
#include "model/NfcePosicaoComponentesVO.h"
#include "model/NfceResolucaoVO.h"
#include "model/NfceSangriaVO.h"
#include "model/NfceSuprimentoVO.h"
#include "model/NfceTipoPagamentoVO.h"
#include "model/NfceTurnoVO.h"
#include "model/NfeAcessoXmlVO.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeCanaDeducoesSafraVO.h"
#include "model/NfeCanaFornecimentoDiarioVO.h"
#include "model/NfeCanaVO.h"
#include "model/NfeConfiguracaoVO.h"
#include "model/NfeCteReferenciadoVO.h"
#include "model/NfeCupomFiscalReferenciadoVO.h"
#include "model/NfeDeclaracaoImportacaoVO.h"
#include "model/NfeDestinatarioVO.h"
#include "model/NfeDetEspecificoArmamentoVO.h"
#include "model/NfeDetEspecificoCombustivelVO.h"
#include "model/NfeDetEspecificoMedicamentoVO.h"
#include "model/NfeDetEspecificoVeiculoVO.h"
#include "model/NfeDetalheImpostoCofinsVO.h"
#include "model/NfeDetalheImpostoIcmsVO.h"
#include "model/NfeDetalheImpostoIiVO.h"
#include "model/NfeDetalheImpostoIpiVO.h"
#include "model/NfeDetalheImpostoIssqnVO.h"
#include "model/NfeDetalheImpostoPisVO.h"
#include "model/NfeDetalheVO.h"
#include "model/NfeDuplicataVO.h"
#include "model/NfeEmitenteVO.h"
#include "model/NfeExportacaoVO.h"
#include "model/NfeFaturaVO.h"
#include "model/NfeFormaPagamentoVO.h"
#include "model/NfeImportacaoDetalheVO.h"
#include "model/NfeLocalEntregaVO.h"
#include "model/NfeLocalRetiradaVO.h"
#include "model/NfeNfReferenciadaVO.h"
#include "model/NfeNumeroVO.h"
#include "model/NfeProcessoReferenciadoVO.h"
#include "model/NfeProdRuralReferenciadaVO.h"
#include "model/NfeReferenciadaVO.h"
#include "model/NfeTransporteReboqueVO.h"
#include "model/NfeTransporteVO.h"
#include "model/NfeTransporteVolumeLacreVO.h"
#include "model/NfeTransporteVolumeVO.h"
#include "model/NivelFormacaoVO.h"
#include "model/ProdutoLoteVO.h"
#include "model/ProdutoVO.h"
#include "model/SituacaoAutorizadorVO.h"
#include "model/TributOperacaoFiscalVO.h"
#include "model/UnidadeProdutoVO.h"
#include "model/VendedorVO.h"
#include "model/ViewNfceClienteVO.h"

namespace {

// The table is a function-local static, built once on first call with initialization the language
// makes thread-safe. std::array deduces both its size, here 66, and its element type from the
// initializer, so every entry must be the same pointer type or this does not compile. Each entry
// is the address of a reference, so none is null.
const auto& AllClasses() {
    // The order here only sets registration order; TClassRegistry::All sorts by qualified name on
    // its own.
    static const std::array classes{
        &TCfopVO::StaticClassInfo(),
        &TDavCabecalhoVO::StaticClassInfo(),
        &TDavDetalheVO::StaticClassInfo(),
        &TEmpresaEnderecoVO::StaticClassInfo(),
        &TEmpresaVO::StaticClassInfo(),
        &TFinLancamentoReceberVO::StaticClassInfo(),
        &TFinParcelaReceberVO::StaticClassInfo(),
        &TNfceCaixaVO::StaticClassInfo(),
        &TNfceConfiguracaoBalancaVO::StaticClassInfo(),
        &TNfceConfiguracaoLeitorSerVO::StaticClassInfo(),
        &TNfceConfiguracaoVO::StaticClassInfo(),
        &TNfceFechamentoVO::StaticClassInfo(),
        &TNfceMovimentoVO::StaticClassInfo(),
        &TNfceOperadorVO::StaticClassInfo(),
        &TNfcePosicaoComponentesVO::StaticClassInfo(),
        &TNfceResolucaoVO::StaticClassInfo(),
        &TNfceSangriaVO::StaticClassInfo(),
        &TNfceSuprimentoVO::StaticClassInfo(),
        &TNfceTipoPagamentoVO::StaticClassInfo(),
        &TNfceTurnoVO::StaticClassInfo(),
        &TNfeAcessoXmlVO::StaticClassInfo(),
        &TNfeCabecalhoVO::StaticClassInfo(),
        &TNfeCanaDeducoesSafraVO::StaticClassInfo(),
        &TNfeCanaFornecimentoDiarioVO::StaticClassInfo(),
        &TNfeCanaVO::StaticClassInfo(),
        &TNfeConfiguracaoVO::StaticClassInfo(),
        &TNfeCteReferenciadoVO::StaticClassInfo(),
        &TNfeCupomFiscalReferenciadoVO::StaticClassInfo(),
        &TNfeDeclaracaoImportacaoVO::StaticClassInfo(),
        &TNfeDestinatarioVO::StaticClassInfo(),
        &TNfeDetEspecificoArmamentoVO::StaticClassInfo(),
        &TNfeDetEspecificoCombustivelVO::StaticClassInfo(),
        &TNfeDetEspecificoMedicamentoVO::StaticClassInfo(),
        &TNfeDetEspecificoVeiculoVO::StaticClassInfo(),
        &TNfeDetalheImpostoCofinsVO::StaticClassInfo(),
        &TNfeDetalheImpostoIcmsVO::StaticClassInfo(),
        &TNfeDetalheImpostoIiVO::StaticClassInfo(),
        &TNfeDetalheImpostoIpiVO::StaticClassInfo(),
        &TNfeDetalheImpostoIssqnVO::StaticClassInfo(),
        &TNfeDetalheImpostoPisVO::StaticClassInfo(),
        &TNfeDetalheVO::StaticClassInfo(),
        &TNfeDuplicataVO::StaticClassInfo(),
        &TNfeEmitenteVO::StaticClassInfo(),
        &TNfeExportacaoVO::StaticClassInfo(),
        &TNfeFaturaVO::StaticClassInfo(),
        &TNfeFormaPagamentoVO::StaticClassInfo(),
        &TNfeImportacaoDetalheVO::StaticClassInfo(),
        &TNfeLocalEntregaVO::StaticClassInfo(),
        &TNfeLocalRetiradaVO::StaticClassInfo(),
        &TNfeNfReferenciadaVO::StaticClassInfo(),
        &TNfeNumeroVO::StaticClassInfo(),
        &TNfeProcessoReferenciadoVO::StaticClassInfo(),
        &TNfeProdRuralReferenciadaVO::StaticClassInfo(),
        &TNfeReferenciadaVO::StaticClassInfo(),
        &TNfeTransporteReboqueVO::StaticClassInfo(),
        &TNfeTransporteVO::StaticClassInfo(),
        &TNfeTransporteVolumeLacreVO::StaticClassInfo(),
        &TNfeTransporteVolumeVO::StaticClassInfo(),
        &TNivelFormacaoVO::StaticClassInfo(),
        &TProdutoLoteVO::StaticClassInfo(),
        &TProdutoVO::StaticClassInfo(),
        &TSituacaoAutorizadorVO::StaticClassInfo(),
        &TTributOperacaoFiscalVO::StaticClassInfo(),
        &TUnidadeProdutoVO::StaticClassInfo(),
        &TVendedorVO::StaticClassInfo(),
        &TViewNfceClienteVO::StaticClassInfo(),
    };
    // Returns a reference to the static table, so both walkers share one array and nothing is
    // copied.
    return classes;
}

}  // namespace

void RegisterClasses() {
    // Walks the table in order. Because Register overwrites by name, calling this twice stores the
    // same pointers again and leaves the registry as it was.
    for (const TVOClass* info : AllClasses())
        TClassRegistry::Register(*info);
}

void UnregisterClasses() {
    // Erases each class by qualified name, and erase ignores names that are absent, so this is
    // harmless without a prior RegisterClasses. Afterwards TClassRegistry::Find returns null for
    // these names.
    for (const TVOClass* info : AllClasses())
        TClassRegistry::Unregister(*info);
}
