#pragma once

#include <QString>

#include <optional>

class TQuery;

// The tax row of an item of "Saída de Outras NFs" for the invoice's operation, the product, the
// session's company and the partner (the statement's derived columns).
struct TLinhaTributacaoOutrasNFEs
{
    QString Cfop;            // forced by the operation, else the group's
    QString Cst;             // gtcstcod
    double PautaIcms = 0;    // estvlpautaicms
    double PercRbcIcms = 0;  // gtpercredbc
    double AliqIcms = 0;     // gtaliqicms
    QString CsosnCod;        // gtcsosncod
    double PercCredSN = 0;   // gtperccredicmssn
    double VlCredIcmsSN = 0; // quantity × cost × credit % / 100, four decimals
    double AliqIcmsSt = 0;   // gtstaliqicms
    double PautaSt = 0;      // estvlpautast
    double Iva = 0;          // gtstiva
    double AliqIpi = 0;      // the operation's or the stock row's
    QString CstIpi;
    QString PisCst; // one CST for PIS and COFINS
    double PisAliq = 0, PisPauta = 0, CofinsAliq = 0, CofinsPauta = 0;
    double AliqIbsMun = 0, RedIbsMun = 0, AliqIbsUf = 0, RedIbsUf = 0, AliqCbs = 0, RedCbs = 0;
    QString OpnfSta;   // G, GC or C
    QString CBenef;    // ben_cbenef
    QString ClassTrib; // gtclasstribcod: the item's nficlasstribcod
};

// The tax edits of the item panel, by the item column each one fills.
struct TTributosItemOutrasNFEs
{
    QString nficfopcod, nficstcod;
    double nfialiqicms = 0, nfibcicms = 0, nfivlicms = 0, nfivlpautaicms = 0;
    QString nficsosncod;
    double nfialiqcredsn = 0, nfivlcredicmssn = 0;
    double nfifcpaliqicms = 0, nfifcpvlqicms = 0;
    double nfialiqicmsst = 0, nfibcicmsst = 0, nfivlicmsst = 0, nfivlpautaicmsst = 0;
    double nfifcpaliqicmsst = 0, nfifcpvlqicmsst = 0;
    QString nficstipicod;
    double nfialiqipi = 0, nfivlipi = 0, nfivlpautaipi = 0;
    double nfiibsaliqmun = 0, nfiibsbcmun = 0, nfiibsvlmun = 0, nfiibspercredmun = 0;
    double nfiibsaliquf = 0, nfiibsbcuf = 0, nfiibsvluf = 0, nfiibspercreduf = 0;
    double nficbsaliq = 0, nficbsbc = 0, nficbsvl = 0, nficbspercred = 0;
};

// PIS, COFINS and the benefit code the item takes when it is written.
struct TPisCofinsItemOutrasNFEs
{
    QString nficstpiscofinscod;
    double nfialiqpis = 0, nfivlpautapis = 0, nfivlpis = 0;
    double nfialiqcofins = 0, nfivlpautacofins = 0, nfivlcofins = 0;
    QString nficbenef;
};

// A number as an edit shows it: "." separates thousands, "," the decimals ("1.234,56").
// Blank or unreadable text is 0.
double LeNumeroEditOutrasNFEs(const QString &texto);
// A figure as the tax edits show it ("#,##0.00").
QString FormataNumeroEditOutrasNFEs(double valor);

// The proposal when the quantity is left: `quantidade` packages of `multiplicador` units at
// `valor` per package. Edits the row does not propose (FCP, FCP-ST, the pautas of IPI) keep
// what they hold; an ICMS base the row gives no rule for stays as typed. IPI and ST only for
// "GC" and "C" operations; the ST value has the item's own ICMS taken out.
void PropoeTributosOutrasNFEs(const TLinhaTributacaoOutrasNFEs &l, double quantidade, double valor,
                              double multiplicador, TTributosItemOutrasNFEs &t);

// The recalculations when a tax edit is left, on the edits as they stand (two decimals).
// ICMS and ST by pauta: base quantity × pauta, value base × rate / 100, as the proposal.
void RecalculaIcmsOutrasNFEs(TTributosItemOutrasNFEs &t, double quantidade);
void RecalculaCredSNOutrasNFEs(TTributosItemOutrasNFEs &t, double valor);
void RecalculaIcmsStOutrasNFEs(TTributosItemOutrasNFEs &t, double quantidade);
void RecalculaIpiOutrasNFEs(TTributosItemOutrasNFEs &t, double quantidade, double valor,
                            double multiplicador);
// IBS or CBS: rate × base rounded, then the reduction taken off (rounded again).
double ValorIbsCbsOutrasNFEs(double base, double aliquota, double reducao);
void RecalculaIbsMunOutrasNFEs(TTributosItemOutrasNFEs &t);
void RecalculaIbsUfOutrasNFEs(TTributosItemOutrasNFEs &t);
void RecalculaCbsOutrasNFEs(TTributosItemOutrasNFEs &t);

// PIS and COFINS of an item worth `valorItem` less `desconto`: by pauta quantity × pauta / 100,
// else by rate; two decimals.
TPisCofinsItemOutrasNFEs CalculaPisCofinsOutrasNFEs(const TLinhaTributacaoOutrasNFEs &l,
                                                    double quantidade, double valorItem,
                                                    double desconto);

// The tax row of `quantidade` packages of the product sold by `empresa` to `parceiro` under the
// operation; empty when there is none (no stock row, no price list of the partner's state …).
// Runs on the shared connection, every value bound.
std::optional<TLinhaTributacaoOutrasNFEs>
LeTributacaoOutrasNFEs(int operacao, int produto, int empresa, int parceiro, double quantidade);

// The tax data an item needs before it is written; empty when all is there, else the refusal
// text, by cause: no row, no NCM, company without regime, no group.
QString ConfereDadosTributacaoOutrasNFEs(int operacao, int produto, int empresa, int parceiro);

// The check's parts, for a caller that reads the tax data with other columns of the product in
// one statement: the statement (parameters :0 product, :1 company, :2 partner, :3 operation;
// one row with `achou`, proncm, gtcod, empregtribcod, empparcod, pardes, or none) and the
// verdict on its row (`achou` null: no row).
QString SQLConfereDadosTributacaoOutrasNFEs();
QString RecusaDadosTributacaoOutrasNFEs(TQuery &q);

// The refusals both tax-data checks (this and the stock transfer's) share, in order, on a row
// with proncm, empregtribcod, empparcod and pardes: no NCM, then a company without regime;
// empty when neither.
QString RecusaNcmRegimeTributacao(TQuery &q);

// The joins an item's tax row stands on, shared with the transfer between companies: the
// product, the selling company's stock row, party and municipality (the origin state), the
// company's price list for the receiving party's state, the regime and the NCM and product
// rules. Parameters :p product, :p+1 company, :p+2 receiving party.
QString JuncoesTributacaoItem(int p);
// The item's tax group: forced by the operation (within or between states), else the product's
// rule before the NCM rule.
QString GrupoTributacaoItem();
