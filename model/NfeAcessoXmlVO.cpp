#include "model/NfeAcessoXmlVO.h"

QUOR_VO_CLASS(TNfeAcessoXmlVO, "NfeAcessoXmlVO")
    .Class(TEntity(), TTable("NFE_ACESSO_XML"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeCabecalho, TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Cnpj, TColumn("CNPJ", "Cnpj", 112, ldAll, false), TFormatter("##.###.###/####-##;0;_", taLeftJustify))
    VO_PROPERTY(Cpf, TColumn("CPF", "Cpf", 88, ldAll, false), TFormatter("###.###.###-##;0;_", taLeftJustify))
QUOR_VO_END
