// The groups of the NF-e writer after the items: totals, billing and payment, transport,
// additional information and the closing groups, the protocol of nfeProc. One table of cases
// per group, each case a change to the reference note and what the group then holds.

#include "documents/core/FisDFeUtil.h"
#include "documents/nfe/tests/EscritaNFeTeste.h"
#include "documents/nfe/tests/NotasReferencia.h"

#include <gtest/gtest.h>

namespace {

using TAjusteNota = std::function<void(TNFe &, TNFeXmlWriter &)>;

// The group is not written.
const QStringList kGrupoAusente{QStringLiteral("(ausente)")};

// Cases are positional aggregate initialisers, so the order of the members is part of each table.
// A new member belongs at the end and needs a default, or the existing cases stop compiling or
// shift their values into the wrong member.
struct TCasoGrupo
{
    // Reported through the trace when a check fails, and it is the only thing that tells which row
    // of a table failed.
    const char *caso;
    // Runs after the writer is built and before GerarXml, so a case can change the note, the
    // writer's options, or both.
    TAjusteNota preparar;
    // The group looked at, from the note's root ("infNFe/total/ICMSTot").
    const char *grupo;
    // The element children of its first occurrence, or kGrupoAusente.
    QStringList filhos;
    // Texts by path inside the group.
    QList<std::pair<const char *, const char *>> textos = {};
    // Compared with the writer's whole alert list and not only with the alerts of this group. A
    // case that leaves it out therefore expects a run without alerts, and its change must not
    // disturb another group.
    QStringList alertas = {};
    // How many elements the group's path names.
    int ocorrencias = 1;
};

// Writes a fresh reference note with the case's change applied and compares one group of the
// resulting XML with the case. Note and writer are local, so no case sees the changes of another
// and the rows can be reordered freely.
void ConferirGrupo(const TCasoGrupo &c)
{
    // Every case fails on the same few EXPECT lines below; the trace adds the case name to their
    // messages.
    SCOPED_TRACE(c.caso);
    TNFe nfe;
    PrepararNFeRegimeNormal(nfe);
    // The writer is built first because the case's change receives both objects. The tables thus
    // rely on the writer reading the note in GerarXml and not at construction.
    TNFeXmlWriter w(nfe);
    c.preparar(nfe, w);
    w.GerarXml();
    const QString xml = w.Document().SaveToString();
    const QString grupo = QString::fromLatin1(c.grupo);
    // kGrupoAusente is a one-string marker list and differs from an empty list. With {} the group
    // must be written but have no children, as for an emptied pag in 4.00; with the marker, the
    // path must name no element at all.
    if (c.filhos == kGrupoAusente) {
        EXPECT_EQ(ContarElementos(xml, grupo), 0) << qPrintable(SubarvoreDe(xml, grupo));
    } else {
        // The child list covers only the first occurrence, so repeated groups need this separate
        // count. The absent branch does not read ocorrencias, and its value has no effect there.
        EXPECT_EQ(ContarElementos(xml, grupo), c.ocorrencias);
        EXPECT_EQ(FilhosDe(xml, grupo), c.filhos) << qPrintable(SubarvoreDe(xml, grupo));
    }
    // Paths are relative to the group: "card/tBand" under "infNFe/pag/detPag" is looked up as
    // "infNFe/pag/detPag/card/tBand". An empty expected text stands for an element written without
    // content; that the element exists is proved by the child list, not here.
    for (const auto &[caminho, texto] : c.textos)
        EXPECT_EQ(TextoDe(xml, grupo + u'/' + QLatin1String(caminho)), QString::fromUtf8(texto))
            << caminho;
    // Runs for absent groups too, so leaving a group out is also checked to raise no alert unless
    // the case lists one.
    EXPECT_TRUE(AlertasIguais(w.ListaDeAlertas(), c.alertas));
}

// Runs the cases in table order. The checks are EXPECT and not ASSERT, so one failing case does
// not stop the ones after it.
void ConferirGrupos(std::initializer_list<TCasoGrupo> casos)
{
    for (const TCasoGrupo &c : casos)
        ConferirGrupo(c);
}

// Alert text for a field that is written although it has no value. It is compared literally, so a
// change of wording in the writer has to be repeated here.
const QString kVazio = QStringLiteral("Nenhum valor informado");
// Alert text for a value that is present but not accepted, such as the state "XX". Some empty
// fields raise it together with kVazio, and those cases list both alerts in the order expected.
const QString kInvalidoGrupo = QStringLiteral("Conteúdo inválido");

// Builds the alert for a group repeated too often. The argument is the limit and not the count
// found: six trailers are expected to give Ocorrencias(5).
QString Ocorrencias(int maximo)
{
    return QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo %1")
        .arg(maximo);
}

// A version of the layout on the reference note (no payment group below 4.00 for model 55).
void Versao(TNFe &n, double versao)
{
    // Besides the version this empties both barcode fields of each item, so a case that calls it
    // differs from the reference note in its items too. The loop variable is a const reference to
    // a pointer-like element, which still lets the item itself be changed.
    n.infNFe.versao = versao;
    for (const auto &d : n.det) {
        d->prod.cEAN.clear();
        d->prod.cEANTrib.clear();
    }
}

// Totals ---------------------------------------------------------------------------------------

TEST(NFeXmlWriterFechamento, Totals)
{
    // The child lists are compared in order, so these lists fix the sequence of the elements as
    // well as their presence.
    const QStringList icms400{"vBC",  "vICMS",   "vICMSDeson", "vFCP",  "vBCST",
                              "vST",  "vFCPST",  "vFCPSTRet",  "vProd", "vFrete",
                              "vSeg", "vDesc",   "vII",        "vIPI",  "vIPIDevol",
                              "vPIS", "vCOFINS", "vOutro",     "vNF"};
    const QStringList icms200{"vBC",   "vICMS", "vBCST", "vST",  "vProd",   "vFrete", "vSeg",
                              "vDesc", "vII",   "vIPI",  "vPIS", "vCOFINS", "vOutro", "vNF"};
    // The 3.10 list is the 2.00 list with one more element. Index 2 puts vICMSDeson after vICMS
    // and before vBCST.
    QStringList icms310 = icms200;
    icms310.insert(2, QStringLiteral("vICMSDeson"));
    // Gives the first item an IBSCBS group. The total depends on it: with amounts filled in
    // IBSCBSTot but no such item the group is left out, and with the item it is written even when
    // its base is zero.
    auto comIBSCBS = [](TNFe &n) {
        TIBSCBS &t = n.det.Items(0)->imposto.IBSCBS;
        t.CST = TCSTIBSCBS::cstIBSCBS000;
        t.cClassTrib = QStringLiteral("000001");
    };
    ConferirGrupos({
        {"ICMSTot zerado",
         [](TNFe &n, TNFeXmlWriter &) { n.total.ICMSTot = TICMSTot(); },
         "infNFe/total/ICMSTot",
         icms400,
         {{"vBC", "0.00"}, {"vFCPSTRet", "0.00"}, {"vNF", "0.00"}}},
        {"ICMSTot da 3.10",
         [](TNFe &n, TNFeXmlWriter &) {
             // The call to Versao comes first and the amount after it. A nonzero vICMSUFDest adds
             // its element; the zeroed totals in the case above show that it is not written at
             // zero.
             Versao(n, 3.10);
             n.total.ICMSTot.vICMSUFDest = Currency(1.26);
         },
         "infNFe/total/ICMSTot",
         [&] {
             // The expected list is built in place by a lambda called at once. Index 3 of the 3.10
             // list is the position right after vICMSDeson.
             QStringList l = icms310;
             l.insert(3, QStringLiteral("vICMSUFDest"));
             return l;
         }()},
        {"ICMSTot da 2.00", [](TNFe &n, TNFeXmlWriter &) { Versao(n, 2.00); },
         "infNFe/total/ICMSTot", icms200},
        {"total: só o ICMSTot", [](TNFe &, TNFeXmlWriter &) {}, "infNFe/total", {"ICMSTot"}},
        {"ISSQNtot só com dedução",
         [](TNFe &n, TNFeXmlWriter &) { n.total.ISSQNtot.vDeducao = Currency(5); },
         "infNFe/total/ISSQNtot", kGrupoAusente},
        {"ISSQNtot sem data de competência",
         [](TNFe &n, TNFeXmlWriter &) { n.total.ISSQNtot.vServ = Currency(10); },
         "infNFe/total/ISSQNtot",
         {"vServ", "dCompet"},
         {{"vServ", "10.00"}, {"dCompet", ""}},
         {Alerta("W22a", "dCompet", "Data da Prestação do Serviço", kVazio)}},
        {"ISSQNtot com regime especial",
         [](TNFe &n, TNFeXmlWriter &) {
             // The date is held with a time but written as the day alone, 2024-12-10. With the
             // date filled, the alert of the previous case no longer appears.
             n.total.ISSQNtot.vServ = Currency(10);
             n.total.ISSQNtot.dCompet = QDateTime(QDate(2024, 12, 10), QTime(0, 0));
             n.total.ISSQNtot.vDeducao = Currency(1);
             n.total.ISSQNtot.cRegTrib = TRegTribISSQN::cRegTrib6;
         },
         "infNFe/total/ISSQNtot",
         {"vServ", "dCompet", "vDeducao", "cRegTrib"},
         {{"dCompet", "2024-12-10"}, {"cRegTrib", "6"}}},
        {"ISSQNtot da 2.00 sem as linhas da 3.10",
         [](TNFe &n, TNFeXmlWriter &) {
             // vDeducao is filled and still not written in this version. The missing dCompet is
             // neither written nor reported, while the same gap in the 4.00 case above gives an
             // empty element and an alert.
             Versao(n, 2.00);
             n.total.ISSQNtot.vServ = Currency(10);
             n.total.ISSQNtot.vDeducao = Currency(1);
         },
         "infNFe/total/ISSQNtot",
         {"vServ"}},
        {"retTrib só com a previdência",
         [](TNFe &n, TNFeXmlWriter &) { n.total.retTrib.vRetPrev = Currency(1.5); },
         "infNFe/total/retTrib",
         {"vRetPrev"},
         {{"vRetPrev", "1.50"}}},
        {"ISTot zerado com IS no item",
         [](TNFe &n, TNFeXmlWriter &) { n.det.Items(0)->imposto.IS.CSTIS = QStringLiteral("000"); },
         "infNFe/total/ISTot",
         kGrupoAusente,
         {},
         {},
         0},
        {"ISTot",
         [](TNFe &n, TNFeXmlWriter &) { n.total.ISTot.vIS = 2.1; },
         "infNFe/total/ISTot",
         {"vIS"},
         {{"vIS", "2.10"}}},
        {"IBSCBSTot sem IBSCBS nos itens",
         [](TNFe &n, TNFeXmlWriter &) {
             // Both amounts are nonzero on purpose, so the absence of the group can only come from
             // the items having no IBSCBS.
             n.total.IBSCBSTot.vBCIBSCBS = 21;
             n.total.IBSCBSTot.gCBS.vCBS = 1;
         },
         "infNFe/total/IBSCBSTot", kGrupoAusente},
        {"IBSCBSTot zerado; só a parte da UF não abre o gIBS",
         [=](TNFe &n, TNFeXmlWriter &) {
             // The state amount is nonzero, yet gIBS stays closed and only the base is written, as
             // 0.00.
             comIBSCBS(n);
             n.total.IBSCBSTot.gIBS.gIBSUF.vIBSUF = 1;
         },
         "infNFe/total/IBSCBSTot",
         {"vBCIBSCBS"},
         {{"vBCIBSCBS", "0.00"}}},
        {"IBSCBSTot com todos os grupos",
         [=](TNFe &n, TNFeXmlWriter &) {
             // One amount is set in each subgroup, enough to open all four. In gIBS it is a
             // municipal amount, which opens the group where the state amount of the case above
             // did not; once open, the group writes its zero fields too, such as vIBS at 0.00.
             comIBSCBS(n);
             TIBSCBSTot &t = n.total.IBSCBSTot;
             t.gIBS.gIBSMun.vDevTrib = 0.5;
             t.gCBS.vCredPresCondSus = 0.5;
             t.gMono.vCBSMonoRet = 0.5;
             t.gEstornoCred.vCBSEstCred = 0.5;
         },
         "infNFe/total/IBSCBSTot",
         {"vBCIBSCBS", "gIBS", "gCBS", "gMono", "gEstornoCred"},
         {{"gIBS/gIBSMun/vDevTrib", "0.50"}, {"gIBS/vIBS", "0.00"}}},
        {"estorno do IBS acima do tamanho",
         [=](TNFe &n, TNFeXmlWriter &) {
             // The value is over the size limit and is still written in full. The alert reports
             // it, and the output is neither cut nor left out.
             comIBSCBS(n);
             n.total.IBSCBSTot.gEstornoCred.vIBSEstCred = 100000;
         },
         "infNFe/total/IBSCBSTot/gEstornoCred",
         {"vIBSEstCred", "vCBSEstCred"},
         {{"vIBSEstCred", "100000.00"}},
         {Alerta("#1", "vIBSEstCred", "Valor do IBS a ser estornado",
                 "Tamanho maior que o máximo permitido [100000]")}},
        {"estorno do IBS no limite",
         [=](TNFe &n, TNFeXmlWriter &) {
             // One cent below the value of the case above. The two cases together fix the limit
             // between 99999.99, accepted without alert, and 100000.
             comIBSCBS(n);
             n.total.IBSCBSTot.gEstornoCred.vIBSEstCred = 99999.99;
         },
         "infNFe/total/IBSCBSTot/gEstornoCred",
         {"vIBSEstCred", "vCBSEstCred"}},
        {"vNFTot",
         [](TNFe &n, TNFeXmlWriter &) { n.total.vNFTot = 1234.5; },
         "infNFe/total",
         {"ICMSTot", "vNFTot"},
         {{"vNFTot", "1234.50"}}},
    });
}

// Billing and payment ----------------------------------------------------------------------------

TEST(NFeXmlWriterFechamento, BillingAndPayment)
{
    // The reference note already has one payment, so the loop starts at 1 and adds n - 1:
    // pagamentos(101) adds 100 and the note ends with 101. The returned lambda captures n by value
    // because it runs after this function has returned.
    auto pagamentos = [](int n) {
        return [=](TNFe &nfe, TNFeXmlWriter &) {
            for (int k = 1; k < n; ++k)
                nfe.pag.New()->vPag = Currency(1);
        };
    };
    // The reference note has no instalments, so here the loop adds all n, unlike pagamentos.
    // Numbers are padded to three digits, from "001" up to "121" in the largest case.
    auto duplicatas = [](int n) {
        return [=](TNFe &nfe, TNFeXmlWriter &) {
            for (int k = 1; k <= n; ++k) {
                TDupCollectionItem *d = nfe.cobr.dup.New();
                d->nDup = QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'));
                d->dVenc = QDateTime(QDate(2025, 1, 10), QTime(0, 0));
                d->vDup = Currency(1);
            }
        };
    };
    // The same bill, with only a discount, is written under both settings of the writer's option.
    // When off, the zero and empty fields are dropped and vDesc stands alone; when on, nFat, vOrig
    // and vLiq are written as well and the empty nFat is reported.
    auto fatSoDesconto = [](bool obrigatorios) {
        return [=](TNFe &n, TNFeXmlWriter &w) {
            n.cobr.fat.vDesc = Currency(1);
            w.Opcoes().CamposFatObrigatorios = obrigatorios;
        };
    };
    ConferirGrupos({
        {"pag vazio na 4.00", [](TNFe &n, TNFeXmlWriter &) { n.pag.Clear(); }, "infNFe/pag", {}},
        {"NFC-e da 3.10 com dois pagamentos",
         [](TNFe &n, TNFeXmlWriter &) {
             // In this version each payment is a pag of its own with tPag and vPag directly
             // inside, where 4.00 has one pag holding a detPag per payment. Two payments therefore
             // count as two pag elements. The change amount is set but does not show up in the
             // first of them.
             Versao(n, 3.10);
             n.ide.mod = 65;
             n.ide.tpImp = TFisTipoImpressao::tiNFCe;
             n.pag.New()->vPag = Currency(1);
             n.pag.vTroco = Currency(5);
         },
         "infNFe/pag",
         {"tPag", "vPag"},
         {{"tPag", "01"}, {"vPag", "21.00"}},
         {},
         2},
        {"NF-e da 3.10 sem pag", [](TNFe &n, TNFeXmlWriter &) { Versao(n, 3.10); }, "infNFe/pag",
         kGrupoAusente},
        {"UF do pagamento sem CNPJ",
         [](TNFe &n, TNFeXmlWriter &) { n.pag.Items(0)->UFPag = QStringLiteral("SP"); },
         "infNFe/pag/detPag",
         {"tPag", "vPag", "CNPJPag", "UFPag"},
         {{"CNPJPag", ""}},
         {Alerta("YA03c", "CNPJPag", "CNPJ Transacional do Pagamento", kVazio)}},
        {"cartão sem integração: nenhum card",
         [](TNFe &n, TNFeXmlWriter &) {
             // Authorisation code and CNPJ are filled but the integration type is not. The
             // integration type is what opens the card group, so both values are left out without
             // an alert.
             n.pag.Items(0)->cAut = QStringLiteral("123");
             n.pag.Items(0)->CNPJ = QStringLiteral("11222333000181");
         },
         "infNFe/pag/detPag",
         {"tPag", "vPag"}},
        {"cartão só com a integração",
         [](TNFe &n, TNFeXmlWriter &) { n.pag.Items(0)->tpIntegra = TtpIntegra::tpIntegra2; },
         "infNFe/pag/detPag/card",
         {"tpIntegra"},
         {{"tpIntegra", "2"}}},
        {"cartão com bandeira e indicador",
         [](TNFe &n, TNFeXmlWriter &) {
             // The fields are spread over two levels: indPag goes first in detPag, ahead of tPag,
             // while integration type, card brand and authorisation code go inside card.
             TpagCollectionItem &p = *n.pag.Items(0);
             p.indPag = TfisIndicadorPagamento::indPag0;
             p.tpIntegra = TtpIntegra::tpIntegra1;
             p.tBand = TtBand::tBand02;
             p.cAut = QStringLiteral("AUT1");
         },
         "infNFe/pag/detPag",
         {"indPag", "tPag", "vPag", "card"},
         {{"indPag", "0"}, {"card/tBand", "02"}, {"card/cAut", "AUT1"}}},
        {"troco depois do último detPag",
         [](TNFe &n, TNFeXmlWriter &) {
             // vTroco belongs to pag and not to a payment, so it must come once, after both detPag
             // elements.
             n.pag.New()->vPag = Currency(1);
             n.pag.vTroco = Currency(5);
         },
         "infNFe/pag",
         {"detPag", "detPag", "vTroco"},
         {{"vTroco", "5.00"}}},
        {"100 pagamentos", pagamentos(100), "infNFe/pag/detPag", {"tPag", "vPag"}, {}, {}, 100},
        {"101 pagamentos",
         pagamentos(101),
         "infNFe/pag/detPag",
         {"tPag", "vPag"},
         {},
         {Alerta("YA01", "pag", "", Ocorrencias(100))},
         101},
        {"120 duplicatas",
         duplicatas(120),
         "infNFe/cobr/dup",
         {"nDup", "dVenc", "vDup"},
         {},
         {},
         120},
        {"121 duplicatas",
         duplicatas(121),
         "infNFe/cobr/dup",
         {"nDup", "dVenc", "vDup"},
         {},
         {Alerta("Y07", "dup", "Numero do item", Ocorrencias(120))},
         121},
        {"cobrança só com uma duplicata", duplicatas(1), "infNFe/cobr", {"dup"}},
        {"duplicata da 3.10 sem número nem data",
         [](TNFe &n, TNFeXmlWriter &) {
             // Neither number nor date is set, and in 3.10 both are simply omitted without an
             // alert.
             Versao(n, 3.10);
             n.cobr.dup.New()->vDup = Currency(21);
         },
         "infNFe/cobr/dup",
         {"vDup"}},
        {"fatura só com desconto, campos opcionais",
         fatSoDesconto(false),
         "infNFe/cobr/fat",
         {"vDesc"}},
        {"fatura só com desconto, campos obrigatórios",
         fatSoDesconto(true),
         "infNFe/cobr/fat",
         {"nFat", "vOrig", "vDesc", "vLiq"},
         {{"nFat", ""}, {"vOrig", "0.00"}, {"vDesc", "1.00"}, {"vLiq", "0.00"}},
         {Alerta("Y03", "nFat", "Número da fatura", kVazio)}},
        {"intermediador sem CNPJ",
         [](TNFe &n, TNFeXmlWriter &) { n.infIntermed.idCadIntTran = QStringLiteral("LOJA"); },
         "infNFe/infIntermed",
         {"CNPJ", "idCadIntTran"},
         {{"CNPJ", ""}},
         {Alerta("YB02", "CNPJ", "CNPJ do Intermediador da Transação", kVazio)}},
        {"intermediador na 3.10",
         [](TNFe &n, TNFeXmlWriter &) {
             // The CNPJ is filled, so the version alone keeps the group out.
             Versao(n, 3.10);
             n.infIntermed.CNPJ = QStringLiteral("11222333000181");
         },
         "infNFe/infIntermed", kGrupoAusente},
        {"pagamento antecipado com chave de 43 dígitos",
         [](TNFe &n, TNFeXmlWriter &) {
             // One digit short of the 44 of an access key. The short key is still written, and the
             // alert quotes it in brackets.
             n.ide.gPagAntecipado.refNFe.New()->chave = QString(43, u'1');
         },
         "infNFe/ide/gPagAntecipado",
         {"refNFe"},
         {},
         {Alerta("BC02", "refNFe", "Chave de acesso das NF-e referenciadas",
                 "Tamanho menor que o mínimo permitido [" + QString(43, u'1') + "]")}},
    });
    // The last child of ide.
    TNFe nfe;
    PrepararNFeRegimeNormal(nfe);
    // A key of full length this time. The table looks inside a group and cannot tell where the
    // group stands among its siblings, so its position as the last child of ide is checked apart.
    nfe.ide.gPagAntecipado.refNFe.New()->chave = QString(44, u'1');
    EXPECT_EQ(FilhosDe(Escrever(nfe).xml, QStringLiteral("infNFe/ide")).last(),
              QStringLiteral("gPagAntecipado"));
}

// Transport -----------------------------------------------------------------------------------

TEST(NFeXmlWriterFechamento, Transport)
{
    // The length of the number selects the element: 11 digits give CPF, an empty number gives
    // neither. With 13 digits it is written as CNPJ, padded with a zero to 14 (1222333000181
    // becomes 01222333000181), and reported as invalid. The lambda keeps the bare pointers, which
    // is sound here because the callers pass string literals.
    auto transportadora = [](const char *numero, const char *ie = "") {
        return [=](TNFe &n, TNFeXmlWriter &) {
            n.transp.transporta.CNPJCPF = QString::fromLatin1(numero);
            n.transp.transporta.xNome = QStringLiteral("TRANSPORTADORA");
            n.transp.transporta.IE = QString::fromLatin1(ie);
        };
    };
    ConferirGrupos({
        {"sem dados de transporte",
         [](TNFe &, TNFeXmlWriter &) {},
         "infNFe/transp",
         {"modFrete"},
         {{"modFrete", "9"}}},
        {"transportadora com CPF",
         transportadora("12345678909"),
         "infNFe/transp/transporta",
         {"CPF", "xNome"},
         {{"CPF", "12345678909"}}},
        {"transportadora com 13 dígitos",
         transportadora("1222333000181"),
         "infNFe/transp/transporta",
         {"CNPJ", "xNome"},
         {{"CNPJ", "01222333000181"}},
         {Alerta("X04", "CNPJ", "CNPJ", kInvalidoGrupo)}},
        {"transportadora sem número", transportadora(""), "infNFe/transp/transporta", {"xNome"}},
        {"IE ISENTO",
         transportadora("11222333000181", "ISENTO"),
         "infNFe/transp/transporta",
         {"CNPJ", "xNome", "IE"},
         {{"IE", "ISENTO"}}},
        {"IE isento em minúsculas",
         transportadora("11222333000181", "isento"),
         "infNFe/transp/transporta",
         {"CNPJ", "xNome"}},
        {"IE com pontuação",
         transportadora("11222333000181", "111.111.111.119"),
         "infNFe/transp/transporta",
         {"CNPJ", "xNome", "IE"},
         {{"IE", "111111111119"}}},
        {"UF XX",
         [](TNFe &n, TNFeXmlWriter &) { n.transp.transporta.UF = QStringLiteral("XX"); },
         "infNFe/transp/transporta",
         {"UF"},
         {{"UF", "XX"}},
         {Alerta("X10", "UF", "Sigla da UF", kInvalidoGrupo)}},
        {"UF EX",
         [](TNFe &n, TNFeXmlWriter &) { n.transp.transporta.UF = QStringLiteral("EX"); },
         "infNFe/transp/transporta",
         {"UF"}},
        {"retenção só com o município",
         [](TNFe &n, TNFeXmlWriter &) { n.transp.retTransp.cMunFG = 3550308; },
         "infNFe/transp/retTransp",
         {"vServ", "vBCRet", "pICMSRet", "vICMSRet", "CFOP", "cMunFG"},
         {{"vServ", "0.00"}, {"CFOP", ""}, {"cMunFG", "3550308"}},
         {Alerta("X16", "CFOP", "CFOP", kInvalidoGrupo), Alerta("X16", "CFOP", "CFOP", kVazio)}},
        {"alíquota retida acima do tamanho",
         [](TNFe &n, TNFeXmlWriter &) {
             // CFOP is filled because an empty one raises two alerts of its own, as the case above
             // shows; this leaves only the size alert. The rate is written as 1234.50 in the XML
             // but quoted as 1234,5, with a comma, in the alert.
             n.transp.retTransp.pICMSRet = Currency(1234.5);
             n.transp.retTransp.CFOP = QStringLiteral("5353");
             n.transp.retTransp.cMunFG = 3550308;
         },
         "infNFe/transp/retTransp",
         {"vServ", "vBCRet", "pICMSRet", "vICMSRet", "CFOP", "cMunFG"},
         {{"pICMSRet", "1234.50"}},
         {Alerta("X14", "pICMSRet", "Alíquota da Retenção",
                 "Tamanho maior que o máximo permitido [1234,5]")}},
        {"veículo só com RNTC",
         [](TNFe &n, TNFeXmlWriter &) { n.transp.veicTransp.RNTC = QStringLiteral("123"); },
         "infNFe/transp/veicTransp",
         {"placa", "RNTC"},
         {{"placa", ""}},
         {Alerta("X19", "placa", "Placa do Veículo", kVazio)}},
        {"seis reboques",
         [](TNFe &n, TNFeXmlWriter &) {
             // One more than the five allowed. The limit only raises an alert: all six trailers
             // are still written, with plates ABC1D20 to ABC1D25.
             for (int k = 0; k < 6; ++k)
                 n.transp.reboque.New()->placa = QStringLiteral("ABC1D2%1").arg(k);
         },
         "infNFe/transp/reboque",
         {"placa"},
         {},
         {Alerta("X22", "reboque", "Reboque", Ocorrencias(5))},
         6},
        {"volume vazio e volume com peso e lacres",
         [](TNFe &n, TNFeXmlWriter &) {
             // An empty volume is still written, with qVol at 0. The child list describes this
             // first volume only; of the second the table checks nothing but that it counts.
             n.transp.vol.New();
             TVolCollectionItem *v = n.transp.vol.New();
             v->pesoL = Currency(1.5);
             v->pesoB = Currency(2);
             v->lacres.New()->nLacre = QStringLiteral("L1");
             v->lacres.New()->nLacre = QStringLiteral("L2");
         },
         "infNFe/transp/vol",
         {"qVol"},
         {{"qVol", "0"}},
         {},
         2},
    });
    // Covers the second volume, which the table cannot reach because its helpers look at the first
    // occurrence.
    TNFe nfe;
    PrepararNFeRegimeNormal(nfe);
    nfe.transp.vol.New();
    TVolCollectionItem *v = nfe.transp.vol.New();
    v->pesoL = Currency(1.5);
    v->lacres.New()->nLacre = QStringLiteral("L1");
    const QString xml = Escrever(nfe).xml;
    // The markup is compared as text to fix the order of the two volumes and of the fields in
    // them. It also shows the weight with three decimals, 1.500, and the seals wrapped in lacres.
    EXPECT_TRUE(xml.contains(QStringLiteral("<vol><qVol>0</qVol></vol><vol><qVol>0</qVol><pesoL>"
                                            "1.500</pesoL><lacres><nLacre>L1</nLacre></lacres>"
                                            "</vol>")))
        << qPrintable(SubarvoreDe(xml, QStringLiteral("infNFe/transp")));
}

// Additional information and closing groups
// --------------------------------------------------------

TEST(NFeXmlWriterFechamento, AdditionalInformationAndClosingGroups)
{
    // xCampo is not among the element children expected, so the cases see xTexto alone and detect
    // a bad xCampo through its alert. Capturing by value copies the string, which matters because
    // the argument may be a temporary that is gone when the case runs.
    auto obsCont = [](const QString &campo) {
        return [=](TNFe &n, TNFeXmlWriter &) {
            TobsContCollectionItem *o = n.infAdic.obsCont.New();
            o->xCampo = campo;
            o->xTexto = QStringLiteral("TEXTO");
        };
    };
    // Long enough to raise the size alert. The alert expected for it ends without the value in
    // brackets, unlike the size alerts of the other groups.
    const QString campo21(21, u'C');
    // Adds one supply entry per day, numbered from 1. With 31 entries the note is accepted; with
    // 32 all are written and the only alert is the one about the number of entries, none about the
    // day 32 itself.
    auto forDia = [](int dias) {
        return [=](TNFe &n, TNFeXmlWriter &) {
            n.cana.safra = QStringLiteral("2024");
            for (int d = 1; d <= dias; ++d) {
                TForDiaCollectionItem *f = n.cana.forDia.New();
                f->dia = d;
                f->qtde = Currency(1.5);
            }
        };
    };
    // The data come from two places: the contact goes into the note, the identifier and the
    // security code into the writer. The pair idCSRT and hashCSRT is written only when the
    // identifier is nonzero and the code is not empty; if either is lacking, the group closes
    // after fone without an alert. Identifier 1 is written as "01".
    auto respTec = [](int id, const char *csrt) {
        return [=](TNFe &n, TNFeXmlWriter &w) {
            n.infRespTec.CNPJ = QStringLiteral("11222333000181");
            n.infRespTec.xContato = QStringLiteral("CONTATO");
            n.infRespTec.email = QStringLiteral("fiscal@example.com");
            n.infRespTec.fone = QStringLiteral("1133334444");
            w.IdCSRT = id;
            w.CSRT = QString::fromLatin1(csrt);
        };
    };
    ConferirGrupos({
        {"infAdic vazio", [](TNFe &n, TNFeXmlWriter &) { n.infAdic.infCpl = QStringLiteral("  "); },
         "infNFe/infAdic", kGrupoAusente},
        {"infAdic só com um processo, sem tipo de ato",
         [](TNFe &n, TNFeXmlWriter &) {
             // The free text is emptied so that procRef is the only child left. No act type is
             // set, and that raises no alert.
             n.infAdic.infCpl.clear();
             TprocRefCollectionItem *p = n.infAdic.procRef.New();
             p->nProc = QStringLiteral("123");
             p->indProc = TindProc::indProc9;
         },
         "infNFe/infAdic",
         {"procRef"},
         {{"procRef/indProc", "9"}}},
        {"obsCont com xCampo vazio",
         obsCont(QString()),
         "infNFe/infAdic/obsCont",
         {"xTexto"},
         {},
         {Alerta("Z05", "xCampo", "Identificação do Campo", kVazio)}},
        {"obsCont com xCampo de 21 caracteres",
         obsCont(campo21),
         "infNFe/infAdic/obsCont",
         {"xTexto"},
         {},
         {Alerta("Z05", "xCampo", "Identificação do Campo",
                 "Tamanho maior que o máximo permitido")}},
        {"onze obsFisco",
         [](TNFe &n, TNFeXmlWriter &) {
             // One over the limit of ten. As with the other repeated groups, the surplus entry is
             // written and reported.
             for (int k = 0; k < 11; ++k) {
                 TobsFiscoCollectionItem *o = n.infAdic.obsFisco.New();
                 o->xCampo = QStringLiteral("CAMPO");
                 o->xTexto = QStringLiteral("TEXTO");
             }
         },
         "infNFe/infAdic/obsFisco",
         {"xTexto"},
         {},
         {Alerta("Z07", "obsFisco", "Observações de interesse do Fisco", Ocorrencias(10))},
         11},
        {"exporta da 4.00 só com o local de despacho",
         [](TNFe &n, TNFeXmlWriter &) { n.exporta.xLocDespacho = QStringLiteral("RECINTO"); },
         "infNFe/exporta", kGrupoAusente},
        {"exporta da 4.00 só com o local de exportação",
         [](TNFe &n, TNFeXmlWriter &) { n.exporta.xLocExporta = QStringLiteral("PORTO"); },
         "infNFe/exporta",
         {"UFSaidaPais", "xLocExporta"},
         {{"UFSaidaPais", ""}},
         {Alerta("ZA02", "UFSaidaPais", "Sigla da UF onde ocorrerá o embarque dos produtos",
                 kVazio),
          Alerta("ZA02", "UFSaidaPais", "Sigla da UF onde ocorrerá o embarque dos produtos",
                 kInvalidoGrupo)}},
        {"exporta da 2.00",
         [](TNFe &n, TNFeXmlWriter &) {
             // Version 2.00 uses its own pair of fields. xLocDespacho is filled as well, to show
             // that it is not carried into the old layout.
             Versao(n, 2.00);
             n.exporta.UFEmbarq = QStringLiteral("SP");
             n.exporta.xLocEmbarq = QStringLiteral("PORTO");
             n.exporta.xLocDespacho = QStringLiteral("RECINTO");
         },
         "infNFe/exporta",
         {"UFEmbarq", "xLocEmbarq"}},
        {"compra",
         [](TNFe &n, TNFeXmlWriter &) { n.compra.xPed = QStringLiteral("PED-1"); },
         "infNFe/compra",
         {"xPed"}},
        {"cana só com a safra",
         [](TNFe &n, TNFeXmlWriter &) { n.cana.safra = QStringLiteral("2024/2025"); },
         "infNFe/cana",
         {"safra", "qTotMes", "qTotAnt", "qTotGer", "vFor", "vTotDed", "vLiqFor"},
         {{"qTotMes", "0.0000000000"}, {"vFor", "0.00"}}},
        {"31 dias de fornecimento",
         forDia(31),
         "infNFe/cana/forDia",
         {"qtde"},
         {{"qtde", "1.5000000000"}},
         {},
         31},
        {"32 dias de fornecimento",
         forDia(32),
         "infNFe/cana/forDia",
         {"qtde"},
         {},
         {Alerta("ZC04", "forDia", "Grupo de Fornecimento diário de cana", Ocorrencias(31))},
         32},
        {"responsável técnico sem CNPJ",
         [](TNFe &n, TNFeXmlWriter &) { n.infRespTec.xContato = QStringLiteral("CONTATO"); },
         "infNFe/infRespTec", kGrupoAusente},
        {"responsável técnico na 3.10",
         [=](TNFe &n, TNFeXmlWriter &w) {
             // The builder returns a function, called here directly with the case's own note and
             // writer. The group is complete before the version changes, so the version is the
             // only reason for its absence.
             respTec(1, "CSRT")(n, w);
             Versao(n, 3.10);
         },
         "infNFe/infRespTec", kGrupoAusente},
        {"responsável técnico sem código de segurança",
         respTec(1, ""),
         "infNFe/infRespTec",
         {"CNPJ", "xContato", "email", "fone"}},
        {"responsável técnico com identificador 0",
         respTec(0, "CSRT"),
         "infNFe/infRespTec",
         {"CNPJ", "xContato", "email", "fone"}},
        {"responsável técnico com código de segurança",
         respTec(1, "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"),
         "infNFe/infRespTec",
         {"CNPJ", "xContato", "email", "fone", "idCSRT", "hashCSRT"},
         {{"idCSRT", "01"}}},
        {"compra governamental sem tipo de operação",
         [](TNFe &n, TNFeXmlWriter &) {
             // Two of the fields are filled, but without the operation type the whole group is
             // left out and nothing is reported.
             n.ide.gCompraGov.tpEnteGov = TtpEnteGov::tpEnteGov2;
             n.ide.gCompraGov.pRedutor = 10;
         },
         "infNFe/ide/gCompraGov", kGrupoAusente},
        {"compra governamental sem chaves",
         [](TNFe &n, TNFeXmlWriter &) {
             // The same data plus the operation type, which is enough to open the group. The
             // reduction is written with four decimals, 10.0000, and the missing references raise
             // no alert.
             n.ide.gCompraGov.tpEnteGov = TtpEnteGov::tpEnteGov2;
             n.ide.gCompraGov.pRedutor = 10;
             n.ide.gCompraGov.tpOperGov = TtpOperGov::tpOperGov1;
         },
         "infNFe/ide/gCompraGov",
         {"tpEnteGov", "pRedutor", "tpOperGov"},
         {{"tpEnteGov", "2"}, {"pRedutor", "10.0000"}, {"tpOperGov", "1"}}},
    });

    // The hash is of the configured code with the note's key: 28 characters, one per key.
    const QString csrt = QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
    // Keeps the hash of each pass so that the two can be compared after the loop.
    QStringList hashes;
    for (int numero : {1, 2}) {
        TNFe nfe;
        PrepararNFeRegimeNormal(nfe);
        // The note number is the only difference between the two passes and is what changes the
        // access key.
        nfe.ide.nNF = numero;
        // The writer is used directly instead of through Escrever, because the identifier and code
        // are set on it before writing and its key is read afterwards.
        TNFeXmlWriter w(nfe);
        respTec(1, "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO")(nfe, w);
        w.GerarXml();
        const QString hash =
            TextoDe(w.Document().SaveToString(), QStringLiteral("infNFe/infRespTec/hashCSRT"));
        // The expected value is computed from the key the writer holds after GerarXml, so this
        // line must stay below that call.
        EXPECT_EQ(hash, ObterHashCSRT(csrt, w.ChaveNFe));
        EXPECT_EQ(hash.size(), 28);
        hashes << hash;
    }
    // The comparison with ObterHashCSRT would still hold if that function ignored the key. This
    // check closes that gap: the code is the same in both passes, so different hashes must come
    // from the key.
    EXPECT_NE(hashes[0], hashes[1]);
    // A forDia carries its day.
    TNFe nfe;
    PrepararNFeRegimeNormal(nfe);
    TForDiaCollectionItem *f = nfe.cana.forDia.New();
    // Looked up in the raw text because the day is an attribute, while the child lists of the
    // table name elements only.
    f->dia = 5;
    EXPECT_TRUE(Escrever(nfe).xml.contains(QStringLiteral("<forDia dia=\"5\">")));
}

// The protocol of nfeProc -----------------------------------------------------------------------

TEST(NFeXmlWriterFechamento, AuthorisationProtocol)
{
    // Fills the protocol of an authorised note. Versao is skipped for 4.0, since it would also
    // empty the barcodes that the reference note carries in that version.
    auto autorizada = [](TNFe &n, double versao) {
        if (versao < 4.0)
            Versao(n, versao);
        n.procNFe.tpAmb = TFisTipoAmbiente::taHomologacao;
        n.procNFe.dhRecbto = QDateTime(QDate(2024, 12, 10), QTime(10, 5, 30));
        n.procNFe.nProt = QStringLiteral("135240000000001");
        n.procNFe.cStat = 100;
        // The authority's text is kept as text: escaped, never turned into markup.
        n.procNFe.xMotivo = QStringLiteral("Autorizado & <conferido> <![CDATA[x]]>");
    };
    {
        // Without protocol data the root holds infNFe directly. With it, as checked below, the
        // root has NFe and protNFe side by side, so paths beginning with "infNFe" fit only a note
        // without protocol.
        TNFe nfe;
        PrepararNFeRegimeNormal(nfe);
        EXPECT_EQ(FilhosDe(Escrever(nfe).xml, QString()), QStringList({"infNFe"}));
    }
    for (const double versao : {4.0, 3.10, 2.0}) {
        SCOPED_TRACE(versao);
        TNFe nfe;
        PrepararNFeRegimeNormal(nfe);
        autorizada(nfe, versao);
        const TEscrita e = Escrever(nfe);
        EXPECT_EQ(FilhosDe(e.xml, QString()), QStringList({"NFe", "protNFe"}));
        // verAplic, chNFe and digVal are expected although the builder above fills none of them in
        // procNFe: the layout of the group does not shrink when they are not supplied.
        EXPECT_EQ(FilhosDe(e.xml, QStringLiteral("protNFe/infProt")),
                  QStringList({"tpAmb", "verAplic", "chNFe", "dhRecbto", "nProt", "digVal", "cStat",
                               "xMotivo"}));
        // Read back through the parser, the text must equal the original. The next check looks at
        // the raw output, since a parsed value alone would not show how it had been escaped.
        EXPECT_EQ(TextoDe(e.xml, QStringLiteral("protNFe/infProt/xMotivo")),
                  QStringLiteral("Autorizado & <conferido> <![CDATA[x]]>"));
        EXPECT_TRUE(e.xml.contains(
            QStringLiteral("Autorizado &amp; &lt;conferido&gt; &lt;![CDATA[x]]&gt;")));
        // The UTC offset is part of the time from 3.10 on and absent in 2.00. Comparing doubles
        // with >= is exact here because the loop value and the bound come from the same literal
        // 3.10.
        EXPECT_EQ(TextoDe(e.xml, QStringLiteral("protNFe/infProt/dhRecbto")),
                  versao >= 3.10 ? QStringLiteral("2024-12-10T10:05:30-03:00")
                                 : QStringLiteral("2024-12-10T10:05:30"));
    }
}

} // namespace
