// The daily cash closing TFormFechCX, its reversal TFormEstFechCX and the movements' guard that
// keeps closed days closed, offscreen against the test database: the closing's rows and
// refusals, the list and its printout, the reversal into hcxf, the guard's table of writes, and
// two workstations closing or posting into one register at once.
#include "finance/cash/tests/CaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "core/printing/DMImpressao.h"
#include "core/validation/ValidacaoCaixa.h"
#include "finance/cash/FormEstFechCX.h"
#include "finance/receivables/FormFechCX.h"
#include "finance/receivables/RegistroTelasReceber.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuDispatcher.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/TestDatabase.h"

#include <QTemporaryDir>

#include <chrono>
#include <thread>

namespace {

QDate Dia(int d)
{
    return QDate(2026, 5, d);
}

const QString TextoCaixaFechado =
    QStringLiteral("Data de Lançamento não permitida. Caixa fechado.");
const QString TextoJaFechado =
    QStringLiteral("Os movimentos desta data já foram fechados neste caixa!");
const QString PerguntaFechar =
    QStringLiteral("Deseja realmente realizar o fechamento deste caixa?");
const QString PerguntaOutraData =
    QStringLiteral("Deseja realmente fechar este caixa com data de fechamento diferente de hoje?");
const QString PerguntaAntes18 =
    QStringLiteral("Tem certeza que deseja fechar este caixa antes das 18:00 horas?");

class FechamentoCaixaTest : public CaixaTest
{
protected:
    void SetUp() override
    {
        CaixaTest::SetUp();
        ExecutaSQL(QStringLiteral("delete from hcxf"));
        RegistrarTelasReceber();
        Sessao.CodigoUsuario = ClienteB;
    }

    void TearDown() override
    {
        ExecutaSQL(QStringLiteral("reset time zone"));
        delete FormFechCX.data();
        delete FormEstFechCX.data();
        CaixaTest::TearDown();
    }

    // The register closed up to `dia` with that balance.
    static void Fechado(int caixa, const QDate &dia, double saldo)
    {
        ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech, cxfsaldo, "
                                  "cxffunparcod) values (5001, :0, :1, :2, 5601)"),
                   VarArrayOf({Variant(caixa), Variant(dia), Variant(saldo)}));
    }

    // The register's closing rows after `depois` as "day:balance", in day order.
    static QString Linhas(int caixa, const QDate &depois = QDate(2000, 1, 1))
    {
        return RetornaValorSQL(
                   QStringLiteral("select string_agg(to_char(cxfdfech, 'DD') || ':' "
                                  "|| coalesce(cxfsaldo::text, ''), ',' order by cxfdfech, "
                                  "cxfcxempparcod) from cxf "
                                  "where cxfcxcod = :0 and cxfdfech > :1"),
                   VarArrayOf({Variant(caixa), Variant(depois)}))
            .AsString();
    }

    // The server's clock reads `hora` o'clock (minutes as they are) for this connection.
    static QDate HoraServidor(int hora)
    {
        int deslocamento = hora - QDateTime::currentDateTimeUtc().time().hour();
        if (deslocamento < -12)
            deslocamento += 24;
        if (deslocamento > 14)
            deslocamento -= 24;
        ExecutaSQL(QStringLiteral("set time zone interval '%1%2:00' hour to minute")
                       .arg(deslocamento < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                       .arg(std::abs(deslocamento), 2, 10, QLatin1Char('0')));
        return DataHoraServidor().date();
    }

    TFormFechCX *Tela()
    {
        EXPECT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formfechcx")));
        return FormFechCX.data();
    }

    // "&Fechar" for the register up to `fim`, answering every question Yes; `mensagens` are
    // the further questions and the final message, in order.
    void Fecha(TFormFechCX *f, int caixa, const QDate &fim,
               const QList<std::pair<QString, int>> &mensagens)
    {
        f->EditCaixa->SetText(QString::number(caixa));
        f->DTFech->SetDate(fim);
        EsperaMensagem(PerguntaFechar, MENS_CONFIRMACAO, mrYes);
        for (const auto &[texto, flag] : mensagens)
            EsperaMensagem(texto, flag, flag == MENS_CONFIRMACAO ? mrYes : mrOk);
        f->tbGerar->Click();
    }

    static void FechaOutraData(FechamentoCaixaTest *t, TFormFechCX *f, int caixa, const QDate &fim)
    {
        t->Fecha(f, caixa, fim,
                 {{PerguntaOutraData, MENS_CONFIRMACAO},
                  {QStringLiteral("Fechamento Concluído!"), MENS_INFORMACAO}});
    }
};

} // namespace

