/*
 * Keeps the document-level figures and texts that accompany the items, each stored as given.
 * TTotal, TTransp, TCobr, TpagCollection, TInfAdic and the rest are separate branches that share
 * no state, and none of them looks at the items or at another branch. Code that changes an item, a
 * payment or a deduction must therefore update the matching totals itself. Repeatable groups are
 * owning lists, some nested, as with the seals inside a volume.
 */
#pragma once

// Document-level groups after the items: totals, transport, billing, payments, additional
// information, export, purchase references and sugar-cane supply.

#include "documents/core/FisConversaoNFe.h"
#include "documents/core/FisDFeConversao.h"
#include "documents/core/nfe_model/FisNFeIBSCBS.h"
#include "documents/core/nfe_model/FisNFeTipos.h"

#include <QDateTime>
#include <QString>

// A change to an item does not reach these sums: raising one product's vProd from 10 to 12 leaves
// vProd and vNF here untouched until the caller sets them.
class TICMSTot
{
public:
    Currency vBC;
    Currency vICMS;
    Currency vICMSDeson;
    Currency vFCPUFDest;
    Currency vICMSUFDest;
    Currency vICMSUFRemet;
    Currency vFCP;
    Currency vBCST;
    Currency vST;
    Currency vFCPST;
    Currency vFCPSTRet;
    Currency vProd;
    Currency vFrete;
    Currency vSeg;
    Currency vDesc;
    Currency vII;
    Currency vIPI;
    Currency vIPIDevol;
    Currency vPIS;
    Currency vCOFINS;
    Currency vOutro;
    Currency vNF;
    Currency vTotTrib;
    Currency vICMSMono;
    Currency vICMSMonoReten;
    Currency vICMSMonoRet;
    // The three qBC fields are quantities, not money, so they have no place in a sum of amounts
    // such as vNF.
    Currency qBCMono;
    Currency qBCMonoReten;
    Currency qBCMonoRet;
};

class TISSQNtot
{
public:
    Currency vServ;
    Currency vBC;
    Currency vISS;
    Currency vPIS;
    Currency vCOFINS;
    QDateTime dCompet = DataHoraNaoInformada();
    Currency vDeducao;
    Currency vOutro;
    Currency vDescIncond;
    Currency vDescCond;
    Currency vISSRet;
    TRegTribISSQN cRegTrib = TRegTribISSQN::cRegTrib0; // no special regime unless one is chosen
};

// Withheld taxes.
class TretTrib
{
public:
    Currency vRetPIS;
    Currency vRetCOFINS;
    Currency vRetCSLL;
    Currency vBCIRRF;
    Currency vIRRF;
    Currency vBCRetPrev;
    Currency vRetPrev;
};

// Mixes two number kinds: ICMSTot, ISSQNtot and retTrib hold Currency, while ISTot, IBSCBSTot and
// vNFTot hold doubles. Code that adds across them has to convert and choose where to round.
class TTotal
{
public:
    TICMSTot ICMSTot;
    TISSQNtot ISSQNtot;
    TretTrib retTrib;
    TISTot ISTot;
    TIBSCBSTot IBSCBSTot;
    double vNFTot = 0; // including the IBS, CBS and IS values
};

class TTransporta
{
public:
    QString CNPJCPF;
    QString xNome;
    QString IE;
    QString xEnder;
    QString xMun;
    QString UF;
};

// ICMS withheld on transport.
class TretTransp
{
public:
    Currency vServ;
    Currency vBCRet;
    Currency pICMSRet;
    Currency vICMSRet;
    QString CFOP;
    int cMunFG = 0;
};

class TveicTransp
{
public:
    QString placa;
    QString UF;
    QString RNTC;
};

// Same fields as TveicTransp, but kept in a list because a transport may have several trailers and
// one towing vehicle.
class TReboqueCollectionItem
{
public:
    QString placa;
    QString UF;
    QString RNTC;
};
using TReboqueCollection = TFisObjectList<TReboqueCollectionItem>;

