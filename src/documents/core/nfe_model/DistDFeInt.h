#pragma once

// The national distribution of documents of interest (distDFeInt) and its reply. The request
// asks for the batch after the last NSU received, for one NSU or for one access key; the reply
// carries a lot of documents, each gzip-compressed and Base64-encoded, which are unpacked, read
// into a summary and given a folder and file name. Shared by NF-e and CT-e: the document name
// and the element names that differ are given at creation.

#include "documents/core/FisConversao.h"
#include "documents/core/FisDFeConversao.h"
#include "documents/core/fis/FisObjectList.h"
#include "documents/core/nfe_model/FisNFeTipos.h"
#include "platform/files/Compactacao.h"

#include <QDateTime>
#include <QString>

#include <memory>

class TFisDFe;

class TDistDFeInt
{
public:
    TDistDFeInt(const QString &versao, const QString &xmlns, const QString &tagEnvelope,
                const QString &tagConsCh, const QString &tagCh, bool incluirCUFAutor);

    TFisTipoAmbiente tpAmb{};
    int cUFAutor = 0;
    QString CNPJCPF;
    QString ultNSU;
    QString NSU;
    QString chDFe;
    QString versao;
    QString xmlns;
    QString TagEnvelope; // "nfeDadosMsg" or "cteDadosMsg"; empty for none
    QString TagConsCh;   // "consChNFe" or "consChCTe"
    QString TagCh;       // "chNFe" or "chCTe"
    bool IncluirCUFAutor = false;

    // CNPJCPF keeps its letters and digits, upper-cased. NSUs are 64-bit numbers written with
    // 15 digits (a text that is not a number counts as 0).
    QString GerarXml();
};

class TresDFe
{
public:
    QString chDFe;
    QString CNPJCPF;
    QString xNome;
    QString IE;
    QDateTime dhEmi = DataHoraNaoInformada();
    TtpNF tpNF{};
    Currency vNF;
    QString digVal;
    QDateTime dhRecbto = DataHoraNaoInformada();
    QString nProt;
    TcSitNFe cSitDFe{};
};

class TresEvento
{
public:
    int cOrgao = 0;
    QString CNPJCPF;
    QString chDFe;
    QDateTime dhEvento = DataHoraNaoInformada();
    TTipoEventoDFe tpEvento{};
    quint8 nSeqEvento = 0;
    QString xEvento;
    QDateTime dhRecbto = DataHoraNaoInformada();
    QString nProt;
};

class TDetEventoCTe
{
public:
    QString chCTe;
    TModal modal{};
    QDateTime dhEmi = DataHoraNaoInformada();
    QString nProt;
    QDateTime dhRecbto = DataHoraNaoInformada();
};

class TDetEventoEmit
{
public:
    QString CNPJ;
    QString IE;
    QString xNome;
};

class TitensAverbadosCollectionItem
{
public:
    QDateTime dhEmbarque = DataHoraNaoInformada();
    QDateTime dhAverbacao = DataHoraNaoInformada();
    QString nDue;
    int nItem = 0;
    int nItemDue = 0;
    double qItem = 0;
    int motAlteracao = 0;
};
using TitensAverbadosCollection = TFisObjectList<TitensAverbadosCollectionItem>;

class TprocEvento_DetEvento
{
public:
    QString versao;
    QString descEvento;
    QString nProt;
    QString xJust;
    QString xCorrecao;
    int tpAutor = 0;
    QString verAplic;
    TDetEventoCTe CTe;
    TDetEventoEmit emit;
    TitensAverbadosCollection itensAverbados;
};

class TprocEvento_RetInfEvento
{
public:
    QString Id;
    TFisTipoAmbiente tpAmb{};
    QString verAplic;
    int cOrgao = 0;
    int cStat = 0;
    QString xMotivo;
    QString chDFe;
    TTipoEventoDFe tpEvento{};
    QString xEvento;
    int nSeqEvento = 0;
    QString CNPJDest;
    QDateTime dhRegEvento = DataHoraNaoInformada();
    QString nProt;
};

class TprocEvento
{
public:
    QString Id;
    TFisTipoAmbiente tpAmb{};
    QString CNPJCPF;
    QString chDFe;
    QDateTime dhEvento = DataHoraNaoInformada();
    TTipoEventoDFe tpEvento{};
    int nSeqEvento = 0;
    QString verEvento;
    TprocEvento_DetEvento detEvento;
    TprocEvento_RetInfEvento RetInfEvento;
};

class TdocZipCollectionItem
{
public:
    QString NSU;
    TSchemaDFe schema{};
    QString InfZip; // the compressed content as received (Base64)
    TresDFe resDFe;
    TresEvento resEvento;
    TprocEvento procEvento;
    QString XML;     // the document, with an XML declaration
    QString NomeArq; // folder and file name
};
using TdocZipCollection = TFisObjectList<TdocZipCollectionItem>;

class TRetDistDFeInt
{
public:
    // owner gives the download folders (no folder without one); tipoDFe is "NFe" or "CTe".
    TRetDistDFeInt(TFisDFe *owner, const QString &tipoDFe);

    TFisDFe *Owner;
    QString versao;
    TFisTipoAmbiente tpAmb{};
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QDateTime dhResp = DataHoraNaoInformada();
    QString ultNSU;
    QString maxNSU;
    TdocZipCollection docZip;
    QString TipoDFe;
    QString XmlRetorno;
    // Most bytes one document may inflate to.
    qsizetype LimiteDescompactacao = LimiteDescompactacaoPadrao;

    // Never raises: false for an empty text, a refused reply or the first document that cannot
    // be decoded, inflated, parsed or named (the documents before it stay in docZip, the failing
    // one is not added).
    bool LerXml();

private:
    void LerDocumento(TdocZipCollectionItem &item);
    void NomearDocumento(TdocZipCollectionItem &item);
};
