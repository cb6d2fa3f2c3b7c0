#pragma once

// Groups that the NF-e and the CT-e models hold alike, declared once: the IBS/CBS values of the
// tax reform (rates and amounts per sphere, with their deferral, refund and reduction parts, the
// regular and government-purchase taxation and the credit reversal), the persons authorised to
// fetch the XML, the technical contact, and the invoice with its instalments. Both models use these
// classes as they stand (the CT-e model names the three sphere groups TgIBSUFValores,
// TgIBSMunValores and TgCBSValores). Every IBS/CBS value is a double.

#include "documents/core/FisDFeConversao.h"
#include "documents/core/nfe_model/FisNFeTipos.h"

#include <QDateTime>
#include <QString>

class TgDif
{
public:
    double pDif = 0;
    double vDif = 0;
};

class TgDevTrib
{
public:
    double pDevTrib = 0;
    double vDevTrib = 0;
};

class TgRed
{
public:
    double pRedAliq = 0;
    double pAliqEfet = 0;
};

class TgIBSUF
{
public:
    double pIBSUF = 0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vIBSUF = 0;
};

class TgIBSMun
{
public:
    double pIBSMun = 0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vIBSMun = 0;
};

class TgALCZFMCBS
{
public:
    QString nProcSuframa;
    double pAliqEfetRegCBS = 0;
    TtpALCZFMCBS tpALCZFMCBS{};
    double vTribRegCBS = 0;
};

class TgCBS
{
public:
    TgALCZFMCBS gALCZFMCBS;
    double pCBS = 0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vCBS = 0;
};

class TgTribRegular
{
public:
    TCSTIBSCBS CSTReg{};
    QString cClassTribReg;
    double pAliqEfetRegIBSUF = 0;
    double vTribRegIBSUF = 0;
    double pAliqEfetRegIBSMun = 0;
    double vTribRegIBSMun = 0;
    double pAliqEfetRegCBS = 0;
    double vTribRegCBS = 0;
};

class TgTribCompraGov
{
public:
    double pAliqIBSUF = 0;
    double vTribIBSUF = 0;
    double pAliqIBSMun = 0;
    double vTribIBSMun = 0;
    double pAliqCBS = 0;
    double vTribCBS = 0;
};

class TgIBSCBS
{
public:
    double vBC = 0;
    double vIBS = 0;
    TgIBSUF gIBSUF;
    TgIBSMun gIBSMun;
    TgCBS gCBS;
    TgTribRegular gTribRegular;
    TgTribCompraGov gTribCompraGov;
};

class TgEstornoCred
{
public:
    double vIBSEstCred = 0;
    double vCBSEstCred = 0;
};

class TautXMLCollectionItem
{
public:
    QString CNPJCPF;
};
using TautXMLCollection = TFisObjectList<TautXMLCollectionItem>;

class TinfRespTec
{
public:
    QString CNPJ;
    QString xContato;
    QString email;
    QString fone;
    int idCSRT = 0;
    QString hashCSRT;
};

class TFat
{
public:
    QString nFat;
    Currency vOrig;
    Currency vDesc;
    Currency vLiq;
};

// dVenc: day zero (DataHoraNaoInformada) when not set.
class TDupCollectionItem
{
public:
    QString nDup;
    QDateTime dVenc = DataHoraNaoInformada();
    Currency vDup;
};
