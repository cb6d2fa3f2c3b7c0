// The invoice print dispatcher over a small fixture of the demo company: the selection pieces,
// the destination of each layout code, the series-G rule and the draft, codes without a layout,
// the layout SELECT the layouts receive, and the print state written for them.
#include "core/tests/FormsTestSupport.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/listings/FormL.h"
#include "core/printing/FormImpressoras.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "printing/invoice_layouts/FormImprNF.h"
#include "printing/invoice_layouts/ImprimeNotasFiscais.h"
#include "printing/invoice_layouts/RegistroLayoutsNota.h"
#include "printing/tests/DadosDemoImpressao.h"
#include "sales/FaturamentoPVVarejo.h"
#include "shell/RegistroTelas.h"
#include "testsupport/DemoTestSupport.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Layout codes 2, 5, 6, 7, 17 and 20 on operations of their own; invoices 7001 … 7012.
const char *const DadosNotasFiscais[] = {
    "insert into lay (laycod, laydes) values (2, 'PEDIDO 2'), (5, 'PEDIDO 5'), (6, 'RASCUNHO'), "
    "(7, 'PEDIDO 7'), (17, 'SEM ROTINA'), (20, 'FORMULARIO 20')",
    "insert into el (elempparcod, ellaycod, elserie, elimp) values (1, 2, '1', 'LPT2'), "
    "(1, 5, '1', 'LPT5'), (1, 6, 'g', 'LPT6'), (1, 7, '1', 'LPT7'), (1, 17, '1', 'LPT17'), "
    "(1, 20, '1', '')",
    "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp) values "
    "(9802, 'VENDA 2', 'S', 'VE', 'C', 'A', 'NF'), (9805, 'VENDA 5', 'S', 'VE', 'C', 'A', 'NF'), "
    "(9806, 'VENDA 6', 'S', 'VE', 'C', 'A', 'NF'), (9807, 'VENDA 7', 'S', 'VE', 'C', 'A', 'NF'), "
    "(9817, 'VENDA 17', 'S', 'VE', 'C', 'A', 'NF'), (9820, 'VENDA 20', 'S', 'VE', 'C', 'A', "
    "'NF'), (9822, 'COMPRA 2', 'E', 'CO', 'C', 'A', 'NF')",
    "insert into eol (eolempparcod, eolopnfcod, eollaycod) values (1, 9802, 2), (1, 9805, 5), "
    "(1, 9806, 6), (1, 9807, 7), (1, 9817, 17), (1, 9820, 20), (1, 9822, 2)",
    "insert into car (carcod, carempparcod) values (9901, 1), (9902, 1)",
    "insert into cars (carscarcod, carscarempparcod, carscarsta, carsdhi) values "
    "(9901, 1, 'EF', '2026-12-10')",
    // number, client, operation, status, loading, volumes, volume count
    "insert into nf (nfcod, nfempparcod, nfnum, nfserie, nfparcod, nfopnfcod, nfsta, "
    "nfpvcarcod, nfvol, nfnumvol, nfdtemi) select 97000 + v.num - 7000, 1, v.num, '1', v.cli, "
    "v.op, v.sta, v.car, v.vol, v.nvol, '2026-12-10' from (values "
    "(7001, 30, 9802, 'FT', 9902, 0, null), (7002, 31, 9802, 'FT', null, 4.4, 0), "
    "(7003, 30, 9802, 'FT', 9901, null, 2.6), (7004, 30, 9802, 'FT', 9902, 1, 1), "
    "(7005, 30, 9802, 'EX', 9902, 1, 1), (7006, 30, 9822, 'FT', 9902, 1, 1), "
    "(7007, 30, 9807, 'FT', 9902, 1, 1), (7008, 30, 9805, 'FT', 9902, 1, 1), "
    "(7009, 30, 9806, 'FT', 9902, 1, 1), (7010, 30, 9817, 'FT', 9902, 1, 1), "
    "(7011, 30, 9820, 'FT', 9902, 1, 1), (7012, 30, 9802, 'IM', 9902, 1, 1)) "
    "as v(num, cli, op, sta, car, vol, nvol)",
    // a work copy of a user (negative code) among them
    "insert into nf (nfcod, nfempparcod, nfnum, nfserie, nfparcod, nfopnfcod, nfsta) values "
    "(-97013, 1, 7013, '1', 30, 9802, 'FT')",
    "insert into nfi (nfinfcod, nfiseq, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie, "
    "nfiprocod, nfiqtde, nfippcod) select nfcod, g, 1, nfparcod, nfnum, nfserie, 9101, 1, "
    "case when nfnum = 7002 then 8802 else 8801 end from nf, generate_series(1, 2) g where "
    "nfcod between 97001 and 97012",
};

// One recorded layout call. The recorders fill it by position, so the member order must match the
// braces in RegistraLayouts; Motivo and Destino are both QString, and swapping them would still
// compile.
struct TChamada
{
    int Codigo;
    // Keeps the text with its parameters, so a test can run the very SELECT a layout was given
    // after the dispatcher has returned.
    TSQLNotasLayout Sql;
    QString Motivo, Destino;
    bool Avisar;
};

