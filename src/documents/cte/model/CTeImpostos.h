#pragma once

// Value of the transport service and its taxes: vPrest with its components, and imp with the
// ICMS situation groups, the destination state's ICMS share, the federal taxes of the CT-e OS and
// the IBS/CBS groups. Money of the ICMS and document groups is Currency (four places); IBS/CBS
// amounts and rates are doubles.

#include "documents/core/FisDFeConversao.h"
#include "documents/core/FisDFeGrupos.h"
#include "documents/core/nfe_model/FisNFeTipos.h"

#include <QString>

namespace fiscte {

class TCompCollectionItem
{
public:
    QString xNome;
    Currency vComp;
};
using TCompCollection = TFisObjectList<TCompCollectionItem>;

class TVPrest
{
public:
    Currency vTPrest;
    Currency vRec;
    TCompCollection Comp;
};

class TCST00
{
public:
    TCSTIcms CST{};
    Currency vBC;
    Currency pICMS;
    Currency vICMS;
};

class TCST20
{
public:
    TCSTIcms CST{};
    Currency pRedBC;
    Currency vBC;
    Currency pICMS;
    Currency vICMS;
    double vICMSDeson = 0;
    QString cBenef;
};

class TCST45
{
public:
    TCSTIcms CST{};
    double vICMSDeson = 0;
    QString cBenef;
};

class TCST60
{
public:
    TCSTIcms CST{};
    Currency vBCSTRet;
    Currency vICMSSTRet;
    Currency pICMSSTRet;
    Currency vCred;
    double vICMSDeson = 0;
    QString cBenef;
};

class TCST90
{
public:
    TCSTIcms CST{};
    Currency pRedBC;
    Currency vBC;
    Currency pICMS;
    Currency vICMS;
    Currency vCred;
    double vICMSDeson = 0;
    QString cBenef;
};

class TICMSOutraUF
{
public:
    TCSTIcms CST{};
    Currency pRedBCOutraUF;
    Currency vBCOutraUF;
    Currency pICMSOutraUF;
    Currency vICMSOutraUF;
    double vICMSDeson = 0;
    QString cBenef;
};

class TICMSSN
{
public:
    TCSTIcms CST{};
    int indSN = 0;
};

// The ICMS group a situation selects.
enum class TGrupoICMSCTe : std::uint8_t {
    Nenhum,
    ICMS00,
    ICMS20,
    ICMS45,
    ICMS60,
    ICMS90,
    ICMSOutraUF,
    ICMSSN
};

// SituacaoTributaria chooses the one group written; every group is always present and keeps
// the CST written inside it.
class TICMS
{
public:
    TCSTIcms SituacaoTributaria{};
    TCST00 ICMS00;
    TCST20 ICMS20;
    TCST45 ICMS45;
    TCST60 ICMS60;
    TCST90 ICMS90;
    TICMSOutraUF ICMSOutraUF;
    TICMSSN ICMSSN;

    // 00, 20, 40/41/51 (ICMS45), 60, 90, the other-state 90 and SN; Nenhum for any other
    // situation, whose ICMS element goes without a group.
    TGrupoICMSCTe Grupo() const;
};

class TICMSUFFim
{
public:
    Currency vBCUFFim;
    Currency pFCPUFFim;
    Currency pICMSUFFim;
    Currency pICMSInter;
    Currency pICMSInterPart; // read, never written
    Currency vFCPUFFim;
    Currency vICMSUFFim;
    Currency vICMSUFIni;
};

class TinfTribFed
{
public:
    Currency vPIS;
    Currency vCOFINS;
    Currency vIR;
    Currency vINSS;
    Currency vCSLL;
};

// The IBS/CBS value tree is the NF-e's (FisDFeGrupos.h); the three sphere groups carry the
// CT-e layout's names.
using ::TgALCZFMCBS;
using ::TgDevTrib;
using ::TgDif;
using ::TgEstornoCred;
using ::TgIBSCBS;
using ::TgRed;
using ::TgTribCompraGov;
using ::TgTribRegular;
using TgIBSUFValores = ::TgIBSUF;
using TgIBSMunValores = ::TgIBSMun;
using TgCBSValores = ::TgCBS;

class TIBSCBS
{
public:
    TCSTIBSCBS CST{};
    QString cClassTrib;
    TIndicadorEx indDoacao{}; // only "1" is written
    TgIBSCBS gIBSCBS;
    TgEstornoCred gEstornoCred;
};

class TImp
{
public:
    TICMS ICMS;
    Currency vTotTrib;
    QString infAdFisco;
    TICMSUFFim ICMSUFFim;
    TinfTribFed infTribFed;
    TIBSCBS IBSCBS;
    double vTotDFe = 0; // in imp for CT-e and CT-e OS, in total for the simplified CT-e
};

} // namespace fiscte
