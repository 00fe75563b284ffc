/*
 * Sets up TNfeCabecalhoVO for the VO framework. The constructor allocates every owned child object
 * and list, and Describe maps the scalar members onto NFE_CABECALHO. Describe then wires nine
 * single associations and ten many-valued ones, and finally fixes the JsonOrder sequence. The
 * associations run in two directions: EmpresaVO and TributOperacaoFiscalVO are reached through
 * foreign keys stored in this row, while every other child row stores ID_NFE_CABECALHO pointing
 * back at this row's ID. Adding a member means touching the header, the constructor when it is an
 * owned pointer, Describe and the JsonOrder list.
 */
#include "model/NfeCabecalhoVO.h"

// Right after construction each unique_ptr member points at an empty object or an empty list,
// never at null. The initializers follow the declaration order in the header, which is the order
// C++ actually runs them in.
TNfeCabecalhoVO::TNfeCabecalhoVO()
    : EmpresaVO(std::make_unique<TEmpresaVO>()), TributOperacaoFiscalVO(std::make_unique<TTributOperacaoFiscalVO>()),
      NfeEmitenteVO(std::make_unique<TNfeEmitenteVO>()), NfeDestinatarioVO(std::make_unique<TNfeDestinatarioVO>()),
      NfeLocalRetiradaVO(std::make_unique<TNfeLocalRetiradaVO>()),
      NfeLocalEntregaVO(std::make_unique<TNfeLocalEntregaVO>()), NfeTransporteVO(std::make_unique<TNfeTransporteVO>()),
      NfeFaturaVO(std::make_unique<TNfeFaturaVO>()), NfeCanaVO(std::make_unique<TNfeCanaVO>()),
      ListaNfeReferenciadaVO(std::make_unique<TObjectList<TNfeReferenciadaVO>>()),
      ListaNfeNfReferenciadaVO(std::make_unique<TObjectList<TNfeNfReferenciadaVO>>()),
      ListaNfeCteReferenciadoVO(std::make_unique<TObjectList<TNfeCteReferenciadoVO>>()),
      ListaNfeProdRuralReferenciadaVO(std::make_unique<TObjectList<TNfeProdRuralReferenciadaVO>>()),
      ListaNfeCupomFiscalReferenciadoVO(std::make_unique<TObjectList<TNfeCupomFiscalReferenciadoVO>>()),
      ListaNfeAcessoXmlVO(std::make_unique<TObjectList<TNfeAcessoXmlVO>>()),
      ListaNfeDetalheVO(std::make_unique<TObjectList<TNfeDetalheVO>>()),
      ListaNfeDuplicataVO(std::make_unique<TObjectList<TNfeDuplicataVO>>()),
      ListaNfeFormaPagamentoVO(std::make_unique<TObjectList<TNfeFormaPagamentoVO>>()),
      ListaNfeProcessoReferenciadoVO(std::make_unique<TObjectList<TNfeProcessoReferenciadoVO>>()) {}

// Pairs TNfeCabecalhoVO with the name string NfeCabecalhoVO, as each VO file here does for its own
// type.
QUOR_VO_CLASS(TNfeCabecalhoVO, "NfeCabecalhoVO");