// Closed up to day 10 with 500: +100 on 11 and -30 on 13 give 600, 600, 570; a reversed
// movement (unreconciled) neither blocks nor counts; a movement counts by the nature it records
// even when its account's kind says otherwise; each row stamps the company and the user.
TEST_F(FechamentoCaixaTest, FechaDiaADiaComSaldoCorrido)
{
    Mov(1, Loja, 400, Dia(9), ClienteA, QDate(), true);
    Fechado(Loja, Dia(10), 500);
    Mov(2, Loja, 100, Dia(11), ClienteA, QDate(), true);
    Mov(3, Loja, -30, Dia(13), ClienteA, QDate(), true);
    Mov(4, Loja, 999, Dia(12), ClienteA, QDate(), false, "X");
    Mov(5, Loja, 20, Dia(14), ClienteA, QDate(), true);
    Mov(6, Banco, 7, Dia(12), ClienteA, QDate(), true);
    // A credit on an expense account still adds.
    Mov(7, Loja, 5, Dia(12), ClienteA, QDate(), true);
    ExecutaSQL(QStringLiteral("update cxmv set cxmv_conta_id = 8662 where cxmvcod = 7"));
    TFormFechCX *f = Tela();
    ASSERT_TRUE(f);
    FechaOutraData(this, f, Loja, Dia(13));
    EXPECT_EQ(Linhas(Loja, Dia(10)), QStringLiteral("11:600.00,12:605.00,13:575.00"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from cxf where cxfcxcod = 7601 and "
                                             "cxfdfech > :0 and cxfcxempparcod = 5001 and "
                                             "cxffunparcod = 5602 and cxfdlanc is not null"),
                              Variant(Dia(10)))
                  .AsInteger(),
              3);
    EXPECT_EQ(Linhas(Banco), QString());
}