// The invoices are loaded per suite, while SetUp puts back before each test the statuses, history,
// settings and printers that tests change. The rows of el, lay and eol are not put back, so a test
// that changes one must restore it itself.
class ImprimeNotasFiscaisTest : public FormsTest
{
protected:
    static void SetUpTestSuite()
    {
        // FormImprNFTest inherits this, so it runs for both suites. The query looks for a row the
        // list itself inserts (97000 + 7001 - 7000 = 97001), which tells a database that already
        // holds the fixture from one that does not.
        PreparaDemoImpressao("select 1 from nf where nfcod = 97001", DadosNotasFiscais);
    }

    void SetUp() override
    {
        FormsTest::SetUp();
        DefineEmpresaSessao(EmpresaDemo);
        // The history rows written by a test carry this user, which is the closing "2" in the
        // lines Historico is expected to return.
        Sessao.CodigoUsuario = 2;
        // Has to run before the row for 7012 is inserted below: rows left by an earlier test would
        // change the exact lists and counts the tests expect from nfs.
        ExecutaSQL(QStringLiteral("delete from nfs where nfsnfnum between 7001 and 7013"));
        // Tests move invoices to 'IM' and 'CA'. Only 7005 ('EX') and 7012 ('IM') start from
        // another status than 'FT', and the expected selections depend on that.
        ExecutaSQL(QStringLiteral("update nf set nfsta = case nfnum when 7005 then 'EX' when "
                                  "7012 then 'IM' else 'FT' end where nfnum between 7001 and "
                                  "7013"));
        // 7012: printed before, its status since moved on and back
        ExecutaSQL(QStringLiteral("insert into nfs values (1, 30, 7012, '1', 'IM', "
                                  "'2026-12-10 10:00', '2026-12-10 11:00', '', 2)"));
        // RegraDaSerieG and NotaDoBalcao change these settings and do not put them back; they rely
        // on this reset.
        ExecutaSQL(QStringLiteral("update conf set conf_imprimenotag = 'S', conflayrascunho = 0, "
                                  "conf_balcao_nf_escolhe_impr = 'N' where confempparcod = 1"));
        // Removes the printers of the previous test first, so each name is in the table once when
        // the dialog's list is searched for it.
        ExecutaSQL(QStringLiteral("delete from impressora where impr_nome like 'NOTAS %'"));
        ExecutaSQL(QStringLiteral("insert into impressora (impr_nome, impr_porta) values "
                                  "('NOTAS A', 'LPTA'), ('NOTAS B', 'LPTB')"));
        // Needed for every test and not once per suite: the recorders capture `this`, and
        // googletest builds a new fixture object per test, so those of the test before would write
        // into a destroyed one.
        RegistraLayouts();
    }

    // The program's layouts, codes 2, 7 and 20 recording their calls instead of printing and
    // code 5 left without a layout.
    void RegistraLayouts()
    {
        // The program's registration comes first so that the calls below replace its layouts for
        // 2, 7, 20 and 5. In the opposite order the real layouts would take over and print.
        RegistrarTelasLayoutsNota();
        for (int codigo : {2, 7, 20})
            RegistrarLayoutNota(codigo,
                                [this, codigo](const TSQLNotasLayout &sql, const QString &motivo,
                                               const QString &destino, bool avisar) {
                                    // `codigo` is captured by value because the recorder runs long
                                    // after the loop has ended; it is the only sign of which code
                                    // was dispatched, as the layout's arguments do not include it.
                                    chamadas_.push_back({codigo, sql, motivo, destino, avisar});
                                });
        // A null function is not the same as a code nobody registers: for 5 the dispatcher shows a
        // message, while 17 is passed over silently.
        RegistrarLayoutNota(5, nullptr);
    }

    static QList<int> Numeros(const QString &sql, const Variant &parametros = Variant())
    {
        // Keeps the order and the duplicates of the result, so a comparison with a literal list
        // also checks the ordering. The query must return a column nfnum.
        QList<int> numeros;
        auto q = AbreConsultaSQL(sql, parametros);
        for (q->First(); !q->Eof(); q->Next())
            numeros << q->FieldByName(QStringLiteral("nfnum")).AsInteger();
        return numeros;
    }

    // The printer dialog expecting the layout code's question, answered with a printer of the
    // list or cancelled (empty).
    void Pergunta(int codigo, const QString &impressora)
    {
        // This is the dispatcher's own wording, with the code alone. The screen asks with another
        // text, which PerguntaTela expects.
        RespondeImpressora(QStringLiteral("Prepare a impressora com o Layout : %1").arg(codigo),
                           impressora);
    }
    void RespondeImpressora(const QString &mensagem, const QString &impressora)
    {
        // Only queues the answer; the function runs when the dialog opens, after this method has
        // returned. That is why both strings are captured by value, and why the answers must be
        // queued in the order of the questions.
        dialogs.AnswerForm(QStringLiteral("TFormImpressoras"), [mensagem, impressora](TForm &form) {
            auto &f = dynamic_cast<TFormImpressoras &>(form);
            EXPECT_EQ(f.PanelMensagem->Caption(), mensagem);
            if (impressora.isEmpty())
                return mrCancel;
            // The dialog lists each name behind three blanks, so the search has to add them. A
            // name not in the list gives index -1, that is, no printer selected.
            f.ComboBox1->SetItemIndex(
                f.ComboBox1->Items().ToStringList().indexOf(QStringLiteral("   ") + impressora));
            f.Button2->Click();
            // The button's click has already decided how the dialog closes, so no result is given
            // here; the cancelled case returns mrCancel instead of clicking.
            return mrNone;
        });
    }

