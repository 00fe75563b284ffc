/*
 * Maps the delivery location of an invoice to NFE_LOCAL_ENTREGA, linked to its header through
 * ID_NFE_CABECALHO. It declares the same address columns as TNfeEmitenteVO but no contact or
 * registration data.
 */
#include "model/NfeLocalEntregaVO.h"

QUOR_VO_CLASS(TNfeLocalEntregaVO, "NfeLocalEntregaVO");

void TNfeLocalEntregaVO::Describe(TVOClassBuilder<TNfeLocalEntregaVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_LOCAL_ENTREGA"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeCabecalho), TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false),
                CodeFormat());
    // CpfCnpj and the address fields are text with no formatter; only CodigoMunicipio, held as an
    // int, gets CodeFormat.
    vo.Property(VO_MEMBER(CpfCnpj), TColumn("CPF_CNPJ", "Cpf Cnpj", 112, ldAll, false));
    vo.Property(VO_MEMBER(Logradouro), TColumn("LOGRADOURO", "Logradouro", 450, ldAll, false));
    vo.Property(VO_MEMBER(Numero), TColumn("NUMERO", "Numero", 450, ldAll, false));
    vo.Property(VO_MEMBER(Complemento), TColumn("COMPLEMENTO", "Complemento", 450, ldAll, false));
    vo.Property(VO_MEMBER(Bairro), TColumn("BAIRRO", "Bairro", 450, ldAll, false));
    vo.Property(VO_MEMBER(CodigoMunicipio), TColumn("CODIGO_MUNICIPIO", "Codigo Municipio", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(NomeMunicipio), TColumn("NOME_MUNICIPIO", "Nome Municipio", 450, ldAll, false));
    vo.Property(VO_MEMBER(Uf), TColumn("UF", "Uf", 16, ldAll, false));
    // Persiste is declared with ldNone and true and bound to FPersiste, as in the other per-header
    // VOs.
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
}
