// The reconciliation of cash movements with bank-statement lines, driven from the cash
// statement's "&Conciliar" as a user drives it, offscreen against the test database: the road
// each selection takes, the lines handed over and how they are read, the daily summary and its
// detail, choosing a line, the checks of "&Conciliar" (per run and, under the line's lock,
// across runs), the moved value date and closed days, two workstations.
#include "finance/cash/tests/CaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/cash/FormExtOFX.h"
#include "finance/cash/FrmExtrMovCx.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"
#include "testsupport/TestDatabase.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

constexpr int BancoY = 7603; // a second bank account that uses bank statements

class FormExtOFXTest : public CaixaTest
{
protected:
    static void SetUpTestSuite()
    {
        CaixaTest::SetUpTestSuite();
        ExecutaSQL(QStringLiteral("insert into cx (cxcod, cxempparcod, cxdes, cxsta, cxtipo, "
                                  "cxusaofx) values (7603, 5001, 'BANCO Y', 'A', 'BANCO', 'S') "
                                  "on conflict do nothing"));
    }

    void SetUp() override
    {
        CaixaTest::SetUp();
        ExecutaSQL(QStringLiteral("update cx set cxusaofx = 'S' where cxcod = 7602"));
        Sessao.CodigoUsuario = ClienteB;
    }

    void TearDown() override
    {
        delete FrmExtrMovCx.data();
        CaixaTest::TearDown();
    }

    // A bank-statement line of the bank account (positive amount, "C" or "D").
    static void Linha(int codigo, const QDateTime &lancamento, const char *tipo, double valor,
                      const QString &memo = QStringLiteral("TED"), int caixa = Banco)
    {
        ExecutaSQL(QStringLiteral("insert into cxmvofx (cxmvofxcod, cxmvofxempparcod, "
                                  "cxmvofxcxcod, cxmvofxdtposted, cxmvofxtrntype, cxmvofxtrnamt, "
                                  "cxmvofxchecknum, cxmvofxmemo) values (:0, 5001, :1, :2, :3, "
                                  ":4, :5, :6)"),
                   VarArrayOf({Variant(codigo), Variant(caixa), Variant(lancamento),
                               Variant(QString::fromLatin1(tipo)), Variant(valor),
                               Variant(QStringLiteral("DOC%1").arg(codigo)), Variant(memo)}));
    }

    TFrmExtrMovCx *Extrato(const QDate &de, const QDate &ate, int caixa = Banco)
    {
        AcaoItemMenuClassico(QStringLiteral("FinMvCxExtMvCx"))();
        TFrmExtrMovCx *f = FrmExtrMovCx.data();
        f->Dti->SetDate(de);
        f->Dtf->SetDate(ate);
        f->EditCxCod->SetText(QString::number(caixa));
        f->Selecionar();
        return f;
    }

    static void Marca(TFrmExtrMovCx *f, std::initializer_list<int> codigos)
    {
        for (int c : codigos) {
            ASSERT_TRUE(f->QCxmv->Locate(QStringLiteral("cxmvcod"), Variant(c)));
            f->DBGridCXMVDblClick(f->DBGridCXMV);
        }
    }

    // "&Conciliar" on the marked rows with the reconciliation screen answered by `acao`; with
    // `conciliados` > 0 the screen's success message is expected with that count.
    void ConciliarNaTela(TFrmExtrMovCx *f, std::function<TModalResult(TFormExtOFX &)> acao,
                         int conciliados = 0)
    {
        dialogs.AnswerForm(QStringLiteral("TFormExtOFX"), [acao](TForm &form) {
            auto *tela = qobject_cast<TFormExtOFX *>(&form);
            EXPECT_TRUE(tela);
            EXPECT_EQ(FormExtOFX.data(), tela);
            return tela ? acao(*tela) : mrCancel;
        });
        if (conciliados > 0)
            EsperaMensagem(
                QStringLiteral("%1 título(s) conciliado(s) com sucesso.").arg(conciliados),
                MENS_INFORMACAO);
        f->ToolButton8->Click();
    }

    // Chooses the line and confirms; the screen ends with its own result.
    static TModalResult Confirma(TFormExtOFX &t, int linha)
    {
        Escolhe(t, linha);
        t.bbImprimirClick(t.bbImprimir);
        EXPECT_EQ(t.ModalResult(), mrOk);
        return mrNone;
    }

