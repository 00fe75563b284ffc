/*
 * Registers nineteen entity controllers, one Register call each, so that each one's methods become
 * reachable under the qualified name that its class supplies.
 */
#include "controller/RegisterControllers.h"

#include "controller/DAVController.h"
#include "controller/DavDetalheController.h"
#include "controller/EmpresaEnderecoController.h"
#include "controller/FinLancamentoReceberController.h"
#include "controller/NfceConfiguracaoController.h"
#include "controller/NfceFechamentoController.h"
#include "controller/NfceMovimentoController.h"
#include "controller/NfceOperadorController.h"
#include "controller/NfceSangriaController.h"
#include "controller/NfceSuprimentoController.h"
#include "controller/NfceTipoPagamentoController.h"
#include "controller/NfceTurnoController.h"
#include "controller/NfeConfiguracaoController.h"
#include "controller/NfeFormaPagamentoController.h"
#include "controller/NfeNumeroController.h"
#include "controller/ProdutoController.h"
#include "controller/VendaController.h"
#include "controller/VendedorController.h"
#include "controller/ViewNfceClienteController.h"

// Adding a controller means including its header above and calling its Register here; one left out
// is not registered by this function.
void RegisterControllers() {
    TDAVController::Register();
    TDavDetalheController::Register();
    TEmpresaEnderecoController::Register();
    TFinLancamentoReceberController::Register();
    TNfceConfiguracaoController::Register();
    TNfceFechamentoController::Register();
    TNfceMovimentoController::Register();
    TNfceOperadorController::Register();
    TNfceSangriaController::Register();
    TNfceSuprimentoController::Register();
    // Payment types, invoice configuration and numbering register narrower method sets than the
    // common set, as their own Register functions list.
    TNfceTipoPagamentoController::Register();
    TNfceTurnoController::Register();
    TNfeConfiguracaoController::Register();
    TNfeFormaPagamentoController::Register();
    // Numbering registers only Consulta and its own ConsultaObjeto, the second at Till access.
    TNfeNumeroController::Register();
    TProdutoController::Register();
    TVendaController::Register();
    TVendedorController::Register();
    TViewNfceClienteController::Register();
}
