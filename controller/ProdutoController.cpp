/*
 * Serves product lookups for the sale and picker screens, together with the common queries and an
 * Altera restricted to administrators. Each lookup builds a typed filter and asks the mapper for
 * one complete product. The lookups by code and by scale pass only sellable products through
 * Vendavel, and Pesquisa pages the sellable catalogue ordered by name. TextoLimitado trims the
 * operator's text and caps its length before any filter is built from it.
 */
#include "controller/ProdutoController.h"

#include <QStringList>
#include <limits>

#include "controller/EntityController.h"
#include "util/Biblioteca.h"
#include "util/QuorError.h"

namespace {

using namespace Filter::Build;

// Neither excluded nor inactive; a flag never set (null) counts as 'N'.
Filter::Condition Vendavel() {
    // Null is tested separately because in SQL a null flag compared with != is unknown, which
    // would drop the row.
    return (c(&TProdutoVO::Excluido).IsNull() || c(&TProdutoVO::Excluido) != "S") &&
           (c(&TProdutoVO::Inativo).IsNull() || c(&TProdutoVO::Inativo) != "S");
}

QString TextoLimitado(const QString& pTexto, const QString& pOQue) {
    const QString texto = pTexto.trimmed();
    // The length is checked after trimming, so blanks around the text do not count toward the
    // limit.
    if (texto.size() > TProdutoController::TamanhoMaximoTexto)
        throw EQuorError(
            QStringLiteral("%1 passa de %2 caracteres.").arg(pOQue).arg(TProdutoController::TamanhoMaximoTexto));
    return texto;
}

}  // namespace

const QString& TProdutoController::NomeQualificado() {
    static const QString nome = QStringLiteral("ProdutoController.TProdutoController");
    return nome;
}

void TProdutoController::Register() {
    TControllerClassBuilder builder(NomeQualificado());
    // Altera alone needs Administrator access; no insert or deletion is registered.
    WithQueries<TProdutoVO>(builder, Access::Read)
        .Method(QStringLiteral("Altera"), &TEntityOperations<TProdutoVO>::Altera, Access::Administrator)
        .Method(QStringLiteral("ConsultaPorTipo"), &TProdutoController::ConsultaPorTipo, Access::Read)
        .Method(QStringLiteral("Produto"), &TProdutoController::Produto, Access::Read)
        .Method(QStringLiteral("ConsultaPorCodigo"), &TProdutoController::ConsultaPorCodigo, Access::Read)
        .Method(QStringLiteral("ConsultaPorBalanca"), &TProdutoController::ConsultaPorBalanca, Access::Read)
        .Method(QStringLiteral("Pesquisa"), &TProdutoController::Pesquisa, Access::Read)
        .Register();
}

std::unique_ptr<TProdutoVO> TProdutoController::ConsultaPorTipo(const QString& pFiltro) {
    QStringList partes;
    // For "42|x" the pieces are "42" and "x", and only "42" is used.
    SeparaTextoDelimitado(QLatin1Char('|'), pFiltro, &partes);
    if (partes.isEmpty())
        throw EQuorError(QStringLiteral("Informe o código do produto."));
    // The piece comes from the operator's input: a validated integer, bound as a value.
    bool numero = false;
    // Base 10 only: "0x2A" or "12abc" is not a number and yields null, not an error.
    const int id = partes.first().toInt(&numero, 10);
    if (!numero)
        return nullptr;
    // No Vendavel here, so an excluded or inactive product is still found by its id.
    return TQuorORM::ConsultarUmObjeto<TProdutoVO>(c(&TProdutoVO::Id) == id, true);
}

void TProdutoController::Produto(const QString& pFiltro) {
    TController::TratarRetorno(std::unique_ptr<TVO>(TQuorORM::ConsultarUmObjeto<TProdutoVO>(pFiltro, true)));
}

std::unique_ptr<TProdutoVO> TProdutoController::ConsultaPorCodigo(const QString& pCodigo) {
    const QString codigo = TextoLimitado(pCodigo, QStringLiteral("O código do produto"));
    // A code made only of blanks is empty after trimming and is refused here.
    if (codigo.isEmpty())
        throw EQuorError(QStringLiteral("Informe o código do produto."));
    // Two probes of an index each, the GTIN first: a scanned barcode is the common case.
    if (auto produto = TQuorORM::ConsultarUmObjeto<TProdutoVO>(c(&TProdutoVO::Gtin) == codigo && Vendavel(), true))
        return produto;
    // Reached only when no sellable product has the code as its GTIN, so a GTIN match wins over an
    // internal-code match.
    return TQuorORM::ConsultarUmObjeto<TProdutoVO>(c(&TProdutoVO::CodigoInterno) == codigo && Vendavel(), true);
}

std::unique_ptr<TProdutoVO> TProdutoController::ConsultaPorBalanca(int pCodigoBalanca) {
    // 0 is what a product without a scale code holds.
    if (pCodigoBalanca <= 0)
        return nullptr;
    return TQuorORM::ConsultarUmObjeto<TProdutoVO>(c(&TProdutoVO::CodigoBalanca) == pCodigoBalanca && Vendavel(), true);
}

std::unique_ptr<TObjectList<TProdutoVO>> TProdutoController::Pesquisa(int pPagina, const QString& pTexto) {
    // The mapper's page is the count of rows to skip.
    constexpr int kUltimaPagina = std::numeric_limits<int>::max() / TamanhoPagina;
    if (pPagina < 1 || pPagina > kUltimaPagina)
        throw EQuorError(QStringLiteral("Página %1 inválida: as páginas da pesquisa vão de 1 a %2.")
                             .arg(pPagina)
                             .arg(kUltimaPagina));
    const QString texto = TextoLimitado(pTexto, QStringLiteral("O texto da pesquisa"));
    Filter::Condition filtro = Vendavel();
    // Vendavel always applies; a non-empty text adds the match conditions on top of it.
    if (!texto.isEmpty())
        filtro = (ci(&TProdutoVO::Nome).Contains(texto) || c(&TProdutoVO::Gtin).StartsWith(texto) ||
                  c(&TProdutoVO::CodigoInterno).StartsWith(texto)) &&
                 std::move(filtro);
    return TQuorORM::ConsultarLista<TProdutoVO>(filtro, PropertyOf(&TProdutoVO::Nome),
                                                QString::number((pPagina - 1) * TamanhoPagina), false);
}