    // Chooses the statement line by a double click on its detail row (the summary moved to
    // the row of its posting moment first).
    static void Escolhe(TFormExtOFX &t, int linha)
    {
        for (t.QCxmvOfx->First(); !t.QCxmvOfx->Eof(); t.QCxmvOfx->Next())
            if (t.QCxmvOfxDet->Locate(QStringLiteral("cxmvofxcod"), Variant(linha)))
                break;
        ASSERT_TRUE(t.QCxmvOfxDet->Locate(QStringLiteral("cxmvofxcod"), Variant(linha)));
        t.DBGrid2DblClick(t.DBGrid2);
    }

    // Unmarks the titles whose codes are given.
    static void Desmarca(TFormExtOFX &t, std::initializer_list<int> codigos)
    {
        for (int c : codigos) {
            ASSERT_TRUE(t.QSelectedCxmv->Locate(QStringLiteral("CxmvCod"), Variant(c)));
            t.DBGridSelectedCxmvDblClick(t.DBGridSelectedCxmv);
        }
    }

    // Each reconciled movement as "code:line" (0 for a direct stamp).
    static QString Conciliados()
    {
        return RetornaValorSQL(QStringLiteral("select string_agg(cxmvcod::text || ':' || "
                                              "coalesce(cxmvcxmvofxcod, 0), ',' order by "
                                              "cxmvcod) from cxmv where cxmvcheckdt is not null"))
            .AsString();
    }

    static QString Texto(const std::function<void()> &acao)
    {
        try {
            acao();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }
};

const QDateTime L5(QDate(2026, 5, 5), QTime(0, 0));
const QDateTime L6(QDate(2026, 5, 6), QTime(12, 0));

} // namespace

// The line handed over and how the screen reads it: the party field ends at its first blank,
// a quoted field is read whole, a delimiter at the end adds an empty field; the ISO date.
TEST(FormExtOFXLinha, LinhaSelecaoELeitura)
{
    EXPECT_EQ(TFormExtOFX::LinhaSelecao(12, 5001, 1234.5, QStringLiteral("CREDITO"), 7602,
                                        QDate(2026, 5, 5), QStringLiteral("JOSE DA SILVA")),
              QStringLiteral("12|5001|1234,50|CREDITO|7602|2026-05-05|JOSE DA SILVA"));
    const std::initializer_list<std::pair<const char *, QStringList>> casos{
        {"12|5001|60,00|CREDITO|7602|2026-05-05|JOSE DA SILVA",
         {"12", "5001", "60,00", "CREDITO", "7602", "2026-05-05", "JOSE", "DA", "SILVA"}},
        {"1|2|3,00|DEBITO|4||", {"1", "2", "3,00", "DEBITO", "4", "", ""}},
        {"1|\"A|B \"\"C\"\"\"|x", {"1", "A|B \"C\"", "x"}},
        {"  a | b\tc", {"a", "b", "c"}},
        {"", {}},
    };
    for (const auto &[linha, campos] : casos)
        EXPECT_EQ(TFormExtOFX::CamposDelimitados(QString::fromUtf8(linha)), campos) << linha;

    const std::initializer_list<std::pair<const char *, QDate>> datas{
        {"2026-05-05", QDate(2026, 5, 5)},
        {"2024-02-29", QDate(2024, 2, 29)},
        {"2026-02-30", DataZero()},
        {"2026-13-01", DataZero()},
        {"0000-05-05", DataZero()},
        {"2026-5-5", DataZero()},
        {"", DataZero()}};
    for (const auto &[texto, data] : datas)
        EXPECT_EQ(TFormExtOFX::DataISOParaData(QString::fromLatin1(texto)), data) << texto;
}