// Each Property call names a member and then its mapping: TColumn (column name, caption and
// settings) plus an optional display format for scalars, or TAssociation / TManyValuedAssociation
// for owned children. Ints take CodeFormat and long double amounts take AmountFormat throughout.
void TNfeCabecalhoVO::Describe(TVOClassBuilder<TNfeCabecalhoVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_CABECALHO"));
    // Unlike the TId calls in the other VOs shown, this one also passes ldAll. The key is still
    // marked as generated with sAuto.
    vo.Property(VO_MEMBER(Id), TId("ID", ldAll), TGeneratedValue(sAuto), CodeFormat());
    // Numero and Serie are mapped as text, not numbers. JsonOrder lists them later, right after
    // FCODIGO_MODELO.
    vo.Property(VO_MEMBER(Numero), TColumn("NUMERO", "Numero", 80, ldAll, false));
    vo.Property(VO_MEMBER(Serie), TColumn("SERIE", "Serie", 24, ldAll, false));
    // The header sets this TDateTime to 0, and 0 is itself a valid TDateTime. So this mapping
    // alone cannot tell an unset emission date from a real one.
    vo.Property(VO_MEMBER(DataHoraEmissao), TColumn("DATA_HORA_EMISSAO", "Data Hora Emissao", 120, ldAll, false));
    // The access key and its check digit are separate columns. Nothing here derives one from the
    // other, so whoever fills the VO has to keep them consistent.
    vo.Property(VO_MEMBER(ChaveAcesso), TColumn("CHAVE_ACESSO", "Chave Acesso", 352, ldAll, false));
    vo.Property(VO_MEMBER(DigitoChaveAcesso), TColumn("DIGITO_CHAVE_ACESSO", "Digito Chave Acesso", 80, ldAll, false),
                CodeFormat());
    // This id and IdVendedor, IdVendaCabecalho, IdEmpresa, IdFornecedor and IdCliente pass ldNone,
    // while every other column in this Describe passes ldAll. IdTributOperacaoFiscal, mapped
    // between them, keeps ldAll.
    vo.Property(VO_MEMBER(IdNfceMovimento), TColumn("ID_NFCE_MOVIMENTO", "Id Movimento", 80, ldNone, false),
                CodeFormat());
    vo.Property(VO_MEMBER(IdVendedor), TColumn("ID_VENDEDOR", "Id Vendedor", 80, ldNone, false), CodeFormat());
    // This value is also the join key for TributOperacaoFiscalVO further down. Changing it changes
    // which TributOperacaoFiscalVO row is associated.
    vo.Property(VO_MEMBER(IdTributOperacaoFiscal),
                TColumn("ID_TRIBUT_OPERACAO_FISCAL", "Id Tribut Operacao Fiscal", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(IdVendaCabecalho), TColumn("ID_VENDA_CABECALHO", "Id Venda Cabecalho", 80, ldNone, false),
                CodeFormat());
    // IdEmpresa likewise feeds the EmpresaVO association through column ID_EMPRESA.
    vo.Property(VO_MEMBER(IdEmpresa), TColumn("ID_EMPRESA", "Id Empresa", 80, ldNone, false), CodeFormat());
    vo.Property(VO_MEMBER(IdFornecedor), TColumn("ID_FORNECEDOR", "Id Fornecedor", 80, ldNone, false), CodeFormat());
    vo.Property(VO_MEMBER(IdCliente), TColumn("ID_CLIENTE", "Id Cliente", 80, ldNone, false), CodeFormat());
    // UfEmitente is held as an int with CodeFormat, unlike COMEX_UF_EMBARQUE further down, which
    // is text.
    vo.Property(VO_MEMBER(UfEmitente), TColumn("UF_EMITENTE", "Uf Emitente", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(CodigoNumerico), TColumn("CODIGO_NUMERICO", "Codigo Numerico", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(NaturezaOperacao), TColumn("NATUREZA_OPERACAO", "Natureza Operacao", 450, ldAll, false));
    vo.Property(VO_MEMBER(IndicadorFormaPagamento),
                TColumn("INDICADOR_FORMA_PAGAMENTO", "Indicador Forma Pagamento", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(CodigoModelo), TColumn("CODIGO_MODELO", "Codigo Modelo", 16, ldAll, false));
    vo.Property(VO_MEMBER(DataHoraEntradaSaida),
                TColumn("DATA_HORA_ENTRADA_SAIDA", "Data Hora Entrada Saida", 272, ldAll, false));
    vo.Property(VO_MEMBER(TipoOperacao), TColumn("TIPO_OPERACAO", "Tipo Operacao", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(LocalDestino), TColumn("LOCAL_DESTINO", "Local Destino", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(CodigoMunicipio), TColumn("CODIGO_MUNICIPIO", "Codigo Municipio", 80, ldAll, false),
                CodeFormat());
    // TipoEmissao, FormatoImpressaoDanfe, ProcessoEmissao and VersaoProcessoEmissao use the same
    // column names that NFE_CONFIGURACAO has. These are separate columns in this table, so editing
    // configuration rows leaves the values already stored in headers unchanged.
    vo.Property(VO_MEMBER(FormatoImpressaoDanfe),
                TColumn("FORMATO_IMPRESSAO_DANFE", "Formato Impressao Danfe", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(TipoEmissao), TColumn("TIPO_EMISSAO", "Tipo Emissao", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(Ambiente), TColumn("AMBIENTE", "Ambiente", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(FinalidadeEmissao), TColumn("FINALIDADE_EMISSAO", "Finalidade Emissao", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(ConsumidorOperacao), TColumn("CONSUMIDOR_OPERACAO", "Consumidor Operacao", 80, ldAll, false),
                CodeFormat());
    // The column is INDICADOR_PRESENCA, but Field sets FCONSUMIDOR_PRESENCA, which is the name
    // JsonOrder lists. Every other scalar entry there is F plus its column name.
    vo.Property(VO_MEMBER(ConsumidorPresenca), TColumn("INDICADOR_PRESENCA", "Consumidor Presenca", 80, ldAll, false),
                CodeFormat())
        .Field("FCONSUMIDOR_PRESENCA");
    vo.Property(VO_MEMBER(ProcessoEmissao), TColumn("PROCESSO_EMISSAO", "Processo Emissao", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(VersaoProcessoEmissao),
                TColumn("VERSAO_PROCESSO_EMISSAO", "Versao Processo Emissao", 160, ldAll, false));
    // The contingency date and justification are plain columns. Nothing here requires them to be
    // set together or ties them to TipoEmissao.
    vo.Property(VO_MEMBER(DataEntradaContingencia),
                TColumn("DATA_ENTRADA_CONTINGENCIA", "Data Entrada Contingencia", 272, ldAll, false));
    vo.Property(VO_MEMBER(JustificativaContingencia),
                TColumn("JUSTIFICATIVA_CONTINGENCIA", "Justificativa Contingencia", 450, ldAll, false));
    // From here on the totals are long double members with AmountFormat. Describe stores each one
    // as given and computes none of them.
    vo.Property(VO_MEMBER(BaseCalculoIcms), TColumn("BASE_CALCULO_ICMS", "Base Calculo Icms", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(ValorIcms), TColumn("VALOR_ICMS", "Valor Icms", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorIcmsDesonerado),
                TColumn("VALOR_ICMS_DESONERADO", "Valor Icms Desonerado", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(BaseCalculoIcmsSt),
                TColumn("BASE_CALCULO_ICMS_ST", "Base Calculo Icms St", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorIcmsSt), TColumn("VALOR_ICMS_ST", "Valor Icms St", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorTotalProdutos),
                TColumn("VALOR_TOTAL_PRODUTOS", "Valor Total Produtos", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorFrete), TColumn("VALOR_FRETE", "Valor Frete", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorSeguro), TColumn("VALOR_SEGURO", "Valor Seguro", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorDesconto), TColumn("VALOR_DESCONTO", "Valor Desconto", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(ValorImpostoImportacao),
                TColumn("VALOR_IMPOSTO_IMPORTACAO", "Valor Imposto Importacao", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorIpi), TColumn("VALOR_IPI", "Valor Ipi", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorPis), TColumn("VALOR_PIS", "Valor Pis", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorCofins), TColumn("VALOR_COFINS", "Valor Cofins", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorDespesasAcessorias),
                TColumn("VALOR_DESPESAS_ACESSORIAS", "Valor Despesas Acessorias", 168, ldAll, false), AmountFormat());
    // ValorTotal is mapped on its own, and nothing here checks it against the product, freight,
    // insurance, discount or tax fields. Any relation between them must be kept by the code that
    // fills the VO.
    vo.Property(VO_MEMBER(ValorTotal), TColumn("VALOR_TOTAL", "Valor Total", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorServicos), TColumn("VALOR_SERVICOS", "Valor Servicos", 168, ldAll, false),
                AmountFormat());
    // The ISSQN block runs through TotalRetencaoIssqn. DataPrestacaoServico sits inside it as a
    // TDateTime column with no format.
    vo.Property(VO_MEMBER(BaseCalculoIssqn), TColumn("BASE_CALCULO_ISSQN", "Base Calculo Issqn", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(ValorIssqn), TColumn("VALOR_ISSQN", "Valor Issqn", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorPisIssqn), TColumn("VALOR_PIS_ISSQN", "Valor Pis Issqn", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(ValorCofinsIssqn), TColumn("VALOR_COFINS_ISSQN", "Valor Cofins Issqn", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(DataPrestacaoServico),
                TColumn("DATA_PRESTACAO_SERVICO", "Data Prestacao Servico", 80, ldAll, false));
    vo.Property(VO_MEMBER(ValorDeducaoIssqn), TColumn("VALOR_DEDUCAO_ISSQN", "Valor Deducao Issqn", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(OutrasRetencoesIssqn),
                TColumn("OUTRAS_RETENCOES_ISSQN", "Outras Retencoes Issqn", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(DescontoIncondicionadoIssqn),
                TColumn("DESCONTO_INCONDICIONADO_ISSQN", "Desconto Incondicionado Issqn", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(DescontoCondicionadoIssqn),
                TColumn("DESCONTO_CONDICIONADO_ISSQN", "Desconto Condicionado Issqn", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(TotalRetencaoIssqn),
                TColumn("TOTAL_RETENCAO_ISSQN", "Total Retencao Issqn", 168, ldAll, false), AmountFormat());
    // RegimeEspecialTributacao is the only int code inside this run of amounts, so it takes
    // CodeFormat instead of AmountFormat.
    vo.Property(VO_MEMBER(RegimeEspecialTributacao),
                TColumn("REGIME_ESPECIAL_TRIBUTACAO", "Regime Especial Tributacao", 80, ldAll, false), CodeFormat());
    // The retained amounts and their bases (PIS, COFINS, CSLL, IRRF, previdencia) are independent
    // columns; no rate is applied from base to value here.
    vo.Property(VO_MEMBER(ValorRetidoPis), TColumn("VALOR_RETIDO_PIS", "Valor Retido Pis", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(ValorRetidoCofins), TColumn("VALOR_RETIDO_COFINS", "Valor Retido Cofins", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(ValorRetidoCsll), TColumn("VALOR_RETIDO_CSLL", "Valor Retido Csll", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(BaseCalculoIrrf), TColumn("BASE_CALCULO_IRRF", "Base Calculo Irrf", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(ValorRetidoIrrf), TColumn("VALOR_RETIDO_IRRF", "Valor Retido Irrf", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(BaseCalculoPrevidencia),
                TColumn("BASE_CALCULO_PREVIDENCIA", "Base Calculo Previdencia", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(ValorRetidoPrevidencia),
                TColumn("VALOR_RETIDO_PREVIDENCIA", "Valor Retido Previdencia", 168, ldAll, false), AmountFormat());
    // ComexUfEmbarque is text, unlike the int UfEmitente above.
    vo.Property(VO_MEMBER(ComexUfEmbarque), TColumn("COMEX_UF_EMBARQUE", "Comex Uf Embarque", 16, ldAll, false));
    vo.Property(VO_MEMBER(ComexLocalEmbarque),
                TColumn("COMEX_LOCAL_EMBARQUE", "Comex Local Embarque", 450, ldAll, false));
    vo.Property(VO_MEMBER(ComexLocalDespacho),
                TColumn("COMEX_LOCAL_DESPACHO", "Comex Local Despacho", 450, ldAll, false));
    vo.Property(VO_MEMBER(CompraNotaEmpenho), TColumn("COMPRA_NOTA_EMPENHO", "Compra Nota Empenho", 176, ldAll, false));
    vo.Property(VO_MEMBER(CompraPedido), TColumn("COMPRA_PEDIDO", "Compra Pedido", 450, ldAll, false));
    vo.Property(VO_MEMBER(CompraContrato), TColumn("COMPRA_CONTRATO", "Compra Contrato", 450, ldAll, false));
    vo.Property(VO_MEMBER(InformacoesAddFisco),
                TColumn("INFORMACOES_ADD_FISCO", "Informacoes Add Fisco", 450, ldAll, false));
    vo.Property(VO_MEMBER(InformacoesAddContribuinte),
                TColumn("INFORMACOES_ADD_CONTRIBUINTE", "Informacoes Add Contribuinte", 450, ldAll, false));
    // StatusNota is an int code, and its values are not constrained by this mapping.
    vo.Property(VO_MEMBER(StatusNota), TColumn("STATUS_NOTA", "Status Nota", 80, ldAll, false), CodeFormat());
    // TROCO is the last column mapped here, but JsonOrder puts FTROCO right after
    // FVALOR_RETIDO_PREVIDENCIA, ahead of the COMEX entries.
    vo.Property(VO_MEMBER(Troco), TColumn("TROCO", "Troco", 168, ldAll, false), AmountFormat());
    // The associated table's ID is matched to this row's ID_EMPRESA, so EmpresaVO follows
    // IdEmpresa. TributOperacaoFiscalVO is linked the same way through ID_TRIBUT_OPERACAO_FISCAL.
    vo.Property(VO_MEMBER(EmpresaVO), TAssociation("ID", "ID_EMPRESA"));
    vo.Property(VO_MEMBER(TributOperacaoFiscalVO), TAssociation("ID", "ID_TRIBUT_OPERACAO_FISCAL"));
    // From here on the pair points the other way: each child row holds ID_NFE_CABECALHO equal to
    // this row's ID. Children are therefore matched through this header's Id, not through any
    // column stored in the header.
    vo.Property(VO_MEMBER(NfeEmitenteVO), TAssociation("ID_NFE_CABECALHO", "ID"));
    vo.Property(VO_MEMBER(NfeDestinatarioVO), TAssociation("ID_NFE_CABECALHO", "ID"));
    vo.Property(VO_MEMBER(NfeLocalRetiradaVO), TAssociation("ID_NFE_CABECALHO", "ID"));
    vo.Property(VO_MEMBER(NfeLocalEntregaVO), TAssociation("ID_NFE_CABECALHO", "ID"));
    vo.Property(VO_MEMBER(NfeTransporteVO), TAssociation("ID_NFE_CABECALHO", "ID"));
    vo.Property(VO_MEMBER(NfeFaturaVO), TAssociation("ID_NFE_CABECALHO", "ID"));
    // NfeCanaVO owns two lists of its own, keyed by ID_NFE_CANA, so a header reaches those rows
    // two levels down.
    vo.Property(VO_MEMBER(NfeCanaVO), TAssociation("ID_NFE_CABECALHO", "ID"));
    // The many-valued associations use the same child-to-header key and target the lists the
    // constructor allocated. Each list holds zero or more rows whose ID_NFE_CABECALHO equals this
    // row's ID.
    vo.Property(VO_MEMBER(ListaNfeReferenciadaVO), TManyValuedAssociation("ID_NFE_CABECALHO", "ID"));
    vo.Property(VO_MEMBER(ListaNfeNfReferenciadaVO), TManyValuedAssociation("ID_NFE_CABECALHO", "ID"));
    vo.Property(VO_MEMBER(ListaNfeCteReferenciadoVO), TManyValuedAssociation("ID_NFE_CABECALHO", "ID"));
    vo.Property(VO_MEMBER(ListaNfeProdRuralReferenciadaVO), TManyValuedAssociation("ID_NFE_CABECALHO", "ID"));
    vo.Property(VO_MEMBER(ListaNfeCupomFiscalReferenciadoVO), TManyValuedAssociation("ID_NFE_CABECALHO", "ID"));
    vo.Property(VO_MEMBER(ListaNfeAcessoXmlVO), TManyValuedAssociation("ID_NFE_CABECALHO", "ID"));
    vo.Property(VO_MEMBER(ListaNfeDetalheVO), TManyValuedAssociation("ID_NFE_CABECALHO", "ID"));
    vo.Property(VO_MEMBER(ListaNfeDuplicataVO), TManyValuedAssociation("ID_NFE_CABECALHO", "ID"));
    vo.Property(VO_MEMBER(ListaNfeFormaPagamentoVO), TManyValuedAssociation("ID_NFE_CABECALHO", "ID"));
    vo.Property(VO_MEMBER(ListaNfeProcessoReferenciadoVO), TManyValuedAssociation("ID_NFE_CABECALHO", "ID"));
    // Lists the F-prefixed names in a fixed order that differs from the Property calls.
    // FID_VENDEDOR comes before FID_NFCE_MOVIMENTO, FSERIE and FNUMERO come after FCODIGO_MODELO,
    // FCHAVE_ACESSO sits among the emission codes, and FTROCO precedes the COMEX entries. Scalar
    // entries are F plus the column name, except FCONSUMIDOR_PRESENCA, which is set through Field;
    // association entries are F plus the member name. Keep this list in step with Describe
    // whenever members change.
    vo.JsonOrder({
        "FID",
        "FID_VENDEDOR",
        "FID_NFCE_MOVIMENTO",
        "FID_TRIBUT_OPERACAO_FISCAL",
        "FID_VENDA_CABECALHO",
        "FID_EMPRESA",
        "FID_FORNECEDOR",
        "FID_CLIENTE",
        "FUF_EMITENTE",
        "FCODIGO_NUMERICO",
        "FNATUREZA_OPERACAO",
        "FINDICADOR_FORMA_PAGAMENTO",
        "FCODIGO_MODELO",
        "FSERIE",
        "FNUMERO",
        "FDATA_HORA_EMISSAO",
        "FDATA_HORA_ENTRADA_SAIDA",
        "FTIPO_OPERACAO",
        "FLOCAL_DESTINO",
        "FCODIGO_MUNICIPIO",
        "FFORMATO_IMPRESSAO_DANFE",
        "FTIPO_EMISSAO",
        "FCHAVE_ACESSO",
        "FDIGITO_CHAVE_ACESSO",
        "FAMBIENTE",
        "FFINALIDADE_EMISSAO",
        "FCONSUMIDOR_OPERACAO",
        "FCONSUMIDOR_PRESENCA",
        "FPROCESSO_EMISSAO",
        "FVERSAO_PROCESSO_EMISSAO",
        "FDATA_ENTRADA_CONTINGENCIA",
        "FJUSTIFICATIVA_CONTINGENCIA",
        "FBASE_CALCULO_ICMS",
        "FVALOR_ICMS",
        "FVALOR_ICMS_DESONERADO",
        "FBASE_CALCULO_ICMS_ST",
        "FVALOR_ICMS_ST",
        "FVALOR_TOTAL_PRODUTOS",
        "FVALOR_FRETE",
        "FVALOR_SEGURO",
        "FVALOR_DESCONTO",
        "FVALOR_IMPOSTO_IMPORTACAO",
        "FVALOR_IPI",
        "FVALOR_PIS",
        "FVALOR_COFINS",
        "FVALOR_DESPESAS_ACESSORIAS",
        "FVALOR_TOTAL",
        "FVALOR_SERVICOS",
        "FBASE_CALCULO_ISSQN",
        "FVALOR_ISSQN",
        "FVALOR_PIS_ISSQN",
        "FVALOR_COFINS_ISSQN",
        "FDATA_PRESTACAO_SERVICO",
        "FVALOR_DEDUCAO_ISSQN",
        "FOUTRAS_RETENCOES_ISSQN",
        "FDESCONTO_INCONDICIONADO_ISSQN",
        "FDESCONTO_CONDICIONADO_ISSQN",
        "FTOTAL_RETENCAO_ISSQN",
        "FREGIME_ESPECIAL_TRIBUTACAO",
        "FVALOR_RETIDO_PIS",
        "FVALOR_RETIDO_COFINS",
        "FVALOR_RETIDO_CSLL",
        "FBASE_CALCULO_IRRF",
        "FVALOR_RETIDO_IRRF",
        "FBASE_CALCULO_PREVIDENCIA",
        "FVALOR_RETIDO_PREVIDENCIA",
        "FTROCO",
        "FCOMEX_UF_EMBARQUE",
        "FCOMEX_LOCAL_EMBARQUE",
        "FCOMEX_LOCAL_DESPACHO",
        "FCOMPRA_NOTA_EMPENHO",
        "FCOMPRA_PEDIDO",
        "FCOMPRA_CONTRATO",
        "FINFORMACOES_ADD_FISCO",
        "FINFORMACOES_ADD_CONTRIBUINTE",
        "FSTATUS_NOTA",
        "FEmpresaVO",
        "FTributOperacaoFiscalVO",
        "FNfeEmitenteVO",
        "FNfeDestinatarioVO",
        "FNfeLocalRetiradaVO",
        "FNfeLocalEntregaVO",
        "FNfeTransporteVO",
        "FNfeFaturaVO",
        "FNfeCanaVO",
        "FListaNfeReferenciadaVO",
        "FListaNfeNfReferenciadaVO",
        "FListaNfeCteReferenciadoVO",
        "FListaNfeProdRuralReferenciadaVO",
        "FListaNfeCupomFiscalReferenciadoVO",
        "FListaNfeAcessoXmlVO",
        "FListaNfeDetalheVO",
        "FListaNfeDuplicataVO",
        "FListaNfeFormaPagamentoVO",
        "FListaNfeProcessoReferenciadoVO",
    });
}
