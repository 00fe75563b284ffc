#include "model/NfeTransporteVO.h"

TNfeTransporteVO::TNfeTransporteVO()
    : ListaNfeTransporteReboqueVO(std::make_unique<TObjectList<TNfeTransporteReboqueVO>>()),
      ListaNfeTransporteVolumeVO(std::make_unique<TObjectList<TNfeTransporteVolumeVO>>()) {}

QUOR_VO_CLASS(TNfeTransporteVO, "NfeTransporteVO")
    .Class(TEntity(), TTable("NFE_TRANSPORTE"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdTransportadora, TColumn("ID_TRANSPORTADORA", "Id Transportadora", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfeCabecalho, TColumn("ID_NFE_CABECALHO", "Id Nfe Cabecalho", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(ModalidadeFrete, TColumn("MODALIDADE_FRETE", "Modalidade Frete", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(CpfCnpj, TColumn("CPF_CNPJ", "Cpf Cnpj", 112, ldAll, false))
    VO_PROPERTY(Nome, TColumn("NOME", "Nome", 450, ldAll, false))
    VO_PROPERTY(InscricaoEstadual, TColumn("INSCRICAO_ESTADUAL", "Inscricao Estadual", 112, ldAll, false))
    VO_PROPERTY(EmpresaEndereco, TColumn("EMPRESA_ENDERECO", "Empresa Endereco", 450, ldAll, false))
    VO_PROPERTY(NomeMunicipio, TColumn("NOME_MUNICIPIO", "Nome Municipio", 450, ldAll, false))
    VO_PROPERTY(Uf, TColumn("UF", "Uf", 16, ldAll, false))
    VO_PROPERTY(ValorServico, TColumn("VALOR_SERVICO", "Valor Servico", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorBcRetencaoIcms, TColumn("VALOR_BC_RETENCAO_ICMS", "Valor Bc Retencao Icms", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(AliquotaRetencaoIcms, TColumn("ALIQUOTA_RETENCAO_ICMS", "Aliquota Retencao Icms", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(ValorIcmsRetido, TColumn("VALOR_ICMS_RETIDO", "Valor Icms Retido", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(Cfop, TColumn("CFOP", "Cfop", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Municipio, TColumn("MUNICIPIO", "Municipio", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(PlacaVeiculo, TColumn("PLACA_VEICULO", "Placa Veiculo", 56, ldAll, false))
    VO_PROPERTY(UfVeiculo, TColumn("UF_VEICULO", "Uf Veiculo", 16, ldAll, false))
    VO_PROPERTY(RntcVeiculo, TColumn("RNTC_VEICULO", "Rntc Veiculo", 160, ldAll, false))
    VO_PROPERTY(Vagao, TColumn("VAGAO", "Vagao", 160, ldAll, false))
    VO_PROPERTY(Balsa, TColumn("BALSA", "Balsa", 160, ldAll, false))
    VO_PROPERTY(Persiste, TColumn("PERSISTE", "Persiste", 60, ldNone, true)).Field("FPersiste")
    VO_PROPERTY(ListaNfeTransporteReboqueVO, TManyValuedAssociation("ID_NFE_TRANSPORTE", "ID"))
    VO_PROPERTY(ListaNfeTransporteVolumeVO, TManyValuedAssociation("ID_NFE_TRANSPORTE", "ID"))
QUOR_VO_END