    // (code, destination) of every layout called.
    QList<QPair<int, QString>> Destinos() const
    {
        QList<QPair<int, QString>> r;
        // Goes through the calls as they happened, so the expected lists fix the order of the
        // codes as well as their destinations.
        for (const TChamada &c : chamadas_)
            r << qMakePair(c.Codigo, c.Destino);
        return r;
    }

    static QString Status(int numero)
    {
        // The positive code leaves out users' work copies, which carry an invoice number too: 7013
        // exists here only as code -97013, so it has no status for this query.
        return RetornaValorSQL(
                   QStringLiteral("select nfsta from nf where nfnum = :0 and nfcod > 0"), numero)
            .AsString();
    }

    // The invoice's history rows: status, open, reason, user.
    static QStringList Historico(int numero)
    {
        QStringList linhas;
        // The coalesces matter because one null joined with || would make the whole line null. An
        // empty reason leaves two blanks in a row, as in "IM aberta  2". Rows that begin at the
        // same moment list the closed ones first and the open one last.
        auto q = AbreConsultaSQL(
            QStringLiteral("select nfsnfsta || ' ' || case when nfsdhf is null then 'aberta' else "
                           "'fechada' end || ' ' || coalesce(nfsobs, '') || ' ' || "
                           "coalesce(nfsparcod, 0) as l from nfs where nfsnfnum = :0 order by "
                           "nfsdhi, nfsdhf nulls last"),
            numero);
        for (q->First(); !q->Eof(); q->Next())
            linhas << q->FieldByName(QStringLiteral("l")).AsString();
        return linhas;
    }

    // Grows with every dispatch of the test. A test that dispatches again clears it first,
    // otherwise Destinos and chamadas_[0] would still show the earlier calls.
    std::vector<TChamada> chamadas_;
};

