/*
 * Opens the production order query screen on rows inserted into the database and checks which
 * orders it lists and which details it shows. SetUp inserts seven orders and keeps their generated
 * codes in `codigos`, in the order inserted, so the tests can name an order by its position
 * instead of its code. One test runs a table of filter cases over a single open screen; the other
 * selects the third order and follows its items into the detail queries. TearDown destroys the
 * screen before the base TearDown runs.
 */
#include "ProducaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TField.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "stock/FormConsultaOP.h"

#include <algorithm>
#include <functional>

using namespace producao_teste;

namespace {

// Flour 8601 and sugar 8602; the bread 8610 and the cake 8611. Orders of the company: 1 open
// bread, 2 printed cake, 3 produced bread and cake (both with flour), 4 deleted bread by another
// employee, 5 open bread without raw materials, 6 open bread ten days old; 7 of another company.
class FormConsultaOPTest : public ProducaoTest
{
protected:
    static constexpr int Farinha = 8601, Acucar = 8602, Pao = 8610, Bolo = 8611;
    static constexpr int Funcionario = 7621, OutraEmpresa = 7622;

    void SetUp() override
    {
        ProducaoTest::SetUp();
        // All four products are created alike, so here a product is a raw material through its row
        // in opimp and a produced item through its row in opi.
        for (int p : {Farinha, Acucar, Pao, Bolo})
            ProdutoProducao(p, "PR", AppRevenda, 1, 10);
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (:0, 'PADEIRO'), (:1, "
                                  "'OUTRA EMPRESA') on conflict do nothing"),
                   VarArrayOf({Funcionario, OutraEmpresa}));
        ExecutaSQL(QStringLiteral("insert into fun (funparcod) values (:0), (:1) on conflict do "
                                  "nothing"),
                   VarArrayOf({Funcionario, Usuario}));
        ExecutaSQL(QStringLiteral("insert into emp (empparcod) values (:0) on conflict do nothing"),
                   OutraEmpresa);
        ExecutaSQL(QStringLiteral("insert into icp (icpcod, icpdes) values (1, 'MAO DE OBRA')"));
        // The place in this table becomes the order's number in the expected lists, so a new order
        // belongs at the end; `dias` sets the creation time back.
        const struct
        {
            const char *status;
            int empresa, usuario, dias;
            std::vector<std::pair<int, std::vector<int>>> itens;
        } ordens[] = {
            {"AA", Empresa, Usuario, 0, {{Pao, {Farinha}}}},
            {"SP", Empresa, Usuario, 0, {{Bolo, {Farinha, Acucar}}}},
            {"PD", Empresa, Usuario, 0, {{Pao, {Farinha}}, {Bolo, {Farinha}}}},
            {"EX", Empresa, Funcionario, 0, {{Pao, {Acucar}}}},
            {"AA", Empresa, Usuario, 0, {{Pao, {}}}},
            {"AA", Empresa, Usuario, 10, {{Pao, {Farinha}}}},
            {"AA", OutraEmpresa, Usuario, 0, {{Pao, {Farinha}}}},
        };
        for (const auto &o : ordens) {
            // The database chooses the code, so it is taken from the insert: codigos[2] is order
            // 3, whose observation becomes "OBS PD".
            const int opcod = Inteiro(
                QStringLiteral("insert into op (opempparcod, opsta, opcadusuparcod, "
                               "opcadhorario, opobs) values (:0, :1, :2, now() - :3 * interval "
                               "'1 day', :4) returning opcod"),
                VarArrayOf({o.empresa, QString::fromLatin1(o.status), o.usuario, o.dias,
                            QStringLiteral("OBS ") + QString::fromLatin1(o.status)}));
            codigos.push_back(opcod);
            for (const auto &[produto, materias] : o.itens) {
                ExecutaSQL(QStringLiteral("insert into opi (opiopcod, opiprocod, opiqtde, "
                                          "opiqtdeate) values (:0, :1, 5, 1)"),
                           VarArrayOf({opcod, produto}));
                // Order 5 has an empty list, so it gets an item but no raw material; it is absent
                // from every expected list, even with any date allowed.
                for (int mp : materias)
                    ExecutaSQL(QStringLiteral("insert into opimp (opimpopiopcod, opimpopiprocod, "
                                              "opimpprocod, opimpqtde) values (:0, :1, :2, 2)"),
                               VarArrayOf({opcod, produto, mp}));
                ExecutaSQL(QStringLiteral("insert into opiicp values (:0, :1, 1, 0.75)"),
                           VarArrayOf({opcod, produto}));
            }
        }
        ExecutaSQL(QStringLiteral("insert into lote (lotecod, loteprocod, lotedes, lotepartida) "
                                  "values (86101, :0, 'LOTE PAO', 'P1'), (86111, :1, 'LOTE BOLO', "
                                  "'B1')"),
                   VarArrayOf({Pao, Bolo}));
        // Order 3 gets one row per packaging that uve holds for the bread and the cake. The detail
        // test expects a single lote per item, so a second packaging of either would break it.
        ExecutaSQL(QStringLiteral("insert into opilote (opiloteopempparcod, opiloteopcod, "
                                  "opiloteprocod, opiloteuvecod, opiloteuvemult, opilotelotecod, "
                                  "opiloteqtde) select :0, :1, uveprocod, uvecod, 1, case "
                                  "uveprocod when :2 then 86101 else 86111 end, 1 from uve where "
                                  "uveprocod in (:2, :3)"),
                   VarArrayOf({Empresa, codigos[2], Pao, Bolo}));
    }

