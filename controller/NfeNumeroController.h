#pragma once

#include <QString>
#include <memory>

#include "model/NfeNumeroVO.h"

// The invoice numbering: one row whose NUMERO is the last number issued.
class TNfeNumeroController {
public:
    TNfeNumeroController() = delete;

    static const QString& NomeQualificado();
    static void Register();

    // Takes the next invoice number: the numbering row after its increment, or
    // the row created with series "001" and number 1 when no row matches
    // pFiltro. Race-free: the increment and its read-back run in one
    // transaction that holds the numbering's lock, so two tills calling at
    // the same time never receive the same number. A transaction that the
    // database gives up because of a concurrent one (a deadlock, an update
    // conflict) is run again, a bounded number of times.
    static std::unique_ptr<TNfeNumeroVO> ConsultaObjeto(const QString& pFiltro);
};
