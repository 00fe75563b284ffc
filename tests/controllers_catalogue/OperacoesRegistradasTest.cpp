/*
 * Checks two things for each controller in the table against the dispatcher's registry. First, the
 * names registered under the controller's qualified name must be exactly the listed ones. Second,
 * calling any other name from kTodosOsNomes through TController::ExecutarMetodo must put a "not
 * found" error for that name in the box. The fixture TesteCatalogo supplies box and ErroUnico.
 */
#include <QStringList>
#include <gtest/gtest.h>
#include <set>

#include "CatalogoFixture.h"

// Each controller answers to exactly the operations it has; any other name of
// the family fails in the dispatcher's lookup and reaches nothing.
namespace {

using Catalogo::TesteCatalogo;

// The seven names that most controllers have, used as shorthand for whole rows in the table below.
const QStringList kConjuntoComum = {"Consulta", "ConsultaLista", "ConsultaObjeto",    "Insere",
                                    "Altera",   "Exclui",        "TratarListaRetorno"};
// Every name that some controller of the family answers to.
const QStringList kTodosOsNomes = kConjuntoComum + QStringList{"ConsultaPorTipo",    "Produto",  "ConsultaPorCodigo",
                                                               "ConsultaPorBalanca", "Pesquisa", "InsereLista"};

// One table row: the controller's registry key in the form "File.Class", and the exact names it
// must register.
struct TOperacoes {
    const char* Controlador;
    QStringList Operacoes;
};

// Lets gtest print the controller's key when a parameterized case fails, instead of the struct's
// bytes.
void PrintTo(const TOperacoes& caso, std::ostream* saida) {
    *saida << caso.Controlador;
}

const TOperacoes kOperacoes[] = {
    {"ProdutoController.TProdutoController",
     {"Consulta", "ConsultaLista", "ConsultaObjeto", "Altera", "TratarListaRetorno", "ConsultaPorTipo", "Produto",
      "ConsultaPorCodigo", "ConsultaPorBalanca", "Pesquisa"}},
    {"NfeNumeroController.TNfeNumeroController", {"Consulta", "ConsultaObjeto"}},
    {"NfeFormaPagamentoController.TNfeFormaPagamentoController",
     {"Consulta", "ConsultaLista", "Insere", "Altera", "Exclui", "TratarListaRetorno", "InsereLista"}},
    {"NfeConfiguracaoController.TNfeConfiguracaoController", {"Consulta", "ConsultaLista", "ConsultaObjeto"}},
    {"DAVController.TDAVController", kConjuntoComum},
    {"DavDetalheController.TDavDetalheController", {"Consulta", "TratarListaRetorno"}},
    {"EmpresaEnderecoController.TEmpresaEnderecoController", kConjuntoComum},
    {"FinLancamentoReceberController.TFinLancamentoReceberController", kConjuntoComum},
    {"VendedorController.TVendedorController", kConjuntoComum},
    {"ViewNfceClienteController.TViewNfceClienteController", kConjuntoComum},
};

class OperacoesRegistradas : public TesteCatalogo, public ::testing::WithParamInterface<TOperacoes> {};

TEST_P(OperacoesRegistradas, ExactlyTheOperationsOfItsTable) {
    const TOperacoes& caso = GetParam();
    // Find gives null for an unregistered key, and the assertion stops the case there.
    const TControllerClass* controlador = TControllerRegistry::Find(QString::fromLatin1(caso.Controlador));
    ASSERT_NE(controlador, nullptr);
    std::set<QString> registradas;
    // Only the keys of Methods are compared. Sets make the check independent of order, and a
    // duplicate in the table counts once.
    for (const auto& [nome, metodo] : controlador->Methods)
        registradas.insert(nome);
    const std::set<QString> esperadas(caso.Operacoes.begin(), caso.Operacoes.end());
    EXPECT_EQ(registradas, esperadas);
}

TEST_P(OperacoesRegistradas, OtherNamesFailInTheLookup) {
    const TOperacoes& caso = GetParam();
    for (const QString& nome : kTodosOsNomes) {
        // A name the controller has is skipped, because this test only calls names that must be
        // missing.
        if (caso.Operacoes.contains(nome))
            continue;
        SCOPED_TRACE(nome.toStdString());
        // Cleared before each call so that ErroUnico sees only the error of this name.
        box.Clear();
        TController::ExecutarMetodo(QString::fromLatin1(caso.Controlador), nome, {QStringLiteral("ID>0")},
                                    QStringLiteral("GET"), QString());
        EXPECT_TRUE(ErroUnico().contains(QStringLiteral("Método %1 não encontrado").arg(nome)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Catalogo, OperacoesRegistradas, ::testing::ValuesIn(kOperacoes),
    [](const ::testing::TestParamInfo<TOperacoes>& info) {
        // The test name is the part before the first dot, so
        // "ProdutoController.TProdutoController" becomes "ProdutoController".
        return QString::fromLatin1(info.param.Controlador).section(QLatin1Char('.'), 0, 0).toStdString();
    });

}  // namespace
