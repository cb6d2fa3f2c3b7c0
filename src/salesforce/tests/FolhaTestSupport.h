/*
 * Puts the rows a payroll test needs into the database, takes away what the test wrote, and offers
 * shortcuts for running a payroll. The people, employees, account and charge type go in once per
 * suite and stay, while the session user and the configured account are set again before each test
 * and payrolls, titles and documents are deleted after it. A test builds its own payrolls and
 * advances, then either runs the generation service directly and reads its messages, or drives a
 * payroll screen through its grid and month listing. The counting helpers at the end read the
 * result back from the tables.
 */
#pragma once

// The payroll tests' fixture: a company, the logged user, three employees, the payroll's
// account and charge type; payrolls and advances made by small builders.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/Sessao.h"
#include "core/forms/FormProcesso.h"
#include "core/listings/FormL.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "salesforce/FolhaPagamento.h"
#include "salesforce/ServicoGerarFolhaPagamento.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/ValoresLidos.h"

#include <QStringList>
#include <QTextEdit>

#include <chrono>
#include <thread>

namespace {

using teste::Inteiro;
using teste::Texto;

// The SQL in this fixture repeats these codes as literals, so a change here has to be made there
// too. 5801 can serve several of them because each is the key of a different table.
constexpr int Usuario = 5801;
constexpr int Ana = 5811; // listed first (by name)
constexpr int Bruno = 5812;
constexpr int Carla = 5813;
constexpr int CentroCusto = 5801;
constexpr int ContaFolha = 5801;
constexpr int Cobranca = 5801;
constexpr int BarreiraFolha = 58010;

// One employee's row of a payroll: the five values and the mark.
struct Item
{
    int Funcionario;
    // The order matters: tests fill the struct by position, as in {Ana, 1000, 0, 0, 0, 0}, and the
    // net pay rule takes the five values in the same order.
    double Salario, Adicional, Ajuda, Desconto, Adiantamento;
    // Rows written without a mark count as marked; the database stores it as 'S' or 'N'.
    bool Marcado = true;
};

// Runs `acao` while the other workstation's open transaction commits half a second later.
template <typename Acao> void EnquantoOutraConfirma(TDatabase &outra, Acao acao)
{
    // The thread uses `outra` by reference while `acao` runs, so `acao` must leave that connection
    // alone until the commit is done.
    std::thread confirma([&outra] {
        // The delay gives `acao` time to reach the other transaction's locks and wait there;
        // committing at once could let it pass without ever meeting them.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        outra.Execute(QStringLiteral("commit"));
    });
    // A std::thread destroyed while still joinable ends the process, so an exception from `acao`
    // is held back until the join and then passed on for the test to report.
    try {
        acao();
    } catch (...) {
        confirma.join();
        throw;
    }
    confirma.join();
}

// Company 5001; the logged user 5801; employees Ana, Bruno and Carla (cost centre 5801); the
// payroll's account 5801 configured, collection type 5801.
class FolhaPagamentoTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // Several suites may run this against the same database: rows already present are kept as
        // they are, not updated. People come before the employee rows that carry their codes.
        for (const char *sql : {
                 "insert into par (parcod, pardes, parsit) values (5801, 'USUARIO FOLHA', 'A'), "
                 "(5811, 'ANA FOLHA', 'A'), (5812, 'BRUNO FOLHA', 'A'), (5813, 'CARLA FOLHA', "
                 "'A') on conflict do nothing",
                 "insert into centro_custo (cc_id, cc_descricao, cc_nivel) values (5801, "
                 "'FOLHA', 1) on conflict do nothing",
                 "insert into fun (funparcod, funempparcod, funcentrocustocod) values (5811, "
                 "5001, 5801), (5812, 5001, 5801), (5813, 5001, 5801) on conflict do nothing",
                 "insert into conta (conta_id, conta_descricao, conta_tipo) values (5801, "
                 "'SALARIOS', 'D') on conflict do nothing",
                 "insert into tc (tccod, tcdes) values (5801, 'FOLHA') on conflict do nothing",
                 "create sequence if not exists seq_cpr5001",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.CodigoUsuario = Usuario;
        // Row 1 may already hold other settings, so only the payroll account is overwritten. Doing
        // it per test also undoes a test that changed the account.
        ExecutaSQL(QStringLiteral("insert into confconta (confcontacod, confcontafolhacontacod) "
                                  "values (1, 5801) on conflict (confcontacod) do update set "
                                  "confcontafolhacontacod = 5801"));
    }

    void TearDown() override
    {
        // Links go first, then documents, instalments and titles, so no row is removed while
        // another still points to it. The trigger would outlive its test and act on the next ones'
        // titles, hence the drop, which does nothing when no test created it.
        for (const char *sql : {
                 "delete from cde where cdecprpgcprempparcod = 5001",
                 "delete from docs where docsdocempparcod = 5001",
                 "delete from doc where docempparcod = 5001",
                 "delete from cprpg where cprpgcprempparcod = 5001",
                 "delete from cpr where cprempparcod = 5001",
                 "delete from folha",
                 "drop trigger if exists falha_folha on cpr",
             })
            ExecutaSQL(QString::fromLatin1(sql));
        ValidacaoTest::TearDown();
    }

    // A saved, open simple payroll of the month with its rows, due 2026-05-08.
    static int NovaFolha(int mes, int ano, const QList<Item> &itens)
    {
        const int folha = Inteiro(
            QStringLiteral(
                "insert into folha (folhades, folhames, folhaano, folhacontacod, folhatccod, "
                "folhadtvenc, folhatipo) values ('FOLHA', :0, :1, 5801, 5801, '2026-05-08', 'S') "
                "returning folhacod"),
            VarArrayOf({Variant(mes), Variant(ano)}));
        // The net pay stored is worked out by the application's own rule, so it always agrees with
        // the five values given. An empty list leaves a payroll with a header only.
        for (const Item &i : itens)
            ExecutaSQL(
                QStringLiteral("insert into folhai (folhaifolhacod, folhaifunparcod, "
                               "folhaicentrocustocod, folhaisalario, folhaiadicional, "
                               "folhaiajudacusto, folhaidesconto, folhaiadiantsalario, "
                               "folhaivalida, folhaisalarioliq) values (:0, :1, 5801, :2, :3, :4, "
                               ":5, :6, :7, :8)"),
                VarArrayOf({Variant(folha), Variant(i.Funcionario), Variant(i.Salario),
                            Variant(i.Adicional), Variant(i.Ajuda), Variant(i.Desconto),
                            Variant(i.Adiantamento), Variant(i.Marcado ? "S" : "N"),
                            Variant(TPoliticaFolhaPagamento(i.Salario, i.Adicional, i.Ajuda,
                                                            i.Desconto, i.Adiantamento)
                                        .SalarioLiquido())}));
        return folha;
    }

    // A salary-advance title of the employee with one document "CRV" per instalment (value,
    // due date, status). Returns the title's code.
    static int Adiantamento(int funcionario, const QList<std::tuple<double, QDate, QString>> &docs)
    {
        // The code is drawn before any insert because the title, its instalments and the links all
        // carry it.
        const int titulo = Inteiro(QStringLiteral("select nextval('seq_cpr5001')"));
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprparcod, "
                                  "cprdevparcod) values (5001, :0, 'CRV', :1, :1)"),
                   VarArrayOf({Variant(titulo), Variant(funcionario)}));
        // Instalments count from 1: two entries in `docs` give instalments 1 and 2, each with its
        // own document, and an empty list gives a title alone.
        int parcela = 0;
        for (const auto &[valor, vencimento, status] : docs) {
            ++parcela;
            // The instalment is stored as 'E' whatever `status` says; that value goes to the
            // document only.
            ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, "
                                      "cprpgcod, cprpgv, cprpgsta, cprpgtccod) values (5001, :0, "
                                      ":1, :2, 'E', 5801)"),
                       VarArrayOf({Variant(titulo), Variant(parcela), Variant(valor)}));
            const int doc = Inteiro(
                QStringLiteral(
                    "insert into doc (docempparcod, doctipo, docsta, docdvenc, docv, docdevparcod, "
                    "doctccod) values (5001, 'CRV', :0, :1, :2, :3, 5801) returning doccod"),
                VarArrayOf(
                    {Variant(status), Variant(vencimento), Variant(valor), Variant(funcionario)}));
            // Written last, since it ties the instalment's three-part key to the document code the
            // database has just returned.
            ExecutaSQL(QStringLiteral("insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, "
                                      "cdecprpgcod, cdedoccod) values (5001, :0, :1, :2)"),
                       VarArrayOf({Variant(titulo), Variant(parcela), Variant(doc)}));
        }
        return titulo;
    }

    // A payroll screen's list and header.
    template <class Tela> static TQuery *Lista(Tela &f) { return f.DM()->QIFolha; }
    template <class Tela> static TQuery *Cabecalho(Tela &f) { return f.DM()->QFolha; }

    // "&Novo" on a payroll screen with the month chosen in the listing ("2026 - 13").
    template <class Tela> void Novo(Tela &f, const QString &cod)
    {
        // The answer is registered before the click, because the listing opens during it.
        dialogs.AnswerForm("TFormL", [cod](TForm &form) -> TModalResult {
            auto &lista = dynamic_cast<TFormL &>(form);
            // EXPECT and not ASSERT, which cannot be used in a lambda that returns a value.
            EXPECT_TRUE(lista.QueryLoc->Locate(QStringLiteral("cod"), Variant(cod)))
                << cod.toStdString();
            lista.DBGridBDblClick(lista.DBGridB);
            // The double click has already made the choice, so no result is added here.
            return mrNone;
        });
        f.tbNovo->Click();
    }

    // The screen's grid on the employee's row and the field's column.
    template <class Tela> static void VaiPara(Tela &f, int funcionario, const char *campo)
    {
        TQuery *lista = Lista(f);
        // A failed ASSERT leaves only this helper; the calling test goes on. Moving to another row
        // also posts what was typed in the one left behind, which tests use to see recalculated
        // values.
        ASSERT_TRUE(lista->Locate(QStringLiteral("funparcod"), Variant(funcionario)));
        f.DBGridFolhaI->SetSelectedField(&lista->FieldByName(QString::fromLatin1(campo)));
    }

    // Generates the payroll without a screen and returns the service's messages in order. Type 0
    // messages stay bare, others get their type in front: type 2 with "X" becomes "2:X". An
    // exception passes through and the lines gathered are lost.
    static QStringList Log(int folha)
    {
        QStringList linhas;
        TServicoGerarFolhaPagamento servico(folha);
        servico.aoInformar = [&linhas](const QString &texto, int tipo) {
            linhas << (tipo ? QString::number(tipo) + QLatin1Char(':') + texto : texto);
        };
        servico.Gerar();
        return linhas;
    }

    // Returns the message of the refusal. Without one the payroll really has been generated, and
    // the fixed text makes a failed comparison easy to read.
    static QString Recusa(int folha)
    {
        try {
            Log(folha);
        } catch (const Exception &e) {
            return e.Message();
        }
        return QStringLiteral("(gerada)");
    }

    // What a run wrote: titles "CPO", documents, status of the payroll.
    static int Titulos()
    {
        // Advances are stored as 'CRV', so they never add to this count. It covers the whole
        // table, not one payroll.
        return Inteiro(QStringLiteral("select count(*) from cpr where cprtipo = 'CPO'"));
    }
    static int Documentos()
    {
        return Inteiro(QStringLiteral("select count(*) from doc where doctipo = 'CPO'"));
    }
    static QString Status(int folha)
    {
        return Texto(QStringLiteral("select folhasta from folha where folhacod = :0"),
                     Variant(folha));
    }
    // Gives 0 while the title is not tied to a payroll; takes the code that Adiantamento returns.
    static int FolhaDoTitulo(int titulo)
    {
        return Inteiro(QStringLiteral("select coalesce(cprfolhacod, 0) from cpr where "
                                      "cprempparcod = 5001 and cprcod = :0"),
                       Variant(titulo));
    }
};

} // namespace
