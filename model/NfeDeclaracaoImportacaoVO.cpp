#include "model/NfeDeclaracaoImportacaoVO.h"

TNfeDeclaracaoImportacaoVO::TNfeDeclaracaoImportacaoVO()
    : ListaNfeImportacaoDetalheVO(std::make_unique<TObjectList<TNfeImportacaoDetalheVO>>()) {}

QUOR_VO_CLASS(TNfeDeclaracaoImportacaoVO, "NfeDeclaracaoImportacaoVO")
    .Class(TEntity(), TTable("NFE_DECLARACAO_IMPORTACAO"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeDetalhe, TColumn("ID_NFE_DETALHE", "Id Nfe Detalhe", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(NumeroDocumento, TColumn("NUMERO_DOCUMENTO", "Numero Documento", 96, ldAll, false))
    VO_PROPERTY(DataRegistro, TColumn("DATA_REGISTRO", "Data Registro", 80, ldAll, false))
    VO_PROPERTY(LocalDesembaraco, TColumn("LOCAL_DESEMBARACO", "Local Desembaraco", 450, ldAll, false))
    VO_PROPERTY(UfDesembaraco, TColumn("UF_DESEMBARACO", "Uf Desembaraco", 16, ldAll, false))
    VO_PROPERTY(DataDesembaraco, TColumn("DATA_DESEMBARACO", "Data Desembaraco", 80, ldAll, false))
    VO_PROPERTY(CodigoExportador, TColumn("CODIGO_EXPORTADOR", "Codigo Exportador", 450, ldAll, false))
    VO_PROPERTY(ViaTransporte, TColumn("VIA_TRANSPORTE", "Via Transporte", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(ValorAfrmm, TColumn("VALOR_AFRMM", "Valor Afrmm", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(FormaIntermediacao, TColumn("FORMA_INTERMEDIACAO", "Forma Intermediacao", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Cnpj, TColumn("CNPJ", "Cnpj", 112, ldAll, false), TFormatter("##.###.###/####-##;0;_", taLeftJustify))
    VO_PROPERTY(UfTerceiro, TColumn("UF_TERCEIRO", "Uf Terceiro", 16, ldAll, false))
    VO_PROPERTY(Persiste, TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste")
    VO_PROPERTY(ListaNfeImportacaoDetalheVO, TManyValuedAssociation("ID_NFE_DECLARACAO_IMPORTACAO", "ID"))
QUOR_VO_END