TEST_F(ImprimeNotasFiscaisTest, SelecaoPorFiltro)
{
    // One row per filter, its texts in the order MontaSelecaoNotas takes them after the company.
    // The first four are SQL conditions, the last three plain values.
    struct Caso
    {
        const char *nome, *nota, *item, *numero, *serie, *natureza, *situacao, *carregamento;
        QList<int> esperado;
    };
    // Without filters 7005 is missing for its status 'EX', 7006 because it is incoming and 7013
    // for its negative code. With "EF", 7003 drops out because its loading 9901 has that status in
    // cars, while 7002, which has no loading at all, stays.
    const QList<Caso> casos = {
        {"nenhum filtro",
         "",
         "",
         "",
         "",
         "S",
         "",
         "",
         {7001, 7002, 7003, 7004, 7007, 7008, 7009, 7010, 7011, 7012}},
        {"numero", "", "", "nfnum between 7002 and 7004", "", "S", "", "", {7002, 7003, 7004}},
        {"serie", "", "", "nfnum < 7003", "nfserie = '1'", "S", "", "", {7001, 7002}},
        {"nota", "nfparcod = 31", "", "", "", "S", "", "", {7002}},
        {"item junta nfi", "", "nfippcod = 8802", "", "", "S", "", "", {7002}},
        {"entrada", "", "", "", "", "E", "", "", {7006}},
        {"nunca impressas", "", "", "nfnum in (7001, 7012)", "", "S", "N", "", {7001}},
        {"impressas antes", "", "", "", "", "S", "S", "", {7012}},
        {"carregamento EF", "", "", "nfnum < 7005", "", "S", "", "EF", {7001, 7002, 7004}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString selecao =
            MontaSelecaoNotas(EmpresaDemo, QString::fromLatin1(c.nota), QString::fromLatin1(c.item),
                              QString::fromLatin1(c.numero), QString::fromLatin1(c.serie),
                              QString::fromLatin1(c.natureza), QString::fromLatin1(c.situacao),
                              QString::fromLatin1(c.carregamento));
        // The selection is only the part from "from" on, so the columns go before it and the range
        // after it. The replace opens the range with "where" if the selection has none yet.
        // "distinct" is needed because every invoice has two items, and a selection that joins nfi
        // returns it twice.
        EXPECT_EQ(Numeros(QStringLiteral("select distinct nfnum ") + selecao +
                          QStringLiteral(" and nfnum between 7001 and 7013 order by nfnum")
                              .replace(QStringLiteral(" and nfnum between"),
                                       selecao.contains(QStringLiteral(" where "))
                                           ? QStringLiteral(" and nfnum between")
                                           : QStringLiteral(" where nfnum between"))),
                  c.esperado);
    }
    // a status pasted into the text must be a short code
    EXPECT_THROW(MontaSelecaoNotas(EmpresaDemo, "", "", "", "", "S", "", "E' or 'x"), Exception);
    // The nature is held to the same rule as the loading status: a quote inside it would end the
    // SQL literal early and change the condition.
    EXPECT_THROW(MontaSelecaoNotas(EmpresaDemo, "", "", "", "", "S' or '1", "", ""), Exception);
}

TEST_F(ImprimeNotasFiscaisTest, OsLayoutsRecebemOSelectDaNota)
{
    // 7001 to 7004 all belong to operation 9802, which eol ties to layout 2, so four invoices make
    // a single call.
    ImprimeNotasFiscais(EmpresaDemo, QString(), QString(), QStringLiteral("nfnum < 7005"),
                        QString(), QStringLiteral("S"), QStringLiteral("LPT1"),
                        QStringLiteral("motivo"), QString(), QString(), false, false);
    // Stops the test here when nothing was recorded, since the next line reads the first element.
    ASSERT_EQ(chamadas_.size(), 1u);
    const TChamada &c = chamadas_[0];
    EXPECT_EQ(c.Codigo, 2);
    EXPECT_EQ(c.Motivo, QStringLiteral("motivo"));
    EXPECT_EQ(c.Destino, QStringLiteral("LPT1"));
    EXPECT_FALSE(c.Avisar);
    EXPECT_TRUE(c.Sql.Texto.startsWith(QStringLiteral(
        "Select distinct opnfnat,opnfdes,nfempparcod,nfnum,nfserie,nfparcod,nfopnfcod,nfdemi,")));
    EXPECT_TRUE(
        c.Sql.Texto.endsWith(QStringLiteral(" and eollaycod = 2 Order by nfnum,nfpvcarcod")));
    // one row per invoice (two items each), volumes never 0 nor null
    auto q = AbreConsultaSQL(c.Sql.Texto, c.Sql.Parametros);
    // Run as the layout would run it. 7001 was inserted with nfvol 0 and nfnumvol null and reads
    // 1; 7002 with 4.4 and 0 reads 4; 7003 with null and 2.6 reads 3.
    QStringList linhas;
    for (q->First(); !q->Eof(); q->Next())
        linhas << q->FieldByName(QStringLiteral("nfnum")).AsString() + QLatin1Char('/') +
                      q->FieldByName(QStringLiteral("nfvol")).AsString();
    EXPECT_EQ(linhas, (QStringList{"7001/1", "7002/4", "7003/3", "7004/1"}));
}

TEST_F(ImprimeNotasFiscaisTest, DestinoDeCadaCodigo)
{
    // 7001 goes to layout 2 through operation 9802 and 7007 to layout 7 through 9807, so each
    // dispatch with this condition covers two codes.
    const QString codigos27 = QStringLiteral("nfnum in (7001, 7007)");
    // "LPT1" with avisar: code 2 there, code 7 asked for
    Pergunta(7, QStringLiteral("NOTAS A"));
    ImprimeNotasFiscais(EmpresaDemo, QString(), QString(), codigos27, QString(),
                        QStringLiteral("S"), QStringLiteral("LPT1"), QString(), QString(),
                        QString(), true, false);
    // The question is answered with a printer's name, but the layout receives its port: "NOTAS A"
    // is stored with "LPTA".
    EXPECT_EQ(Destinos(), (QList<QPair<int, QString>>{{2, "LPT1"}, {7, "LPTA"}}));
    EXPECT_TRUE(chamadas_[0].Avisar);

    // empty: each code's own printer, never a question
    chamadas_.clear();
    // No answer is queued for this call. The destinations come from elimp of each layout's row in
    // el.
    ImprimeNotasFiscais(EmpresaDemo, QString(), QString(), codigos27, QString(),
                        QStringLiteral("S"), QString(), QString(), QString(), QString(), true,
                        false);
    EXPECT_EQ(Destinos(), (QList<QPair<int, QString>>{{2, "LPT2"}, {7, "LPT7"}}));

    // "Escolhe": every code asked for; the second of three cancelled
    chamadas_.clear();
    // The answers follow the order in which the codes are served. Cancelling the question for 7
    // skips that layout alone: 20 is still asked for and printed.
    Pergunta(2, QStringLiteral("NOTAS A"));
    Pergunta(7, QString());
    Pergunta(20, QStringLiteral("NOTAS B"));
    ImprimeNotasFiscais(EmpresaDemo, QString(), QString(),
                        QStringLiteral("nfnum in (7001, 7007, 7011)"), QString(),
                        QStringLiteral("S"), QStringLiteral("Escolhe"), QString(), QString(),
                        QString(), false, false);
    EXPECT_EQ(Destinos(), (QList<QPair<int, QString>>{{2, "LPTA"}, {20, "LPTB"}}));

    // a layout without a printer of its own is asked for, not sent to an unnamed output
    chamadas_.clear();
    // Layout 20 has an empty elimp in the fixture, so there is no port to fall back on, although
    // the caller asked for each layout's own printer.
    Pergunta(20, QStringLiteral("NOTAS B"));
    ImprimeNotasFiscais(EmpresaDemo, QString(), QString(), QStringLiteral("nfnum = 7011"),
                        QString(), QStringLiteral("S"), QString(), QString(), QString(), QString(),
                        false, false);
    EXPECT_EQ(Destinos(), (QList<QPair<int, QString>>{{20, "LPTB"}}));

    // "<Impressora>": the layout's own printer
    chamadas_.clear();
    ImprimeNotasFiscais(EmpresaDemo, QString(), QString(), QStringLiteral("nfnum = 7007"),
                        QString(), QStringLiteral("S"), QStringLiteral("<Impressora>"), QString(),
                        QString(), QString(), false, false);
    EXPECT_EQ(Destinos(), (QList<QPair<int, QString>>{{7, "LPT7"}}));
}

TEST_F(ImprimeNotasFiscaisTest, CodigosSemLayoutENadaAImprimir)
{
    // 17: no layout, silently; 5: a layout this version lacks, told; 7 still printed
    RespondeMensagem(dialogs, QStringLiteral("Função ainda não disponível: ImprimeNFLayout5"),
                     mrOk);
    // The three invoices map to codes 7, 5 and 17 in that order; neither kind of gap stops the
    // remaining codes.
    ImprimeNotasFiscais(
        EmpresaDemo, QString(), QString(), QStringLiteral("nfnum in (7007, 7008, 7010)"), QString(),
        QStringLiteral("S"), QString(), QString(), QString(), QString(), false, false);
    EXPECT_EQ(Destinos(), (QList<QPair<int, QString>>{{7, "LPT7"}}));
    // An invoice whose code was passed over must not count as printed, so its status stays as it
    // was.
    EXPECT_EQ(Status(7010), QStringLiteral("FT"));

    chamadas_.clear();
    // 7005 is 'EX', which the selection leaves out, so the condition finds no invoice and the
    // dispatcher reports it without calling a layout.
    RespondeMensagem(dialogs, QStringLiteral("Não existe nada a ser impresso."), mrOk);
    ImprimeNotasFiscais(EmpresaDemo, QString(), QString(), QStringLiteral("nfnum = 7005"),
                        QString(), QStringLiteral("S"), QString(), QString(), QString(), QString(),
                        true, false);
    EXPECT_TRUE(chamadas_.empty());
}

TEST_F(ImprimeNotasFiscaisTest, RegraDaSerieG)
{
    ExecutaSQL(QStringLiteral("update conf set conf_imprimenotag = 'N' where confempparcod = 1"));
    // SetUp does not touch el, so the series is put back further down in this test;
    // DestinoDeCadaCodigo needs layout 7 with series '1' to get its question.
    ExecutaSQL(
        QStringLiteral("update el set elserie = 'g' where elempparcod = 1 and ellaycod = 7"));
    // a series "g" sales layout takes the caller's destination, no question even with avisar
    ImprimeNotasFiscais(EmpresaDemo, QString(), QString(), QStringLiteral("nfnum in (7001, 7007)"),
                        QString(), QStringLiteral("S"), QStringLiteral("LPT1"), QString(),
                        QString(), QString(), true, false);
    // The same call in DestinoDeCadaCodigo asks for a printer for 7. Here the series 'g' together
    // with conf_imprimenotag 'N' sends both codes to LPT1, and no answer is queued.
    EXPECT_EQ(Destinos(), (QList<QPair<int, QString>>{{2, "LPT1"}, {7, "LPT1"}}));
    ExecutaSQL(
        QStringLiteral("update el set elserie = '1' where elempparcod = 1 and ellaycod = 7"));

    // the draft (code 6) marked printed and, without rascunhoBalcao, not printed nor asked for
    ImprimeNotasFiscais(EmpresaDemo, QString(), QString(), QStringLiteral("nfnum = 7009"),
                        QString(), QStringLiteral("S"), QString(), QString(), QString(), QString(),
                        false, false);
    // Layout 6 already has series 'g' in the fixture. The invoice is marked by the dispatch
    // itself, with one open history row of the session's user and no reason.
    EXPECT_EQ(Status(7009), QStringLiteral("IM"));
    EXPECT_EQ(Historico(7009), QStringList{QStringLiteral("IM aberta  2")});
}

TEST_F(ImprimeNotasFiscaisTest, EstadoDeImpressao)
{
    // The number is a parameter and not part of the text, so the same SELECT serves again for 7004
    // at the end of the test.
    const TSQLNotasLayout sql{
        MontaSQLNotasLayout(MontaSelecaoNotas(EmpresaDemo, QString(), QString(),
                                              QStringLiteral("nfnum = :0"), QString(),
                                              QStringLiteral("S"), QString(), QString()),
                            2),
        VarArrayOf({7001})};
    // an open row of the status before
    ExecutaSQL(QStringLiteral("insert into nfs values (1, 30, 7001, '1', 'FT', '2026-12-10 09:00', "
                              "null, '', 2)"));
    // Marking closes the open row of the former status before it opens the one for 'IM', so the
    // history has a single open row afterwards.
    MarcaNotasImpressas(sql, QString());
    EXPECT_EQ(Status(7001), QStringLiteral("IM"));
    EXPECT_EQ(Historico(7001), (QStringList{"FT fechada  2", "IM aberta  2"}));

    // Another user from here on, so the rows show who marked what: the first 'IM' row must keep
    // user 2 after user 3 has closed it.
    Sessao.CodigoUsuario = 3;
    MarcaNotasImpressas(sql, QStringLiteral("PAPEL ATOLOU"));
    MarcaNotasImpressas(sql, QStringLiteral("SEGUNDA VIA"));
    EXPECT_EQ(Status(7001), QStringLiteral("IM"));
    // Every marking adds a row, even when the status is 'IM' already. A row keeps its own reason
    // when the next marking closes it; only "SEGUNDA VIA" is still open.
    EXPECT_EQ(Historico(7001),
              (QStringList{"FT fechada  2", "IM fechada  2", "IM fechada PAPEL ATOLOU 3",
                           "IM aberta SEGUNDA VIA 3"}));

    // a reprint while the status moved on keeps it and leaves one open row
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'CA' where nfcod = 97004"));
    // Two open rows, 'IM' and 'CA', are set up on purpose: closing only the latest one would leave
    // the count below at 2.
    ExecutaSQL(QStringLiteral("insert into nfs values (1, 30, 7004, '1', 'IM', '2026-12-10 09:00', "
                              "null, '', 2), (1, 30, 7004, '1', 'CA', '2026-12-10 09:30', null, "
                              "'', 2)"));
    MarcaNotasImpressas(TSQLNotasLayout{sql.Texto, VarArrayOf({7004})}, QStringLiteral("VIA"));
    EXPECT_EQ(Status(7004), QStringLiteral("CA"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from nfs where nfsnfnum = 7004 and "
                                             "nfsdhf is null"))
                  .AsInteger(),
              1);
}

