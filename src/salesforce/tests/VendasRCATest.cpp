// The move of invoiced sales to another representative: the sales a period lists, the move of
// one sale (order, invoice and the lines' commission copies in one transaction, in the program's
// lock order) against a second workstation, and the screen as a user drives it.
#include "salesforce/VendasRCA.h"
#include "ComissaoTestSupport.h"
#include "core/data/FiltrosConsulta.h"
#include "core/listings/FormL.h"
#include "core/tests/EstacaoTestSupport.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"
#include "salesforce/FrmVendasRCA.h"
#include "testsupport/EstacoesConcorrentes.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

namespace {

// An invoice's code: its order's plus 1000.
constexpr int Nota(int pedido)
{
    return pedido + 1000;
}

class VendasRCATest : public ComissaoTest
{
protected:
    void SetUp() override
    {
        ComissaoTest::SetUp();
        Regra(Fx::CategoriaVendedor, Fx::Empresa, 5);
        Regra(CategoriaAlternativo, Fx::Empresa, 3);
    }

    // A sale order of the representative entered `dias` days ago with one line whose copies
    // hold the representative's rate (5), and, unless `statusNota` is null, its invoice with one
    // item likewise.
    static void Venda(int pedido, int rca, const char *statusNota, int dias = 0,
                      int empresa = Fx::Empresa)
    {
        const QDateTime quando(QDate::currentDate().addDays(-dias), QTime(10, 0));
        ExecutaSQL(QStringLiteral("insert into pv (pvempparcod, pvcod, pvnumped, pvopnfcod, pvsta, "
                                  "pvparcod, pvcliparcod, pvcadhorario, pvvltotal) values (:0, :1, "
                                  ":1, :2, 'FT', :3, :4, :5, 100)"),
                   VarArrayOf({empresa, pedido, Fx::Operacao, rca, Fx::Cliente, Variant(quando)}));
        ExecutaSQL(QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, "
                                  "pviuvecod, pvicrceperccom) values (:0, :1, 1, 100, 1001, 5)"),
                   VarArrayOf({empresa, pedido}));
        if (!statusNota)
            return;
        ExecutaSQL(
            QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                           "nfopnfcod, nfsta, nfdtemi, nfcadhorario, nfpvcod, nfrcaparcod, "
                           "nfvl) values (:0, :1, :2, :3, '1', :4, :5, :6, :6, :3, :7, 100)"),
            VarArrayOf({Nota(pedido), empresa, Fx::Cliente, pedido, Fx::Operacao,
                        QString::fromLatin1(statusNota), Variant(quando), rca}));
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, "
                                  "nfipcrceperccom) values (:0, 1, 100, 1, 5)"),
                   Nota(pedido));
    }

    // The order's representatives (pvrcaparcod/pvparcod), the invoice's, and the rates of the
    // line and of the item.
    static QString Estado(int pedido)
    {
        return Valor(QStringLiteral("select pvrcaparcod || '/' || pvparcod || ' ' || "
                                    "coalesce(nfrcaparcod::text, '-') || ' ' || pvicrceperccom || "
                                    "' ' || coalesce(nfipcrceperccom::text, '-') from pv join pvi "
                                    "on pvipvempparcod = pvempparcod and pvipvcod = pvcod left "
                                    "join nf on nfcod = :0 left join nfi on nfinfcod = nfcod "
                                    "where pvcod = :1"),
                     VarArrayOf({Nota(pedido), pedido}));
    }

    // The orders the selection lists, in its order.
    static QString Listados(int rca, int diasInicio = 30)
    {
        TFiltroVendasRCA f;
        f.Empresa = Fx::Empresa;
        f.RCA = rca;
        f.Inicio = QDate::currentDate().addDays(-diasInicio);
        f.Fim = QDate::currentDate();
        TSQLParametrizado sql;
        MontaSQLSelecaoVendasRCA(f, sql);
        TQuery q(&dbvux());
        q.SQL().SetText(sql.Texto());
        sql.AtribuiParametros(q);
        q.Open();
        QStringList pedidos;
        for (; !q.Eof(); q.Next())
            pedidos << q.FieldByName(QStringLiteral("pvcod")).AsString();
        return pedidos.join(u' ');
    }

    static TVendaRCA Mudanca(int pedido, int de, int para)
    {
        return {Fx::Empresa, pedido, Nota(pedido), de, para};
    }
};

