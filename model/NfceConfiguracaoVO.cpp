#include "model/NfceConfiguracaoVO.h"

TNfceConfiguracaoVO::TNfceConfiguracaoVO()
    : NfceResolucaoVO(std::make_unique<TNfceResolucaoVO>()),
      NfceCaixaVO(std::make_unique<TNfceCaixaVO>()),
      EmpresaVO(std::make_unique<TEmpresaVO>()),
      NfceConfiguracaoBalancaVO(std::make_unique<TNfceConfiguracaoBalancaVO>()),
      NfceConfiguracaoLeitorSerVO(std::make_unique<TNfceConfiguracaoLeitorSerVO>()) {}

QUOR_VO_CLASS(TNfceConfiguracaoVO, "NfceConfiguracaoVO")
    .Class(TEntity(), TTable("NFCE_CONFIGURACAO"))
    VO_PROPERTY(Id, TId("ID"), TGeneratedValue(sAuto), TFormatter("000000", taCenter))
    VO_PROPERTY(IdEmpresa, TColumn("ID_EMPRESA", "Id Empresa", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfceCaixa, TColumn("ID_NFCE_CAIXA", "Id Nfce Caixa", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(IdNfceResolucao, TColumn("ID_NFCE_RESOLUCAO", "Id Nfce Resolucao", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(MensagemCupom, TColumn("MENSAGEM_CUPOM", "Mensagem Cupom", 450, ldAll, false))
    VO_PROPERTY(TituloTelaCaixa, TColumn("TITULO_TELA_CAIXA", "Titulo Tela Caixa", 450, ldAll, false))
    VO_PROPERTY(CaminhoImagensProdutos, TColumn("CAMINHO_IMAGENS_PRODUTOS", "Caminho Imagens Produtos", 450, ldAll, false))
    VO_PROPERTY(CaminhoImagensMarketing, TColumn("CAMINHO_IMAGENS_MARKETING", "Caminho Imagens Marketing", 450, ldAll, false))
    VO_PROPERTY(CaminhoImagensLayout, TColumn("CAMINHO_IMAGENS_LAYOUT", "Caminho Imagens Layout", 450, ldAll, false))
    VO_PROPERTY(CorJanelasInternas, TColumn("COR_JANELAS_INTERNAS", "Cor Janelas Internas", 160, ldAll, false))
    VO_PROPERTY(MarketingAtivo, TColumn("MARKETING_ATIVO", "Marketing Ativo", 8, ldAll, false))
    VO_PROPERTY(Cfop, TColumn("CFOP", "Cfop", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(DecimaisQuantidade, TColumn("DECIMAIS_QUANTIDADE", "Decimais Quantidade", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(DecimaisValor, TColumn("DECIMAIS_VALOR", "Decimais Valor", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(QuantidadeMaximaParcela, TColumn("QUANTIDADE_MAXIMA_PARCELA", "Quantidade Maxima Parcela", 80, ldAll, false), TFormatter("000000", taCenter))
    VO_PROPERTY(ImprimeParcela, TColumn("IMPRIME_PARCELA", "Imprime Parcela", 8, ldAll, false))
    VO_PROPERTY(NfceResolucaoVO, TAssociation("ID", "ID_NFCE_RESOLUCAO"))
    VO_PROPERTY(NfceCaixaVO, TAssociation("ID", "ID_NFCE_CAIXA"))
    VO_PROPERTY(EmpresaVO, TAssociation("ID", "ID_EMPRESA"))
    VO_PROPERTY(NfceConfiguracaoBalancaVO, TAssociation("ID_NFCE_CONFIGURACAO", "ID"))
    VO_PROPERTY(NfceConfiguracaoLeitorSerVO, TAssociation("ID_NFCE_CONFIGURACAO", "ID"))
QUOR_VO_END
