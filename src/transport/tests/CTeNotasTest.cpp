/*
 * Checks against a real test database how a CT-e takes its tax data from the operation and client,
 * and how invoices are offered to it, attached and released. It also covers the saving of the CT-e
 * together with its instalments. The fixture seeds fixed clients, groups and operations once for
 * the suite, and each test adds its own invoices and reads the tables back to see what was
 * written. Refusals are compared by their exact message text. The last test starts two stations
 * that compete for one invoice; they run the final test case here, which skips itself in an
 * ordinary run.
 */
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/tests/FormsTestSupport.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/ValoresLidos.h"
#include "transport/cte/DMCTe.h"
#include "transport/cte/FormCTeIncluirNF.h"
#include "transport/cte/NotasCTe.h"
#include "transport/tests/CTeTestSupport.h"

#include <QDate>

namespace {

using teste::Inteiro;
using teste::Texto;

// Clients 7331 (same state as the company) and 7332 (another state); tax groups 7331 (state,
// CST "00"), 7332 (interstate), 7333 (no CST), 7334 (no CFOP); operation 7331 "GC" with both
// groups, 7332 "G" without groups.
class CTeNotasTest : public CTeTeste
{
protected:
    // Rows go in parents first: cities before clients, CFOP before tax groups, groups before
    // operations. "on conflict do nothing" lets the suite run again on a database that already has
    // them, but it also keeps an existing row as it is, so editing a value here has no effect
    // where the old row remains.
    static void SetUpTestSuite()
    {
        CTeTeste::SetUpTestSuite();
        for (const char *sql :
             {"insert into mun (muncod, mundes, munufsigla) values (3550308, 'SAO PAULO', "
              "'SP'), (3509502, 'CAMPINAS', 'SP'), (3106200, 'BELO HORIZONTE', 'MG') on conflict "
              "do nothing",
              "update par set parmuncod = 3550308 where parcod = 5001",
              "insert into par (parcod, pardes) values (7331, 'CLIENTE SP'), (7332, 'CLIENTE "
              "MG') on conflict do nothing",
              "insert into cli (cliparcod, climuncodent) values (7331, 3509502), (7332, 3106200) "
              "on conflict do nothing",
              "insert into cfop (cfopcod, cfopdes) values (6353, 'TRANSPORTE FORA') on conflict "
              "do nothing",
              "insert into gt (gtcod, gtdes, gtcst, gtcfopcod, gtaliqicms, gtpercredbc) values "
              "(7331, 'FRETE SP', '00', 5353, 12, 0), (7332, 'FRETE FORA', '20', 6353, 7, 80), "
              "(7333, 'SEM CST', '', 5353, 12, 0), (7334, 'SEM CFOP', '00', null, 12, 0) on "
              "conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfgtcode, "
              "opnfgtcodi) values (7331, 'VENDA NFE', 'S', 'VE', 'GC', 7331, 7332), (7332, "
              "'VENDA GERENCIAL', 'S', 'VE', 'G', null, null) on conflict do nothing"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // An own outgoing invoice of the company to `cliente`, issued on 2026-03-10; authorised
    // when `protocolo` is given.
    static int Nota(int numero, int operacao, int cliente, const QString &protocolo = QString())
    {
        // Returns the new nfcod. The value is derived from the number, so 73101 is worth 7310.10.
        // A missing protocol is stored as NULL, not as an empty string.
        return Inteiro(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                                      "nfmodelo, nfopnfcod, nftipoemissao, nfsta, nfdtemi, nfvl, "
                                      "nfs_ws_retorno_infprot_nprot) values (5001, :0, :1, 'C', "
                                      "'55', :2, 'P', 'FT', '2026-03-10 15:30', :3, :4) "
                                      "returning nfcod"),
                       VarArrayOf({Variant(cliente), Variant(numero), Variant(operacao),
                                   Variant(numero / 10.0),
                                   protocolo.isEmpty() ? Variant::Null() : Variant(protocolo)}));
    }

    // Runs the selection's SQL with its own parameters and joins number and flag, giving "73105S"
    // for an invoice already listed and "73101N" for another. The rows keep the query's order, so
    // comparing lists also checks the sorting.
    static QStringList Oferecidas(const TFiltroNotasCTe &f)
    {
        const TSelecaoNotasCTe s = SelecaoNotasCTe(f);
        auto q = AbreConsultaSQL(s.Sql, Variant(s.Parametros));
        QStringList r;
        for (; !q->Eof(); q->Next())
            r << q->FieldByName(QStringLiteral("nfnum")).AsString() +
                     q->FieldByName(QStringLiteral("jaSelecionada")).AsString();
        return r;
    }

    // An empty result means that nothing was thrown, so comparing with QString() asserts success.
    // Only Exception is caught; a different type escapes and fails the test.
    static QString Erro(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }
};

// The group follows the client's delivery state; a missing group, CST or CFOP is refused with
// its text, while CST "00" is a CST.
TEST_F(CTeNotasTest, TaxGroupByStateAndItsRefusals)
{
    // Client 7331 has its delivery city in SP, like the company, so the operation's opnfgtcode
    // group applies. The CST "00" arrives as the number 0, which must not be mistaken for a
    // missing CST.
    TTributacaoCTe t = TributacaoCTe(7331, 7331);
    EXPECT_EQ(QStringList({t.Grupo, QString::number(t.CST), QString::number(t.CFOP),
                           QString::number(t.AliqICMS), QString::number(t.PercRedBC)}),
              QStringList({QStringLiteral("FRETE SP"), QStringLiteral("0"), QStringLiteral("5353"),
                           QStringLiteral("12"), QStringLiteral("0")}));
    // Client 7332 is delivered in MG, so opnfgtcodi applies. The expected text is group, CST 20
    // and CFOP 6353 run together.
    t = TributacaoCTe(7331, 7332);
    EXPECT_EQ(t.Grupo + QString::number(t.CST) + QString::number(t.CFOP),
              QStringLiteral("FRETE FORA206353"));

    EXPECT_EQ(Erro([] { TributacaoCTe(7332, 7331); }),
              QStringLiteral("Essa Operação não possui Grupo de Tributação Estadual configurado."));
    EXPECT_EQ(
        Erro([] { TributacaoCTe(7332, 7332); }),
        QStringLiteral("Essa Operação não possui Grupo de Tributação InterEstadual configurado."));
    // Operation 7332 borrows the two incomplete groups, one on each side, so the client alone
    // decides whether the missing CST or the missing CFOP is reached.
    ExecutaSQL(QStringLiteral("update opnf set opnfgtcode = 7333, opnfgtcodi = 7334 where "
                              "opnfcod = 7332"));
    EXPECT_EQ(Erro([] { TributacaoCTe(7332, 7331); }),
              QStringLiteral("O Grupo de Tributação SEM CST não possui CST."));
    EXPECT_EQ(Erro([] { TributacaoCTe(7332, 7332); }),
              QStringLiteral("O Grupo de Tributação SEM CFOP não possui CFOP."));
    // The operation is shared by the whole suite and must go back to having no groups. The checks
    // above are EXPECT and not ASSERT, so this still runs after a wrong message.
    ExecutaSQL(QStringLiteral("update opnf set opnfgtcode = null, opnfgtcodi = null where "
                              "opnfcod = 7332"));

    // On the CT-e's row: the interstate group's 7 % over 80 % of 1000.00.
    TDMCTe dm;
    // The row is only appended in memory and never saved, so this part leaves no CT-e behind.
    dm.Abrir(0);
    dm.QCTe->Append();
    dm.QCTe->FieldByName(QStringLiteral("cteopnfcod")).SetAsInteger(7331);
    dm.QCTe->FieldByName(QStringLiteral("ctedestparcod")).SetAsInteger(7332);
    dm.QCTe->FieldByName(QStringLiteral("ctevl")).SetAsFloat(1000);
    AplicaTributacaoCTe(*dm.QCTe);
    AplicaICMSCTe(*dm.QCTe);
    QStringList valores;
    for (const char *c : {"ctecstcod", "ctecfopcod", "ctebcicms", "ctevlicms"})
        valores << dm.QCTe->FieldByName(QString::fromLatin1(c)).AsString();
    // The reduction percentage is the part of the base that stays taxed: 1000 x 80 % = 800, and 7
    // % of that is 56. The base field still holds the full 1000.
    EXPECT_EQ(valores.join(u' '), QStringLiteral("20 6353 1000 56"));
}

// A reduction of 0 means no reduction, not an empty base: 1000 at 12 % gives 120. With 80 the tax
// falls on 800 and gives 96, while Base stays 1000. For 100.05 the raw tax is 12.006, which must
// come back rounded to 12.01.
TEST(CTeICMS, BaseReductionAndCents)
{
    struct Caso
    {
        // Three inputs followed by the two expected results. The cases below are filled by
        // position, so this order must not change.
        double valor, reducao, aliq, base, icms;
    };
    for (const Caso &c : {Caso{1000, 0, 12, 1000, 120}, Caso{1000, 80, 12, 1000, 96},
                          Caso{100.05, 0, 12, 100.05, 12.01}, Caso{0, 0, 12, 0, 0}}) {
        const TICMSCTe r = CalculaICMSCTe(c.valor, c.reducao, c.aliq);
        EXPECT_DOUBLE_EQ(r.Base, c.base) << c.valor;
        EXPECT_DOUBLE_EQ(r.Valor, c.icms) << c.valor << " " << c.reducao;
    }
}

// Instalments must add up to the service value as both are shown, in cents.
TEST(CTeParcelas, SumAgainstTheServiceValue)
{
    // The sum is 1000.004, which shows as 1000.00 and is accepted. One whole cent less, as in the
    // next call, is refused.
    EXPECT_NO_THROW(ConfereParcelasCTe(1000, 600 + 400.004));
    try {
        ConfereParcelasCTe(1000, 999.99);
        // Reached only if nothing was thrown; without it a check that accepts everything would
        // pass unnoticed.
        ADD_FAILURE() << "aceitou parcelas que não somam o valor";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("O valor do Conhecimento difere do somatório das "
                                              "parcelas lançadas nas condições de pagamento\r\n"
                                              "Valor do Conhecimento: 1.000,00\r\nValor das "
                                              "Parcelas: 999,99"));
    }
}

// "G" operations offer their invoices authorised or not; others only authorised NF-e of "GC"/"C"
// operations without voiding; an invoice of another live CT-e is never offered, one of a
// cancelled CT-e is; the listed ones are flagged; dates and numbers filter.
TEST_F(CTeNotasTest, PickerOffersOnlyFreeInvoicesOfTheOperationKind)
{
    // Three CT-es for the three kinds of link: one live and foreign, one cancelled through ctesta
    // 'EX', and the one being edited. Apart from 73101, each invoice below differs from the plain
    // offered case in one respect, so a wrong list points to the condition that failed.
    const int outro = NovoCTe(QDate(2026, 3, 10));
    const int cancelado = NovoCTe(QDate(2026, 3, 10));
    ExecutaSQL(QStringLiteral("update cte set ctesta = 'EX' where ctecod = :0"),
               Variant(cancelado));
    const int editado = NovoCTe(QDate(2026, 3, 10));
    Nota(73101, 7331, 7331, QStringLiteral("135260000000001"));
    Nota(73102, 7331, 7331); // not authorised
    const int daOutro = Nota(73103, 7331, 7331, QStringLiteral("135260000000003"));
    const int doCancelado = Nota(73104, 7331, 7331, QStringLiteral("135260000000004"));
    const int proprio = Nota(73105, 7331, 7331, QStringLiteral("135260000000005"));
    const int inutilizada = Nota(73106, 7331, 7331, QStringLiteral("135260000000006"));
    Nota(73107, 7331, 7332, QStringLiteral("135260000000007")); // another client
    Nota(73108, 7332, 7331);                                    // "G" operation
    ExecutaSQL(QStringLiteral("update nf set nfctecod = :0 where nfcod = :1"),
               VarArrayOf({Variant(outro), Variant(daOutro)}));
    ExecutaSQL(QStringLiteral("update nf set nfctecod = :0 where nfcod = :1"),
               VarArrayOf({Variant(cancelado), Variant(doCancelado)}));
    ExecutaSQL(QStringLiteral("update nf set nfctecod = :0 where nfcod = :1"),
               VarArrayOf({Variant(editado), Variant(proprio)}));
    ExecutaSQL(QStringLiteral("update nfe set nfe_infinut_nprot = '1' where nfenfcod = :0"),
               Variant(inutilizada));

    TFiltroNotasCTe f;
    // The edited CT-e must be named in the filter, as its own invoices are linked to a live CT-e
    // too and would otherwise count as taken.
    f.CTe = editado;
    f.Cliente = 7331;
    f.StatusOperacao = QStringLiteral("GC");
    f.Anexadas = {proprio};
    // The invoices carry the time 15:30, so equal start and end dates must cover the whole day. An
    // upper limit of midnight on the 10th would drop them all.
    f.De = QDate(2026, 3, 10);
    f.Ate = QDate(2026, 3, 10);
    // No number limits are set yet, so another authorised, free invoice of client 7331 from the
    // same day left in the database would break this list.
    EXPECT_EQ(Oferecidas(f), QStringList({QStringLiteral("73101N"), QStringLiteral("73104N"),
                                          QStringLiteral("73105S")}));
    // Both ends are inclusive. Of 73102 to 73104 the first has no protocol and the second belongs
    // to another CT-e, which leaves 73104.
    f.NumeroDe = 73102;
    f.NumeroAte = 73104;
    EXPECT_EQ(Oferecidas(f), QStringList({QStringLiteral("73104N")}));
    f.De = f.Ate = QDate(2026, 3, 11);
    EXPECT_TRUE(Oferecidas(f).isEmpty());
    // The dates still say 11 March, when nothing was issued, so a result here proves that the flag
    // switches them off. Number limits of 0 likewise mean no limit.
    f.QualquerData = true;
    f.StatusOperacao = QStringLiteral("G");
    f.NumeroDe = f.NumeroAte = 0;
    EXPECT_EQ(Oferecidas(f), QStringList({QStringLiteral("73108N")}));
    ExecutaSQL(QStringLiteral("insert into car (carcod, carempparcod) values (7331, 5001) on "
                              "conflict do nothing"));
    // Puts 73108 on load 7331, so the same filter finds it under that load and finds nothing under
    // 7332.
    ExecutaSQL(QStringLiteral("update nf set nfcarcod = 7331 where nfnum = 73108 and "
                              "nfempparcod = 5001"));
    f.Carregamento = QStringLiteral("7331");
    EXPECT_EQ(Oferecidas(f), QStringList({QStringLiteral("73108N")}));
    f.Carregamento = QStringLiteral("7332");
    EXPECT_TRUE(Oferecidas(f).isEmpty());
    // The load is free text, and text that is not a valid load raises an exception while the
    // selection is being built, before a query is opened.
    f.Carregamento = QStringLiteral("1; delete from nf");
    EXPECT_EQ(Erro([&f] { SelecaoNotasCTe(f); }),
              QStringLiteral("Carregamento inválido: 1; delete from nf"));
}

// The save's attachment: the CT-e's other invoices freed (NULL), the listed ones attached; an
// invoice attached meanwhile to another live CT-e refuses the whole list; a CT-e numbered or
// authorised elsewhere cannot be saved.
TEST_F(CTeNotasTest, SaveAttachesFreesAndRefusesInvoicesOfAnotherCTe)
{
    const int cte = NovoCTe(QDate(2026, 3, 10));
    const int outro = NovoCTe(QDate(2026, 3, 10));
    const int a = Nota(73201, 7331, 7331, QStringLiteral("1"));
    const int b = Nota(73202, 7331, 7331, QStringLiteral("2"));
    const int c = Nota(73203, 7331, 7331, QStringLiteral("3"));
    // Gives the state of all three invoices as one string, such as "73201:este 73202:-
    // 73203:outro". A dash stands for NULL, and also for a link to a CT-e other than these two.
    auto vinculos = [&] {
        return Texto(QStringLiteral("select string_agg(nfnum || ':' || coalesce(case nfctecod "
                                    "when :0 then 'este' when :1 then 'outro' end, '-'), ' ' "
                                    "order by nfnum) from nf where nfnum between 73201 and "
                                    "73203"),
                     VarArrayOf({Variant(cte), Variant(outro)}));
    };
    // Follows the order a save needs: open the transaction, lock the CT-e, attach, confirm. On a
    // refusal the scope is left before Confirmar, so nothing done inside it remains, and Erro
    // returns the message once the scope has ended.
    auto grava = [&](const QList<int> &notas) {
        return Erro([&] {
            TEscopoTransacao t;
            TravaCTeParaGravar(cte);
            VinculaNotasCTe(cte, notas);
            t.Confirmar();
        });
    };
    EXPECT_EQ(grava({b, a}), QString());
    EXPECT_EQ(vinculos(), QStringLiteral("73201:este 73202:este 73203:-"));
    // The list is the complete wanted set, not an addition: leaving out 73201 frees it.
    EXPECT_EQ(grava({b}), QString());
    EXPECT_EQ(vinculos(), QStringLiteral("73201:- 73202:este 73203:-"));

    ExecutaSQL(QStringLiteral("update nf set nfctecod = :0 where nfcod = :1"),
               VarArrayOf({Variant(outro), Variant(c)}));
    // Invoice 73201 is free and could be attached, yet 73203 blocks the whole list. The links
    // checked next show that 73201 was not taken and 73202 not released.
    EXPECT_EQ(grava({a, c}), QStringLiteral("Nota(s) já vinculada(s) a outro CT-e: 73203"));
    EXPECT_EQ(vinculos(), QStringLiteral("73201:- 73202:este 73203:outro"));
    // Cancelling the other CT-e ends its claim, so the same list now goes through and 73203
    // changes owner.
    ExecutaSQL(QStringLiteral("update cte set ctesta = 'EX' where ctecod = :0"), Variant(outro));
    EXPECT_EQ(grava({a, c}), QString());
    EXPECT_EQ(vinculos(), QStringLiteral("73201:este 73202:- 73203:este"));

    ExecutaSQL(QStringLiteral("insert into ctexml (ctexmlctecod, ctexml_infprot_nprot) values "
                              "(:0, '135')"),
               Variant(cte));
    EXPECT_EQ(grava({b}), QStringLiteral("Este CT-e não pode mais ser alterado."));
    // Clears the protocol so that the next refusal can come only from the status 'FT'.
    ExecutaSQL(QStringLiteral("update ctexml set ctexml_infprot_nprot = '' where ctexmlctecod = "
                              ":0"),
               Variant(cte));
    ExecutaSQL(QStringLiteral("update cte set ctesta = 'FT' where ctecod = :0"), Variant(cte));
    EXPECT_EQ(grava({b}), QStringLiteral("Este CT-e não pode mais ser alterado."));
    // Neither refusal touched the links of the last successful save.
    EXPECT_EQ(vinculos(), QStringLiteral("73201:este 73202:- 73203:este"));
}

// The picker: the client shown, the free invoices listed at once with the CT-e's own flagged,
// a row marked by double click stays marked when "&Incluir" confirms.
TEST_F(CTeNotasTest, PickerDialogListsMarksAndConfirms)
{
    const int cte = NovoCTe(QDate(2026, 3, 10));
    const int propria = Nota(73401, 7331, 7331, QStringLiteral("1"));
    Nota(73402, 7331, 7331, QStringLiteral("2"));
    ExecutaSQL(QStringLiteral("update nf set nfctecod = :0 where nfcod = :1"),
               VarArrayOf({Variant(cte), Variant(propria)}));
    TFormCTeIncluirNF tela;
    tela.Definir(cte, QStringLiteral("GC"), {propria}, 7331);
    // The filters are set before the dialog is shown because it lists on opening. The number range
    // keeps invoices outside this test off the grid.
    tela.CheckQualquerData->SetChecked(true);
    tela.EditNumIni->SetText(QStringLiteral("73401"));
    tela.EditNumFim->SetText(QStringLiteral("73402"));
    MostraAtivo(tela);
    EXPECT_EQ(tela.EditCliDes->Text(), QStringLiteral("CLIENTE SP"));
    QStringList linhas;
    for (tela.QNotas->First(); !tela.QNotas->Eof(); tela.QNotas->Next())
        linhas << tela.QNotas->FieldByName(QStringLiteral("nfnum")).AsString() +
                      tela.QNotas->FieldByName(QStringLiteral("jaselecionada")).AsString();
    EXPECT_EQ(linhas, QStringList({QStringLiteral("73401S"), QStringLiteral("73402N")}));
    // The double click acts on the current row, so the cursor is first moved to 73402, the one not
    // yet attached.
    tela.QNotas->Last();
    tela.DBGridNotas->OnDblClick(tela.DBGridNotas);
    // Pending layout requests are handled now, so the image shows the controls in their final
    // places.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    SalvaImagem(tela, QStringLiteral("FormCTeIncluirNF.png"));
    tela.BtnIncluir->Click();
    EXPECT_TRUE(tela.Confirmado());
    QStringList marcadas;
    for (tela.QNotas->First(); !tela.QNotas->Eof(); tela.QNotas->Next())
        if (tela.QNotas->FieldByName(QStringLiteral("check")).AsString() == QLatin1String("X"))
            marcadas << tela.QNotas->FieldByName(QStringLiteral("nfnum")).AsString();
    // The mark and the flag are separate fields: 73401 is flagged as already selected but has no
    // "X", so only 73402 counts as marked.
    EXPECT_EQ(marcadas, QStringList{QStringLiteral("73402")});
}

// A new CT-e saved whole: its row, its instalment with its code, its XML record and its
// invoices; a save refused by an invoice of another CT-e writes nothing at all.
TEST_F(CTeNotasTest, SaveWritesTheCTeItsInstalmentsXmlAndInvoicesOrNothing)
{
    PreparaNumeracao();
    const int outro = NovoCTe(QDate(2026, 3, 10));
    const int a = Nota(73501, 7331, 7331, QStringLiteral("1"));
    const int b = Nota(73502, 7331, 7331, QStringLiteral("2"));
    // Fills a new CT-e with one instalment equal to its value and returns its code. The code is
    // readable right after Post, although nothing is in the database until GravaCTe runs. The due
    // date is counted from today, so it stays in the future whenever the test runs.
    auto novo = [](TDMCTe &dm) {
        dm.Abrir(0);
        dm.QCTe->Append();
        for (const auto &[campo, valor] :
             QList<QPair<QString, Variant>>{{QStringLiteral("cteempparcod"), Variant(5001)},
                                            {QStringLiteral("cteopnfcod"), Variant(7331)},
                                            {QStringLiteral("ctecstcod"), Variant(0)},
                                            {QStringLiteral("ctecfopcod"), Variant(5353)},
                                            {QStringLiteral("ctedestparcod"), Variant(7331)},
                                            {QStringLiteral("cterespseguro"), Variant(0)},
                                            {QStringLiteral("ctevl"), Variant(100.0)}})
            dm.QCTe->FieldByName(campo).SetValue(valor);
        dm.QCTe->Post();
        dm.QCTePlpg->Append();
        dm.QCTePlpg->FieldByName(QStringLiteral("cteplpgparc")).SetAsInteger(1);
        dm.QCTePlpg->FieldByName(QStringLiteral("cteplpgtccod")).SetAsInteger(7301);
        dm.QCTePlpg->FieldByName(QStringLiteral("cteplpgv")).SetAsFloat(100);
        dm.QCTePlpg->FieldByName(QStringLiteral("cteplpgdtvenc"))
            .SetAsDateTime(QDateTime(QDate::currentDate().addDays(30), QTime()));
        dm.QCTePlpg->Post();
        return dm.QCTe->FieldByName(QStringLiteral("ctecod")).AsInteger();
    };
    // Counts rows as CT-e/instalments/XML/invoices. The single parameter serves all four
    // subqueries, and "1/1/1/2" is a complete save with two invoices.
    auto gravado = [](int cte) {
        return Texto(QStringLiteral("select (select count(*) from cte where ctecod = :0) || '/' "
                                    "|| (select count(*) from cteplpg where cteplpgctecod = :0) "
                                    "|| '/' || (select count(*) from ctexml where ctexmlctecod = "
                                    ":0) || '/' || (select count(*) from nf where nfctecod = :0)"),
                     Variant(cte));
    };

    ExecutaSQL(QStringLiteral("update nf set nfctecod = :0 where nfcod = :1"),
               VarArrayOf({Variant(outro), Variant(b)}));
    TDMCTe recusado;
    const int cteRecusado = novo(recusado);
    EXPECT_EQ(Erro([&] {
                  GravaCTe(recusado, {a, b}, true);
              }),
              QStringLiteral("Nota(s) já vinculada(s) a outro CT-e: 73502"));
    // Invoice a was free, yet it is not linked either: the refusal of b undoes the whole save.
    EXPECT_EQ(gravado(cteRecusado), QStringLiteral("0/0/0/0"));
    // The changes stay pending in the data module, so a refused save does not lose what was
    // entered.
    EXPECT_TRUE(recusado.QCTe->UpdatesPending());

    ExecutaSQL(QStringLiteral("update nf set nfctecod = null where nfcod = :0"), Variant(b));
    TDMCTe dm;
    const int cte = novo(dm);
    EXPECT_EQ(Erro([&] { GravaCTe(dm, {a, b}, true); }), QString());
    EXPECT_EQ(gravado(cte), QStringLiteral("1/1/1/2"));
}

// The plan's instalments fill a CT-e without instalments once, for a value above 0.
TEST_F(CTeNotasTest, InstalmentsFromThePlan)
{
    PreparaNumeracao();
    ExecutaSQL(QStringLiteral("insert into plpg (plpgcod, plpgdes, plpgcondicao) values (7331, "
                              "'30/60', '30;60') on conflict do nothing"));
    TDMCTe dm;
    dm.Abrir(0);
    dm.QCTe->Append();
    // A value of 0 generates nothing and leaves the set empty, which the next call needs in order
    // to succeed.
    EXPECT_FALSE(GeraParcelasPlanoCTe(*dm.QCTePlpg, 7331, 7301, 0));
    EXPECT_TRUE(GeraParcelasPlanoCTe(*dm.QCTePlpg, 7331, 7301, 100.01));
    QStringList linhas;
    for (dm.QCTePlpg->First(); !dm.QCTePlpg->Eof(); dm.QCTePlpg->Next())
        linhas << dm.QCTePlpg->FieldByName(QStringLiteral("cteplpgparc")).AsString() + u' ' +
                      dm.QCTePlpg->FieldByName(QStringLiteral("tcdes")).AsString() + u' ' +
                      dm.QCTePlpg->FieldByName(QStringLiteral("cteplpgv")).AsString();
    // The condition '30;60' yields two instalments. 100.01 does not divide evenly in cents, and
    // the odd cent goes to the first: 50.01 + 50.00.
    EXPECT_EQ(linhas, QStringList({QStringLiteral("1 CARTEIRA CTE 50,01"),
                                   QStringLiteral("2 CARTEIRA CTE 50")}));
    // Existing instalments are left alone, so a repeated call cannot double them or overwrite
    // edited ones.
    EXPECT_FALSE(GeraParcelasPlanoCTe(*dm.QCTePlpg, 7331, 7301, 100.01));
    EXPECT_EQ(dm.QCTePlpg->RecordCount(), 2);
}

// Shared by the test that starts the stations and by the station itself; both must use the same
// number to meet at one barrier.
constexpr int BarreiraNotasCTe = 7331;

// Two stations attach one invoice, each to its own CT-e: one saves, the other is refused and
// the invoice stays on the first.
TEST_F(CTeNotasTest, TwoStationsAttachingOneInvoice)
{
    // Each station works over its own connection, so these rows must be committed before the
    // stations start or they would not be seen.
    const int primeiro = NovoCTe(QDate(2026, 3, 10));
    const int segundo = NovoCTe(QDate(2026, 3, 10));
    const int nota = Nota(73301, 7331, 7331, QStringLiteral("1"));
    auto estacao = [nota](int cte) {
        // The same variable names are read back in CTeNotasEstacao.Estacao. Both stations get the
        // same invoice but a different CT-e.
        return QMap<QString, QString>{
            {QStringLiteral("ORVALEK_TESTE_CTE"), QString::number(cte)},
            {QStringLiteral("ORVALEK_TESTE_NOTA"), QString::number(nota)}};
    };
    QStringList resultados =
        estacoes_teste::RodaEstacoes(QStringLiteral("CTeNotasEstacao.Estacao"), BarreiraNotasCTe,
                                     {estacao(primeiro), estacao(segundo)});
    // Either station may win, so the results are sorted. The refusal comes first because an
    // uppercase "N" sorts before a lowercase "g".
    resultados.sort();
    EXPECT_EQ(resultados,
              (QStringList{QStringLiteral("Nota(s) já vinculada(s) a outro CT-e: 73301"),
                           QStringLiteral("gravado")}));
    const int dono =
        Inteiro(QStringLiteral("select nfctecod from nf where nfcod = :0"), Variant(nota));
    // Which CT-e keeps the invoice is left open; it only has to be one of the two.
    EXPECT_TRUE(dono == primeiro || dono == segundo) << dono;
}

} // namespace

// One station of the two-station attachment test, run by it.
TEST(CTeNotasEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    // No station database is given in an ordinary run, so the case skips itself there instead of
    // failing.
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do teste de duas estações, executada por ele";
    // This case does not use the CTeTeste fixture, so it prepares its own connection, transaction
    // control and session. The company and user are set after the session is restarted.
    dbvux().SetConnectionString("dbname=" + banco + " application_name=orvalek_estacao");
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    ReiniciaSessao();
    DefineEmpresaSessao(cte_teste::Empresa);
    Sessao.CodigoUsuario = cte_teste::Usuario;
    const int cte = qEnvironmentVariableIntValue("ORVALEK_TESTE_CTE");
    const int nota = qEnvironmentVariableIntValue("ORVALEK_TESTE_NOTA");
    // Waiting here, after the slow setup and just before the transaction, makes both stations try
    // the attachment at nearly the same time.
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraNotasCTe);
    try {
        TEscopoTransacao t;
        // Each station locks a different CT-e, so this lock does not settle the contest; the
        // conflict has to be found when the invoice is attached.
        TravaCTeParaGravar(cte);
        VinculaNotasCTe(cte, {nota});
        t.Confirmar();
        // Reported only after Confirmar has returned, so "gravado" stands for a confirmed
        // attachment.
        estacoes_teste::InformaResultado(QStringLiteral("gravado"));
    } catch (const Exception &e) {
        // The refusal text itself is the result, which the starting test compares word for word.
        estacoes_teste::InformaResultado(e.Message());
    }
}