// Only sales orders of the company and period with an invoice that is not cancelled, by invoice
// date and number; one representative's or, without one, every representative's.
TEST_F(VendasRCATest, SelecaoDoPeriodo)
{
    Venda(6, Alternativo, "FT", 2);
    Venda(1, Fx::Vendedor, "FT", 1);
    Venda(2, Alternativo, "EX");
    Venda(3, Alternativo, nullptr);
    Venda(4, Alternativo, "FT", 40);
    Venda(5, Alternativo, "FT", 0, Fx::Empresa2);
    EXPECT_EQ(Listados(0), QStringLiteral("6 1"));
    EXPECT_EQ(Listados(Alternativo), QStringLiteral("6"));
    EXPECT_EQ(Listados(Fx::Vendedor), QStringLiteral("1"));
    EXPECT_EQ(Listados(0, 60), QStringLiteral("4 6 1"));
}

// The move: order (both names), invoice with user and time, and the lines' copies at the new
// representative's category; the client's own representative and another sale untouched.
TEST_F(VendasRCATest, MoveVendaComAsTaxasDoNovoRepresentante)
{
    Venda(1, Fx::Vendedor, "FT");
    Venda(2, Fx::Vendedor, "FT");
    MoveVendaRCA(Mudanca(1, Fx::Vendedor, Alternativo), Fx::Vendedor);
    EXPECT_EQ(Estado(1), QStringLiteral("11/11 11 3 3"));
    EXPECT_EQ(Estado(2), QStringLiteral("10/10 10 5 5"));
    EXPECT_EQ(Valor(QStringLiteral("select nfaltusuparcod || ' ' || (nfalthorario > now() - "
                                   "interval '1 minute') from nf where nfcod = :0"),
                    Nota(1)),
              QStringLiteral("10 true"));
    EXPECT_EQ(
        Valor(QStringLiteral("select clircaparcod from cli where cliparcod = :0"), Fx::Cliente),
        QStringLiteral("10"));
    EXPECT_FALSE(dbvux().InTransaction());
}

// Refusals leave order and invoice as they were: an invoice cancelled (or gone) meanwhile, a
// representative the invoice's key refuses, a sale another workstation moved since it was read.
TEST_F(VendasRCATest, RecusasNadaMudam)
{
    Venda(1, Fx::Vendedor, "FT");
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = :0"), Nota(1));
    try {
        MoveVendaRCA(Mudanca(1, Fx::Vendedor, Alternativo), Fx::Vendedor);
        ADD_FAILURE() << "moved a cancelled sale";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), MensagemNotaCancelada());
    }
    EXPECT_EQ(Estado(1), QStringLiteral("10/10 10 5 5"));
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'FT' where nfcod = :0"), Nota(1));

    EXPECT_THROW(MoveVendaRCA(Mudanca(1, Fx::Vendedor, 9999), Fx::Vendedor), EDatabaseError);
    EXPECT_EQ(Estado(1), QStringLiteral("10/10 10 5 5"));

    // Another workstation moved it to 12 since it was read at 10.
    TDatabase &outra = TestDatabase::OutraEstacao();
    outra.Execute(QStringLiteral("update pv set pvrcaparcod = 12 where pvcod = 1"));
    EXPECT_THROW(MoveVendaRCA(Mudanca(1, Fx::Vendedor, Alternativo), Fx::Vendedor), EDatabaseError);
    EXPECT_EQ(Estado(1), QStringLiteral("12/12 10 5 5"));
    EXPECT_FALSE(dbvux().InTransaction());
}

// Another workstation cancels the invoice while the move waits for it: the move waits for the
// invoice's lock, then sees the cancellation and changes nothing.
TEST_F(VendasRCATest, NotaCanceladaPorOutraEstacaoDuranteAEspera)
{
    Venda(1, Fx::Vendedor, "FT");
    TEstacaoSegurando outra(QStringLiteral("update nf set nfsta = 'EX' where nfcod = 1001"), 500);
    QElapsedTimer relogio;
    relogio.start();
    try {
        MoveVendaRCA(Mudanca(1, Fx::Vendedor, Alternativo), Fx::Vendedor);
        ADD_FAILURE() << "moved a sale cancelled meanwhile";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), MensagemNotaCancelada());
    }
    EXPECT_GE(relogio.elapsed(), 300);
    outra.Espera();
    EXPECT_EQ(outra.Erro(), std::string());
    EXPECT_EQ(Estado(1), QStringLiteral("10/10 10 5 5"));
}