TEST_F(ImprimeNotasFiscaisTest, MarcacaoTodasOuNenhuma)
{
    // the third invoice's row cannot be written (a series wider than the history's)
    const TSQLNotasLayout sql{
        QStringLiteral("select * from (values (1, 30, 7001, '1'), (1, 30, 7002, '1'), "
                       "(1, 30, 7003, '12345')) as v(nfempparcod, nfparcod, nfnum, nfserie)"),
        Variant()};
    // Two rows that can be written come before the failing one, so a marking that saved row by row
    // would leave 7001 and 7002 as 'IM'.
    EXPECT_ANY_THROW(MarcaNotasImpressas(sql, QString()));
    // With no transaction of a caller, the marking runs its own and has to end it on failure too;
    // one left open would swallow the work of whatever runs next.
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Numeros(QStringLiteral("select nfnum from nf where nfnum between 7001 and 7003 and "
                                     "nfsta = 'IM'")),
              QList<int>());

    // inside a caller's transaction, which goes on
    int dono = 0;
    // The address of the local identifies the owner of the transaction, its value plays no part.
    // Confirmar must be given the same address.
    TControleTransacao::Iniciar(&dono);
    ExecutaSQL(QStringLiteral("update nf set nfobs = 'ANTES' where nfcod = 97004"));
    EXPECT_ANY_THROW(MarcaNotasImpressas(sql, QString()));
    EXPECT_TRUE(dbvux().InTransaction());
    // PostgreSQL refuses further statements in a transaction after an error until a rollback, at
    // least to a savepoint. This update can therefore succeed only if the marking undid its own
    // part, and "ANTES" shows that it undid no more than that.
    ExecutaSQL(QStringLiteral("update nf set nfobs = nfobs || ' DEPOIS' where nfcod = 97004"));
    TControleTransacao::Confirmar(&dono);
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select nfobs from nf where nfcod = 97004")).AsString(),
        QStringLiteral("ANTES DEPOIS"));
    // Covers both attempts: SetUp emptied the history of these invoices, so any row here would
    // come from a marking that failed.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from nfs where nfsnfnum between "
                                             "7001 and 7003"))
                  .AsInteger(),
              0);
}