// The roads: two bank accounts that use statements, or one that does not, stamp directly (the
// server's moment); credit and debit together are refused on the bank road too; one bank
// account opens the screen filled: total, nature, count, the earliest reconciliation date,
// every title marked, the party's first word; the summary covers the nature within two days
// (balance lines summed), the detail leaves balance lines out.
TEST_F(FormExtOFXTest, CaminhosEPreenchimento)
{
    Mov(10, Banco, 60, D6, ClienteA);
    Mov(11, Banco, 40, D5, ClienteB);
    Mov(12, BancoY, 5, D5);
    Mov(13, Banco, -7, D5);
    Linha(1, L5, "C", 100);
    Linha(2, L5, "C", 900, QStringLiteral("Saldo Total Disponivel"));
    Linha(3, L5, "D", 7);
    Linha(4, QDateTime(QDate(2026, 5, 8), QTime(0, 0)), "C", 1);
    Linha(5, L6, "C", 50);

    TFrmExtrMovCx *f = Extrato(D5, D6, Banco);
    Marca(f, {10, 13});
    EsperaMensagem(QStringLiteral("Marque apenas um tipo antes de conciliar via OFX."));
    f->ToolButton8->Click();

    Marca(f, {10, 11});
    ConciliarNaTela(f, [](TFormExtOFX &t) {
        EXPECT_EQ(t.EditCxmvV->Text(), QStringLiteral("100,00"));
        EXPECT_EQ(t.EditTipo->Text(), QStringLiteral("CREDITO"));
        EXPECT_EQ(t.EditCxcod->Text(), QStringLiteral("7602"));
        EXPECT_EQ(t.EditDtComp->Text(), QStringLiteral("05/05/2026"));
        EXPECT_EQ(t.EditParDes->Text(), QStringLiteral("2 títulos selecionados"));
        EXPECT_EQ(t.Selecao.size(), 2);
        EXPECT_EQ(t.QSelectedCxmv->RecordCount(), 2);
        EXPECT_EQ(t.DBGridSelectedCxmv->Columns().Items(0)->Title().Caption(), QStringLiteral("X"));
        EXPECT_TRUE(t.QSelectedCxmv->Locate(QStringLiteral("CxmvCod"), Variant(10)));
        EXPECT_EQ(t.QSelectedCxmv->FieldByName(QStringLiteral("check")).AsString(),
                  QStringLiteral("X"));
        EXPECT_EQ(t.QSelectedCxmv->FieldByName(QStringLiteral("Descricao")).AsString(),
                  QStringLiteral("CLIENTE"));
        EXPECT_EQ(t.QSelectedCxmv->FieldByName(QStringLiteral("Tipo")).AsString(),
                  QStringLiteral("C"));
        EXPECT_EQ(t.QSelectedCxmv->FieldByName(QStringLiteral("DtComp")).AsDate(), D6);
        EXPECT_EQ(t.LabelTotalTitulos->Caption(), QStringLiteral("Total títulos: R$ 100,00"));
        EXPECT_EQ(t.LabelDiferenca->Caption(), QStringLiteral("Diferença: R$ -100,00"));
        // 03/05 to 07/05, credits: the day of lines 1 and 2 (the balance line summed) and
        // line 5's moment; line 4 lies three days on.
        EXPECT_EQ(t.QCxmvOfx->RecordCount(), 2);
        t.QCxmvOfx->First();
        EXPECT_EQ(t.QCxmvOfx->FieldByName(QStringLiteral("cxmvofxtrnamt")).AsFloat(), 1000);
        EXPECT_EQ(t.QCxmvOfxDet->RecordCount(), 1);
        EXPECT_EQ(t.QCxmvOfxDet->FieldByName(QStringLiteral("cxmvofxcod")).AsInteger(), 1);
        return mrCancel;
    });
    EXPECT_EQ(Conciliados(), QString());
    EXPECT_EQ(FormExtOFX.data(), nullptr);

    // Two bank accounts: the direct road, the server's moment.
    f->EditCxCod->SetText(QStringLiteral("VÁRIOS"));
    f->EditCxDes->SetText(QStringLiteral("7602,7603"));
    f->Selecionar();
    Marca(f, {11, 12});
    f->ToolButton8->Click();
    EXPECT_EQ(Conciliados(), QStringLiteral("11:0,12:0"));
    EXPECT_TRUE(RetornaValorSQL(QStringLiteral("select bool_and(abs(extract(epoch from "
                                               "cxmvcheckdt - localtimestamp)) < 60) from cxmv "
                                               "where cxmvcheckdt is not null"))
                    .AsBoolean());
    // A bank account that does not use statements: direct.
    ExecutaSQL(QStringLiteral("update cx set cxusaofx = 'N' where cxcod = 7602"));
    f->EditCxCod->SetText(QString::number(Banco));
    f->Selecionar();
    Marca(f, {10});
    f->ToolButton8->Click();
    EXPECT_EQ(Conciliados(), QStringLiteral("10:0,11:0,12:0"));
}

