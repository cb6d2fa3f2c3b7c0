// The approval screen of basket proposals and the reservation of open production orders,
// against PostgreSQL on the sales fixture: a reference basket 520 of 521 (10.00) and 522 (4.00),
// proposals written as the proposal screen saves them, the user's own and another user's.
#include "sales_queries/basket/FormCestaPropAprov.h"
#include "core/grids/GridCustomizado.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Panel.h"
#include "sales_queries/tests/ConsultasTestSupport.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

namespace {

// The SQL in the suite setup, in SetUp and in the tests writes 520 as a literal, so changing this
// constant alone would split the fixture from its checks.
constexpr int CestaAprov = 520;
constexpr int OutroUsuario = TFixtureVendas::Cliente; // a party that is not the user's

// Products and settings are created once per database, while SetUp empties orders and proposals
// and resets the basket before each test. A test writes its rows with Proposta first and calls
// Abre afterwards, because the screen's list has been read by the time Abre returns. Listadas, Vai
// and Coluna then read and move the screen's own queries, so they share one cursor with the
// handlers under test.
class FormCestaPropAprovTest : public ConsultasTest
{
protected:
    static void SetUpTestSuite()
    {
        ConsultasTest::SetUpTestSuite();
        // Product 520 marks the whole block below as done. The confcb insert has no conflict
        // clause and relies on this early return, and a row newly added to the block will not
        // reach a database that already holds 520.
        if (ExisteRegistroSQL(QStringLiteral("select 1 from pro where procod = 520")))
            return;
        TFixtureVendas fixture(dbvux());
        // The number in the inner record is codigo * 10 + 1, giving 5201, 5211 and 5221, so the
        // three products never share one.
        for (const auto &[codigo, nome, preco] :
             std::initializer_list<std::tuple<int, const char *, double>>{
                 {CestaAprov, "CESTA APROVACAO", 0},
                 {521, "ARROZ 5KG", 10},
                 {522, "FEIJAO 1KG", 4}})
            fixture.Produto(
                {codigo,
                 QString::fromLatin1(nome),
                 QStringLiteral("R%1").arg(codigo),
                 QStringLiteral("10063021"),
                 preco,
                 0,
                 0,
                 100,
                 0,
                 {{codigo * 10 + 1, QStringLiteral("UNIDADE"), 1, 0, QString(), true}}});
        // The order matters: the confcb row names 10 in contcbfpeforparcod, the value the forn
        // insert puts in place just before it.
        for (const char *sql :
             {"insert into usu (usulogin, ususenha, usufunparcod) values ('maria', 'x', 10) on "
              "conflict do nothing",
              "insert into forn (forparcod) values (10) on conflict do nothing",
              "insert into confcb (confcbempparcod, confcbpromarcascod, confcbproemb, confcbproun, "
              "confcbuvedes, confcbuveun, confcbuvemult, confcbuvedivunit, contcbfpeforparcod, "
              "contcbestdispven, contcbestdispfv, contcbprecodisp) values (1, 1, 'CX', 'CX', "
              "'CESTA', 'CX', 1, 1, 10, 'S', 'N', 'S')"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ConsultasTest::SetUp();
        // Items go before their proposals, and the recount runs last so that it sees no orders and
        // clears what an earlier test reserved. Basket 520 restarts with a single unit of 521,
        // which lets a test tell an updated composition from the initial one.
        for (const char *sql :
             {"delete from op", "delete from cbpropi", "delete from cbprop",
              "delete from cbi where cbicbprocod = 520",
              "insert into cbi (cbicbprocod, cbiitemprocod, cbiqtde) values (520, 521, 1)",
              "select f_tratar_reserva(1)"})
            ExecutaSQL(QString::fromLatin1(sql));
        // Runs after the base SetUp, so it clears whatever handler is set at this point.
        Application().OnException = nullptr;
    }

    // The caller owns the screen. Held in a local variable, it is destroyed at the end of the test
    // body, before the fixture is torn down.
    std::unique_ptr<TFormCestaPropAprov> Abre()
    {
        auto tela = std::make_unique<TFormCestaPropAprov>();
        tela->Show();
        return tela;
    }

    // A saved proposal: its header, entered by `autor` (last changed by `alterou`, 0: never),
    // and its items (product, quantity, list value).
    static int Proposta(const QString &descricao, int autor, int alterou, const QString &cadpro,
                        const Variant &cesta,
                        std::initializer_list<std::tuple<int, double, double>> itens,
                        const QString &status = QStringLiteral("P"))
    {
        // The code is drawn from the sequence before the insert because the header, each item and
        // the caller all need the same value.
        const int codigo =
            RetornaValorSQL(QStringLiteral("select nextval('cbprop_cbpropcod_seq')")).AsInteger();
        // An alterou of 0 is stored as null through nullif. The header totals are fixed at 100 and
        // 90 whatever the items add up to, so a price expected by a test has to be worked out from
        // the items.
        ExecutaSQL(QStringLiteral(
                       "insert into cbprop (cbpropcod, cbpropdes, cbpropcadusuparcod, "
                       "cbpropcadhorario, cbpropaltusuparcod, cbpropsta, cbproplpcod, "
                       "cbpropplpgcod, cbproptccod, cbpropcadcli, cbpropcliparcod, cbpropcadpro, "
                       "cbpropcbprocod, cbpropvl, cbpropvlven) values (:0, :1, :2, now(), "
                       "nullif(:3, 0), :4, 1, 1, 1, 'N', 20, :5, :6, 100, 90)"),
                   VarArrayOf({codigo, descricao, autor, alterou, status, cadpro, cesta}));
        // Parameter :3 is used twice: as the list value and, less the fixed 10 percent, as the
        // sale value, so 10 is stored with 9. Quantities are doubles so that halves such as 2.5
        // can be saved.
        for (const auto &[produto, qtde, valor] : itens)
            ExecutaSQL(QStringLiteral("insert into cbpropi (cbpropicbpropcod, cbpropiprocod, "
                                      "cbpropiqtde, cbpropivl, cbpropipercdesc, cbpropivlven) "
                                      "values (:0, :1, :2, :3, 10, :3 * 0.9)"),
                       VarArrayOf({codigo, produto, qtde, valor}));
        return codigo;
    }

    // Renders each row as code, mark, colon and quantity to produce: proposal 7 gives "7X:5" when
    // marked and "7:0" when not, the blank mark being trimmed away. The walk moves the screen's
    // cursor and leaves it on the first row, so a test that needs another row must call Vai
    // afterwards.
    static QStringList Listadas(TFormCestaPropAprov &t)
    {
        QStringList l;
        for (t.QueryCBProp->First(); !t.QueryCBProp->Eof(); t.QueryCBProp->Next())
            l << t.QueryCBProp->FieldByName(QStringLiteral("cbpropcod")).AsString() +
                     t.QueryCBProp->FieldByName(QStringLiteral("check")).AsString().trimmed() +
                     QLatin1Char(':') +
                     t.QueryCBProp->FieldByName(QStringLiteral("qtproduz")).AsString();
        t.QueryCBProp->First();
        return l;
    }

    // A failed ASSERT returns from this helper only; the test itself goes on with the cursor
    // wherever Locate left it.
    static void Vai(TFormCestaPropAprov &t, int proposta)
    {
        ASSERT_TRUE(t.QueryCBProp->Locate(QStringLiteral("cbpropcod"), proposta));
    }

    // Looks the column up by field name, so the tests do not depend on column order. An unknown
    // name yields a null pointer, which the tests hand straight to the click handler.
    static TColumn *Coluna(TFormCestaPropAprov &t, const char *campo)
    {
        for (int i = 0; i < t.DBGridCBProp->Columns().Count(); ++i)
            if (t.DBGridCBProp->Columns()[i]->FieldName() == QLatin1String(campo))
                return t.DBGridCBProp->Columns()[i];
        return nullptr;
    }
};

} // namespace

// The list holds the user's pending proposals (entered or last changed by the user), not
// another user's untouched one nor an approved one; marks by double click and by the title,
// the quantity to produce (0, negative or text keep the previous one), the title search, and
// the two refusals of "&Aplicar" (nothing marked; No) that leave everything as it was. A mark
// writes nothing: a proposal approved meanwhile by another station stays approved.
TEST_F(FormCestaPropAprovTest, ListaMarcacaoEQuantidade)
{
    const int minha = Proposta(QStringLiteral("MINHA"), Usuario, 0, QStringLiteral("A"), CestaAprov,
                               {{521, 2, 10}});
    // Entered by the other party, so only the last-changed column can bring it into the list.
    const int alterada = Proposta(QStringLiteral("ALTERADA POR MIM"), OutroUsuario, Usuario,
                                  QStringLiteral("A"), CestaAprov, {{522, 1, 4}});
    // The codes of this proposal and the next are not kept: comparing the whole list below already
    // proves that both are absent.
    Proposta(QStringLiteral("DE OUTRO"), OutroUsuario, 0, QStringLiteral("A"), CestaAprov,
             {{521, 1, 10}});
    Proposta(QStringLiteral("APROVADA"), Usuario, 0, QStringLiteral("A"), CestaAprov,
             {{521, 1, 10}}, QStringLiteral("A"));
    auto tela = Abre();
    EXPECT_EQ(tela->PanelTitulo->Caption(), TFormCestaPropAprov::Titulo);
    EXPECT_EQ(Listadas(*tela), (QStringList{QStringLiteral("%1:0").arg(minha),
                                            QStringLiteral("%1:0").arg(alterada)}));
    // Listadas left the cursor on the first proposal, so the item query must show that proposal's
    // single item.
    EXPECT_EQ(tela->QueryCBPropI->RecordCount(), 1);
    EXPECT_EQ(tela->QueryCBPropI->FieldByName(QStringLiteral("prodes")).AsString(),
              QStringLiteral("ARROZ 5KG"));

    Responde(QStringLiteral("Marque as propostas."));
    tela->tbAplicarClick(nullptr);

    Vai(*tela, alterada);
    EXPECT_EQ(tela->QueryCBPropI->FieldByName(QStringLiteral("cbpropiprocod")).AsInteger(), 522);
    // The valid 5 comes first so that the three refused answers have a visible value to preserve;
    // the list below must still show 5.
    for (const char *resposta : {"5", "0", "-1", "DUAS"}) {
        dialogs.AnswerInput(QString::fromLatin1(resposta));
        tela->DBGridCBPropCellClick(Coluna(*tela, "qtproduz"));
    }
    tela->DBGridCBPropDblClick(nullptr);
    EXPECT_EQ(Listadas(*tela), (QStringList{QStringLiteral("%1:0").arg(minha),
                                            QStringLiteral("%1X:5").arg(alterada)}));
    // With only one of two rows marked, the title click marks the rest and does not toggle the row
    // already marked. Quantities stay as they were.
    tela->DBGridCBPropTitleClick(Coluna(*tela, "check"));
    EXPECT_EQ(Listadas(*tela), (QStringList{QStringLiteral("%1X:0").arg(minha),
                                            QStringLiteral("%1X:5").arg(alterada)}));

    // Another station approves one; the marks here write nothing back.
    {
        // A second connection makes the change behind the screen's back, as another station would.
        TDatabase outra;
        TestDatabase::Conecta(outra);
        outra.Execute(QStringLiteral("update cbprop set cbpropsta = 'A' where cbpropcod = :0"),
                      minha);
    }
    Vai(*tela, minha);
    // Two double clicks take the mark off and put it back. Each is a chance for the stale row to
    // be written over the approval, and the row ends marked, as the list after the refusal
    // expects.
    tela->DBGridCBPropDblClick(nullptr);
    tela->DBGridCBPropDblClick(nullptr);
    EXPECT_EQ(Texto(QStringLiteral("select cbpropsta from cbprop where cbpropcod = :0"), minha),
              QStringLiteral("A"));

    Responde(QStringLiteral("Tem certeza que deseja aprovar a(s) proposta(s)?"), mrNo);
    tela->tbAplicarClick(nullptr);
    // The proposal approved elsewhere is still listed because answering No does not read the list
    // again.
    EXPECT_EQ(Listadas(*tela), (QStringList{QStringLiteral("%1X:0").arg(minha),
                                            QStringLiteral("%1X:5").arg(alterada)}));
    EXPECT_EQ(Texto(QStringLiteral("select cbpropsta from cbprop where cbpropcod = :0"), alterada),
              QStringLiteral("P"));

    // The cursor is on the first row here, so landing on the second one proves that the search
    // moved it.
    dialogs.AnswerInput(QStringLiteral("ALT"));
    tela->DBGridCBPropTitleClick(Coluna(*tela, "cbpropdes"));
    EXPECT_EQ(tela->QueryCBProp->FieldByName(QStringLiteral("cbpropcod")).AsInteger(), alterada);
    dialogs.AnswerInput(QStringLiteral("ZZZ"));
    Responde(QStringLiteral("Documento não encontrado."));
    tela->DBGridCBPropTitleClick(Coluna(*tela, "cbpropdes"));
    // All rows are marked at this point, so the same title click now clears them all.
    tela->DBGridCBPropTitleClick(Coluna(*tela, "check"));
    EXPECT_EQ(Listadas(*tela), (QStringList{QStringLiteral("%1:0").arg(minha),
                                            QStringLiteral("%1:5").arg(alterada)}));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A run of three: an empty approval choice updates the reference basket (no order with
// nothing to produce); "C" registers a new basket and, with 3 to produce, its order — item
// quantities 2.5 → 2 and 3.5 → 4 in the composition and the order, the items reserved; a
// proposal whose reference basket is missing fails alone, is said, stays pending and is not
// counted; one approved by another station after the list was read is refused, untouched.
TEST_F(FormCestaPropAprovTest, AprovacaoEmLote)
{
    // Its expected basket price is 3 × 10 + 2 × 4 = 38, at list values, without the 10 percent
    // discount.
    const int referencia = Proposta(QStringLiteral("REFERENCIA"), Usuario, 0, QString(), CestaAprov,
                                    {{521, 3, 10}, {522, 2, 4}});
    // Both halves must go to the even neighbour: rounding half up would turn 2.5 into 3, and
    // truncating would turn 3.5 into 3.
    const int nova = Proposta(QStringLiteral("NOVA CESTA"), Usuario, 0, QStringLiteral("C"),
                              Variant::Null(), {{521, 2.5, 10}, {522, 3.5, 4}});
    const int falha = Proposta(QStringLiteral("SEM CESTA"), Usuario, 0, QStringLiteral("A"),
                               Variant::Null(), {{521, 1, 10}});
    const int outraEstacao = Proposta(QStringLiteral("APROVADA NA OUTRA"), Usuario, 0,
                                      QStringLiteral("C"), Variant::Null(), {{522, 1, 4}});
    auto tela = Abre();
    // Marks all four while the list still shows them as pending, including the one approved
    // elsewhere just below.
    tela->DBGridCBPropTitleClick(Coluna(*tela, "check"));
    {
        // Approved by another station after the list was read.
        TDatabase outra;
        TestDatabase::Conecta(outra);
        outra.Execute(QStringLiteral("update cbprop set cbpropsta = 'A' where cbpropcod = :0"),
                      outraEstacao);
    }
    // The quantity applies to the current row, so the cursor is placed first. The other proposals
    // keep 0, and the run should create exactly one order.
    Vai(*tela, nova);
    dialogs.AnswerInput(QStringLiteral("3"));
    tela->DBGridCBPropCellClick(Coluna(*tela, "qtproduz"));
    tela->resize(1000, 620);
    // Lets the resize and repaint take effect before the picture is taken. The image is saved
    // beside the test executable and no check depends on it.
    QCoreApplication::processEvents();
    tela->grab().save(QDir(QCoreApplication::applicationDirPath())
                          .filePath(QStringLiteral("FormCestaPropAprov.png")));

    // The answers are queued in the order the run needs them: the confirmation, the missing
    // basket, the proposal taken by another station, then the total. The two successes raise no
    // message of their own, and they make up the 2.
    Responde(QStringLiteral("Tem certeza que deseja aprovar a(s) proposta(s)?"), mrYes);
    Responde(QStringLiteral("Informe a cesta de referência!"));
    Responde(QStringLiteral("Proposta já aprovada ou excluída por outro usuário."));
    Responde(QStringLiteral("Número de propostas aprovadas: 2"));
    tela->tbAplicarClick(nullptr);
    // The list has been read again: approved proposals are gone, and the failed one remains but
    // has lost its mark.
    EXPECT_EQ(Listadas(*tela), QStringList{QStringLiteral("%1:0").arg(falha)});

    // The new basket's proposal is left out because its basket code is generated and checked
    // separately below. The coalesce calls matter: a null joined with || makes the whole entry
    // null, and string_agg would silently skip it.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(cbpropcod || ':' || cbpropsta || ':' || "
                                   "coalesce(cbpropacao, '-') || ':' || coalesce(cbpropcbprocod, "
                                   "0), ' ' order by cbpropcod) from cbprop where cbpropcod <> "
                                   ":0"),
                    nova),
              QStringLiteral("%1:A:UPDATE-APROVACAO PROPOSTA:520 %2:P:-:0 %3:A:-:0")
                  .arg(referencia)
                  .arg(falha)
                  .arg(outraEstacao));
    // The single 521 from SetUp must be replaced, not added to, so the quantities are exactly
    // those of the proposal.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(cbiitemprocod || ':' || cbiqtde, ' ' order "
                                   "by cbiitemprocod) || '|' || (select precovlvendaatual from "
                                   "preco where precolpcod = 1 and precoprocod = 520) from cbi "
                                   "where cbicbprocod = 520")),
              QStringLiteral("521:3 522:2|38.0000"));
    // The new basket's code is known only after the approval, so it is read back from the
    // proposal.
    const int cesta =
        RetornaValorSQL(QStringLiteral("select cbpropcbprocod from cbprop where cbpropcod = :0"),
                        nova)
            .AsInteger();
    // The price is 2 × 10 + 4 × 4 = 36, from the rounded quantities. The order's items hold
    // quantities per basket, not multiplied by the 3 to produce. The op and opimp subqueries have
    // no filter, so they also prove that no other order was created. concat_ws drops a null part,
    // so a missing piece shortens the text and fails the comparison.
    EXPECT_EQ(
        Texto(QStringLiteral(
                  "select concat_ws('|', (select string_agg(cbiitemprocod || ':' || cbiqtde, ' ' "
                  "order by cbiitemprocod) from cbi where cbicbprocod = :0), (select "
                  "precovlvendaatual from preco where precolpcod = 1 and precoprocod = :0), "
                  "(select uvevolume || ':' || uvepesoliq from uve_base where uveprocod = :0), "
                  "(select string_agg(opcbpropcod || ':' || opsta || ':' || opiqtde, ' ') from op "
                  "join opi on opiopcod = opcod), (select string_agg(opimpprocod || ':' || "
                  "opimpqtde, ' ' order by opimpprocod) from opimp))"),
              cesta),
        QStringLiteral("521:2 522:4|36.0000|0:0|%1:AA:3|521:2 522:4").arg(nova));
    // Reserved stock is baskets times quantity per basket: 3 × 2 = 6 and 3 × 4 = 12.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(estprocod || ':' || estqtderes, ' ' order "
                                   "by estprocod) from est where estprocod in (521, 522)")),
              QStringLiteral("521:6 522:12"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The reservation recount with open production orders, in both forms (the whole company and
// a product list): "AA" and "SP" hold the baskets still to produce times the item's quantity
// per basket, "PD" and "EX" nothing, a partly produced order its remaining baskets, one
// produced beyond its plan nothing, another company's order nothing.
TEST_F(FormCestaPropAprovTest, ReservaDasOrdensDeProducao)
{
    struct Caso
    {
        const char *status;
        int empresa;
        double planejado;
        // Null stands for nothing produced yet and must count as zero, leaving all 10 baskets to
        // reserve.
        Variant produzido;
        double reserva521; // 2 per basket
    };
    // With 4 of 10 produced, 6 baskets remain and reserve 6 × 2 = 12. With 12 produced the
    // difference is -2, which must give 0 and not a negative reservation. The "EX" row leaves the
    // produced quantity null, so its 0 can come only from the status.
    const Caso casos[] = {
        {"AA", 1, 10, Variant::Null(), 20},
        {"SP", 1, 10, Variant::Null(), 20},
        {"PD", 1, 10, 10.0, 0},
        {"EX", 1, 10, Variant::Null(), 0},
        {"AA", 1, 10, 4.0, 12},
        {"AA", 1, 10, 12.0, 0},
        {"AA", 2, 10, Variant::Null(), 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.status) + " " + std::to_string(c.empresa));
        // Each case must be the only order, or the recount would add up reservations from earlier
        // cases.
        ExecutaSQL(QStringLiteral("delete from op"));
        const int ordem =
            RetornaValorSQL(QStringLiteral("insert into op (opempparcod, opsta) values (:0, :1) "
                                           "returning opcod"),
                            VarArrayOf({c.empresa, QString::fromLatin1(c.status)}))
                .AsInteger();
        ExecutaSQL(QStringLiteral("insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) "
                                  "values (:0, 520, :1, :2)"),
                   VarArrayOf({ordem, c.planejado, c.produzido}));
        // Two of 521 and one of 522 per basket, which is why the check expects half of reserva521
        // for the second product.
        ExecutaSQL(QStringLiteral("insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, "
                                  "opimpqtde) values (:0, 520, 521, 2), (:0, 520, 522, 1)"),
                   ordem);
        for (const char *recontagem :
             {"select f_tratar_reserva(1)", "select f_tratar_reserva(1, array[521, 522])"}) {
            // A wrong value is planted before each form, and no case expects 99. The recount must
            // therefore overwrite it even when the result is 0, and the second form cannot pass on
            // what the first one left.
            ExecutaSQL(QStringLiteral("update est set estqtderes = 99 where estprocod in (521, "
                                      "522)"));
            ExecutaSQL(QString::fromLatin1(recontagem));
            // Reads company 1 only, the one being recounted, so the order of company 2 must leave
            // these rows at zero.
            EXPECT_EQ(Texto(QStringLiteral("select string_agg(estqtderes::text, ' ' order by "
                                           "estprocod) from est where estempparcod = 1 and "
                                           "estprocod in (521, 522)")),
                      QStringLiteral("%1 %2").arg(c.reserva521).arg(c.reserva521 / 2))
                << recontagem;
        }
    }
}
