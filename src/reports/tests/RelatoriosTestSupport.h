/*
 * Fills the test database with a small, known set of receivables, payables, invoices and cash
 * movements, and gives the report tests the fixtures that run on them. The base rows go in once
 * per suite; the static Cria methods add further sets when a test calls them, and all but the cash
 * flow one use the base company. Dates count from the database server's date, so overdue and
 * future rows stay so on the day they are inserted. Rows already there are left alone, apart from
 * a few settings that are updated. The screen fixture also swaps the shared preview hook and puts
 * it back after each test.
 */
#pragma once

// The receivables fixture of the report tests: a company of its own (interest 3% a month), two
// clients, a representative, two collection types and documents open, settled and deleted
// around the server's date.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/RelatorioPrograma.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "reports/FormRelBase.h"
#include "reports/RegistroRelatorios.h"
#include "shell/RegistroTelas.h"

#include <QApplication>
#include <QPointer>

#include <QDate>

// The SQL texts below write these codes as literals (7100, 7101, 7191 and so on), so a number
// changed here has to be changed there too, or the documents will point at parties and collection
// types that were not inserted.
constexpr int EmpresaRel = 7100;
constexpr int ClienteAlfa = 7101;
constexpr int ClienteBeta = 7102;
constexpr int VendedorRel = 7110;
constexpr int Duplicata = 7191;
constexpr int Boleto = 7192;

// Keeps every request it receives.
class TRelatorioQueAnota : public TRelatorioPrograma
{
public:
    // The list belongs to the caller and has to outlive the report, which keeps only its address.
    explicit TRelatorioQueAnota(QList<TParametrosRelatorio> *pedidos) : pedidos_(pedidos) {}
    // Notes the request and hands back an empty document, so a test can check which parameters a
    // screen sent without any report being built.
    TReportDocument Documento(const TParametrosRelatorio &p) const override
    {
        *pedidos_ << p;
        return TReportDocument();
    }
    // Notes into the same list as Documento and ignores the file name, so no file is written. A
    // test sees both kinds of request in the order they came.
    void Planilha(const TParametrosRelatorio &p, const QString &) const override { *pedidos_ << p; }

private:
    // A pointer, because both overrides are const and still have to add to the list.
    QList<TParametrosRelatorio> *pedidos_;
};