// Without any reconciliation date the window is centred on today.
TEST_F(FormExtOFXTest, SemDataDeConciliacaoJanelaEmHoje)
{
    const QDate hoje = Date();
    Mov(10, Banco, 60, hoje);
    ExecutaSQL(QStringLiteral("update cxmv set cxmv_d_conc = null where cxmvcod = 10"));
    Linha(1, QDateTime(hoje.addDays(2), QTime(9, 0)), "C", 60);
    Linha(2, QDateTime(hoje.addDays(-3), QTime(9, 0)), "C", 60);
    TFrmExtrMovCx *f = Extrato(hoje, hoje);
    f->ComboData->SetItemIndex(1);
    f->Selecionar();
    Marca(f, {10});
    ConciliarNaTela(f, [hoje](TFormExtOFX &t) {
        EXPECT_EQ(t.EditDtComp->Text(), hoje.toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(t.QCxmvOfx->RecordCount(), 1);
        EXPECT_EQ(t.QCxmvOfxDet->FieldByName(QStringLiteral("cxmvofxcod")).AsInteger(), 1);
        return mrCancel;
    });
}

// A line of 100,00: titles of 60,00 and 50,00 are refused (nothing stamped, the screen keeps its
// choices); 60,00 and 40,00 pass, each title takes the line and its posting day, the screen
// closes with OK and the statement reads the totals; a later run of 30,00 on a line of 100,00
// whose day already holds 70,00 shows "Restante" 30,00 and passes, after which the day's rest
// is 0. The checks before the line: nothing marked, no line chosen.
TEST_F(FormExtOFXTest, ValoresDaLinha)
{
    Mov(10, Banco, 60, D5);
    Mov(11, Banco, 50, D5);
    Mov(12, Banco, 40, D5);
    Linha(1, L5, "C", 100);
    TFrmExtrMovCx *f = Extrato(D5, D5);

    Marca(f, {10, 11});
    ConciliarNaTela(f, [this](TFormExtOFX &t) {
        Desmarca(t, {10, 11});
        EXPECT_EQ(Texto([&] { t.bbImprimirClick(t.bbImprimir); }),
                  QStringLiteral("Selecione pelo menos um título no grid de títulos."));
        // The mark column's title: all off (it read "X"), then all on.
        t.DBGridSelectedCxmvTitleClick(t.DBGridSelectedCxmv->Columns().Items(0));
        EXPECT_EQ(t.DBGridSelectedCxmv->Columns().Items(0)->Title().Caption(), QStringLiteral(" "));
        t.DBGridSelectedCxmvTitleClick(t.DBGridSelectedCxmv->Columns().Items(0));
        EXPECT_EQ(t.DBGridSelectedCxmv->Columns().Items(0)->Title().Caption(), QStringLiteral("X"));
        EXPECT_EQ(t.LabelTotalTitulos->Caption(), QStringLiteral("Total títulos: R$ 110,00"));
        EXPECT_EQ(Texto([&] { t.bbImprimirClick(t.bbImprimir); }),
                  QStringLiteral("Selecione um lançamento OFX no extrato detalhado (duplo "
                                 "clique no \"Detalhado\")."));
        Escolhe(t, 1);
        EXPECT_EQ(t.OfxEscolhido(), 1);
        EXPECT_EQ(t.QCxmvOfxDet->FieldByName(QStringLiteral("check")).AsString(),
                  QStringLiteral("X"));
        EXPECT_EQ(t.QSelectedCxmv->FieldByName(QStringLiteral("OfxCandidate")).AsString(),
                  QStringLiteral("#1 100,00"));
        EXPECT_EQ(t.LabelTotalOfx->Caption(), QStringLiteral("Total OFX: R$ 100,00"));
        EXPECT_EQ(t.LabelDiferenca->Caption(), QStringLiteral("Diferença: R$ -10,00"));
        EXPECT_EQ(Texto([&] { t.bbImprimirClick(t.bbImprimir); }),
                  QStringLiteral("O valor dos títulos selecionados não pode ser maior que o "
                                 "valor do OFX selecionado."));
        EXPECT_EQ(Conciliados(), QString());
        // A second double click clears the choice and the candidates of the marked titles.
        t.DBGrid2DblClick(t.DBGrid2);
        EXPECT_EQ(t.OfxEscolhido(), 0);
        EXPECT_EQ(t.QSelectedCxmv->FieldByName(QStringLiteral("OfxCod")).AsInteger(), 0);
        return mrCancel;
    });

    Marca(f, {10, 12});
    ConciliarNaTela(
        f,
        [](TFormExtOFX &t) {
            Escolhe(t, 1);
            EXPECT_EQ(t.LabelDiferenca->Caption(), QStringLiteral("Diferença: R$ 0,00"));
            t.bbImprimirClick(t.bbImprimir);
            EXPECT_TRUE(t.Confirmou);
            EXPECT_EQ(t.DBGridSelectedCxmv->Columns().Items(0)->Title().Caption(),
                      QStringLiteral(" "));
            EXPECT_EQ(t.LabelTotalTitulos->Caption(), QStringLiteral("Total títulos: R$ 0,00"));
            return mrNone;
        },
        2);
    EXPECT_EQ(Conciliados(), QStringLiteral("10:1,12:1"));
    EXPECT_TRUE(f->ConciliacaoOfxConfirmada());
    EXPECT_EQ(f->CreditoConciliadoOfx(), 100);
    EXPECT_EQ(f->DebitoConciliadoOfx(), 0);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from cxmv where cxmvcheckusuparcod "
                                             "= 5602 and cxmv_d_conc = '2026-05-05'"))
                  .AsInteger(),
              2);

    // Another line of the day: what the day holds is "Conciliado", the rest falls.
    ExecutaSQL(QStringLiteral("update cxmv set cxmvcheckdt = null, cxmvcheckusuparcod = null, "
                              "cxmvcxmvofxcod = null where cxmvcod = 12"));
    Mov(13, Banco, 30, D5);
    Linha(2, L5, "C", 60);
    f->Selecionar();
    Marca(f, {13});
    ConciliarNaTela(
        f,
        [](TFormExtOFX &t) {
            EXPECT_EQ(t.QCxmvOfx->FieldByName(QStringLiteral("cxmvofxtrnamt")).AsFloat(), 160);
            EXPECT_EQ(t.QCxmvOfx->FieldByName(QStringLiteral("conciliado")).AsFloat(), 60);
            EXPECT_EQ(t.QCxmvOfx->FieldByName(QStringLiteral("restante")).AsFloat(), 100);
            return Confirma(t, 1);
        },
        1);
    Marca(f, {12});
    ConciliarNaTela(f, [](TFormExtOFX &t) {
        EXPECT_EQ(t.QCxmvOfx->FieldByName(QStringLiteral("conciliado")).AsFloat(), 90);
        EXPECT_EQ(t.QCxmvOfx->FieldByName(QStringLiteral("restante")).AsFloat(), 70);
        return mrCancel;
    });
    EXPECT_EQ(Conciliados(), QStringLiteral("10:1,13:1"));
}

