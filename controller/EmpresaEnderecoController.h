#pragma once

#include <QString>
#include <memory>

#include "model/EmpresaEnderecoVO.h"

// The addresses of a company. The till configuration reads the principal one
// through ConsultaObjeto.
class TEmpresaEnderecoController {
public:
    TEmpresaEnderecoController() = delete;

    static const QString& NomeQualificado();
    static void Register();

    static std::unique_ptr<TEmpresaEnderecoVO> ConsultaObjeto(const QString& pFiltro);
};
