/*
 * Builds and describes the import-declaration record for one invoice detail line. The constructor
 * creates the child list, and Describe maps scalar members to table NFE_DECLARACAO_IMPORTACAO. The
 * list itself is not a column: it is registered as a many-valued association, so the object
 * carries its import-detail children with it.
 */
#include "model/NfeDeclaracaoImportacaoVO.h"

// The list is allocated here so that ListaNfeImportacaoDetalheVO is non-null from construction
// onward. Code can then append children without first checking for null.
TNfeDeclaracaoImportacaoVO::TNfeDeclaracaoImportacaoVO()
    : ListaNfeImportacaoDetalheVO(std::make_unique<TObjectList<TNfeImportacaoDetalheVO>>()) {}

QUOR_VO_CLASS(TNfeDeclaracaoImportacaoVO, "NfeDeclaracaoImportacaoVO");

void TNfeDeclaracaoImportacaoVO::Describe(TVOClassBuilder<TNfeDeclaracaoImportacaoVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_DECLARACAO_IMPORTACAO"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdNfeDetalhe), TColumn("ID_NFE_DETALHE", "Id Nfe Detalhe", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(NumeroDocumento), TColumn("NUMERO_DOCUMENTO", "Numero Documento", 96, ldAll, false));
    vo.Property(VO_MEMBER(DataRegistro), TColumn("DATA_REGISTRO", "Data Registro", 80, ldAll, false));
    vo.Property(VO_MEMBER(LocalDesembaraco), TColumn("LOCAL_DESEMBARACO", "Local Desembaraco", 450, ldAll, false));
    vo.Property(VO_MEMBER(UfDesembaraco), TColumn("UF_DESEMBARACO", "Uf Desembaraco", 16, ldAll, false));
    vo.Property(VO_MEMBER(DataDesembaraco), TColumn("DATA_DESEMBARACO", "Data Desembaraco", 80, ldAll, false));
    vo.Property(VO_MEMBER(CodigoExportador), TColumn("CODIGO_EXPORTADOR", "Codigo Exportador", 450, ldAll, false));
    vo.Property(VO_MEMBER(ViaTransporte), TColumn("VIA_TRANSPORTE", "Via Transporte", 80, ldAll, false), CodeFormat());
    // ValorAfrmm is the only long double member, and it takes AmountFormat. The int members
    // ViaTransporte and FormaIntermediacao take CodeFormat.
    vo.Property(VO_MEMBER(ValorAfrmm), TColumn("VALOR_AFRMM", "Valor Afrmm", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(FormaIntermediacao), TColumn("FORMA_INTERMEDIACAO", "Forma Intermediacao", 80, ldAll, false),
                CodeFormat());
    // Cnpj is the only column in this record formatted with CnpjFormat. The UF strings beside it
    // take no format.
    vo.Property(VO_MEMBER(Cnpj), TColumn("CNPJ", "Cnpj", 112, ldAll, false), CnpjFormat());
    vo.Property(VO_MEMBER(UfTerceiro), TColumn("UF_TERCEIRO", "Uf Terceiro", 16, ldAll, false));
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
    // Registered with TManyValuedAssociation on ID_NFE_DECLARACAO_IMPORTACAO and ID instead of
    // TColumn, so it has no label, width or visibility flags.
    vo.Property(VO_MEMBER(ListaNfeImportacaoDetalheVO), TManyValuedAssociation("ID_NFE_DECLARACAO_IMPORTACAO", "ID"));
}