TEST_F(ImprimeNotasFiscaisTest, NotaDoBalcao)
{
    RegistraLayouts();
    // The key is number, series, client and company, in that order.
    const std::vector<TChaveNotaPV> nota = {{7001, QStringLiteral("1"), 30, EmpresaDemo}};
    // 'N': the layout's printer, no question, no count message asked for
    ImprimeNFBalcao(nota, EmpresaDemo);
    EXPECT_EQ(Destinos(), (QList<QPair<int, QString>>{{2, "LPT2"}}));
    EXPECT_FALSE(chamadas_[0].Avisar);
    EXPECT_EQ(chamadas_[0].Motivo, QString());

    // 'S': asked for, count message asked of the layout; whatever its print history
    chamadas_.clear();
    ExecutaSQL(QStringLiteral("update conf set conf_balcao_nf_escolhe_impr = 'S' where "
                              "confempparcod = 1"));
    // Marks 7001 as printed beforehand. The counter print must still find it, unlike the print
    // screen, which leaves printed invoices out.
    MarcaNotasImpressas(
        TSQLNotasLayout{QStringLiteral("select * from nf where nfcod = 97001"), Variant()},
        QString());
    Pergunta(2, QStringLiteral("NOTAS A"));
    ImprimeNFBalcao(nota, EmpresaDemo);
    EXPECT_EQ(Destinos(), (QList<QPair<int, QString>>{{2, "LPTA"}}));
    EXPECT_TRUE(chamadas_[0].Avisar);
}

