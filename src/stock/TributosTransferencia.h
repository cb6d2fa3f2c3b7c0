#pragma once

#include <QString>

// The tax row of a transfer item (the statement's derived columns) and the item's values and
// taxes computed from it, as the transfer screen writes them into `nfi`.
struct TLinhaTributacaoTransferencia
{
    QString Cfop;              // cfopcod: forced by the operation, else the group's
    QString Cst;               // gtcstcod
    double Pauta = 0;          // estvlpautaicms
    double PercRbcIcms = 0;    // gtpercredbc
    double AliqIcms = 0;       // gtaliqicms
    QString Isento;            // gtisento
    double PautaRet = 0;       // estvlpautast
    double AliqIcmsRet = 0;    // gtstaliqicms
    double PercRbcIcmsRet = 0; // gtstpercredbc
    double AliqIva = 0;        // gtstiva
    double PercIpi = 0;        // the operation's or the stock row's
    QString IpiCst;
    double PisAliq = 0; // the operation's or the PIS/COFINS code's
    QString PisCst;
    double PisVlPauta = 0;
    double CofinsAliq = 0;
    double CofinsVlPauta = 0;
    QString CsosnCod;        // gtcsosncod
    double PercCredSN = 0;   // gtperccredicmssn
    double VlCredIcmsSN = 0; // quantity × cost × credit % / 100, four decimals
    QString OpnfSta;         // G, GC or C
    QString CBenef;          // ben_cbenef
};

// The 35 item columns, named after them.
struct TTributosItemTransferencia
{
    double nfivl = 0, nfivlunit = 0, nfivltabunit = 0, nfipvlunit = 0, nfipvltabunit = 0;
    double nfivldesc = 0, nfivldespnrat = 0;
    QString nficfopcod, nficstcod;
    double nfivlpautaicms = 0, nfialiqicms = 0, nfipercredbcicms = 0, nfibcicms = 0, nfivlicms = 0,
           nfivlisento = 0, nfivloutros = 0;
    QString nficsosncod;
    double nfialiqcredsn = 0, nfivlcredicmssn = 0;
    double nfialiqicmsst = 0, nfivlpautaicmsst = 0, nfipercredbcicmsst = 0, nfibcicmsst = 0,
           nfivlicmsst = 0;
    QString nficstipicod;
    double nfialiqipi = 0, nfivlipi = 0;
    QString nficstpiscofinscod;
    double nfialiqpis = 0, nfivlpautapis = 0, nfivlpis = 0;
    double nfialiqcofins = 0, nfivlpautacofins = 0, nfivlcofins = 0;
    QString nficbenef;
};

// Values and taxes of a transfer item of `quantidade` packages of `multiplicador` units at
// `valorUnitario` per unit: ICMS (exempt, guide, reduced or full base; four decimals), the
// Simples credit, IPI and ICMS substitution (only for "GC" and "C" operations), PIS and COFINS
// (by guide or rate; two decimals). Roundings halve to even.
TTributosItemTransferencia CalculaTributosItemTransferencia(const TLinhaTributacaoTransferencia &l,
                                                            double quantidade, double multiplicador,
                                                            double valorUnitario);
