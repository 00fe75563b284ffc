#pragma once

#include <QString>
#include <memory>

#include "model/ProdutoVO.h"

// The product catalogue: the sale screen reads a product by its id
// (ConsultaPorTipo), the product screen lists them (ConsultaLista).
class TProdutoController {
public:
    TProdutoController() = delete;

    static const QString& NomeQualificado();
    static void Register();

    // pFiltro is "<id>" or "<id>|<anything>": only the first piece counts.
    // The product with that id, read complete, or nothing. A first piece that
    // is not an integer matches no product; an empty pFiltro fails.
    static std::unique_ptr<TProdutoVO> ConsultaPorTipo(const QString& pFiltro);
    // The first product matching the filter, read complete, into ObjetoRetorno.
    static void Produto(const QString& pFiltro);
};
