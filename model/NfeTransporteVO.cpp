#include "model/NfeTransporteVO.h"

// Both lists exist from construction, so a new object reads as two empty lists rather than null.
TNfeTransporteVO::TNfeTransporteVO()
    : ListaNfeTransporteReboqueVO(std::make_unique<TObjectList<TNfeTransporteReboqueVO>>()),
      ListaNfeTransporteVolumeVO(std::make_unique<TObjectList<TNfeTransporteVolumeVO>>()) {}

QUOR_VO_CLASS(TNfeTransporteVO, "NfeTransporteVO");

void TNfeTransporteVO::Describe(TVOClassBuilder<TNfeTransporteVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_TRANSPORTE"));
    // The first TId property becomes the class's IdProperty, and its field name comes from the
    // column: FID.
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdTransportadora), TColumn("ID_TRANSPORTADORA", "Id Transportadora", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(IdNfeCabecalho), TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(ModalidadeFrete), TColumn("MODALIDADE_FRETE", "Modalidade Frete", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(CpfCnpj), TColumn("CPF_CNPJ", "Cpf Cnpj", 112, ldAll, false));
    vo.Property(VO_MEMBER(Nome), TColumn("NOME", "Nome", 450, ldAll, false));
    vo.Property(VO_MEMBER(InscricaoEstadual), TColumn("INSCRICAO_ESTADUAL", "Inscricao Estadual", 112, ldAll, false));
    vo.Property(VO_MEMBER(EmpresaEndereco), TColumn("EMPRESA_ENDERECO", "Empresa Endereco", 450, ldAll, false));
    vo.Property(VO_MEMBER(NomeMunicipio), TColumn("NOME_MUNICIPIO", "Nome Municipio", 450, ldAll, false));
    vo.Property(VO_MEMBER(Uf), TColumn("UF", "Uf", 16, ldAll, false));
    vo.Property(VO_MEMBER(ValorServico), TColumn("VALOR_SERVICO", "Valor Servico", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorBcRetencaoIcms),
                TColumn("VALOR_BC_RETENCAO_ICMS", "Valor Bc Retencao Icms", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(AliquotaRetencaoIcms),
                TColumn("ALIQUOTA_RETENCAO_ICMS", "Aliquota Retencao Icms", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorIcmsRetido), TColumn("VALOR_ICMS_RETIDO", "Valor Icms Retido", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(Cfop), TColumn("CFOP", "Cfop", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Municipio), TColumn("MUNICIPIO", "Municipio", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(PlacaVeiculo), TColumn("PLACA_VEICULO", "Placa Veiculo", 56, ldAll, false));
    vo.Property(VO_MEMBER(UfVeiculo), TColumn("UF_VEICULO", "Uf Veiculo", 16, ldAll, false));
    vo.Property(VO_MEMBER(RntcVeiculo), TColumn("RNTC_VEICULO", "Rntc Veiculo", 160, ldAll, false));
    vo.Property(VO_MEMBER(Vagao), TColumn("VAGAO", "Vagao", 160, ldAll, false));
    vo.Property(VO_MEMBER(Balsa), TColumn("BALSA", "Balsa", 160, ldAll, false));
    // Field pins the name FPersiste; left empty, FinishClassInfo would build FPERSISTE from the
    // column. Unlike the other columns, it passes ldNone and true.
    vo.Property(VO_MEMBER(Persiste), TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste");
    // A list property is named after its member, FListaNfeTransporteReboqueVO, and its attribute
    // is recorded as both ManyValued and Association.
    vo.Property(VO_MEMBER(ListaNfeTransporteReboqueVO), TManyValuedAssociation("ID_NFE_TRANSPORTE", "ID"));
    // TNfeTransporteVolumeVO maps its IdNfeTransporte to the ID_NFE_TRANSPORTE column named here.
    vo.Property(VO_MEMBER(ListaNfeTransporteVolumeVO), TManyValuedAssociation("ID_NFE_TRANSPORTE", "ID"));
}
