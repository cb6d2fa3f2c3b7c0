#pragma once

// TNFe: one NF-e or NFC-e (model 55 or 65, layouts 2.00 to 4.00) in memory, a plain tree whose
// members are named after the layout's elements. It holds data only: nothing here trims, pads or
// checks a value. Every group is a member of its owner (created with it, freed with it, never
// missing, never changing identity); an absent XML group is a group whose fields are empty or
// zero. Lists own their items: code may keep a reference to an item until the list is cleared
// or the document freed.

#include "documents/core/FisConversaoNFe.h"
#include "documents/core/FisDFeConversao.h"
#include "documents/core/FisDFeGrupos.h"
#include "documents/core/FisXmlBase.h"
#include "documents/core/nfe_model/FisNFeItens.h"
#include "documents/core/nfe_model/FisNFeTipos.h"
#include "documents/core/nfe_model/FisNFeTotais.h"
#include "documents/core/nfe_model/FisProcNFe.h"

#include <QDateTime>
#include <QString>

class TinfNFe
{
public:
    QString Id;        // "NFe" followed by the 44-digit access key
    double versao = 0; // layout version (2.00, 3.00, 3.10, 4.00); 0 until set
};

// Referenced model 1/1A paper invoice.
class TRefNF
{
public:
    int cUF = 0;
    QString AAMM;
    QString CNPJ;
    int mod = 0;
    int serie = 0;
    int nNF = 0;
};

// Referenced fiscal coupon.
class TRefECF
{
public:
    TmodRefECF mod{};
    QString nECF;
    QString nCOO;
};

// Referenced rural producer's invoice; mod is a text here.
class TRefNFP
{
public:
    int cUF = 0;
    QString AAMM;
    QString CNPJCPF;
    QString IE;
    QString mod;
    int serie = 0;
    int nNF = 0;
};

class TNFrefCollectionItem
{
public:
    QString refNFe;
    QString refNFeSig;
    QString refCTe;
    TRefNF refNF;
    TRefECF refECF;
    TRefNFP refNFP;
};
using TNFrefCollection = TFisListaComAdd<TNFrefCollectionItem>;

class TDFErefCollectionItem
{
public:
    QString chave;
};
using TDFErefCollection = TFisObjectList<TDFErefCollectionItem>;

class TgCompraGov
{
public:
    TtpEnteGov tpEnteGov{};
    double pRedutor = 0;
    TtpOperGov tpOperGov{};
    TDFErefCollection refDFeAnt;
};

class TgPagAntecipado
{
public:
    TDFErefCollection refNFe;
};

class TIde
{
public:
    int cUF = 0;
    int cNF = 0;
    QString natOp;
    TfisIndicadorPagamento indPag{};
    int mod = 0;
    int serie = 0;
    int nNF = 0;
    QDateTime dhEmi = DataHoraNaoInformada();    // dEmi, a date, before layout 3.00
    QDateTime dhSaiEnt = DataHoraNaoInformada(); // dSaiEnt, a date, before layout 3.00
    QDateTime hSaiEnt = DataHoraNaoInformada();  // time only, before layout 3.00
    TtpNF tpNF{};
    TidDest idDest{};
    int cMunFG = 0;
    TNFrefCollection NFref;
    TFisTipoImpressao tpImp{};
    TFisTipoEmissao tpEmis{};
    int cDV = 0;
    TFisTipoAmbiente tpAmb{};
    TfinNFe finNFe{};
    TindFinal indFinal{};
    TindPres indPres{};
    TindIntermed indIntermed{};
    TFisProcessoEmissao procEmi{};
    QString verProc;
    QDateTime dhCont = DataHoraNaoInformada();
    QString xJust;
    int cMunFGIBS = 0; // 0: not given
    TtpNFDebito tpNFDebito{};
    TtpNFCredito tpNFCredito{};
    TgCompraGov gCompraGov;
    TgPagAntecipado gPagAntecipado;
    QDateTime dPrevEntrega = DataHoraNaoInformada();
    QString cIndOp;
};

// Address of the issuer; TEnderDest has the same fields.
class TenderEmit
{
public:
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString UF;
    int CEP = 0;
    int cPais = 0;
    QString xPais;
    QString fone;
};

class TEnderDest
{
public:
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString UF;
    int CEP = 0;
    int cPais = 0;
    QString xPais;
    QString fone;
};

class TEmit
{
public:
    QString CNPJCPF;
    QString xNome;
    QString xFant;
    TenderEmit enderEmit;
    QString IE;
    QString IEST;
    QString IM;
    QString CNAE;
    TCRT CRT = TCRT::crt3; // regime normal
    QString ISUFEmit;
};

// Issue by a tax office (documento avulso).
class TAvulsa
{
public:
    QString CNPJ;
    QString xOrgao;
    QString matr;
    QString xAgente;
    QString fone;
    QString UF;
    QString nDAR;
    QDateTime dEmi = DataHoraNaoInformada();
    Currency vDAR;
    QString repEmi;
    QDateTime dPag = DataHoraNaoInformada();
};

class TDest
{
public:
    QString CNPJCPF;
    QString idEstrangeiro;
    QString xNome;
    TEnderDest enderDest;
    TindIEDest indIEDest{};
    QString IE;
    QString ISUF;
    QString IM;
    QString email;
};

// Pick-up place; TEntrega (delivery place) has the same fields.
class TRetirada
{
public:
    QString CNPJCPF;
    QString xNome;
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString UF;
    int CEP = 0;
    int cPais = 0;
    QString xPais;
    QString fone;
    QString email;
    QString IE;
};

class TEntrega
{
public:
    QString CNPJCPF;
    QString xNome;
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString UF;
    int CEP = 0;
    int cPais = 0;
    QString xPais;
    QString fone;
    QString email;
    QString IE;
};

// Intermediary (marketplace).
class TinfIntermed
{
public:
    QString CNPJ;
    QString idCadIntTran;
};

// Supplementary information of an NFC-e.
class TinfNFeSupl
{
public:
    QString qrCode;
    QString urlChave;
};

class TdefensivoCollectionItem
{
public:
    QString nReceituario;
    QString CPFRespTec;
};
using TdefensivoCollection = TFisObjectList<TdefensivoCollectionItem>;

class TguiaTransito
{
public:
    QString UFGuia;
    TtpGuia tpGuia{}; // the first member
    QString serieGuia;
    QString nGuia;
};

class Tagropecuario
{
public:
    TdefensivoCollection defensivo;
    TguiaTransito guiaTransito;
};

// Signature of the issuing application (PAA).
class TinfPAA
{
public:
    QString CNPJPAA;
    QString SignatureValue;
    QString Modulus;  // RSAKeyValue
    QString Exponent; // RSAKeyValue
};

class TNFe
{
public:
    TNFe();
    TNFe(const TNFe &) = delete;
    TNFe &operator=(const TNFe &) = delete;

    TinfNFe infNFe;
    TIde ide;
    TEmit emit;
    TAvulsa avulsa;
    TDest dest;
    TRetirada retirada;
    TEntrega entrega;
    TDetCollection det;
    TTotal total;
    TTransp transp;
    TCobr cobr;
    TpagCollection pag;
    TinfIntermed infIntermed;
    TInfAdic infAdic;
    TExporta exporta;
    TCompra compra;
    Tcana cana;
    TSignature Signature;
    TProcNFe procNFe;
    TautXMLCollection autXML;
    TinfNFeSupl infNFeSupl;
    TinfRespTec infRespTec;
    Tagropecuario agropecuario;
    TinfPAA infPAA;
};