// The tests that need only the receivables use the suite's rows as they are. Payables, invoices,
// cash flow, debit/credit and statement rows are added on request, so that their amounts do not
// enter totals a test did not ask for.
class RelatoriosTest : public ValidacaoTest
{
protected:
    // Runs once for the suite, after the base class has done its own setup. The statements go from
    // the referred rows to those that refer to them: parties before company, clients and
    // representative; book, square and route before the place that names them.
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // Company, clients and representative are all parties first; the emp, cli and rca rows
        // below reuse these codes.
        ExecutaSQL(QStringLiteral(
            "insert into par (parcod, pardes, parcnpjcpf) values (7100, 'EMPRESA RELATORIO', "
            "'11222333000262'), (7101, 'CLIENTE ALFA', '11144477735'), (7102, 'CLIENTE BETA', "
            "'52998224725'), (7110, 'VENDEDOR UM', '39053344705') on conflict do nothing"));
        ExecutaSQL(
            QStringLiteral("insert into emp (empparcod) values (7100) on conflict do nothing"));
        // Unlike the other inserts this one updates an existing row, so the rate is 3 even when
        // the company's settings were already there with another value.
        ExecutaSQL(
            QStringLiteral("insert into conf (confempparcod, conf_tx_juros) values (7100, 3) "
                           "on conflict (confempparcod) do update set conf_tx_juros = 3"));
        ExecutaSQL(QStringLiteral("insert into cliente_grupo (cg_codigo, cg_descricao, cg_sigla) "
                                  "values (71, 'GRUPO SETENTA', 'G70') on conflict do nothing"));
        ExecutaSQL(QStringLiteral("insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (7171, "
                                  "'LIVRO REL', 'SP', 7100) on conflict do nothing"));
        ExecutaSQL(QStringLiteral("insert into prac (praccod, pracdes) values (7171, 'PRACA REL') "
                                  "on conflict do nothing"));
        ExecutaSQL(QStringLiteral("insert into rota (rotacod, rotades) values (7171, 'ROTA REL') "
                                  "on conflict do nothing"));
        // Takes the lowest municipality code the database has instead of assuming one. With an
        // empty mun table the select gives no row and the place 7171 is not inserted.
        ExecutaSQL(QStringLiteral("insert into loc (loccod, locdes, loclpcod, locmuncod, "
                                  "locpraccod, locrotacod) select 7171, 'CENTRO', 7171, muncod, "
                                  "7171, 7171 from mun order by muncod limit 1 on conflict do "
                                  "nothing"));
        // Alfa has a group and a place, Beta has neither. A report that joins either table with an
        // inner join would lose Beta's documents, which the tests can then notice.
        ExecutaSQL(QStringLiteral(
            "insert into cli (cliparcod, cli_cg_codigo, cliloccod) values (7101, 71, 7171), "
            "(7102, null, null) on conflict do nothing"));
        ExecutaSQL(
            QStringLiteral("insert into rca (rcaparcod) values (7110) on conflict do nothing"));
        ExecutaSQL(QStringLiteral(
            "insert into tc (tccod, tcdes, tctdoc) values (7191, 'DUPLICATA REL', 'DH'), "
            "(7192, 'BOLETO REL', 'BO') on conflict do nothing"));
        // Read once, so that all the documents count their days from the same date even if
        // midnight passes during the loop.
        const QDate hoje = Hoje();
        struct D
        {
            int Cod;
            const char *Tipo, *Sta;
            // Venc and Emi are days from today, negative for the past: -10 is due ten days ago, 5
            // is due in five days.
            int Cliente, Venc, Emi;
            double V;
            int Tc;
            const char *Num, *Nf;
            int Pag; // days from today; 99: not paid
        };
        // The open CRC rows are 100, 50 and 30, so 180 in all, of which 130 is overdue. 710005
        // falls due exactly today and is of type CRO. 710006 was paid 2 days ago though due in 90.
        // The number "12%3" holds the LIKE wildcard, to tell a literal search from a pattern. The
        // deleted 710007 is worth 999, so a total that lets it in is plainly wrong.
        const D docs[] = {
            {710001, "CRC", "LA", ClienteAlfa, -10, -40, 100, Duplicata, "A1", "501", 99},
            {710002, "CRC", "LA", ClienteAlfa, 5, -10, 50, Boleto, "A2", "502", 99},
            {710003, "CRC", "LA", ClienteBeta, -3, -20, 30, Duplicata, "12%3", "503", 99},
            {710004, "CRC", "BA", ClienteAlfa, -20, -50, 70, Duplicata, "A4", "504", -15},
            {710005, "CRO", "LA", ClienteBeta, 0, -5, 20, Boleto, "B5", "", 99},
            {710006, "CRC", "BA", ClienteBeta, 90, -5, 40, Boleto, "B6", "506", -2},
            {710007, "CRC", "EX", ClienteAlfa, -1, -9, 999, Duplicata, "X7", "", 99}};
        for (const D &d : docs) {
            // Paid at nine in the morning, not at midnight: a filter that compares the column with
            // a bare end date would lose the payments of the last day.
            const Variant pago = d.Pag == 99 ? Variant::Null()
                                             : Variant(QDateTime(hoje.addDays(d.Pag), QTime(9, 0)));
            // Settled one day after the payment, so that a report by payment date and one by
            // settlement date give different days: 710004 is paid 15 days ago and settled 14 days
            // ago.
            const Variant baixa = d.Pag == 99
                                      ? Variant::Null()
                                      : Variant(QDateTime(hoje.addDays(d.Pag + 1), QTime(9, 0)));
            // The values bind by position, :0 to :12, so the array must follow the column list;
            // the company is the literal between :0 and :1. Only Alfa's documents carry the
            // representative.
            ExecutaSQL(
                QStringLiteral("insert into doc (doccod, docempparcod, doctipo, docsta, "
                               "docdevparcod, docdvenc, "
                               "docdemi, docv, doctccod, docnum, doc_notafiscal, docrcaparcod, "
                               "docdpag, docdbai) "
                               "values (:0, 7100, :1, :2, :3, :4, :5, :6, :7, :8, :9, :10, :11, "
                               ":12) on conflict "
                               "do nothing"),
                VarArrayOf({d.Cod, QString::fromLatin1(d.Tipo), QString::fromLatin1(d.Sta),
                            d.Cliente, QDateTime(hoje.addDays(d.Venc), QTime(0, 0)),
                            QDateTime(hoje.addDays(d.Emi), QTime(0, 0)), d.V, d.Tc,
                            QString::fromLatin1(d.Num), QString::fromLatin1(d.Nf),
                            d.Cliente == ClienteAlfa ? Variant(VendedorRel) : Variant::Null(), pago,
                            baixa}));
        }
    }

    // Payables of a supplier (7130): a paid title split 60/40 between two centres (LOJA,
    // DEPOSITO) with one instalment still open, a pending title paid whole ("pago d'água").
    static void CriaPagar()
    {
        // Runs in order, since later rows name earlier ones. Title 720001 is worth 130, in
        // instalments of 100 and 30; a 60/40 split of the paid 100 gives 60 to LOJA and 40 to
        // DEPOSITO. Title 720002 has no split, so its centre is only the one on its document. The
        // cde rows tie company, title and instalment to a document. The split insert gives no key
        // of its own, so "not exists" keeps a second call from doubling it.
        for (const char *sql :
             {"insert into par (parcod, pardes, parcnpjcpf) values (7130, 'FORNECEDOR REL', "
              "'11444777000161') on conflict do nothing",
              "insert into grupo_conta (gc_id, gc_descricao) values (7211, 'DESPESAS REL') "
              "on conflict do nothing",
              "insert into conta (conta_id, conta_descricao, conta_tipo, conta_gc_id) values "
              "(7201, 'ALUGUEL REL', 'D', 7211) on conflict do nothing",
              "insert into centro_custo (cc_id, cc_codigo, cc_descricao, cc_nivel, cc_pai_id) "
              "values (7221, 'R1', 'ADMINISTRACAO', 1, null), (7222, 'R1.1', 'LOJA', 2, "
              "7221), (7223, 'R1.2', 'DEPOSITO', 2, 7221) on conflict do nothing",
              "insert into cpr (cprempparcod, cprcod, cprtipo, cprdevparcod, cprvt, cprsta) "
              "values (7100, 720001, 'CPF', 7130, 130, 'A'), (7100, 720002, 'CPF', 7130, 50, "
              "'P') on conflict do nothing",
              "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv) values "
              "(7100, 720001, 1, 100), (7100, 720001, 2, 30), (7100, 720002, 1, 50) on "
              "conflict do nothing",
              "insert into rateio_conta (rc_cprcod, rc_cprempparcod, rc_conta_id, rc_cc_id, "
              "rc_perc) select 720001, 7100, 7201, cc, perc from (values (7222, 60), (7223, "
              "40)) v(cc, perc) where not exists (select 1 from rateio_conta where rc_cprcod "
              "= 720001)",
              "insert into doc (doccod, docempparcod, doctipo, docsta, docdevparcod, docv, "
              "docnum, doc_notafiscal, doc_conta_id, doc_cc_id, docobs, docdemi, docdvenc, "
              "docdpag, docdbai) values "
              "(720101, 7100, 'CPF', 'BA', 7130, 100, 'P1', '901', 7201, 7222, 'aluguel', "
              "now(), now(), now(), now()), "
              "(720102, 7100, 'CPF', 'BA', 7130, 50, 'P2', '902', 7201, 7222, "
              "'pago d''água', now(), now(), now(), now()), "
              "(720103, 7100, 'CPF', 'LA', 7130, 30, 'P3', '901', 7201, 7222, null, now(), "
              "now(), null, null) on conflict do nothing",
              "insert into cde values (7100, 720001, 1, 720101), (7100, 720002, 1, 720102), "
              "(7100, 720001, 2, 720103) on conflict do nothing"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // Invoices 51 (sold, titles 60 + 30, one deleted) and 52 (bonus, no title), a work copy; the
    // status history LA, AN, BA of title T2.
    static void CriaFaturamento()
    {
        // Invoice 730001 is worth 100 and has titles of 60, 30 and 10; the 10 is deleted, so the
        // live ones add up to 90. The work copy has a negative code and number 0, yet owns a live
        // title of 70, which shows up in any sum that does not leave copies out. The history rows
        // are one hour apart, so their order by time is certain, and "not exists" stops a second
        // call from adding them again.
        for (const char *sql :
             {"insert into topnf (topnfcod, topnfdes) values ('VE', 'VENDA'), ('BO', "
              "'BONIFICACAO') on conflict do nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (7301, 'VENDA "
              "REL', 'S', "
              "'VE'), (7302, 'BONIF REL', 'S', 'BO') on conflict do nothing",
              // 730001 sold, two titles 60 + 30 (one deleted); 730002 bonus, no title; a
              // work copy.
              "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
              "nfdtemi, nfvl) values (730001, 7100, 7101, 51, '1', 7301, 'FT', now(), 100), "
              "(730002, 7100, 7102, 52, '1', 7302, 'FT', now(), 40), (-730003, 7100, 7101, 0, "
              "'1', 7301, 'FT', now(), 70) on conflict do nothing",
              "insert into cpr (cprempparcod, cprcod, cprtipo, cprdevparcod, cprnfcod) values "
              "(7100, 730011, 'CRC', 7101, 730001), (7100, 730013, 'CRC', 7101, -730003) on "
              "conflict do nothing",
              "insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgv) values "
              "(7100, 730011, 1, 60), (7100, 730011, 2, 30), (7100, 730011, 3, 10), (7100, "
              "730013, 1, 70) on conflict do nothing",
              "insert into doc (doccod, docempparcod, doctipo, docsta, docdevparcod, docv, "
              "docnum, docnn) values (730101, 7100, 'CRC', 'LA', 7101, 60, 'T1', 'NN1'), "
              "(730102, 7100, 'CRC', 'BA', 7101, 30, 'T2', 'NN2'), (730103, 7100, 'CRC', 'EX', "
              "7101, 10, 'T3', 'NN3'), (730104, 7100, 'CRC', 'LA', 7101, 70, 'T4', 'NN4') on "
              "conflict do nothing",
              "insert into cde values (7100, 730011, 1, 730101), (7100, 730011, 2, 730102), "
              "(7100, 730011, 3, 730103), (7100, 730013, 1, 730104) on conflict do nothing",
              "insert into docs (docsdocempparcod, docsdoccod, docsdocsta, docsd, "
              "docsfunparcod) select 7100, 730102, sta, now() - make_interval(hours => h), "
              "7110 from (values ('LA', 3), ('AN', 2), ('BA', 1)) v(sta, h) where not exists "
              "(select 1 from docs where docsdoccod = 730102)"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // A company of its own (7400): a credit two days ago, a debit yesterday, a receivable and a
    // payable due today.
    static void CriaFluxoCaixa()
    {
        // The movements leave 100 - 30 = 70 by the end of yesterday; today's receivable of 50 and
        // payable of 20 bring the projected balance to 100. A separate company keeps the documents
        // and cash boxes of 7100 out of these figures.
        for (const char *sql :
             {"insert into par (parcod, pardes, parcnpjcpf) values (7400, 'EMPRESA FLUXO', "
              "'11222333000343') on conflict do nothing",
              "insert into emp (empparcod) values (7400) on conflict do nothing",
              "insert into cx (cxcod, cxempparcod, cxdes) values (7401, 7400, 'CAIXA FLUXO') on "
              "conflict do nothing",
              "insert into cxmv (cxmvcod, cxmvcxcod, cxmvtipo, cxmvv, cxmvdlanc) values (740001, "
              "7401, 'C', 100, current_date - 2), (740002, 7401, 'D', 30, current_date - 1) on "
              "conflict do nothing",
              "insert into doc (doccod, docempparcod, doctipo, docsta, docv, docdvenc) values "
              "(740101, 7400, 'CRC', 'LA', 50, current_date), (740102, 7400, 'CPF', 'LA', 20, "
              "current_date) on conflict do nothing"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // The representative's debit/credit: base date 30 days ago, a credit 20 days ago, a debit 5.
    static void CriaDebitoCredito()
    {
        // An update, so the representative has to be there already from SetUpTestSuite; without
        // the row it would change nothing and report no error. It also puts the base date and
        // limit back on each call.
        ExecutaSQL(
            QStringLiteral("update rca set rca_d_debcred = current_date - 30, rcadclimite = 0 "
                           "where rcaparcod = 7110"));
        // Both entries fall after the base date of 30 days ago, so they leave 40 - 15 = 25 in the
        // representative's favour.
        ExecutaSQL(QStringLiteral(
            "insert into rcamv (rcamvcod, rcamvempparcod, rcamvrcaparcod, rcamvsta, rcamvdtlanc, "
            "rcamvvalor, rcamvnatureza) values (711001, 7100, 7110, 'A', current_date - 20, 40, "
            "'C'), (711002, 7100, 7110, 'A', current_date - 5, 15, 'D') on conflict do nothing"));
    }

    // Two accounts of a group (7511) with today's cash movements; a cancelled one and one 40 days
    // old.
    static void CriaDemonstrativo()
    {
        // Account 7501 nets 200 - 20 = 180 and account 7502 has 35 of debits, so the group closes
        // at 145 for today. The two rows of 999 must stay out, one for its status and one for its
        // date. Cash box 7501 and account 7501 are different records that share a number.
        for (const char *sql :
             {"insert into grupo_conta (gc_id, gc_descricao) values (7511, 'GRUPO DEMONST') on "
              "conflict do nothing",
              "insert into conta (conta_id, conta_codigo, conta_descricao, conta_tipo, "
              "conta_gc_id) values (7501, '9.1', 'VENDAS DEMONST', 'R', 7511), (7502, '9.2', "
              "'TARIFAS DEMONST', 'D', 7511) on conflict do nothing",
              "insert into cx (cxcod, cxempparcod, cxdes) values (7501, 7100, 'CAIXA DEMONST') on "
              "conflict do nothing",
              "insert into cxmv (cxmvcod, cxmvcxcod, cxmvtipo, cxmvv, cxmvdlanc, cxmv_conta_id, "
              "cxmvsta) values (750001, 7501, 'C', 200, current_date, 7501, null), (750002, 7501, "
              "'D', 20, current_date, 7501, null), (750003, 7501, 'D', 35, current_date, 7502, "
              "null), (750004, 7501, 'C', 999, current_date, 7501, 'X'), (750005, 7501, 'C', 999, "
              "current_date - 40, 7501, null) on conflict do nothing"})
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // The server's date, not the machine's: the SQL above uses current_date, and the two can
    // differ around midnight or between time zones.
    static QDate Hoje() { return RetornaValorSQL(QStringLiteral("select current_date")).AsDate(); }
};

// The request screens' tests: the screens and the program's reports registered afresh, the
// preview swallowed; the screens a test left open are deleted after it.
class TelasRelatoriosTest : public RelatoriosTest
{
protected:
    // The registry is emptied before the screens are registered, so a test does not see entries
    // left by an earlier one.
    void SetUp() override
    {
        RelatoriosTest::SetUp();
        LimpaRegistroTelas();
        RegistrarTelasRelatorios();
        RegistrarRelatoriosPrograma();
        // Kept before the replacement below; the other way round, TearDown would put the empty
        // handler back.
        anterior_ = TDMImpressao::MostraRelatorio;
        TDMImpressao::MostraRelatorio = [](const TReportDocument &) {};
    }
    void TearDown() override
    {
        // The screens are picked out before any is deleted: deleting one deletes its own
        // windows (the pickers' calendars) that the list of top-level widgets also holds.
        QList<QPointer<TFormRelBase>> telas;
        // QPointer turns null when its widget dies, so a screen that goes together with another
        // one deleted earlier is not deleted twice; deleting null does nothing.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFormRelBase *>(w))
                telas << f;
        for (const QPointer<TFormRelBase> &f : telas)
            delete f.data();
        // The hook is static and outlives the test, so without this line later tests would go on
        // with the empty preview. It comes after the screens are gone.
        TDMImpressao::MostraRelatorio = anterior_;
        RegistrarRelatoriosPrograma();
        RelatoriosTest::TearDown();
    }

    // Every "Qualquer data" box checked and the fixtures' company (7100) in "Empresa".
    static void QualquerDataEEmpresa(TFormRelBase *f)
    {
        // Searches nested children too, and matches by prefix, because a screen with several
        // periods has several such boxes.
        for (TCheckBox *q : f->findChildren<TCheckBox *>())
            if (q->objectName().startsWith(QStringLiteral("cbQualquerdata")) ||
                q->objectName() == QLatin1String("CheckQData"))
                q->SetChecked(true);
        // A screen without a company field is left as it is.
        if (auto *emp = f->findChild<TEdit *>(QStringLiteral("EditEmp")))
            emp->SetText(QStringLiteral("7100"));
    }

    // "&Imprimir" in "PDF" (1) or "Excel(XLS)" (2), the desktop's message answered; the file
    // written. With `imagem`, a PNG of the screen first.
    QString GeraNaAreaDeTrabalho(TFormRelBase *f, int formato, const QString &imagem = QString())
    {
        // Set before the picture is taken, so the image shows the chosen format.
        f->rgFormato->SetItemIndex(formato);
        if (!imagem.isEmpty())
            SalvaImagem(*f, imagem + QStringLiteral(".png"));
        // The expected message has to be in place before the click, as it comes up while the click
        // is being handled.
        EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."),
                       MENS_INFORMACAO);
        f->bbImprimir->Click();
        return UltimoArquivoRelatorioPrograma();
    }

private:
    // The preview handler found by SetUp, held until TearDown.
    std::function<void(const TReportDocument &)> anterior_;
};
