// The DANFE's data of a stored sale: its reads load the items' records all at
// once, so a long receipt costs a handful of statements, not some per item.

#include <gtest/gtest.h>

#include "fiscal/DadosDanfe.h"
#include "support/TestDatabase.h"
#include "support/VendaDeTeste.h"

namespace {

TEST(DadosDanfe, CemItensLidosEmPoucosComandos) {
    TTestDatabase banco;
    const int venda = VendaDeTeste::Gravar({.Itens = 100});

    const quint64 antes = banco.Conexao().ComandosExecutados();
    const TDadosDanfe dados = TDadosDanfe::Carregar(venda);
    EXPECT_LE(banco.Conexao().ComandosExecutados() - antes, 12u);

    ASSERT_EQ(dados.Itens.size(), 100u);
    for (std::size_t i = 0; i < dados.Itens.size(); ++i)
        EXPECT_EQ(dados.Itens[i].ValorIcms, VendaDeTeste::ValorIcms(static_cast<int>(i) + 1)) << "item " << i;
    ASSERT_EQ(dados.Pagamentos.size(), 1u);
}

}  // namespace