// The refusals, each leaving the closings as they were: no register, the last closed day
// again, an unreconciled movement from the last closed day on (listed with its number), and a
// No to the first question.
TEST_F(FechamentoCaixaTest, RecusasDoFechamento)
{
    Fechado(Loja, Dia(10), 500);
    TFormFechCX *f = Tela();
    ASSERT_TRUE(f);
    f->EditCaixa->SetText(QString());
    EsperaMensagem(PerguntaFechar, MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Informe o número do Caixa!"));
    f->tbGerar->Click();

    Fecha(f, Loja, Dia(10), {{TextoJaFechado, MENS_ADVERTENCIA}});

    Mov(1, Loja, 100, Dia(12), ClienteA, QDate(), false, "B", 8601, QStringLiteral("NF123"));
    Mov(2, Loja, 10, Dia(11), ClienteA, QDate(), true);
    Fecha(f, Loja, Dia(13),
          {{PerguntaOutraData, MENS_CONFIRMACAO},
           {QStringLiteral("Existem 1 movimentos não conciliados para o caixa selecionado no "
                           "periodo de 10/05/2026 até 13/05/2026.\r\nTítulos: NF123,\r\nPor "
                           "favor, realize a conciliação dos movimentos antes de fechar a "
                           "movimentação do caixa selecionado."),
            MENS_ADVERTENCIA}});

    f->EditCaixa->SetText(QString::number(Loja));
    EsperaMensagem(PerguntaFechar, MENS_CONFIRMACAO, mrNo);
    f->tbGerar->Click();
    EXPECT_EQ(Linhas(Loja), QStringLiteral("10:500.00"));
}

// Never closed: every unreconciled movement up to the closing date blocks; otherwise the run
// starts the day before the earliest live movement (a reversed one earlier does not count), with
// balance 0.
TEST_F(FechamentoCaixaTest, CaixaNuncaFechado)
{
    Mov(1, Loja, 50, Dia(1), ClienteA, QDate(), false, "X");
    Mov(2, Loja, 30, Dia(5), ClienteA, QDate(), true);
    Mov(3, Loja, -10, Dia(7), ClienteA, QDate(), false, "B", 8601, QStringLiteral("V9"));
    TFormFechCX *f = Tela();
    ASSERT_TRUE(f);
    Fecha(f, Loja, Dia(8),
          {{PerguntaOutraData, MENS_CONFIRMACAO},
           {QStringLiteral("Existem 1 movimentos não conciliados para o caixa selecionado no "
                           "periodo de 04/05/2026 até 08/05/2026.\r\nTítulos: V9,\r\nPor favor, "
                           "realize a conciliação dos movimentos antes de fechar a movimentação "
                           "do caixa selecionado."),
            MENS_ADVERTENCIA}});
    EXPECT_EQ(Linhas(Loja), QString());
    ExecutaSQL(QStringLiteral("update cxmv set cxmvcheckdt = now() where cxmvcod = 3"));
    FechaOutraData(this, f, Loja, Dia(7));
    EXPECT_EQ(Linhas(Loja), QStringLiteral("05:30.00,06:30.00,07:20.00"));
}

// Closing today: before 18:00 on the server's clock it asks (No writes nothing), from 18:00 on
// it does not; a register never closed and without movements writes the one day, balance 0.
TEST_F(FechamentoCaixaTest, FechamentoDeHojeEAs18Horas)
{
    TFormFechCX *f = Tela();
    ASSERT_TRUE(f);
    QDate hoje = HoraServidor(10);
    f->EditCaixa->SetText(QString::number(Loja));
    f->DTFech->SetDate(hoje);
    EsperaMensagem(PerguntaFechar, MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(PerguntaAntes18, MENS_CONFIRMACAO, mrNo);
    f->tbGerar->Click();
    EXPECT_EQ(Linhas(Loja), QString());

    hoje = HoraServidor(18);
    Fecha(f, Loja, hoje, {{QStringLiteral("Fechamento Concluído!"), MENS_INFORMACAO}});
    EXPECT_EQ(Linhas(Loja), hoje.toString(QStringLiteral("dd")) + QStringLiteral(":0.00"));
}

// The list: every day of the period, once per closing (of the register typed) or once as
// " CAIXA ABERTO "; newest first unless "Crescente"; its printout holds the days and balances;
// an empty list prints nothing.
TEST_F(FechamentoCaixaTest, RelacaoDeFechamentosEImpressao)
{
    Fechado(Loja, Dia(10), 500);
    Fechado(Loja, Dia(11), 612.5);
    Fechado(Banco, Dia(11), 80);
    TFormFechCX *f = Tela();
    ASSERT_TRUE(f);
    f->PageControl1->SetActivePage(f->TabRelacao);
    f->DTIFech->SetDate(Dia(10));
    f->DTFFech->SetDate(Dia(12));
    const auto lista = [f] {
        QStringList linhas;
        TQuery *q = f->QueryFech;
        for (q->First(); !q->Eof(); q->Next())
            linhas << q->FieldByName(QStringLiteral("dia"))
                              .AsDateTime()
                              .toString(QStringLiteral("dd")) +
                          QLatin1Char(':') + q->FieldByName(QStringLiteral("cxfcxcod")).AsString() +
                          QLatin1Char(':') +
                          q->FieldByName(QStringLiteral("funcionario")).AsString();
        return linhas.join(QLatin1Char(','));
    };
    f->bbSelAbClick(nullptr);
    EXPECT_EQ(lista(), QStringLiteral("12:: CAIXA ABERTO ,11:7601:CLIENTE A,11:7602:CLIENTE "
                                      "A,10:7601:CLIENTE A"));
    f->EditCxCodFech->SetText(QString::number(Loja));
    f->CheckCrescente->SetChecked(true);
    f->bbSelAbClick(nullptr);
    EXPECT_EQ(lista(), QStringLiteral("10:7601:CLIENTE A,11:7601:CLIENTE A,12:: CAIXA ABERTO "));
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormFechCX.png")).isEmpty());

    f->EditCaixa->SetText(QString::number(Loja));
    f->EditCaixaDes->SetText(QStringLiteral("LOJA"));
    QList<TReportDocument> gerados;
    const auto anterior = TDMImpressao::MostraRelatorio;
    TDMImpressao::MostraRelatorio = [&](const TReportDocument &d) { gerados << d; };
    f->bbImprimirClick(nullptr);
    TDMImpressao::MostraRelatorio = anterior;
    ASSERT_EQ(gerados.size(), 1);
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("RelFechamentos.pdf"));
    gerados.first().SaveToPdf(pdf);
    const QString texto = PdfProbe::Text(pdf);
    for (const char *esperado :
         {"RELAÇÃO DE FECHAMENTOS DE CAIXA", "Caixa: 7601 - LOJA", "10/05/2026", "500,00",
          "11/05/2026", "612,50", "12/05/2026", "CAIXA ABERTO"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n"
                                                                 << texto.toStdString();

    f->DTIFech->SetDate(Dia(12));
    f->DTFFech->SetDate(Dia(11));
    f->bbSelAbClick(nullptr);
    EsperaMensagem(QStringLiteral("Não há nada a ser impresso!"));
    f->bbImprimirClick(nullptr);
}

// The guard, as a table: with the register closed up to day 10, what a write may do to a
// movement of a closed day (9) or an open one (11), whatever screen or service sends it.
TEST_F(FechamentoCaixaTest, GuardaDosDiasFechados)
{
    Mov(1, Loja, 100, Dia(9));
    Mov(2, Loja, 100, Dia(11));
    Fechado(Loja, Dia(10), 100);
    struct Caso
    {
        const char *sql;
        bool recusa;
    };
    const Caso casos[] = {
        {"insert into cxmv (cxmvcod, cxmvempparcod, cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, "
         "cxmv_d_conc, cxmvv) values (50, 5001, 'B', 'C', 7601, '2026-05-10 23:00', "
         "'2026-05-10', 1)",
         true},
        {"insert into cxmv (cxmvcod, cxmvempparcod, cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, "
         "cxmv_d_conc, cxmvv) values (51, 5001, 'B', 'C', 7601, '2026-05-20', null, 1)",
         false},
        {"insert into cxmv (cxmvcod, cxmvempparcod, cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, "
         "cxmv_d_conc, cxmvv) values (52, 5001, 'B', 'C', 7601, '2026-05-08', null, 1)",
         true},
        {"update cxmv set cxmvv = 90 where cxmvcod = 1", true},
        {"update cxmv set cxmvtipo = 'D' where cxmvcod = 1", true},
        {"update cxmv set cxmvsta = 'X' where cxmvcod = 1", true},
        {"update cxmv set cxmvcxcod = 7602 where cxmvcod = 1", true},
        {"update cxmv set cxmv_d_conc = '2026-05-12' where cxmvcod = 1", true},
        {"update cxmv set cxmv_d_conc = '2026-05-10' where cxmvcod = 2", true},
        {"update cxmv set cxmvcxcod = 7602 where cxmvcod = 2", false},
        {"update cxmv set cxmvcheckdt = now(), cxmvcheckusuparcod = 5602 where cxmvcod = 1", false},
        {"update cxmv set cxmv_legado = 'S', cxmvobs = 'NOTA' where cxmvcod = 1", false},
        {"update cxmv set cxmvv = 90, cxmv_d_conc = '2026-05-12' where cxmvcod = 2", false},
        {"delete from cxmv where cxmvcod = 1", true},
    };
    for (const Caso &c : casos) {
        QString erro;
        try {
            ExecutaSQL(QString::fromLatin1(c.sql));
        } catch (const Exception &e) {
            erro = e.Message();
        }
        if (c.recusa)
            EXPECT_EQ(erro, TextoCaixaFechado) << c.sql;
        else
            EXPECT_EQ(erro, QString()) << c.sql;
    }
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select cxmvv || cxmvtipo || cxmvsta || cxmvcxcod || "
                                             "cxmv_d_conc || cxmv_legado from cxmv where cxmvcod "
                                             "= 1"))
                  .AsString(),
              QStringLiteral("100.00CB76012026-05-09S"));
}

