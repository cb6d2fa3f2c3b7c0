#pragma once

// Tax group of one NF-e item: one record per tax, all present at once. Which XML group a record
// becomes is decided by the writer from its situation code; each record holds the fields of
// every group of its tax.

#include "documents/core/FisConversaoNFe.h"
#include "documents/core/FisDFeConversao.h"
#include "documents/core/nfe_model/FisNFeIBSCBS.h"
#include "documents/core/nfe_model/FisNFeTipos.h"

#include <QString>

// The NF-e model's ICMS and IPI groups live in fisnfe: other models of the program (the CT-e's,
// in fiscte) have tax groups of the same names.
namespace fisnfe {

// Every field of every ICMS group. CST also takes the pseudo codes of the sharing group
// (cst10Part, cst90Part) and of the transfer group (cst41Rep, cst60Rep), so one field selects
// the group.
class TICMS
{
public:
    TOrigemMercadoria orig{};
    TCSTIcms CST{};
    TCSOSNIcms CSOSN{};
    TmodBC modBC{};

    Currency pRedBC;
    Currency vBC;
    Currency pICMS;
    Currency vICMS;

    TmodBCST modBCST{};
    Currency pMVAST;
    Currency pRedBCST;
    Currency vBCST;
    Currency pICMSST;
    Currency vICMSST;
    QString UFST;

    Currency pBCOp;
    Currency vBCSTRet;
    Currency vICMSSTRet;
    TmotDesICMS motDesICMS{};

    Currency pCredSN;
    Currency vCredICMSSN;
    Currency vBCSTDest;
    Currency vICMSSTDest;
    Currency vICMSDeson;
    Currency vICMSOp;

    Currency pDif;
    Currency vICMSDif;

    Currency vBCFCP;
    Currency pFCP;
    Currency vFCP;
    Currency vBCFCPST;
    Currency pFCPST;
    Currency vFCPST;
    Currency vBCFCPSTRet;
    Currency pFCPSTRet;
    Currency vFCPSTRet;

    Currency pST;
    Currency pRedBCEfet;
    Currency vBCEfet;
    Currency pICMSEfet;
    Currency vICMSEfet;
    Currency vICMSSubstituto;
    Currency vICMSSTDeson;
    TmotDesICMS motDesICMSST{};

    Currency vFCPDif;
    Currency vFCPEfet;
    Currency pFCPDif;

    // Single-phase fuel ICMS.
    Currency adRemICMS;
    Currency vICMSMono;
    Currency adRemICMSReten;
    Currency vICMSMonoReten;
    Currency vICMSMonoDif;
    Currency qBCMonoDif;
    Currency adRemICMSDif;
    Currency adRemICMSRet;
    Currency vICMSMonoRet;
    Currency qBCMono;
    Currency qBCMonoReten;
    Currency pRedAdRem;
    TmotRedAdRem motRedAdRem{}; // meaningful only when pRedAdRem is not zero
    Currency vICMSMonoOp;
    Currency qBCMonoRet;

    TIndicadorEx indDeduzDeson = TIndicadorEx::iexNenhum;
    QString cBenefRBC;
};

} // namespace fisnfe

// Interstate ICMS of a sale to a final consumer.
class TICMSUFDest
{
public:
    Currency vBCUFDest;
    Currency vBCFCPUFDest;
    Currency pFCPUFDest;
    Currency pICMSUFDest;
    Currency pICMSInter;
    Currency pICMSInterPart;
    Currency vFCPUFDest;
    Currency vICMSUFDest;
    Currency vICMSUFRemet;
};

namespace fisnfe {

// Taxed (IPITrib) and non-taxed (IPINT) groups, told apart by CST.
class TIPI
{
public:
    QString clEnq;
    QString CNPJProd;
    QString cSelo;
    int qSelo = 0;
    QString cEnq;
    TCSTIpi CST{};
    Currency vBC;
    Currency qUnid;
    Currency vUnid;
    Currency pIPI;
    Currency vIPI;
};

} // namespace fisnfe

class TII
{
public:
    Currency vBC;
    Currency vDespAdu;
    Currency vII;
    Currency vIOF;
};

// PISAliq, PISQtde, PISNT and PISOutr, told apart by CST.
class TPIS
{
public:
    TCSTPis CST{};
    Currency vBC;
    Currency pPIS;
    Currency vPIS;
    Currency qBCProd;
    Currency vAliqProd;
};

class TPISST
{
public:
    Currency vBC;
    Currency pPIS;
    Currency qBCProd;
    Currency vAliqProd;
    Currency vPIS;
    TindSomaPISST indSomaPISST{};
};

// COFINSAliq, COFINSQtde, COFINSNT and COFINSOutr; vAliqProd before qBCProd, unlike TPIS.
class TCOFINS
{
public:
    TCSTCofins CST{};
    Currency vBC;
    Currency pCOFINS;
    Currency vCOFINS;
    Currency vAliqProd;
    Currency qBCProd;
};

class TCOFINSST
{
public:
    Currency vBC;
    Currency pCOFINS;
    Currency qBCProd;
    Currency vAliqProd;
    Currency vCOFINS;
    TindSomaCOFINSST indSomaCOFINSST{};
};

class TISSQN
{
public:
    Currency vBC;
    Currency vAliq;
    Currency vISSQN;
    int cMunFG = 0;
    QString cListServ;
    TcSitTribISSQN cSitTrib{};
    Currency vDeducao;
    Currency vOutro;
    Currency vDescIncond;
    Currency vDescCond;
    Currency vISSRet;
    TindISS indISS{};
    QString cServico;
    int cMun = 0;
    int cPais = 0;
    QString nProcesso;
    TindIncentivo indIncentivo{};
};

class TImposto
{
public:
    Currency vTotTrib;
    fisnfe::TICMS ICMS;
    fisnfe::TIPI IPI;
    TII II;
    TPIS PIS;
    TPISST PISST;
    TCOFINS COFINS;
    TCOFINSST COFINSST;
    TISSQN ISSQN;
    TICMSUFDest ICMSUFDest;
    TgIS IS;
    TIBSCBS IBSCBS;
};
