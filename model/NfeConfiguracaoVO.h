/*
 * Holds one configuration record for invoice emission. It covers the digital certificate, emission
 * type and process, local paths for XML, schemas, logo, printout and PDF, the webservice and its
 * proxy, and outgoing e-mail. It is plain data: every int starts at 0 and every string starts
 * empty.
 */
#pragma once

#include "model/VO.h"

class TNfeConfiguracaoVO final : public TVO {
    QUOR_VO(TNfeConfiguracaoVO)

    int Id = 0;
    int IdEmpresa = 0;
    QString CertificadoDigitalSerie;
    QString CertificadoDigitalCaminho;
    QString CertificadoDigitalSenha;
    int TipoEmissao = 0;
    int FormatoImpressaoDanfe = 0;
    int ProcessoEmissao = 0;
    QString VersaoProcessoEmissao;
    QString CaminhoLogomarca;
    /* SalvarXml, WebserviceVisualizar and EmailAutenticaSsl are stored as strings rather than
       bools, so callers compare them against the stored text. */
    QString SalvarXml;
    QString CaminhoSalvarXml;
    QString CaminhoSchemas;
    QString CaminhoArquivoDanfe;
    QString CaminhoSalvarPdf;
    QString WebserviceUf;
    int WebserviceAmbiente = 0;
    QString WebserviceProxyHost;
    int WebserviceProxyPorta = 0;
    QString WebserviceProxyUsuario;
    QString WebserviceProxySenha;
    QString WebserviceVisualizar;
    QString EmailServidorSmtp;
    int EmailPorta = 0;
    QString EmailUsuario;
    QString EmailSenha;
    QString EmailAssunto;
    QString EmailAutenticaSsl;
    QString EmailTexto;
};