// A posting into day 12 while a closing up to 13 runs: posted first, it waits for nothing and
// the closing (waiting on the register) counts it; closing first, the posting waits and is then
// refused. Never a movement of a closed day outside its balance.
TEST_F(FechamentoCaixaTest, LancamentoDuranteOFechamento)
{
    Fechado(Loja, Dia(10), 0);
    TDatabase &outra = TestDatabase::OutraEstacao();
    const QString lancamento = QStringLiteral(
        "insert into cxmv (cxmvcod, cxmvempparcod, cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, "
        "cxmv_d_conc, cxmvv, cxmvcheckdt) values (:0, 5001, 'B', 'C', 7601, '2026-05-12 10:00', "
        "'2026-05-12', 40, now())");
    outra.StartTransaction();
    outra.Execute(lancamento, 1);
    std::thread confirma([&outra] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        outra.Commit();
    });
    EXPECT_EQ(TFormFechCX::Fechar(this, 5001, Loja, 5602, Dia(11)), 1);
    confirma.join();
    EXPECT_EQ(Linhas(Loja, Dia(10)), QStringLiteral("11:0.00"));
    EXPECT_EQ(TFormFechCX::Fechar(this, 5001, Loja, 5602, Dia(12)), 1);
    EXPECT_EQ(Linhas(Loja, Dia(11)), QStringLiteral("12:40.00"));

    // The closing holds the register while another workstation posts into day 13.
    TControleTransacao::Iniciar(this);
    EXPECT_EQ(TFormFechCX::Fechar(this, 5001, Loja, 5602, Dia(13)), 1);
    QString erro;
    std::thread posta([&outra, &lancamento, &erro] {
        try {
            outra.Execute(QString(lancamento)
                              .replace(QStringLiteral("2026-05-12"), QStringLiteral("2026-05-13")),
                          2);
        } catch (const Exception &e) {
            erro = e.Message();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    TControleTransacao::Confirmar(this);
    posta.join();
    EXPECT_EQ(erro, TextoCaixaFechado);
    EXPECT_EQ(Linhas(Loja, Dia(12)), QStringLiteral("13:40.00"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from cxmv")).AsInteger(), 1);
}

// Two workstations closing one register: the second waits for the first, then finds its days
// closed, and one set of rows remains.
TEST_F(FechamentoCaixaTest, DoisFechamentosDoMesmoCaixa)
{
    Fechado(Loja, Dia(10), 500);
    TDatabase &outra = TestDatabase::OutraEstacao();
    outra.StartTransaction();
    outra.Execute(QStringLiteral("select cxcod from cx where cxcod = 7601 for update"));
    outra.Execute(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech, cxfsaldo) "
                                 "select 5001, 7601, d, 500 from generate_series(date "
                                 "'2026-05-11', date '2026-05-13', interval '1 day') d"));
    std::thread confirma([&outra] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        outra.Commit();
    });
    TFormFechCX *f = Tela();
    ASSERT_TRUE(f);
    Fecha(f, Loja, Dia(13),
          {{PerguntaOutraData, MENS_CONFIRMACAO}, {TextoJaFechado, MENS_ADVERTENCIA}});
    confirma.join();
    EXPECT_EQ(Linhas(Loja, Dia(10)), QStringLiteral("11:500.00,12:500.00,13:500.00"));
}

// The reversal: from day 11 of a register closed up to 13, the rows of 11 to 13 move into hcxf
// with the user and the time; the register is closed up to 10 and a movement
// dated 11 is accepted. From a day after the last closing there is nothing to reverse; a failure
// leaves both tables as they were.
TEST_F(FechamentoCaixaTest, EstornoDoFechamento)
{
    for (int d = 10; d <= 13; ++d)
        Fechado(Loja, Dia(d), d * 10);
    Fechado(Banco, Dia(13), 1);
    AcaoItemMenuClassico(QStringLiteral("finncxestornofech"))();
    TFormEstFechCX *f = FormEstFechCX.data();
    ASSERT_TRUE(f);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormEstFechCX.png")).isEmpty());
    f->EditCaixa->SetText(QString::number(Loja));

    f->DTFech->SetDate(Dia(14));
    EsperaMensagem(QStringLiteral("Não há estorno para ser realizado!"));
    f->tbGerar->Click();

    // A refusal of the server in the middle leaves everything.
    ExecutaSQL(QStringLiteral("alter table hcxf add constraint hcxf_teste check "
                              "(hcxffun_estornou <> 999)"));
    Sessao.CodigoUsuario = 999;
    f->DTFech->SetDate(Dia(11));
    EsperaMensagem(QStringLiteral("Atenção! O estorno deste fechamento se estenderá "
                                  "progressivamente pelas datas posteriores a 11/05/2026, ou "
                                  "seja, tudo que foi fechado posteriormente será estornado "
                                  "também.\r\nDeseja realmente realizar o estorno do fechamento "
                                  "deste caixa?"),
                   MENS_CONFIRMACAO, mrYes);
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(QStringLiteral("Valor não permitido em")))
            << mens.DialogText().toStdString();
        return mrOk;
    });
    f->tbGerar->Click();
    ExecutaSQL(QStringLiteral("alter table hcxf drop constraint hcxf_teste"));
    EXPECT_EQ(Linhas(Loja), QStringLiteral("10:100.00,11:110.00,12:120.00,13:130.00"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from hcxf")).AsInteger(), 0);

    Sessao.CodigoUsuario = ClienteB;
    EsperaMensagem(QStringLiteral("Deseja realmente realizar o estorno do fechamento deste "
                                  "caixa?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Estorno Realizado."), MENS_INFORMACAO);
    f->tbGerar->Click();
    EXPECT_EQ(Linhas(Loja), QStringLiteral("10:100.00"));
    EXPECT_EQ(Linhas(Banco), QStringLiteral("13:1.00"));
    EXPECT_EQ(RetornaValorSQL(
                  QStringLiteral("select string_agg(hcxfcxempparcod || ':' || to_char(hcxfdfech, "
                                 "'DD') || ':' || coalesce(hcxfsaldo::text, '') || ':' || "
                                 "hcxffun_estornou, ',' order by hcxfdfech, hcxfcxempparcod) from "
                                 "hcxf where hcxfdata_estorno is not null and hcxfcxcod = 7601"))
                  .AsString(),
              QStringLiteral("5001:11:110.00:5602,5001:12:120.00:5602,5001:13:130.00:5602"));
    Mov(1, Loja, 10, Dia(11));
    EXPECT_EQ(RetornaDataFechamentoCaixa(Loja), Dia(10));
}

// The tree keys open both screens (the main form's panel link opens "formfechcx").
TEST_F(FechamentoCaixaTest, ChavesAbremAsTelas)
{
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formfechcx")));
    ASSERT_TRUE(FormFechCX);
    EXPECT_EQ(FormFechCX->Caption(), QStringLiteral("Fechamento de Caixa"));
    EXPECT_EQ(FormFechCX->PageControl1->ActivePage(), FormFechCX->TabFechar);
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formestfechcx")));
    ASSERT_TRUE(FormEstFechCX);
    EXPECT_EQ(FormEstFechCX->Caption(), QStringLiteral("Estorno de Fechamento de Caixa"));
    EXPECT_FALSE(FormEstFechCX->tbAjuda->isVisibleTo(FormEstFechCX));
}
