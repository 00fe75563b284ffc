#pragma once

// A fresh database (TTestDatabase) for each test of the sale and till controllers, the
// controllers registered, a two-tier call context and a recorded error box.

#include <gtest/gtest.h>
#include <memory>

#include "controller/Controller.h"
#include "controller/NfceConfiguracaoController.h"
#include "controller/NfceFechamentoController.h"
#include "controller/NfceMovimentoController.h"
#include "controller/NfceOperadorController.h"
#include "controller/NfceSangriaController.h"
#include "controller/NfceSuprimentoController.h"
#include "controller/NfceTipoPagamentoController.h"
#include "controller/NfceTurnoController.h"
#include "controller/RegisterControllers.h"
#include "controller/VendaController.h"
#include "support/RecordingErrorBox.h"
#include "support/TestCallContext.h"
#include "support/TestDatabase.h"
#include "util/QuorError.h"

namespace TillTeste {

using TBanco = TTestDatabase;

// Members are public so that the tables of cases (lambdas) can reach them.
class TTeste : public ::testing::Test {
public:
    static void SetUpTestSuite() { RegisterControllers(); }

    void SetUp() override { banco = std::make_unique<TBanco>(); }

    template <class T>
    std::unique_ptr<T> TakeObjetoRetorno() {
        std::unique_ptr<TVO> objeto = TController::TakeObjetoRetorno();
        if (objeto && !dynamic_cast<T*>(objeto.get()))
            return nullptr;
        return std::unique_ptr<T>(static_cast<T*>(objeto.release()));
    }

    TestCallContext contexto;
    RecordingErrorBox box;
    std::unique_ptr<TBanco> banco;
};

}  // namespace TillTeste