constexpr int BarreiraVendasRCA = 24115;

// Two workstations at once, each a child process (one station per role). Moves of the same sales
// from 10 to 11 and to 12: each sale goes to exactly one of them, the other station's move of it
// refused because the order no longer has the representative it read. A move against the
// commission recalculation of the period: neither waits forever nor deadlocks (both take the
// orders before the invoices), and every moved sale ends with the new representative's rates.
TEST_F(VendasRCATest, DuasEstacoes)
{
    constexpr int vendas = 6;
    const auto papel = [](const QString &p) {
        return QMap<QString, QString>{{QStringLiteral("ORVALEK_ESTACAO_PAPEL"), p}};
    };
    for (int i = 1; i <= vendas; ++i)
        Venda(i, Fx::Vendedor, "FT");
    QStringList r =
        estacoes_teste::RodaEstacoes(QStringLiteral("VendasRCAEstacao.Estacao"), BarreiraVendasRCA,
                                     {papel(QStringLiteral("11")), papel(QStringLiteral("12"))});
    ASSERT_EQ(r.size(), 2);
    int movidas = 0;
    for (const QString &s : r) {
        for (const QString &v : s.split(u' ', Qt::SkipEmptyParts)) {
            if (v == QLatin1String("ok"))
                ++movidas;
            else
                EXPECT_EQ(v, QStringLiteral("alterado")) << s.toStdString();
        }
    }
    EXPECT_EQ(movidas, vendas);
    for (int i = 1; i <= vendas; ++i) {
        const QString e = Estado(i);
        EXPECT_TRUE(e == QLatin1String("11/11 11 3 3") || e == QLatin1String("12/12 12 5 5"))
            << e.toStdString();
    }

    for (int i = 1; i <= vendas; ++i)
        ExecutaSQL(QStringLiteral("update pv set pvrcaparcod = 10 where pvcod = :0"), i);
    ExecutaSQL(QStringLiteral("update nf set nfrcaparcod = 10"));
    r = estacoes_teste::RodaEstacoes(
        QStringLiteral("VendasRCAEstacao.Estacao"), BarreiraVendasRCA,
        {papel(QStringLiteral("11")), papel(QStringLiteral("recalculo"))});
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0], QStringLiteral("ok ok ok ok ok ok"));
    EXPECT_EQ(r[1], QStringLiteral("ok ok ok ok ok ok"));
    for (int i = 1; i <= vendas; ++i)
        EXPECT_EQ(Estado(i), QStringLiteral("11/11 11 3 3")) << i;
}

// One station of the two-station test: moves the sales 1 to 6 from representative 10 to the one
// of its role, or recalculates the day's commissions as often; prints "ok" or why each failed.
TEST(VendasRCAEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do teste de duas estações, executada por ele";
    estacoes_teste::ConectaEstacao(banco);
    DefineEmpresaSessao(Fx::Empresa);
    const QString papel = qEnvironmentVariable("ORVALEK_ESTACAO_PAPEL");
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraVendasRCA);
    QStringList resultado;
    for (int i = 1; i <= 6; ++i) {
        try {
            if (papel == QLatin1String("recalculo"))
                RetornaValorSQL(QStringLiteral("select mens from f_recalcular_comissao(:0, :1, "
                                               ":1)"),
                                VarArrayOf({Fx::Empresa, Variant(QDate::currentDate())}));
            else
                MoveVendaRCA({Fx::Empresa, i, Nota(i), Fx::Vendedor, papel.toInt()}, 0);
            resultado << QStringLiteral("ok");
        } catch (const Exception &e) {
            resultado << (e.Message() == TUpdateSQL::RecordChangedMessage()
                              ? QStringLiteral("alterado")
                              : e.Message());
        }
    }
    estacoes_teste::InformaResultado(resultado.join(u' '));
}

