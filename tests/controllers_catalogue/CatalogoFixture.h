#pragma once

// What the catalogue and document controller tests share: the controllers
// registered once, a fresh database of the program's kind for every test, the
// two-tier call context, a recording error box, and raw SQL to check what the
// controllers wrote.

#include <gtest/gtest.h>
#include <memory>

#include "controller/Controller.h"
#include "controller/DAVController.h"
#include "controller/DavDetalheController.h"
#include "controller/EmpresaEnderecoController.h"
#include "controller/FinLancamentoReceberController.h"
#include "controller/NfeConfiguracaoController.h"
#include "controller/NfeFormaPagamentoController.h"
#include "controller/NfeNumeroController.h"
#include "controller/ProdutoController.h"
#include "controller/RegisterControllers.h"
#include "controller/VendedorController.h"
#include "controller/ViewNfceClienteController.h"
#include "support/DbFixture.h"
#include "support/DbPrint.h"
#include "support/RecordingErrorBox.h"
#include "support/TestCallContext.h"
#include "support/TestDatabase.h"
#include "util/FormatSettings.h"
#include "util/QuorError.h"

namespace Catalogo {

using TBancoNovo = TTestDatabase;

class TesteCatalogo : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterControllers(); }
    void TearDown() override { EXPECT_EQ(DecimalSeparator(), QLatin1Char(',')); }

    // The text of the only error box shown, or a failure.
    QString ErroUnico() {
        EXPECT_EQ(box.shown.size(), 1u);
        return box.shown.empty() ? QString() : box.shown.front().text;
    }

    TestCallContext contexto;
    TBancoNovo banco;
    RecordingErrorBox box;
};

}  // namespace Catalogo