class TLacresCollectionItem
{
public:
    QString nLacre;
};
using TLacresCollection = TFisObjectList<TLacresCollectionItem>;

class TVolCollectionItem
{
public:
    int qVol = 0;
    QString esp;
    QString marca;
    QString nVol;
    Currency pesoL;
    Currency pesoB;
    // Seals belong to their own volume: two volumes with three seals each give a vol list of two
    // items, each with three in lacres.
    TLacresCollection lacres;
};
using TVolCollection = TFisListaComAdd<TVolCollectionItem>;

class TTransp
{
public:
    TmodFrete modFrete{};
    TTransporta transporta;
    TretTransp retTransp;
    TveicTransp veicTransp;
    TVolCollection vol;
    TReboqueCollection reboque;
    QString vagao;
    QString balsa;
};

using TDupCollection = TFisListaComAdd<TDupCollectionItem>;

class TCobr
{
public:
    TFat fat;
    TDupCollection dup;
};

class TpagCollectionItem
{
public:
    TFormaPagamento tPag{};
    QString xPag;
    Currency vPag;
    // Card data.
    TtpIntegra tpIntegra{};
    QString CNPJ;
    TtBand tBand = TtBand::tBandNenhum; // 255: no brand, written as the empty code
    QString cAut;
    // Starts as none, so a payment without the indicator can be told from one that has it;
    // TIde::indPag, of the same type, starts at the value zero.
    TfisIndicadorPagamento indPag = TfisIndicadorPagamento::indPagNenhum;
    QDateTime dPag = DataHoraNaoInformada();
    QString CNPJPag;
    QString UFPag;
    QString CNPJReceb;
    QString idTermPag;
};

// The payments, with the change given.
class TpagCollection : public TFisObjectList<TpagCollectionItem>
{
public:
    // One change amount for the whole list, not per payment: 100 and 50 paid on a note of 140 give
    // 10 here. The class adds no clearing of its own, so emptying the list leaves the old amount;
    // reset it when the list is reused.
    Currency vTroco;
};

class TobsContCollectionItem
{
public:
    QString xCampo; // the xCampo attribute
    QString xTexto;
};
using TobsContCollection = TFisListaComAdd<TobsContCollectionItem>;

class TobsFiscoCollectionItem
{
public:
    QString xCampo; // the xCampo attribute
    QString xTexto;
};
using TobsFiscoCollection = TFisObjectList<TobsFiscoCollectionItem>;

class TprocRefCollectionItem
{
public:
    QString nProc;
    TindProc indProc{};
    TtpAto tpAto{};
};
using TprocRefCollection = TFisObjectList<TprocRefCollectionItem>;

class TInfAdic
{
public:
    QString infAdFisco;
    QString infCpl;
    TobsContCollection obsCont;
    TobsFiscoCollection obsFisco;
    TprocRefCollection procRef;
};

class TExporta
{
public:
    QString UFEmbarq;
    QString xLocEmbarq;
    QString UFSaidaPais;
    QString xLocExporta;
    QString xLocDespacho;
};

class TCompra
{
public:
    QString xNEmp;
    QString xPed;
    QString xCont;
};

class TForDiaCollectionItem
{
public:
    int dia = 0;   // the dia attribute
    // A daily quantity of 1.00001 is held as 1.0000, so the days added up may differ slightly from
    // qTotMes, which is a double.
    Currency qtde; // ten places in the layout, four held
};
using TForDiaCollection = TFisObjectList<TForDiaCollectionItem>;

class TDeducCollectionItem
{
public:
    QString xDed;
    Currency vDed;
};
using TDeducCollection = TFisObjectList<TDeducCollectionItem>;

// Totals are independent of the two lists: adding a deduction of 50 to deduc leaves vTotDed and
// vLiqFor unchanged, so the caller must set both.
class Tcana
{
public:
    QString safra;
    QString ref;
    TForDiaCollection forDia;
    double qTotMes = 0;
    double qTotAnt = 0;
    double qTotGer = 0;
    TDeducCollection deduc;
    Currency vFor;
    Currency vTotDed;
    Currency vLiqFor;
};
