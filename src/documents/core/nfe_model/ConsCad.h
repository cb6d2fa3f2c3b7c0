#pragma once

// The taxpayer-register query (ConsCad, shared by NF-e and CT-e) and its reply.

#include "documents/core/fis/FisObjectList.h"
#include "documents/core/nfe_model/FisNFeTipos.h"

#include <QDateTime>
#include <QString>

class TConsCad
{
public:
    QString UF;
    QString IE;
    QString CNPJ;
    QString CPF;
    QString Versao;

    // One identifier: the IE when given, else the CNPJ when given, else the CPF.
    QString GerarXml() const;
};

class TInfCadCollectionItem
{
public:
    QString IE;
    QString CNPJ;
    QString CPF;
    QString UF;
    int cSit = 0;
    int indCredNFe = 0;
    int indCredCTe = 0;
    QString xNome;
    QString xFant;
    QString xRegApur;
    int CNAE = 0;
    QDateTime dIniAtiv = DataHoraNaoInformada();
    QDateTime dUltSit = DataHoraNaoInformada();
    QDateTime dBaixa = DataHoraNaoInformada();
    QString IEUnica;
    QString IEAtual;
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString CEP;
};
using TInfCadCollection = TFisObjectList<TInfCadCollectionItem>;

class TRetConsCad
{
public:
    QString versao;
    QString verAplic;
    int cStat = 0;
    QString xMotivo;
    QString UF;
    QString IE;
    QString CNPJ;
    QString CPF;
    QDateTime dhCons = DataHoraNaoInformada();
    int cUF = 0;
    TInfCadCollection InfCad;
    QString XmlRetorno;

    // A CNPJ shorter than 14 digits is zero-padded to 14, a CPF of at most 10 to 11. Never
    // raises: false for an empty text or a refused document; true also without infCons.
    bool LerXml();
};
