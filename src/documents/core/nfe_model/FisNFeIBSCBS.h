#pragma once

// IBS, CBS and IS groups of the NF-e, per item (TImposto::IS, TImposto::IBSCBS) and in the
// totals (TTotal::ISTot, TTotal::IBSCBSTot). Every numeric value of these groups is a double.
// Nested records are members of their owner: created with it, never missing. The IBS/CBS value
// tree (TgIBSCBS and below) and the credit reversal are shared with the CT-e (FisDFeGrupos.h).

#include "documents/core/FisConversaoNFe.h"
#include "documents/core/FisDFeConversao.h"
#include "documents/core/FisDFeGrupos.h"
#include "documents/core/nfe_model/FisNFeTipos.h"

#include <QDateTime>
#include <QString>

// ---- Item groups ----

class TgIS
{
public:
    QString CSTIS;
    QString cClassTribIS;
    double vBCIS = 0;
    double pIS = 0;
    double adRemIS = 0;
    QString uTrib;
    double qTrib = 0;
    double vIS = 0;
};

class TgMonoPadrao
{
public:
    double qBCMono = 0;
    double adRemIBS = 0;
    double adRemCBS = 0;
    double vIBSMono = 0;
    double vCBSMono = 0;
};

class TgMonoReten
{
public:
    double qBCMonoReten = 0;
    double adRemIBSReten = 0;
    double vIBSMonoReten = 0;
    double adRemCBSReten = 0;
    double vCBSMonoReten = 0;
};

class TgMonoRet
{
public:
    double qBCMonoRet = 0;
    double adRemIBSRet = 0;
    double vIBSMonoRet = 0;
    double adRemCBSRet = 0;
    double vCBSMonoRet = 0;
};

class TgMonoDif
{
public:
    double pDifIBS = 0;
    double vIBSMonoDif = 0;
    double pDifCBS = 0;
    double vCBSMonoDif = 0;
};

class TgIBSCBSMono
{
public:
    TgMonoPadrao gMonoPadrao;
    TgMonoReten gMonoReten;
    TgMonoRet gMonoRet;
    TgMonoDif gMonoDif;
    double vTotIBSMonoItem = 0;
    double vTotCBSMonoItem = 0;
};

// CBS before IBS, as in the layout.
class TgTransfCred
{
public:
    double vCBS = 0;
    double vIBS = 0;
};

class TgAjusteCompet
{
public:
    QDateTime competApur = DataHoraNaoInformada(); // first day of the month
    double vCBS = 0;
    double vIBS = 0;
};

// Serves the item and the totals.

class TgIBSCBSCredPres
{
public:
    double pCredPres = 0;
    double vCredPres = 0;
    double vCredPresCondSus = 0;
};

class TgCredPresOper
{
public:
    double vBCCredPres = 0;
    TcCredPres cCredPres{};
    TgIBSCBSCredPres gIBSCredPres;
    TgIBSCBSCredPres gCBSCredPres;
};

class TCredPresIBSZFM
{
public:
    QDateTime competApur = DataHoraNaoInformada(); // first day of the month
    TTpCredPresIBSZFM tpCredPresIBSZFM{};
    double vCredPresIBSZFM = 0;
};

class TIBSCBS
{
public:
    TCSTIBSCBS CST{};
    QString cClassTrib;
    TIndicadorEx indDoacao{};
    TgIBSCBS gIBSCBS;
    TgIBSCBSMono gIBSCBSMono;
    TgTransfCred gTransfCred;
    TgAjusteCompet gAjusteCompet;
    TgEstornoCred gEstornoCred;
    TgCredPresOper gCredPresOper;
    TCredPresIBSZFM gCredPresIBSZFM;
};

// ---- Totals groups ----

class TISTot
{
public:
    double vIS = 0;
};

class TgIBSUFTot
{
public:
    double vDif = 0;
    double vDevTrib = 0;
    double vIBSUF = 0;
};

class TgIBSMunTot
{
public:
    double vDif = 0;
    double vDevTrib = 0;
    double vIBSMun = 0;
};

class TgIBSTot
{
public:
    TgIBSUFTot gIBSUF;
    TgIBSMunTot gIBSMun;
    double vIBS = 0;
    double vCredPres = 0;
    double vCredPresCondSus = 0;
};

class TgCBSTot
{
public:
    double vDif = 0;
    double vDevTrib = 0;
    double vCBS = 0;
    double vCredPres = 0;
    double vCredPresCondSus = 0;
};

class TgMono
{
public:
    double vIBSMono = 0;
    double vCBSMono = 0;
    double vIBSMonoReten = 0;
    double vCBSMonoReten = 0;
    double vIBSMonoRet = 0;
    double vCBSMonoRet = 0;
};

class TIBSCBSTot
{
public:
    double vBCIBSCBS = 0;
    TgIBSTot gIBS;
    TgCBSTot gCBS;
    TgMono gMono;
    TgEstornoCred gEstornoCred;
};
