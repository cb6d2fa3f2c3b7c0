/*
 * Holds the lines of an invoice as plain values, with no calculation or checking.
 * TDetCollection::Add makes a TDetCollectionItem, which pairs the goods (prod) with their taxes
 * (imposto), and the caller then fills the fields in place. Groups that occur once are direct
 * members and stay present even when unused, while repeatable ones are lists that own their items.
 * A group left out of the XML therefore shows as empty or zero fields, or as a list without items,
 * and not as a null pointer.
 */
#pragma once

// Items of an NF-e (det) with the product and its special groups: import declarations, export
// details, traceability lots, vehicle, medicines, weapons, fuel, NVE codes, presumed credits.

#include "documents/core/FisConversaoNFe.h"
#include "documents/core/FisDFeConversao.h"
#include "documents/core/nfe_model/FisNFeImpostos.h"
#include "documents/core/nfe_model/FisNFeTipos.h"

#include <QDateTime>
#include <QString>

class TCredPresumidoCollectionItem
{
public:
    QString cCredPresumido;
    // A double, unlike the four-place Currency of TProd::vProd, so sums can carry binary rounding
    // and should not be compared for exact equality.
    double pCredPresumido = 0;
    double vCredPresumido = 0;
};
using TCredPresumidoCollection = TFisObjectList<TCredPresumidoCollectionItem>;

class TAdiCollectionItem
{
public:
    int nAdicao = 0;
    int nSeqAdic = 0;
    QString cFabricante;
    Currency vDescDI;
    QString nDraw;
};
using TAdiCollection = TFisObjectList<TAdiCollectionItem>;

class TDICollectionItem
{
public:
    QString nDI;
    // Compare with DataHoraNaoInformada() to learn whether a date was given: the marker is a real
    // date, 30/12/1899, so a test for an invalid QDateTime would not find it.
    QDateTime dDI = DataHoraNaoInformada();
    QString xLocDesemb;
    QString UFDesemb;
    QDateTime dDesemb = DataHoraNaoInformada();
    TtpViaTransp tpViaTransp{};
    Currency vAFRMM;
    TtpIntermedio tpIntermedio{};
    QString CNPJ; // the acquirer's CNPJ, or its CPF when the group carries no CNPJ
    QString UFTerceiro;
    QString cExportador;
    // Owned by this declaration: removing the declaration from its list also frees these
    // additions, and references to them end there.
    TAdiCollection adi;
};
using TDICollection = TFisObjectList<TDICollectionItem>;

class TdetExportCollectionItem
{
public:
    QString nDraw;
    // exportInd group
    QString nRE;
    QString chNFe;
    Currency qExport;
};
using TdetExportCollection = TFisObjectList<TdetExportCollectionItem>;

class TRastroCollectionItem
{
public:
    QString nLote;
    Currency qLote;
    QDateTime dFab = DataHoraNaoInformada();
    QDateTime dVal = DataHoraNaoInformada();
    QString cAgreg;
};
using TRastroCollection = TFisObjectList<TRastroCollectionItem>;

class TveicProd
{
public:
    TtpOp tpOp{};
    QString chassi;
    QString cCor;
    QString xCor;
    QString pot;
    QString cilin;
    QString pesoL;
    QString pesoB;
    QString nSerie;
    QString tpComb;
    QString nMotor;
    QString CMT;
    QString dist;
    // Years are integers, so 0 stands for not given; the neighbouring measures are texts and keep
    // leading zeros and decimals as they were entered.
    int anoMod = 0;
    int anoFab = 0;
    QString tpPint;
    int tpVeic = 0;
    int espVeic = 0;
    QString VIN;
    TcondVeic condVeic{};
    QString cMod;
    QString cCorDENATRAN;
    int lota = 0;
    int tpRest = 0;
};

class TMedCollectionItem
{
public:
    QString cProdANVISA;
    QString xMotivoIsencao;
    QString nLote;
    Currency qLote;
    QDateTime dFab = DataHoraNaoInformada();
    QDateTime dVal = DataHoraNaoInformada();
    Currency vPMC;
};
using TMedCollection = TFisObjectList<TMedCollectionItem>;

class TArmaCollectionItem
{
public:
    TtpArma tpArma{};
    QString nSerie;
    QString nCano;
    QString descr;
};
using TArmaCollection = TFisObjectList<TArmaCollectionItem>;

