/*
 * Checks that freeing a VO releases every child and list it built, and that Extract hands an
 * element out of its list's ownership. The OwnershipTest fixture reads live heap bytes through the
 * sanitizer's allocator hook around building and freeing an owner. The builders Item, Payment and
 * Sale assemble sale headers with nested products, taxes, import declarations and payments for the
 * cases. In a build without AddressSanitizer, SetUp skips every test of the fixture, so LiveBytes
 * returning 0 never lets a measurement pass.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ModelPrinters.h"
#include "model/DavCabecalhoVO.h"
#include "model/FinLancamentoReceberVO.h"
#include "model/NfceMovimentoVO.h"
#include "model/NfeCabecalhoVO.h"

// A VO owns its children and lists. With AddressSanitizer the tests measure
// the live heap around building and freeing an owner, so anything left
// behind shows as bytes that never came back; the leak checker at exit and
// the use-after-free checks cover the rest.
#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

class OwnershipTest : public ::testing::Test {
protected:
    void SetUp() override {
#if !defined(__SANITIZE_ADDRESS__)
        // GTEST_SKIP in SetUp keeps the test body from running, and this covers every TEST_F in
        // the file, including those that take no measurement.
        GTEST_SKIP() << "the live-heap measure needs the sanitizer build";
#endif
    }

    static std::size_t LiveBytes() {
#if defined(__SANITIZE_ADDRESS__)
        return __sanitizer_get_current_allocated_bytes();
#else
        // Reached only in builds where SetUp has already skipped the test.
        return 0;
#endif
    }

    // Heap still held after building an owner and freeing it. The first round
    // settles one-time allocations (descriptors, caches), the second is measured.
    static long LeftBehind(const std::function<std::unique_ptr<TVO>()>& build, std::size_t* whileAlive = nullptr) {
        // The warm-up owner is freed at once, so whatever it allocates for good (descriptors,
        // caches) is already in before and does not count as left behind.
        build().reset();
        const std::size_t before = LiveBytes();
        std::unique_ptr<TVO> owner = build();
        if (whileAlive)
            *whileAlive = LiveBytes() - before;
        owner.reset();
        // Both sides are made signed so that a heap smaller than before gives a negative result
        // instead of wrapping; 0 means every byte allocated in the measured round came back.
        return static_cast<long>(LiveBytes()) - static_cast<long>(before);
    }
};

std::unique_ptr<TNfeDetalheVO> Item(int number) {
    auto item = std::make_unique<TNfeDetalheVO>();
    // Each item fills a product, its unit, three taxes and a two-level import list, so a leak
    // anywhere in that tree changes the byte count; for number 2, ValorIcms is 1.8 × 2 = 3.6, the
    // value checked after its header is freed.
    item->NumeroItem = number;
    item->NomeProduto = QStringLiteral("Item de venda número %1").arg(number);
    item->ProdutoVO->Nome = QStringLiteral("Produto com nome longo o bastante %1").arg(number);
    item->ProdutoVO->UnidadeProdutoVO->Sigla = QStringLiteral("UN");
    item->NfeDetalheImpostoIcmsVO->CstIcms = QStringLiteral("00");
    item->NfeDetalheImpostoIcmsVO->ValorIcms = 1.8L * number;
    item->NfeDetalheImpostoPisVO->ValorPis = 0.1L * number;
    item->NfeDetalheImpostoCofinsVO->ValorCofins = 0.4L * number;
    // Add returns the element it stored, so the chain reaches the new declaration's own detail
    // list and adds one element there.
    item->ListaNfeDeclaracaoImportacaoVO->Add(std::make_unique<TNfeDeclaracaoImportacaoVO>())
        ->ListaNfeImportacaoDetalheVO->Add(std::make_unique<TNfeImportacaoDetalheVO>());
    return item;
}

std::unique_ptr<TNfeFormaPagamentoVO> Payment(long double value) {
    auto payment = std::make_unique<TNfeFormaPagamentoVO>();
    payment->Valor = value;
    payment->NfceTipoPagamentoVO->Descricao = QStringLiteral("Cartão de crédito");
    return payment;
}

// Items are numbered 1 to items and payments are valued 10, 11 and so on; Sale(3, 2) therefore has
// items 1–3 and payments of 10 and 11.
std::unique_ptr<TNfeCabecalhoVO> Sale(int items, int payments) {
    auto header = std::make_unique<TNfeCabecalhoVO>();
    header->EmpresaVO->RazaoSocial = QStringLiteral("Empresa Exemplo Ltda");
    for (int number = 1; number <= items; ++number)
        header->ListaNfeDetalheVO->Add(Item(number));
    for (int i = 0; i < payments; ++i)
        header->ListaNfeFormaPagamentoVO->Add(Payment(10 + i));
    return header;
}

struct OwnerCase {
    const char* name;
    std::function<std::unique_ptr<TVO>()> build;
};

TEST_F(OwnershipTest, FreeingAnOwnerFreesEverythingBelowIt) {
    const OwnerCase cases[] = {
        {"sale with three items and two payments", [] { return std::unique_ptr<TVO>(Sale(3, 2)); }},
        {"sale whose item product was replaced",
         [] {
             auto header = Sale(1, 0);
             auto product = std::make_unique<TProdutoVO>();
             product->Nome = QStringLiteral("Produto trocado pelo catálogo");
             (*header->ListaNfeDetalheVO)[0]->ProdutoVO = std::move(product);
             return std::unique_ptr<TVO>(std::move(header));
         }},
        {"transport with a volume and its seals",
         [] {
             auto header = std::make_unique<TNfeCabecalhoVO>();
             auto* volume =
                 header->NfeTransporteVO->ListaNfeTransporteVolumeVO->Add(std::make_unique<TNfeTransporteVolumeVO>());
             volume->ListaNfeTransporteVolumeLacreVO->Add(std::make_unique<TNfeTransporteVolumeLacreVO>());
             volume->ListaNfeTransporteVolumeLacreVO->Add(std::make_unique<TNfeTransporteVolumeLacreVO>());
             return std::unique_ptr<TVO>(std::move(header));
         }},
        {"movement with closing, supply and withdrawal records",
         [] {
             auto movimento = std::make_unique<TNfceMovimentoVO>();
             movimento->ListaNfceFechamentoVO->Add(std::make_unique<TNfceFechamentoVO>());
             movimento->ListaNfceSuprimentoVO->Add(std::make_unique<TNfceSuprimentoVO>());
             movimento->ListaNfceSangriaVO->Add(std::make_unique<TNfceSangriaVO>());
             movimento->NfceGerenteVO->Login = QStringLiteral("gerente de turno");
             return std::unique_ptr<TVO>(std::move(movimento));
         }},
        {"auxiliary document with two items",
         [] {
             auto dav = std::make_unique<TDavCabecalhoVO>();
             dav->ListaDavDetalheVO->Add(std::make_unique<TDavDetalheVO>())->NomeProduto = QStringLiteral("primeiro");
             dav->ListaDavDetalheVO->Add(std::make_unique<TDavDetalheVO>())->NomeProduto = QStringLiteral("segundo");
             return std::unique_ptr<TVO>(std::move(dav));
         }},
        {"receivable with instalments",
         [] {
             auto lancamento = std::make_unique<TFinLancamentoReceberVO>();
             for (int i = 0; i < 3; ++i)
                 lancamento->ListaParcelaReceberVO->Add(std::make_unique<TFinParcelaReceberVO>());
             return std::unique_ptr<TVO>(std::move(lancamento));
         }},
    };
    for (const auto& c : cases) {
        std::size_t whileAlive = 0;
        // whileAlive is filled by the measured round only, so its check below refers to the same
        // build as the zero result.
        EXPECT_EQ(LeftBehind(c.build, &whileAlive), 0) << c.name;
        // The measure sees the objects while they live.
        EXPECT_GT(whileAlive, 0u) << c.name;
    }
}

TEST_F(OwnershipTest, AnObjectReleasedFromItsListIsNoLongerFreedByTheOwner) {
    // The fault the measure exists for: an element detached and kept stays behind.
    std::vector<std::unique_ptr<TVO>> kept;
    // Two slots, because LeftBehind calls the builder twice; reserving before the measurement
    // keeps the vector's own growth out of the byte count, so what stays behind is just the kept
    // items.
    kept.reserve(2);
    const long left = LeftBehind([&kept] {
        auto header = Sale(2, 0);
        kept.push_back(header->ListaNfeDetalheVO->Extract(0));
        return std::unique_ptr<TVO>(std::move(header));
    });
    // The extracted item lives on in kept, so the heap is larger after the owner is freed; kept
    // releases the items when the test ends.
    EXPECT_GT(left, 0);
}

TEST_F(OwnershipTest, AnExtractedItemOutlivesItsHeader) {
    auto header = Sale(3, 2);
    // Both texts are taken while the items are still in their lists, so the later comparisons show
    // that extraction and freeing the header changed nothing inside them.
    const std::string itemText = (*header->ListaNfeDetalheVO)[1]->ToJSON();
    const std::string paymentText = (*header->ListaNfeFormaPagamentoVO)[0]->ToJSON();

    std::unique_ptr<TNfeDetalheVO> item = header->ListaNfeDetalheVO->Extract(1);
    std::unique_ptr<TNfeFormaPagamentoVO> payment = header->ListaNfeFormaPagamentoVO->Extract(0);
    EXPECT_EQ(header->ListaNfeDetalheVO->Count(), 2);
    EXPECT_EQ(header->ListaNfeFormaPagamentoVO->Count(), 1);
    // Extracting never shrinks the list's storage.
    EXPECT_EQ(header->ListaNfeDetalheVO->Capacity(), 4);
    // Later elements move down: item number 3 goes from index 2 to index 1.
    EXPECT_EQ((*header->ListaNfeDetalheVO)[1]->NumeroItem, 3);

    // Freeing the header must leave the two extracted objects and their subtrees intact, because
    // the list no longer owns them.
    header.reset();

    ASSERT_TRUE(item && item->ProdutoVO && item->ProdutoVO->UnidadeProdutoVO && item->NfeDetalheImpostoIcmsVO);
    EXPECT_EQ(item->NumeroItem, 2);
    EXPECT_EQ(item->ProdutoVO->UnidadeProdutoVO->Sigla, "UN");
    // Extract(1) took item number 2, whose ICMS was set to 1.8 × 2.
    EXPECT_EQ(item->NfeDetalheImpostoIcmsVO->ValorIcms, 3.6L);
    EXPECT_EQ(item->ListaNfeDeclaracaoImportacaoVO->Count(), 1);
    // Both texts come from converting the item on its own, so they match only if nothing in its
    // tree changed or was freed along with the header.
    EXPECT_EQ(item->ToJSON(), itemText);
    ASSERT_TRUE(payment && payment->NfceTipoPagamentoVO);
    EXPECT_EQ(payment->ToJSON(), paymentText);
}

TEST_F(OwnershipTest, AnExtractedItemCanJoinAnotherHeader) {
    auto first = Sale(2, 0);
    auto second = Sale(0, 0);
    // Add takes the unique_ptr that Extract returns, so ownership passes straight from the first
    // header's list to the second's.
    second->ListaNfeDetalheVO->Add(first->ListaNfeDetalheVO->Extract(0));
    // Freeing the first header must not reach the moved item; the reads below depend on it still
    // being alive.
    first.reset();

    ASSERT_EQ(second->ListaNfeDetalheVO->Count(), 1);
    EXPECT_EQ((*second->ListaNfeDetalheVO)[0]->NumeroItem, 1);
    EXPECT_EQ((*second->ListaNfeDetalheVO)[0]->ProdutoVO->Nome, QStringLiteral("Produto com nome longo o bastante 1"));
}

}  // namespace