// A second run on a line is checked against what the line already holds, under the line's
// lock: 60,00 then 50,00 on a line of 100,00 refuses the second run even though it fits the
// line alone; a run waiting for another workstation's run on the same line counts it.
TEST_F(FormExtOFXTest, SegundaExecucaoNaMesmaLinha)
{
    Mov(10, Banco, 60, D5);
    Mov(11, Banco, 50, D5);
    Mov(12, Banco, 30, D5);
    Linha(1, L5, "C", 100);
    TFrmExtrMovCx *f = Extrato(D5, D5);
    Marca(f, {10});
    ConciliarNaTela(
        f, [](TFormExtOFX &t) { return Confirma(t, 1); }, 1);
    Marca(f, {11});
    ConciliarNaTela(f, [](TFormExtOFX &t) {
        Escolhe(t, 1);
        EXPECT_EQ(Texto([&] { t.bbImprimirClick(t.bbImprimir); }),
                  QStringLiteral("O valor dos títulos selecionados não pode ser maior que o "
                                 "valor do OFX selecionado."));
        return mrCancel;
    });
    EXPECT_EQ(Conciliados(), QStringLiteral("10:1"));

    // Another workstation holds the line and attaches 30,00 to it while this run waits.
    TDatabase &outra = TestDatabase::OutraEstacao();
    ExecutaSQL(QStringLiteral("update cxmv set cxmvcheckdt = null, cxmvcxmvofxcod = null where "
                              "cxmvcod = 10"));
    f->Selecionar();
    Marca(f, {10});
    outra.StartTransaction();
    outra.Execute(QStringLiteral("select cxmvofxcod from cxmvofx where cxmvofxcod = 1 for "
                                 "update"));
    outra.Execute(QStringLiteral("update cxmv set cxmvcheckdt = now(), cxmvcheckusuparcod = "
                                 "5601, cxmvcxmvofxcod = 1 where cxmvcod in (11, 12)"));
    std::atomic<bool> confirmou{false};
    std::thread outraEstacao([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        confirmou = true;
        outra.Commit();
    });
    ConciliarNaTela(f, [](TFormExtOFX &t) {
        Escolhe(t, 1);
        EXPECT_EQ(Texto([&] { t.bbImprimirClick(t.bbImprimir); }),
                  QStringLiteral("O valor dos títulos selecionados não pode ser maior que o "
                                 "valor do OFX selecionado."));
        return mrCancel;
    });
    outraEstacao.join();
    EXPECT_TRUE(confirmou.load());
    EXPECT_EQ(Conciliados(), QStringLiteral("11:1,12:1"));
    EXPECT_FALSE(dbvux().InTransaction());
}