// One incoming invoice handed by its key, nature and port (the producer invoice screen's
// print): only that invoice, to that port.
TEST_F(ImprimeNotasFiscaisTest, NotaPelaChaveNaturezaEPorta)
{
    RegistraLayouts();
    // 7006 is of an operation with nature 'E', so it is found only because the nature is passed
    // along; with 'S' the selection would miss it.
    ImprimeNotasFiscais(TChaveNotaPV{7006, QStringLiteral("1"), 30, EmpresaDemo},
                        QStringLiteral("E"), QStringLiteral("LPT9"));
    ASSERT_EQ(Destinos(), (QList<QPair<int, QString>>{{2, "LPT9"}}));
    // The destination alone would not show how many invoices the call covers, so the recorded
    // SELECT is run to prove that it holds just this one.
    EXPECT_EQ(Numeros(chamadas_[0].Sql.Texto, chamadas_[0].Sql.Parametros), QList<int>{7006});
}

// The screen as a user drives it, in both modes.
class FormImprNFTest : public ImprimeNotasFiscaisTest
{
protected:
    TFormImprNF *Abre(const char *item)
    {
        RegistraLayouts();
        // The menu items exist only after RegistrarTelasLayoutsNota has run, which RegistraLayouts
        // does. The lookup returns the item's action, and the second pair of parentheses runs it.
        AcaoItemMenuClassico(QString::fromLatin1(item))();
        // An ASSERT cannot stand here: it returns without a value, which a method that returns a
        // pointer does not allow.
        EXPECT_TRUE(FormImprNF);
        return FormImprNF;
    }
    void TearDown() override
    {
        // An open screen keeps its mode when either menu item is chosen again, so one left behind
        // would give the next test the wrong mode. It goes before the base class takes down what
        // it was built on.
        if (FormImprNF)
            delete FormImprNF.data();
        ImprimeNotasFiscaisTest::TearDown();
    }
    // The screen's printer question for layout 2, answered with a printer or cancelled.
    void PerguntaTela(const QString &impressora)
    {
        // The screen asks with the company's name and the layout's code and description, so the
        // text is tied to the row (2, 'PEDIDO 2') in lay.
        RespondeImpressora(
            QStringLiteral("DEMO, prepare a impressora com o formulário: 2-PEDIDO 2"), impressora);
    }
    static QList<int> NumerosDe(const TChamada &c)
    {
        return Numeros(c.Sql.Texto, c.Sql.Parametros);
    }
};