    void TearDown() override
    {
        // The screen goes first, then the deferred deletions are run by hand, because they would
        // otherwise wait for an event loop.
        delete FormConsultaOP.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProducaoTest::TearDown();
    }

    // The orders listed, as their positions 1 … 7 in `codigos`.
    QString Listadas(TFormConsultaOP &f) const
    {
        QStringList r;
        // This moves the screen's own cursor and leaves it at the end, so a caller that needs a
        // current order must locate it again. A code not in `codigos` comes out as 8, because find
        // returns end(), seven places from the start.
        for (f.QOP->First(); !f.QOP->Eof(); f.QOP->Next())
            r << QString::number(
                std::find(codigos.begin(), codigos.end(),
                          f.QOP->FieldByName(QStringLiteral("opcod")).AsInteger()) -
                codigos.begin() + 1);
        return r.join(u' ');
    }

    std::vector<int> codigos;
};

} // namespace

// Each filter on its own, as a table of cases: the orders listed (by their position) and the
// count in the status bar.
TEST_F(FormConsultaOPTest, Filtros)
{
    TFormConsultaOP &f = AbreTelaAtiva(QStringLiteral("formconsultaop"), FormConsultaOP);
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("ORDEM DE PRODUÇÃO [V15.05.14.01]"));
    const struct
    {
        const char *caso;
        std::function<void()> filtra;
        const char *listadas;
    } casos[] = {
        {"hoje, todos os status", [] {}, "1 2 3 4"},
        {"qualquer data", [&] { f.CheckQData->SetChecked(true); }, "6 1 2 3 4"},
        {"aberta lista as impressas",
         [&] {
             // With cbStaAA alone, order 2 is still listed although its status is SP, so that box
             // covers both AA and SP.
             f.cbStaEX->SetChecked(false);
             f.cbStaPD->SetChecked(false);
         },
         "1 2"},
        {"produzida",
         [&] {
             f.cbStaAA->SetChecked(false);
             f.cbStaEX->SetChecked(false);
         },
         "3"},
        {"nenhum status",
         [&] {
             // Clearing all three boxes gives the same list as checking them all: no status chosen
             // means no status filter.
             for (TCheckBox *c : {f.cbStaAA, f.cbStaEX, f.cbStaPD})
                 c->SetChecked(false);
         },
         "1 2 3 4"},
        {"codigo", [&] { f.EditOPCod->SetText(QString::number(codigos[2])); }, "3"},
        {"funcionario", [&] { f.EditFunCod->SetText(QString::number(Funcionario)); }, "4"},
        {"materia prima listada uma vez", [&] { f.EditMPCod->SetText(QString::number(Farinha)); },
         "1 2 3"},
        {"item produzido", [&] { f.EditProCod->SetText(QString::number(Bolo)); }, "2 3"},
        {"codigo decrescente",
         [&] {
             // Index 1 sorts by code and the cleared box reverses it. Index 0 does not: in the
             // any-date case it puts the old order 6 before order 1.
             f.rgOrdem->SetItemIndex(1);
             f.CheckCrescente->SetChecked(false);
         },
         "4 3 2 1"},
        {"periodo antigo",
         [&] {
             // Both limits are the same day, so the range has to include its ends to find order 6.
             const QDate d = QDate::currentDate().addDays(-10);
             f.Dti->SetDate(d);
             f.Dtf->SetDate(d);
         },
         "6"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // All cases share one screen, so the filters are reset first; otherwise boxes cleared by
        // one case would shorten the lists of the next.
        for (TEdit *e : {f.EditOPCod, f.EditFunCod, f.EditMPCod, f.EditProCod})
            e->Clear();
        for (TCheckBox *s : {f.cbStaAA, f.cbStaEX, f.cbStaPD, f.CheckCrescente})
            s->SetChecked(true);
        f.CheckQData->SetChecked(false);
        f.rgOrdem->SetItemIndex(0);
        f.Dti->SetDate(QDate::currentDate());
        f.Dtf->SetDate(QDate::currentDate());
        c.filtra();
        ASSERT_TRUE(f.Selecionar());
        EXPECT_EQ(Listadas(f), QString::fromLatin1(c.listadas));
        // The count comes from the expected text: "1 2 3 4" gives 4. An empty text would split
        // into one empty piece and give 1, so a case listing nothing needs its own count.
        const int n = QString::fromLatin1(c.listadas).split(u' ').size();
        EXPECT_EQ(f.Quantidade(), n);
        EXPECT_EQ(f.StatusBar1->Panels().Items(2).Text(),
                  QStringLiteral("Numero de OPs: ") + QString::number(n));
        EXPECT_EQ(f.PageControl1->ActivePage(), f.TabResultado);
        // Typed values are bound, never written into the statement.
        EXPECT_FALSE(f.SQLSelecao().Texto().contains(QString::number(Funcionario)));
    }
}