class TCIDE
{
public:
    Currency qBCProd;
    Currency vAliqProd;
    Currency vCIDE;
};

class TICMSComb
{
public:
    Currency vBCICMS;
    Currency vICMS;
    Currency vBCICMSST;
    Currency vICMSST;
};

class TICMSInter
{
public:
    Currency vBCICMSSTDest;
    Currency vICMSSTDest;
};

class TICMSCons
{
public:
    Currency vBCICMSSTCons;
    Currency vICMSSTCons;
    QString UFCons;
};

class Tencerrante
{
public:
    int nBico = 0;
    int nBomba = 0;
    int nTanque = 0;
    Currency vEncIni;
    Currency vEncFin;
};

class TorigCombCollectionItem
{
public:
    TindImport indImport{};
    int cUFOrig = 0;
    Currency pOrig;
};
using TorigCombCollection = TFisObjectList<TorigCombCollectionItem>;

// Present in every product, fuel or not, so its existence says nothing; look at the contents, such
// as cProdANP, which stays 0 until filled.
class TComb
{
public:
    int cProdANP = 0;
    Currency qMixGN;
    QString descANP;
    Currency pGLP;
    Currency pGNn;
    Currency pGNi;
    Currency vPart;
    QString CODIF;
    Currency qTemp;
    QString UFCons;
    TCIDE CIDE;
    TICMSComb ICMSComb;
    TICMSInter ICMSInter;
    TICMSCons ICMSCons;
    Tencerrante encerrante;
    Currency pBio;
    TorigCombCollection origComb;
};

class TNVECollectionItem
{
public:
    QString NVE;
};
using TNVECollection = TFisObjectList<TNVECollectionItem>;

class TProd
{
public:
    QString cProd;
    // No class here assigns or renumbers this: an item from Add starts at 0, and removing an
    // earlier item leaves the later numbers as they were.
    int nItem = 0; // 1 for the first item; readers set it to the item's position
    QString cEAN;
    QString xProd;
    QString NCM;
    QString EXTIPI;
    QString CFOP;
    QString uCom;
    Currency qCom;
    // Currency would lose the places after the fourth: a unit price of 0.0000123456 would be held
    // as zero.
    double vUnCom = 0; // ten places in the layout
    Currency vProd;
    QString cEANTrib;
    QString uTrib;
    Currency qTrib;
    double vUnTrib = 0; // ten places in the layout
    Currency vFrete;
    Currency vSeg;
    Currency vDesc;
    Currency vOutro;
    // Named outright because {} would give whichever enumerator has the value zero.
    TindTot indTot = TindTot::indTot1;
    TDICollection DI;
    QString xPed;
    QString nItemPed;
    TdetExportCollection detExport;
    TRastroCollection rastro;
    TveicProd veicProd;
    TMedCollection med;
    TArmaCollection arma;
    TComb comb;
    QString nRECOPI;
    QString nFCI;
    TNVECollection NVE;
    QString CEST;
    TindEscala indEscala = TindEscala::indEscalaNenhum;
    QString CNPJFab;
    QString cBenef;
    QString cBarra;
    QString cBarraTrib;
    TCredPresumidoCollection gCred;
    TIndicadorEx indBemMovelUsado{};
    TTpCredPresIBSZFM tpCredPresIBSZFM{};

    // Stores the text unchanged.
    void SetCFOP(const QString &valor) { CFOP = valor; }
};

// Used as a single member for obsCont and for obsFisco, so an item holds at most one of each; the
// document-level notes in TInfAdic are lists instead.
class TobsItem
{
public:
    QString xCampo; // the xCampo attribute
    QString xTexto;
};

class TDFeReferenciado
{
public:
    QString chaveAcesso;
    int nItem = 0;
};

class TDetCollectionItem
{
public:
    TProd prod;
    TImposto imposto;
    // Kept beside imposto and not inside it, since the layout makes impostoDevol a sibling of the
    // imposto group.
    Currency pDevol;    // impostoDevol group
    Currency vIPIDevol; // impostoDevol group
    QString infAdProd;
    TobsItem obsCont; // obsItem group
    TobsItem obsFisco;
    Currency vItem;
    TDFeReferenciado DFeReferenciado;
};
using TDetCollection = TFisListaComAdd<TDetCollectionItem>;
