#include "model/DavCabecalhoVO.h"

TDavCabecalhoVO::TDavCabecalhoVO()
    : ListaDavDetalheVO(std::make_unique<TObjectList<TDavDetalheVO>>()) {}

QUOR_VO_CLASS(TDavCabecalhoVO, "DavCabecalhoVO")
    .Class(TEntity(), TTable("DAV_CABECALHO"))
    VO_PROPERTY(Id, TId("ID", ldAll), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdEmpresa, TColumn("ID_EMPRESA", "Id Empresa", 80, ldNone, false), TFormatter("000000", taCenter))
    VO_PROPERTY(IdPessoa, TColumn("ID_PESSOA", "Id Pessoa", 80, ldNone, false), TFormatter("000000", taCenter))
    VO_PROPERTY(NumeroDav, TColumn("NUMERO_DAV", "Numero Dav", 80, ldAll, false))
    VO_PROPERTY(NumeroEcf, TColumn("NUMERO_ECF", "Numero Ecf", 32, ldAll, false))
    VO_PROPERTY(Ccf, TColumn("CCF", "Ccf", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(Coo, TColumn("COO", "Coo", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(NomeDestinatario, TColumn("NOME_DESTINATARIO", "Nome Destinatario", 450, ldAll, false))
    VO_PROPERTY(CpfCnpjDestinatario, TColumn("CPF_CNPJ_DESTINATARIO", "Cpf Cnpj Destinatario", 112, ldAll, false))
    VO_PROPERTY(DataEmissao, TColumn("DATA_EMISSAO", "Data Emissao", 80, ldAll, false))
    VO_PROPERTY(HoraEmissao, TColumn("HORA_EMISSAO", "Hora Emissao", 64, ldAll, false))
    VO_PROPERTY(Situacao, TColumn("SITUACAO", "Situacao", 8, ldNone, false))
    VO_PROPERTY(TaxaAcrescimo, TColumn("TAXA_ACRESCIMO", "Taxa Acrescimo", 168, ldNone, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(Acrescimo, TColumn("ACRESCIMO", "Acrescimo", 168, ldNone, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(TaxaDesconto, TColumn("TAXA_DESCONTO", "Taxa Desconto", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(Desconto, TColumn("DESCONTO", "Desconto", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(Subtotal, TColumn("SUBTOTAL", "Subtotal", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(Valor, TColumn("VALOR", "Valor", 168, ldAll, false), TFormatter("###,###,##0.00", taRightJustify))
    VO_PROPERTY(Impresso, TColumn("IMPRESSO", "Impresso", 8, ldNone, false))
    VO_PROPERTY(HashRegistro, TColumn("LOGSS", "Logss", 256, ldNone, false))
    VO_PROPERTY(ListaDavDetalheVO, TManyValuedAssociation("ID_DAV_CABECALHO", "ID"))
QUOR_VO_END
