/*
 * Maps TEmpresaVO onto the EMPRESA table and registers it as "EmpresaVO". Describe declares one
 * column per scalar member: ids and IBGE or other codes as integers with CodeFormat, tax rates as
 * long double amounts, dates as TDateTime and everything else as text. EnderecoPrincipal is
 * declared last and gets no column.
 */
#include "model/EmpresaVO.h"

QUOR_VO_CLASS(TEmpresaVO, "EmpresaVO");

void TEmpresaVO::Describe(TVOClassBuilder<TEmpresaVO>& vo) {
    vo.Class(TEntity(), TTable("EMPRESA"));
    vo.Property(VO_MEMBER(Id), TId("ID", ldAll), TGeneratedValue(sAuto), CodeFormat());
    // The member IdMatriz is stored in the column ID_EMPRESA, so the member name and the column
    // name differ here.
    vo.Property(VO_MEMBER(IdMatriz), TColumn("ID_EMPRESA", "Id Matriz", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(IdContador), TColumn("ID_CONTADOR", "Id Contador", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(RazaoSocial), TColumn("RAZAO_SOCIAL", "Razao Social", 450, ldAll, false));
    vo.Property(VO_MEMBER(NomeFantasia), TColumn("NOME_FANTASIA", "Nome Fantasia", 450, ldAll, false));
    // Cnpj is the only property here that uses CnpjFormat.
    vo.Property(VO_MEMBER(Cnpj), TColumn("CNPJ", "Cnpj", 112, ldAll, false), CnpjFormat());
    vo.Property(VO_MEMBER(InscricaoEstadual), TColumn("INSCRICAO_ESTADUAL", "Inscricao Estadual", 240, ldAll, false));
    vo.Property(VO_MEMBER(InscricaoEstadualSt),
                TColumn("INSCRICAO_ESTADUAL_ST", "Inscricao Estadual St", 240, ldAll, false));
    vo.Property(VO_MEMBER(InscricaoMunicipal),
                TColumn("INSCRICAO_MUNICIPAL", "Inscricao Municipal", 240, ldAll, false));
    vo.Property(VO_MEMBER(InscricaoJuntaComercial),
                TColumn("INSCRICAO_JUNTA_COMERCIAL", "Inscricao Junta Comercial", 240, ldAll, false));
    // DataInscJuntaComercial, DataCadastro and DataInicioAtividades are TDateTime members.
    vo.Property(VO_MEMBER(DataInscJuntaComercial),
                TColumn("DATA_INSC_JUNTA_COMERCIAL", "Data Insc Junta Comercial", 80, ldAll, false));
    vo.Property(VO_MEMBER(Tipo), TColumn("TIPO", "Tipo", 8, ldAll, false));
    vo.Property(VO_MEMBER(DataCadastro), TColumn("DATA_CADASTRO", "Data Cadastro", 80, ldAll, false));
    vo.Property(VO_MEMBER(DataInicioAtividades),
                TColumn("DATA_INICIO_ATIVIDADES", "Data Inicio Atividades", 80, ldAll, false));
    vo.Property(VO_MEMBER(Suframa), TColumn("SUFRAMA", "Suframa", 72, ldAll, false));
    vo.Property(VO_MEMBER(Email), TColumn("EMAIL", "Email", 450, ldAll, false));
    vo.Property(VO_MEMBER(ImagemLogotipo), TColumn("IMAGEM_LOGOTIPO", "Imagem Logotipo", 450, ldAll, false));
    vo.Property(VO_MEMBER(Crt), TColumn("CRT", "Crt", 8, ldAll, false));
    vo.Property(VO_MEMBER(TipoRegime), TColumn("TIPO_REGIME", "Tipo Regime", 8, ldAll, false));
    // AliquotaPis, AliquotaCofins and AliquotaSat are long double members and use AmountFormat.
    vo.Property(VO_MEMBER(AliquotaPis), TColumn("ALIQUOTA_PIS", "Aliquota Pis", 168, ldAll, false), AmountFormat());
    vo.Property(VO_MEMBER(Contato), TColumn("CONTATO", "Contato", 400, ldAll, false));
    vo.Property(VO_MEMBER(AliquotaCofins), TColumn("ALIQUOTA_COFINS", "Aliquota Cofins", 168, ldAll, false),
                AmountFormat());
    vo.Property(VO_MEMBER(CodigoIbgeCidade), TColumn("CODIGO_IBGE_CIDADE", "Codigo Ibge Cidade", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(CodigoIbgeUf), TColumn("CODIGO_IBGE_UF", "Codigo Ibge Uf", 80, ldAll, false), CodeFormat());
    // CodigoTerceiros is an integer with CodeFormat, even though its third TColumn argument is
    // 168, the value the amount columns use.
    vo.Property(VO_MEMBER(CodigoTerceiros), TColumn("CODIGO_TERCEIROS", "Codigo Terceiros", 168, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(CodigoGps), TColumn("CODIGO_GPS", "Codigo Gps", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(AliquotaSat), TColumn("ALIQUOTA_SAT", "Aliquota Sat", 168, ldAll, false), AmountFormat());
    // Cei, CodigoCnaePrincipal and TipoControleEstoque take 100 as their third argument. Their
    // second arguments use their own spelling, "CEI" and "CNAE Principal".
    vo.Property(VO_MEMBER(Cei), TColumn("CEI", "CEI", 100, ldAll, false));
    vo.Property(VO_MEMBER(CodigoCnaePrincipal), TColumn("CODIGO_CNAE_PRINCIPAL", "CNAE Principal", 100, ldAll, false));
    vo.Property(VO_MEMBER(TipoControleEstoque),
                TColumn("TIPO_CONTROLE_ESTOQUE", "Tipo Controle Estoque", 100, ldAll, false));
    // EnderecoPrincipal is declared with no column, table or association argument.
    vo.Property(VO_MEMBER(EnderecoPrincipal));
}