// The details of the produced order: its items, the selected item's raw materials, cost items
// and lotes (only that item's), its observation; the lookups of the filters.
TEST_F(FormConsultaOPTest, DetalhesDaOrdem)
{
    TFormConsultaOP &f = AbreTelaAtiva(QStringLiteral("formconsultaop"), FormConsultaOP);
    f.CheckQData->SetChecked(true);
    ASSERT_TRUE(f.Selecionar());
    ASSERT_TRUE(f.QOP->Locate(QStringLiteral("opcod"), codigos[2]));
    EXPECT_EQ(f.MemoObs->Text(), QStringLiteral("OBS PD"));
    ASSERT_EQ(f.QOPI->RecordCount(), 2);
    // Locating an item moves the detail queries with it. If they followed the whole order instead,
    // they would hold two raw materials and two lotes, not one.
    for (int produto : {Pao, Bolo}) {
        SCOPED_TRACE(produto);
        ASSERT_TRUE(f.QOPI->Locate(QStringLiteral("opiprocod"), produto));
        EXPECT_EQ(f.QOPIMP->RecordCount(), 1);
        EXPECT_EQ(f.QOPIMP->FieldByName(QStringLiteral("opimpprocod")).AsInteger(), Farinha);
        EXPECT_EQ(f.QOPIICP->FieldByName(QStringLiteral("icpdes")).AsString(), u"MAO DE OBRA");
        EXPECT_EQ(f.QOPIICP->FieldByName(QStringLiteral("opiicpicpv")).DisplayText(), u"0,75");
        ASSERT_EQ(f.QOPILote->RecordCount(), 1);
        EXPECT_EQ(f.QOPILote->FieldByName(QStringLiteral("lotedes")).AsString(),
                  produto == Pao ? QStringLiteral("LOTE PAO") : QStringLiteral("LOTE BOLO"));
    }
    f.PageControl2->SetActivePage(f.TabLotes);
    SalvaImagemEstoque(f, QStringLiteral("FormConsultaOP.png"));

    // The lookups: an active employee, the raw materials and finished products in use.
    const struct
    {
        TEdit *codigo, *descricao;
        int valor;
        const char *esperado;
    } buscas[] = {{f.EditFunCod, f.EditFunDes, Funcionario, "PADEIRO"},
                  {f.EditMPCod, f.EditMPDes, Acucar, "PRODUTO 8602"},
                  {f.EditProCod, f.EditProDes, Bolo, "PRODUTO 8611"}};
    for (const auto &b : buscas) {
        b.codigo->SetText(QString::number(b.valor));
        // The exit handler is called by hand, as if the user had left the field; the description
        // is checked after it has run.
        b.codigo->OnExit(b.codigo);
        EXPECT_EQ(b.descricao->Text(), QString::fromLatin1(b.esperado));
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