// The title takes the posting day of a line one day later and the statement's balances move
// with it; a closed day, old or new, refuses the whole run (nothing stamped); undoing the
// reconciliation leaves the moved date.
TEST_F(FormExtOFXTest, DataMovidaEDiasFechados)
{
    Mov(1, Banco, 1000, D1);
    Mov(5, Banco, 5, D6);
    Mov(10, Banco, 60, D5);
    Mov(11, Banco, 40, D5);
    Linha(1, L6, "C", 100);
    TFrmExtrMovCx *f = Extrato(D5, D6);
    const auto acumulados = [f] {
        QStringList linhas;
        for (f->QCxmv->First(); !f->QCxmv->Eof(); f->QCxmv->Next())
            linhas << QStringLiteral("%1:%2")
                          .arg(f->QCxmv->FieldByName(QStringLiteral("cxmvcod")).AsInteger())
                          .arg(f->QCxmv->FieldByName(QStringLiteral("acumulado")).AsFloat());
        return linhas;
    };
    EXPECT_EQ(acumulados(), QStringList({"10:1060", "11:1100", "5:1105"}));

    const QString fechado = QStringLiteral("Data de Conciliação não permitida. Caixa fechado.");
    for (const char *dia : {"2026-05-05", "2026-05-06"}) {
        ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values "
                                  "(5001, 7602, :0)"),
                   Variant(QDate::fromString(QString::fromLatin1(dia), Qt::ISODate)));
        Marca(f, {10, 11});
        ConciliarNaTela(f, [fechado](TFormExtOFX &t) {
            Escolhe(t, 1);
            EXPECT_EQ(Texto([&] { t.bbImprimirClick(t.bbImprimir); }), fechado);
            return mrCancel;
        });
        EXPECT_EQ(Conciliados(), QString());
        ExecutaSQL(QStringLiteral("delete from cxf"));
    }

    Marca(f, {10, 11});
    ConciliarNaTela(
        f, [](TFormExtOFX &t) { return Confirma(t, 1); }, 2);
    EXPECT_EQ(Conciliados(), QStringLiteral("10:1,11:1"));
    f->Selecionar();
    EXPECT_EQ(acumulados(), QStringList({"5:1005", "10:1065", "11:1105"}));
    f->Dtf->SetDate(D5);
    f->Selecionar();
    EXPECT_EQ(f->QCxmv->RecordCount(), 0);

    // Undo: the right is needed (the support login has it); the date stays.
    f->Dtf->SetDate(D6);
    f->Selecionar();
    Marca(f, {10, 11});
    EsperaMensagem(QStringLiteral("Usuário sem permissão para estornar conciliação."),
                   MENS_INFORMACAO);
    f->ToolButton8->Click();
    Sessao.Login = LoginSuporte;
    Marca(f, {10, 11});
    EsperaMensagem(QStringLiteral("Conciliação estornada."), MENS_INFORMACAO);
    f->ToolButton8->Click();
    EXPECT_EQ(Conciliados(), QString());
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from cxmv where cxmv_d_conc = "
                                             "'2026-05-06' and cxmvcod in (10, 11)"))
                  .AsInteger(),
              2);
}

// The screen with a line chosen and one title unmarked, for the eye.
TEST_F(FormExtOFXTest, Imagem)
{
    Mov(10, Banco, 60, D5, ClienteA);
    Mov(11, Banco, 25.5, D5, ClienteB);
    Linha(1, L5, "C", 100);
    Linha(2, L5, "C", 45.5, QStringLiteral("PIX RECEBIDO"));
    Linha(3, L5, "C", 5000, QStringLiteral("SALDO TOTAL"));
    TFrmExtrMovCx *f = Extrato(D5, D5);
    Marca(f, {10, 11});
    ConciliarNaTela(f, [](TFormExtOFX &t) {
        Escolhe(t, 1);
        Desmarca(t, {11});
        t.resize(1100, 700);
        EXPECT_FALSE(SalvaImagem(t, QStringLiteral("FormExtOFX.png")).isEmpty());
        return mrCancel;
    });
}
