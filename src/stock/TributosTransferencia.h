#pragma once

#include <QString>

#include <optional>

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

// The tax-row statement: :0 the quantity Q, :1 product, :2 origin company (the stock owner), :3
// destination company, :4 operation. The tax group is the one the operation forces (within
// or between states), else the product's rule before the NCM rule; the CFOP the one the
// operation forces, else the group's. At most one row.
extern const QString SQLTributacaoTransferencia;

// The tax row of `quantidade` packages of the product moving from `origem` to `destino` under
// the operation; empty when the statement finds none. Runs on the shared connection.
std::optional<TLinhaTributacaoTransferencia>
LeTributacaoTransferencia(int operacao, int produto, int origem, int destino, double quantidade);

// The tax data an item needs before it is added: the product's NCM, its tax group for the pair
// (the operation's forced group, the product's rule or the NCM rule), the rule's regime and the
// origin's regime. Empty when all is there, else the refusal text. Runs on the shared
// connection.
QString ConfereDadosTributacaoTransferencia(int operacao, int produto, int origem, int destino);

inline const QString MensagemSemTributacaoTransferencia =
    QStringLiteral("Não foi possível encontrar dados de tributação para esse produto!");