class TelaVendasRCATest : public VendasRCATest
{
protected:
    TFrmVendasRCA &Abre() { return AbreTelaAtiva(QStringLiteral("frmvendasrca"), FrmVendasRCA); }
};

// As a user: the period of today, every representative's sales; the "RCA Venda" cell typed with
// an inactive representative is not found (his listing shows only active ones), a space lists
// the active ones and the one chosen moves the sale when the row is posted; the title search.
TEST_F(TelaVendasRCATest, VendaMovidaNaGrade)
{
    ExecutaSQL(QStringLiteral("update par set parsit = 'I' where parcod = :0"), SemRegra);
    Venda(1, Fx::Vendedor, "FT");
    Venda(2, Fx::Vendedor, "FT");
    TFrmVendasRCA &f = Abre();
    EXPECT_EQ(f.DtInicio->Date(), QDate::currentDate());
    f.tbSelecionar->Click();
    ASSERT_EQ(f.QueryVendas->RecordCount(), 2);
    EXPECT_EQ(f.QueryVendas->FieldByName(QStringLiteral("rca_cod")).AsInteger(), Fx::Vendedor);
    EXPECT_EQ(f.QueryVendas->FieldByName(QStringLiteral("vendes")).AsString(),
              QStringLiteral("VENDEDOR UM"));

    // An inactive representative's code is not found: the listing of active ones opens.
    ASSERT_TRUE(f.QueryVendas->Locate(QStringLiteral("pvcod"), Variant(1)));
    f.DBGrid1->SetFocus();
    f.DBGrid1->SetSelectedIndex(6);
    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL &>(form);
        QStringList nomes;
        for (lista.QueryLoc->First(); !lista.QueryLoc->Eof(); lista.QueryLoc->Next())
            nomes << lista.QueryLoc->Fields(1).AsString();
        EXPECT_EQ(nomes.join(u','), QStringLiteral("ALTERNATIVO,VENDEDOR UM"));
        EXPECT_TRUE(lista.QueryLoc->Locate(QStringLiteral("Codigo"), Variant(Alternativo)));
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
    TypeText(f.DBGrid1, QString::number(SemRegra));
    QTest::keyClick(f.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f.QueryVendas->FieldByName(QStringLiteral("vendes")).AsString(),
              QStringLiteral("ALTERNATIVO"));
    GuardaImagemTela(f, QStringLiteral("FrmVendasRCA"));
    // Enter past the last column whose field is written posts the row, which moves the sale.
    QTest::keyClick(f.DBGrid1, Qt::Key_Return);
    EXPECT_FALSE(f.QueryVendas->EmEdicao());
    EXPECT_EQ(Estado(1), QStringLiteral("11/11 11 3 3"));
    EXPECT_EQ(Estado(2), QStringLiteral("10/10 10 5 5"));
    EXPECT_FALSE(f.QueryVendas->UpdatesPending());

    // The title search.
    dialogs.AnswerInput(QStringLiteral("2"));
    f.DBGrid1->OnTitleClick(f.DBGrid1->Columns()[0]);
    EXPECT_EQ(f.QueryVendas->FieldByName(QStringLiteral("pvcod")).AsInteger(), 2);
    dialogs.AnswerInput(QStringLiteral("99"));
    Responde(QStringLiteral("Venda não encontrada."), mrOk);
    f.DBGrid1->OnTitleClick(f.DBGrid1->Columns()[0]);
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << "busca";

    // A refused move (the invoice cancelled meanwhile) is shown; the row keeps what was typed.
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = :0"), Nota(2));
    f.QueryVendas->Edit();
    f.QueryVendas->FieldByName(QStringLiteral("pvrcaparcod")).SetAsInteger(Alternativo);
    EXPECT_THROW(f.QueryVendas->Post(), Exception);
    EXPECT_TRUE(f.QueryVendas->EmEdicao());
    EXPECT_EQ(f.QueryVendas->FieldByName(QStringLiteral("pvrcaparcod")).AsInteger(), Alternativo);
    EXPECT_EQ(Estado(2), QStringLiteral("10/10 10 5 5"));
    f.QueryVendas->Cancel();

    // Esc with the grid open asks, and closes the grid.
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_EQ(dialogs.PendingAnswers(), 0) << "esc";
    EXPECT_FALSE(f.QueryVendas->Active());
}

} // namespace