TEST_F(FormImprNFTest, ImpressaoPorFormula)
{
    TFormImprNF *tela = Abre("venfatimprnf");
    EXPECT_EQ(tela->Panel5->Caption(), QStringLiteral("IMPRIMIR NOTAS FISCAIS"));
    EXPECT_TRUE(tela->CheckTodas->isVisible());
    EXPECT_FALSE(tela->GroupMemo->isVisible());
    SalvaImagem(*tela, QStringLiteral("FormImprNF-impressao.png"));

    // "Todas" disables the formulas, and back
    tela->CheckTodas->SetChecked(true);
    EXPECT_FALSE(tela->EditCar->isEnabled());
    EXPECT_FALSE(tela->bbLNum->isEnabled());
    tela->CheckTodas->SetChecked(false);
    EXPECT_TRUE(tela->EditNum->isEnabled());

    // a letter is dropped, a digit passes
    QChar tecla = QLatin1Char('a');
    // The key is passed by reference: the handler rejects a character by setting it to null. The
    // handler bears EditCar's name but serves EditNum as well, and the sender tells them apart.
    tela->EditCarKeyPress(tela->EditNum, tecla);
    EXPECT_TRUE(tecla.isNull());
    tecla = QLatin1Char('7');
    tela->EditCarKeyPress(tela->EditNum, tecla);
    EXPECT_EQ(tecla, QLatin1Char('7'));

    // a space opens the invoice listing; the chosen one appends its number and fills the series
    tela->EditNum->SetText(QStringLiteral("7001;"));
    // Must be queued before the space is sent, because the listing opens inside the key handler
    // and waits there for its answer.
    dialogs.AnswerForm(QStringLiteral("TFormL"), [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL &>(form);
        EXPECT_TRUE(d.QueryLoc->Locate(QStringLiteral("nfnum"), Variant(7004)));
        d.DBGridBDblClick(d.DBGridB);
        return mrNone;
    });
    tecla = QLatin1Char(' ');
    tela->EditCarKeyPress(tela->EditNum, tecla);
    // The field already ended in ";", so the chosen number follows it directly and forms a second
    // entry.
    EXPECT_EQ(tela->EditNum->Text(), QStringLiteral("7001;7004"));
    EXPECT_EQ(tela->EditSerie->Text(), QStringLiteral("1"));

    // ranges and single numbers; printed and excluded-loading invoices left out
    tela->EditNum->SetText(QStringLiteral("?-7002; 7004; 7010-7010; 7012"));
    tela->EditSerie->Clear();
    PerguntaTela(QStringLiteral("NOTAS A"));
    tela->tbImprimirClick(tela->tbImprimir);
    // Proves that the printer question was really asked; an answer nobody used would still be
    // pending.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ASSERT_EQ(chamadas_.size(), 1u); // 17 has no layout, silently
    EXPECT_EQ(chamadas_[0].Destino, QStringLiteral("LPTA"));
    EXPECT_TRUE(chamadas_[0].Avisar);
    // 7012 is missing because it is 'IM', and 7010 because its layout 17 makes no call.
    EXPECT_EQ(NumerosDe(chamadas_[0]), (QList<int>{7001, 7004})); // "?-7002": below

    // cancel in the printer question: nothing, the buttons back
    chamadas_.clear();
    PerguntaTela(QString());
    tela->tbImprimirClick(tela->tbImprimir);
    EXPECT_TRUE(chamadas_.empty());
    // The user must be able to try again after cancelling, so the button and the panel have to be
    // enabled once more.
    EXPECT_TRUE(tela->tbImprimir->isEnabled());
    EXPECT_TRUE(tela->Panel1->isEnabled());

    // a series is a short code
    tela->EditSerie->SetText(QStringLiteral("1' or '1"));
    // No printer answer is queued: the series is refused before any question about the printer.
    RespondeMensagem(dialogs, QStringLiteral("Série inválida."), mrOk);
    tela->tbImprimirClick(tela->tbImprimir);
    EXPECT_TRUE(chamadas_.empty());
}

TEST_F(FormImprNFTest, Reimpressao)
{
    TFormImprNF *tela = Abre("venfatreimprnf");
    EXPECT_EQ(tela->Panel5->Caption(), QStringLiteral("REIMPRESSÃO DE NOTAS FISCAIS"));
    EXPECT_FALSE(tela->CheckTodas->isVisible());
    SalvaImagem(*tela, QStringLiteral("FormImprNF-reimpressao.png"));
    // the open screen comes to front in its mode
    AcaoItemMenuClassico(QStringLiteral("venfatimprnf"))();
    // The other menu item does not open a second screen or switch the mode: the pointer is the
    // same and ModoImpressao stays 'R'.
    EXPECT_EQ(FormImprNF.data(), tela);
    EXPECT_EQ(tela->ModoImpressao, QLatin1Char('R'));

    // the reason fits the history row: what is typed past it is not taken
    tela->Memo1->insertPlainText(QString(300, QLatin1Char('A')));
    EXPECT_EQ(tela->Memo1->Text(), QString(254, QLatin1Char('A')));
    // Empties the memo again, as the next step needs a missing reason.
    tela->Memo1->Clear();

    tela->EditNum->SetText(QStringLiteral("7012"));
    RespondeMensagem(dialogs,
                     QStringLiteral("Para reimprimir as notas fiscais é necessário informar o "
                                    "motivo da reimpressão."),
                     mrOk);
    // Both the reason and the series are missing here, but only the message about the reason
    // comes: the checks run one at a time, reason first. The second click, with a reason given,
    // reaches the one about the series.
    tela->tbImprimirClick(tela->tbImprimir);
    tela->Memo1->SetText(QStringLiteral("PAPEL ATOLOU"));
    RespondeMensagem(dialogs,
                     QStringLiteral("Para reimprimir as notas fiscais pelo nº é necessário "
                                    "informar a série"),
                     mrOk);
    tela->tbImprimirClick(tela->tbImprimir);
    EXPECT_TRUE(chamadas_.empty());

    tela->EditSerie->SetText(QStringLiteral("1"));
    PerguntaTela(QStringLiteral("NOTAS B"));
    tela->tbImprimirClick(tela->tbImprimir);
    ASSERT_EQ(chamadas_.size(), 1u);
    EXPECT_EQ(chamadas_[0].Motivo, QStringLiteral("PAPEL ATOLOU"));
    // 7012 is already 'IM': the print mode leaves it out, the reprint mode is there to select it.
    EXPECT_EQ(NumerosDe(chamadas_[0]), QList<int>{7012});
    // The reason is cleared after a successful reprint, so the next one cannot go out under the
    // same text unnoticed.
    EXPECT_TRUE(tela->Memo1->Text().isEmpty());
}

} // namespace
