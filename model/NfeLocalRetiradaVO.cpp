/*
 * Maps the pickup location of an invoice to NFE_LOCAL_RETIRADA, using the chained QUOR_VO_CLASS
 * form closed by QUOR_VO_END instead of a separate Describe method.
 */
#include "model/NfeLocalRetiradaVO.h"

// Each VO_PROPERTY names a member directly. Integer columns get an explicit TFormatter with mask
// 000000 and centered alignment where other files call CodeFormat, and Persiste is bound to
// FPersiste.
QUOR_VO_CLASS(TNfeLocalRetiradaVO, "NfeLocalRetiradaVO")
    .Class(TEntity(), TTable("NFE_LOCAL_RETIRADA"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeCabecalho, TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(CpfCnpj, TColumn("CPF_CNPJ", "Cpf Cnpj", 112, ldAll, false))
    VO_PROPERTY(Logradouro, TColumn("LOGRADOURO", "Logradouro", 450, ldAll, false))
    VO_PROPERTY(Numero, TColumn("NUMERO", "Numero", 450, ldAll, false))
    VO_PROPERTY(Complemento, TColumn("COMPLEMENTO", "Complemento", 450, ldAll, false))
    VO_PROPERTY(Bairro, TColumn("BAIRRO", "Bairro", 450, ldAll, false))
    VO_PROPERTY(CodigoMunicipio, TColumn("CODIGO_MUNICIPIO", "Codigo Municipio", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(NomeMunicipio, TColumn("NOME_MUNICIPIO", "Nome Municipio", 450, ldAll, false))
    VO_PROPERTY(Uf, TColumn("UF", "Uf", 16, ldAll, false))
    VO_PROPERTY(Persiste, TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste")
QUOR_VO_END
