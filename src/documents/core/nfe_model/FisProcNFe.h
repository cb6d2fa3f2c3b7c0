#pragma once

// The authorised NF-e as distributed: the nfeProc document, the signed NFe element followed by
// the protNFe element of the tax authority. TProcNFe builds it as text, from the protocol fields
// it holds or from a saved reply of the receipt or the situation service. TProcDFe is the
// protocol record that the situation reply fills, for NF-e and CT-e alike.

#include "documents/core/FisDFeConversao.h"
#include "documents/core/FisGerador.h"
#include "documents/core/nfe_model/FisNFeTipos.h"

#include <QDateTime>
#include <QString>

class TProcNFe
{
public:
    TGerador Gerador; // receives the nfeProc text (ArquivoFormatoXML) and the alerts
    QString CaminhoNFe;
    QString CaminhoRetConsReci;
    QString CaminhoRetConsSit;
    TFisTipoAmbiente tpAmb{};
    QString verAplic;
    QString chNFe;
    QDateTime dhRecbto = DataHoraNaoInformada();
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    QString Versao; // written in the versao attributes of protNFe and nfeProc ("4.00")
    int cMsg = 0;
    QString xMsg;
    QString XmlNFe;  // the NF-e text used for the nfeProc
    QString XmlProt; // the protNFe element used for the nfeProc

    // Callers set the three file names or the protocol fields, plus Versao, and may preset
    // XmlNFe and XmlProt. True when the nfeProc was written to Gerador.ArquivoFormatoXML;
    // otherwise the reasons are in Gerador.ListaDeAlertas. Never raises for a missing file or
    // value.
    bool GerarNFeProc();

private:
    QString ProtocoloDosCampos() const;
    QString ProtocoloDaRespostaRecibo(const QString &arquivo);
    QString ProtocoloDaRespostaSituacao(const QString &arquivo);
};

class TProcDFe
{
public:
    TProcDFe(const QString &versao, const QString &xmlns, const QString &tagProc,
             const QString &tagDFe);

    QString versao;
    QString xmlns;   // the whole namespace attribute, name and quoted value
    QString tagProc; // "nfeProc" or "cteProc"
    QString tagDFe;  // "NFe" or "CTe"
    QString CaminhoDFe;
    QString CaminhoRetConsReci;
    QString CaminhoRetConsSit;
    TFisTipoAmbiente tpAmb{};
    QString verAplic;
    QString chDFe;
    QDateTime dhRecbto = DataHoraNaoInformada();
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
    int cMsg = 0;
    QString xMsg;
};
