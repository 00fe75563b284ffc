/*
 * Maps settings rows onto NFE_CONFIGURACAO, keyed by a generated ID and tied to a company row by
 * ID_EMPRESA. The columns form groups for the certificate, emission options, file paths, the web
 * service and its proxy, and email. Describe maps each member straight to a column without
 * validating or deriving anything, so paths, ports and flags are stored exactly as entered.
 */
#include "model/NfeConfiguracaoVO.h"

QUOR_VO_CLASS(TNfeConfiguracaoVO, "NfeConfiguracaoVO");

void TNfeConfiguracaoVO::Describe(TVOClassBuilder<TNfeConfiguracaoVO>& vo) {
    vo.Class(TEntity(), TTable("NFE_CONFIGURACAO"));
    vo.Property(VO_MEMBER(Id), TId("ID"), TGeneratedValue(sAuto), CodeFormat());
    vo.Property(VO_MEMBER(IdEmpresa), TColumn("ID_EMPRESA", "Id Empresa", 80, ldAll, false), CodeFormat());
    // The certificate series, path and password are three independent text columns. Nothing here
    // says which of them is used to find the certificate.
    vo.Property(VO_MEMBER(CertificadoDigitalSerie),
                TColumn("CERTIFICADO_DIGITAL_SERIE", "Certificado Digital Serie", 450, ldAll, false));
    vo.Property(VO_MEMBER(CertificadoDigitalCaminho),
                TColumn("CERTIFICADO_DIGITAL_CAMINHO", "Certificado Digital Caminho", 450, ldAll, false));
    vo.Property(VO_MEMBER(CertificadoDigitalSenha),
                TColumn("CERTIFICADO_DIGITAL_SENHA", "Certificado Digital Senha", 450, ldAll, false));
    // TipoEmissao, FormatoImpressaoDanfe, ProcessoEmissao and VersaoProcessoEmissao share column
    // names with NFE_CABECALHO. They live in a separate table, so changing them here leaves stored
    // headers untouched.
    vo.Property(VO_MEMBER(TipoEmissao), TColumn("TIPO_EMISSAO", "Tipo Emissao", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(FormatoImpressaoDanfe),
                TColumn("FORMATO_IMPRESSAO_DANFE", "Formato Impressao Danfe", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(ProcessoEmissao), TColumn("PROCESSO_EMISSAO", "Processo Emissao", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(VersaoProcessoEmissao),
                TColumn("VERSAO_PROCESSO_EMISSAO", "Versao Processo Emissao", 160, ldAll, false));
    // The logo, XML, schema, DANFE file and PDF locations are all plain text columns; whether
    // those paths exist is not checked here.
    vo.Property(VO_MEMBER(CaminhoLogomarca), TColumn("CAMINHO_LOGOMARCA", "Caminho Logomarca", 450, ldAll, false));
    // SalvarXml, WebserviceVisualizar and EmailAutenticaSsl are short text flags, not booleans.
    vo.Property(VO_MEMBER(SalvarXml), TColumn("SALVAR_XML", "Salvar Xml", 8, ldAll, false));
    vo.Property(VO_MEMBER(CaminhoSalvarXml), TColumn("CAMINHO_SALVAR_XML", "Caminho Salvar Xml", 450, ldAll, false));
    vo.Property(VO_MEMBER(CaminhoSchemas), TColumn("CAMINHO_SCHEMAS", "Caminho Schemas", 450, ldAll, false));
    vo.Property(VO_MEMBER(CaminhoArquivoDanfe),
                TColumn("CAMINHO_ARQUIVO_DANFE", "Caminho Arquivo Danfe", 450, ldAll, false));
    vo.Property(VO_MEMBER(CaminhoSalvarPdf), TColumn("CAMINHO_SALVAR_PDF", "Caminho Salvar Pdf", 450, ldAll, false));
    vo.Property(VO_MEMBER(WebserviceUf), TColumn("WEBSERVICE_UF", "Webservice Uf", 16, ldAll, false));
    // WebserviceAmbiente and the proxy and email ports are int codes with CodeFormat, and no port
    // range is enforced.
    vo.Property(VO_MEMBER(WebserviceAmbiente), TColumn("WEBSERVICE_AMBIENTE", "Webservice Ambiente", 80, ldAll, false),
                CodeFormat());
    vo.Property(VO_MEMBER(WebserviceProxyHost),
                TColumn("WEBSERVICE_PROXY_HOST", "Webservice Proxy Host", 450, ldAll, false));
    vo.Property(VO_MEMBER(WebserviceProxyPorta),
                TColumn("WEBSERVICE_PROXY_PORTA", "Webservice Proxy Porta", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(WebserviceProxyUsuario),
                TColumn("WEBSERVICE_PROXY_USUARIO", "Webservice Proxy Usuario", 450, ldAll, false));
    vo.Property(VO_MEMBER(WebserviceProxySenha),
                TColumn("WEBSERVICE_PROXY_SENHA", "Webservice Proxy Senha", 450, ldAll, false));
    vo.Property(VO_MEMBER(WebserviceVisualizar),
                TColumn("WEBSERVICE_VISUALIZAR", "Webservice Visualizar", 8, ldAll, false));
    // The email block runs to EMAIL_TEXTO, the last column this Describe maps.
    vo.Property(VO_MEMBER(EmailServidorSmtp), TColumn("EMAIL_SERVIDOR_SMTP", "Email Servidor Smtp", 450, ldAll, false));
    vo.Property(VO_MEMBER(EmailPorta), TColumn("EMAIL_PORTA", "Email Porta", 80, ldAll, false), CodeFormat());
    vo.Property(VO_MEMBER(EmailUsuario), TColumn("EMAIL_USUARIO", "Email Usuario", 450, ldAll, false));
    vo.Property(VO_MEMBER(EmailSenha), TColumn("EMAIL_SENHA", "Email Senha", 450, ldAll, false));
    vo.Property(VO_MEMBER(EmailAssunto), TColumn("EMAIL_ASSUNTO", "Email Assunto", 450, ldAll, false));
    vo.Property(VO_MEMBER(EmailAutenticaSsl), TColumn("EMAIL_AUTENTICA_SSL", "Email Autentica Ssl", 8, ldAll, false));
    vo.Property(VO_MEMBER(EmailTexto), TColumn("EMAIL_TEXTO", "Email Texto", 450, ldAll, false));
}
