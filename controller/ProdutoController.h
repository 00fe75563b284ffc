#pragma once

#include <QString>
#include <memory>

#include "model/ProdutoVO.h"
#include "persistence/QuorORM.h"

// The product catalogue: the sale screen reads a product by its id
// (ConsultaPorTipo), by the code that was scanned or typed (ConsultaPorCodigo)
// or by a scale's label (ConsultaPorBalanca); the picker searches it a page at
// a time (Pesquisa). None of them reads more than one page of the catalogue,
// however large it is, and the lookups by code are index probes.
//
// A product is sold unless it is marked excluded or inactive ('S'); the
// lookups and the search pass over those.
class TProdutoController {
public:
    TProdutoController() = delete;

    // The rows of one page of Pesquisa.
    static constexpr int TamanhoPagina = TQuorORM::TamanhoPagina;
    // The longest code or search text taken; longer ones are refused.
    static constexpr int TamanhoMaximoTexto = 100;

    static const QString& NomeQualificado();
    static void Register();

    // pFiltro is "<id>" or "<id>|<anything>": only the first piece counts.
    // The product with that id, read complete, or nothing. A first piece that
    // is not an integer matches no product; an empty pFiltro fails.
    static std::unique_ptr<TProdutoVO> ConsultaPorTipo(const QString& pFiltro);
    // The first product matching the filter, read complete, into ObjetoRetorno.
    static void Produto(const QString& pFiltro);

    // The product sold under the code, read complete (with its unit): the one
    // whose GTIN is the code, or else the one whose internal code is; the
    // lowest id when several are. Nothing when none is. The code's surrounding
    // blanks are dropped; a blank code or one longer than TamanhoMaximoTexto fails.
    static std::unique_ptr<TProdutoVO> ConsultaPorCodigo(const QString& pCodigo);
    // The product sold under a scale's code (CodigoBalanca), read complete;
    // nothing when none is or when the code is not positive.
    static std::unique_ptr<TProdutoVO> ConsultaPorBalanca(int pCodigoBalanca);
    // Page pPagina (1 is the first) of the products sold whose name holds the
    // text (in any case) or whose GTIN or internal code starts with it, ordered
    // by name and then by id, at most TamanhoPagina of them: fewer means the
    // last page. An empty text pages through the whole catalogue. "%" and "_"
    // stand for themselves. The page comes first because a text travels last:
    // an empty one leaves nothing in a URL, and one with "|" arrives whole.
    // A page below 1, or one past the catalogue's reach, fails.
    static std::unique_ptr<TObjectList<TProdutoVO>> Pesquisa(int pPagina, const QString& pTexto);
};
