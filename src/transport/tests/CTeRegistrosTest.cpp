/*
 * Runs the CT-e data modules, services and configuration screen against a test database and checks
 * what they leave in its tables. A typical test creates rows with the fixture's helpers or plain
 * SQL, changes them through a dataset (Post, ApplyUpdates, CommitUpdates) or a service call, then
 * reads the table back with Texto or Inteiro, so the check does not depend on the object that
 * wrote. Tests share the session's company and user, the single confcte row of company 5001 and
 * the numbering counter in el, so those that need a known configuration or number set it first.
 * The final test is a helper process: the two-station test starts it twice, and it bills the CT-e
 * whose code it receives in an environment variable.
 */
#include "core/tests/EstacaoTestSupport.h"
#include "core/tests/FormsTestSupport.h"
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/validation/Excecoes.h"
#include "documents/cte/component/FisCTe.h"
#include "documents/cte/dacte/FisCTeDACTeRL.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/system/Paths.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/PageControl.h"
#include "testsupport/EstacoesConcorrentes.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/ValoresLidos.h"
#include "transport/cte/DMCTe.h"
#include "transport/cte/DMFisCTe.h"
#include "transport/cte/FormCTeConfig.h"
#include "transport/cte/ServicoCTe.h"
#include "transport/cte/ServicoCTeFaturar.h"
#include "transport/tests/CTeTestSupport.h"

#include <QDir>

#include <QDate>

namespace {

using cte_teste::Empresa;
using cte_teste::Usuario;
using teste::Inteiro;
using teste::Texto;
using CTeRegistrosTest = CTeTeste;

} // namespace

namespace {

TEST_F(CTeRegistrosTest, NewCTeTakesItsDefaultsKeyAndStamps)
{
    TDMCTe dm;
    dm.Abrir(0);
    dm.QCTe->Append();
    // The defaults are read straight after Append, before the test sets a field, so they can only
    // come from the data module.
    EXPECT_EQ(dm.QCTe->FieldByName(QStringLiteral("ctesta")).AsString(), QStringLiteral("AA"));
    EXPECT_EQ(dm.QCTe->FieldByName(QStringLiteral("ctemodelo")).AsString(), QStringLiteral("57"));
    EXPECT_EQ(dm.QCTe->FieldByName(QStringLiteral("ctedtemi")).AsDate(), QDate::currentDate());

    // A required field missing stops the post before a code is drawn.
    dm.QCTe->FieldByName(QStringLiteral("cteempparcod")).SetAsInteger(Empresa);
    // With only the company filled in, the post is refused. A ctecod still reading 0 shows that
    // the failed attempt did not take a code.
    EXPECT_ANY_THROW(dm.QCTe->Post());
    EXPECT_EQ(dm.QCTe->FieldByName(QStringLiteral("ctecod")).AsInteger(), 0);

    // The refused Post leaves the record open for insertion, so the same record is completed here
    // and posted again without a second Append.
    dm.QCTe->FieldByName(QStringLiteral("cteopnfcod")).SetAsInteger(7301);
    dm.QCTe->FieldByName(QStringLiteral("ctecstcod")).SetAsInteger(41);
    dm.QCTe->FieldByName(QStringLiteral("ctecfopcod")).SetAsInteger(5353);
    dm.QCTe->FieldByName(QStringLiteral("ctedestparcod")).SetAsInteger(7302);
    dm.QCTe->FieldByName(QStringLiteral("cterespseguro")).SetAsInteger(4);
    dm.QCTe->Post();
    dm.QCTe->ApplyUpdates();
    dm.QCTe->CommitUpdates();
    const int codigo = dm.QCTe->FieldByName(QStringLiteral("ctecod")).AsInteger();
    ASSERT_GT(codigo, 0);
    // Expected "0:0:AA:7301:true:-1": number and series stay 0 until billing, the creation stamp
    // holds the session user 7301 and a time, and nobody has changed the row yet. The coalesce is
    // needed because a null joined with || would turn the whole text into null.
    EXPECT_EQ(Texto(QStringLiteral("select ctenum || ':' || cteserie || ':' || ctesta || ':' || "
                                   "ctecadusuparcod || ':' || (ctecadhorario is not null) || ':' "
                                   "|| coalesce(ctealtusuparcod, -1) from cte where ctecod = :0"),
                    Variant(codigo)),
              QStringLiteral("0:0:AA:7301:true:-1"));
    EXPECT_FALSE(dm.PossuiNumero());

    // Reopening by code makes the edit start from the stored row. The change stamp then goes from
    // null to 7301 with a time, while the creation user stays as it was.
    dm.Abrir(codigo);
    dm.QCTe->Edit();
    dm.QCTe->FieldByName(QStringLiteral("cteobs")).SetAsString(QStringLiteral("ALTERADO"));
    dm.QCTe->Post();
    dm.QCTe->ApplyUpdates();
    dm.QCTe->CommitUpdates();
    EXPECT_EQ(Texto(QStringLiteral("select ctealtusuparcod || ':' || (ctealthorario is not null) "
                                   "|| ':' || cteobs || ':' || ctecadusuparcod from cte where "
                                   "ctecod = :0"),
                    Variant(codigo)),
              QStringLiteral("7301:true:ALTERADO:7301"));
}

TEST_F(CTeRegistrosTest, NumberAndSendingFollowTheOpenCTe)
{
    const int numerado = NovoCTe(QDate(2026, 3, 10));
    const int aberto = NovoCTe(QDate(2026, 3, 10));
    ExecutaSQL(QStringLiteral("update cte set ctenum = 12 where ctecod = :0"), Variant(numerado));
    ExecutaSQL(QStringLiteral("insert into ctexml (ctexmlctecod, ctexml_infprot_nprot) values "
                              "(:0, '135260000001'), (:1, '   ')"),
               VarArrayOf({Variant(numerado), Variant(aberto)}));

    TDMCTe dm;
    // Before Abrir there is no current CT-e, and both questions must answer false instead of
    // raising.
    EXPECT_FALSE(dm.PossuiNumero());
    EXPECT_FALSE(dm.FoiEnviado());
    dm.Abrir(numerado);
    EXPECT_TRUE(dm.PossuiNumero());
    EXPECT_TRUE(dm.FoiEnviado());
    dm.Abrir(aberto);
    EXPECT_FALSE(dm.PossuiNumero());
    EXPECT_FALSE(dm.FoiEnviado()); // a blank protocol is not a sending
    // The XML row does exist for this CT-e, so the false above comes from its blank protocol and
    // not from a missing row or one left from the CT-e opened before.
    EXPECT_EQ(dm.QCTeXML->FieldByName(QStringLiteral("ctexmlctecod")).AsInteger(), aberto);
}

// The limit is inclusive. For an emission on 2026-03-10, a due date of 2026-03-10 is accepted,
// 2026-03-09 is refused and 2026-04-09 (30 days later) is accepted.
TEST_F(CTeRegistrosTest, InstalmentDueDateAgainstTheEmission)
{
    const QDate emissao(2026, 3, 10);
    const int cte = NovoCTe(emissao);
    struct Caso
    {
        const char *nome;
        QDate vencimento;
        bool aceito;
    } casos[] = {{"same day", emissao, true},
                 {"day before", emissao.addDays(-1), false},
                 {"later", emissao.addDays(30), true}};
    int parcela = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case gets its own data module, so the record refused in the second case is not
        // still pending when the third one appends.
        TDMCTe dm;
        dm.Abrir(cte);
        dm.QCTePlpg->Append();
        dm.QCTePlpg->FieldByName(QStringLiteral("cteplpgctecod")).SetAsInteger(cte);
        // The counter also advances for the refused case, so the stored instalments are numbers 1
        // and 3.
        dm.QCTePlpg->FieldByName(QStringLiteral("cteplpgparc")).SetAsInteger(++parcela);
        dm.QCTePlpg->FieldByName(QStringLiteral("cteplpgv")).SetAsFloat(10);
        dm.QCTePlpg->FieldByName(QStringLiteral("cteplpgdtvenc")).SetAsDate(c.vencimento);
        if (c.aceito) {
            dm.QCTePlpg->Post();
            dm.QCTePlpg->ApplyUpdates();
            dm.QCTePlpg->CommitUpdates();
            continue;
        }
        try {
            dm.QCTePlpg->Post();
            // Reached only if Post accepts the early date; without it, a missing exception would
            // go unnoticed until the count at the end.
            ADD_FAILURE() << "accepted";
        } catch (const TExcecaoDataSet &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("A data de Vencimento deve ser maior que a data de emissão"));
            // The exception carries the offending field as well as the text. This is an ASSERT
            // because the next line dereferences the pointer.
            ASSERT_NE(e.Campo(), nullptr);
            EXPECT_EQ(e.Campo()->FieldName(), QStringLiteral("cteplpgdtvenc"));
        }
    }
    // Two of the three cases were accepted, so two rows are stored; the refused one left nothing
    // behind.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cteplpg where cteplpgctecod = :0"),
                      Variant(cte)),
              2);
}

// Both CT-es own an instalment number 1. An update that located its row by cteplpgparc alone would
// also turn the other CT-e's 80.00 into 45.00, so the write has to use the CT-e code together with
// the instalment number.
TEST_F(CTeRegistrosTest, ChangingAnInstalmentLeavesTheOtherCTesInstalments)
{
    const int um = NovoCTe(QDate(2026, 3, 10));
    const int outro = NovoCTe(QDate(2026, 3, 10));
    ExecutaSQL(QStringLiteral("insert into cteplpg (cteplpgctecod, cteplpgparc, cteplpgv, "
                              "cteplpgdtvenc) values (:0, 1, 50, '2026-04-10'), (:0, 2, 50, "
                              "'2026-05-10'), (:1, 1, 80, '2026-04-10')"),
               VarArrayOf({Variant(um), Variant(outro)}));
    TDMCTe dm;
    dm.Abrir(um);
    ASSERT_EQ(dm.QCTePlpg->RecordCount(), 2);
    // The expected text has instalment 1 changed, so the dataset must present the instalments in
    // number order for First to land on it.
    dm.QCTePlpg->First();
    dm.QCTePlpg->Edit();
    dm.QCTePlpg->FieldByName(QStringLiteral("cteplpgv")).SetAsFloat(45);
    dm.QCTePlpg->Post();
    dm.QCTePlpg->ApplyUpdates();
    dm.QCTePlpg->CommitUpdates();
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(cteplpgctecod || '/' || cteplpgparc || '=' "
                                   "|| cteplpgv, ' ' order by cteplpgctecod, cteplpgparc) from "
                                   "cteplpg where cteplpgctecod in (:0, :1)"),
                    VarArrayOf({Variant(um), Variant(outro)})),
              QStringLiteral("%1/1=45.00 %1/2=50.00 %2/1=80.00").arg(um).arg(outro));
}

TEST_F(CTeRegistrosTest, ConfigurationRowOfTheSessionCompany)
{
    // A row left by another test would make the dataset open non-empty, and the insertion path
    // would not be exercised.
    ExecutaSQL(QStringLiteral("delete from confcte where confcteempparcod = 5001"));
    TDMConfCTe dm;
    dm.Abrir(Empresa);
    EXPECT_TRUE(dm.QConfCTe->IsEmpty());
    dm.QConfCTe->Append();
    // The company is filled in by the data module on Append; the test never sets it, and the row
    // is later found by that code.
    EXPECT_EQ(dm.QConfCTe->FieldByName(QStringLiteral("confcteempparcod")).AsInteger(), Empresa);
    dm.QConfCTe->FieldByName(QStringLiteral("confcte_ambiente")).SetAsInteger(2);
    dm.QConfCTe->FieldByName(QStringLiteral("confcte_nfe_uf")).SetAsString(QStringLiteral("SP"));
    dm.QConfCTe->Post();
    dm.QConfCTe->ApplyUpdates();
    dm.QConfCTe->CommitUpdates();
    EXPECT_EQ(Texto(QStringLiteral("select confcte_ambiente || ':' || confcte_nfe_uf from "
                                   "confcte where confcteempparcod = 5001")),
              QStringLiteral("2:SP"));
}

TEST_F(CTeRegistrosTest, ConfigurationAppliedToTheComponent)
{
    const QString semConfiguracao =
        QStringLiteral("Não foi encontrada nenhuma configuração de CT-e válida\r\nAcesse "
                       "\"Configuração\" e preencha os dados corretamente.");
    const auto ambienteRecusado = [](const QString &valor) {
        return QStringLiteral("Não foi possível obter o tipo de ambiente com o valor: ") + valor +
               QStringLiteral("\r\nValores Aceitos: \r\n1 - Produção \r\n2 - Homologação ");
    };
    struct Caso
    {
        const char *nome;
        const char *linha; // the confcte row of company 5001; null: none
        QString erro;
        // Compared only when erro is empty; in the refused cases the value just fills the column.
        TFisTipoAmbiente ambiente;
    } casos[] = {
        {"no row", nullptr, semConfiguracao, TFisTipoAmbiente::taHomologacao},
        {"environment 0", "('/tmp/cte-xml', '123ABC', 'RS', 0)", ambienteRecusado("0"),
         TFisTipoAmbiente::taHomologacao},
        {"environment empty", "('/tmp/cte-xml', '123ABC', 'RS', null::integer)",
         ambienteRecusado(""), TFisTipoAmbiente::taHomologacao},
        {"production", "('/tmp/cte-xml', '123ABC', 'RS', 1)", QString(),
         TFisTipoAmbiente::taProducao},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaSQL(QStringLiteral("delete from confcte where confcteempparcod = 5001"));
        // The text is placed in a values list whose four columns must follow the order of the
        // insert's column list, and "select *, 5001" adds the company as the fifth. The typed
        // null::integer keeps an empty environment an integer column, since an untyped null in
        // such a list would become text.
        if (c.linha)
            ExecutaSQL(QStringLiteral("insert into confcte (confcte_dir_arq_xml, "
                                      "confcte_cert_num_serie, confcte_nfe_uf, confcte_ambiente, "
                                      "confcteempparcod) select *, 5001 from (values %1) v")
                           .arg(QString::fromLatin1(c.linha)));
        // A new service for each case starts from the component's initial settings, which the
        // refused cases rely on when they compare the UF with "SP".
        TServicoCTe servico;
        QList<std::pair<QString, int>> mensagens;
        // With a listener set, LerConfiguracao reports a problem as a message and returns false
        // instead of raising, so the loop can collect the text and its type.
        servico.OnMensagem = [&](const QString &texto, int tipo) {
            mensagens.append({texto, tipo});
        };
        EXPECT_EQ(servico.LerConfiguracao(), c.erro.isEmpty());
        fiscte::TConfiguracoesCTe &conf = servico.DMFisCTe().FisCTe1->Configuracoes();
        if (!c.erro.isEmpty()) {
            // An ASSERT, because the lines below index the first message.
            ASSERT_EQ(mensagens.size(), 1);
            EXPECT_EQ(mensagens[0].first, c.erro);
            EXPECT_EQ(mensagens[0].second, TServicoCTe::tmErro);
            // The refused rows hold "RS", so reading "SP" proves that the environment is checked
            // before the UF reaches the component. A bad row must not leave the component half
            // configured.
            EXPECT_EQ(conf.WebServices().UF(),
                      QStringLiteral("SP")); // untouched
            continue;
        }
        EXPECT_TRUE(mensagens.isEmpty());
        auto &c2 = conf;
        EXPECT_EQ(c2.WebServices().UF(), QStringLiteral("RS"));
        EXPECT_EQ(c2.WebServices().Ambiente(), c.ambiente);
        EXPECT_EQ(c2.Certificados().NumeroSerie(), QStringLiteral("123ABC"));
        // Neither this setting nor Salvar has a column in the inserted row; both must be on
        // whatever the company configured.
        EXPECT_TRUE(c2.Arquivos().SepararPorMes());
        EXPECT_TRUE(c2.Arquivos().Salvar);
        EXPECT_EQ(c2.Arquivos().PathCTe, QStringLiteral("/tmp/cte-xml"));
        // Both paths go through cleanPath, so a trailing or doubled separator does not make equal
        // folders differ.
        EXPECT_EQ(QDir::cleanPath(c2.Arquivos().PathSchemas()),
                  QDir::cleanPath(QDir(ProgramFolder()).filePath(QStringLiteral("Schemas"))));
    }

    // Without a listener an error raises.
    ExecutaSQL(QStringLiteral("delete from confcte where confcteempparcod = 5001"));
    // The delete above removes the valid production row left by the last case; with that row in
    // place, LerConfiguracao would succeed and nothing would be raised.
    TServicoCTe semOuvinte;
    EXPECT_THROW(semOuvinte.LerConfiguracao(), Exception);
}

TEST_F(CTeRegistrosTest, ComponentSignsWithOpenSSLAndPrintsItsDACTE)
{
    // These are the settings the data module has as soon as it is built, before a configuration
    // row is read.
    TDMFisCTe dm;
    auto &conf = dm.FisCTe1->Configuracoes();
    EXPECT_EQ(conf.Geral().SSLCryptLib(), TSSLCryptLib::cryOpenSSL);
    EXPECT_EQ(conf.Geral().SSLHttpLib(), TSSLHttpLib::httpIndy);
    EXPECT_EQ(conf.Geral().SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2);
    EXPECT_EQ(conf.Geral().FormatoAlerta(),
              QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."));
    EXPECT_EQ(conf.WebServices().UF(), QStringLiteral("SP"));
    // The two pointers are compared as plain addresses: the component must print through the very
    // DACTE object owned by this data module, not through another instance.
    EXPECT_EQ(static_cast<void *>(dm.FisCTe1->DACTE()), static_cast<void *>(dm.FisCTeDACTe1));
}

} // namespace

namespace {

TEST_F(CTeRegistrosTest, ConfigurationScreenStartsEmptyAndStoresTheEnvironment)
{
    ExecutaSQL(QStringLiteral("delete from confcte where confcteempparcod = 5001"));
    {
        // The inner block destroys the first screen before the second one is opened, so the second
        // reads what was stored and shares nothing with the first.
        TFormCTeConfig tela;
        TQuery &q = *tela.DMConfCTe->QConfCTe;
        // Without a row for the company the screen opens already inserting, with the company
        // filled in. Once a row exists it opens in edit state, as checked further down, so saving
        // never adds a second row for it.
        EXPECT_EQ(q.State(), dsInsert);
        EXPECT_EQ(q.FieldByName(QStringLiteral("confcteempparcod")).AsInteger(), Empresa);
        EXPECT_EQ(tela.PageControl1->ActivePage(), tela.TabDiretorios);
        // No environment is preselected: the user has to choose between production and
        // homologation.
        EXPECT_EQ(tela.CbAmbiente->ItemIndex(), -1);
        EXPECT_EQ(tela.CbUF->Items().Count(), 27);
        q.FieldByName(QStringLiteral("confcte_dir_arq_xml"))
            .SetAsString(QStringLiteral("/tmp/xml"));
        q.FieldByName(QStringLiteral("confcte_nfe_uf")).SetAsString(QStringLiteral("RS"));
        // The column stores the list position plus one: index 1 is saved as 2 (Homologação), and
        // index 0, chosen in the second screen, as 1 (Produção).
        tela.CbAmbiente->SetItemIndex(1);
        SalvaImagem(tela, QStringLiteral("FormCTeConfig_Diretorios.png"));
        tela.PageControl1->SetActivePage(tela.TabCertificados);
        SalvaImagem(tela, QStringLiteral("FormCTeConfig_Certificados.png"));
        tela.BtnSalvar->Click();
        EXPECT_EQ(tela.ModalResult(), mrOk);
    }
    EXPECT_EQ(Texto(QStringLiteral("select confcte_ambiente || ':' || confcte_nfe_uf || ':' || "
                                   "confcte_dir_arq_xml from confcte where confcteempparcod = "
                                   "5001")),
              QStringLiteral("2:RS:/tmp/xml"));

    TFormCTeConfig outra;
    EXPECT_EQ(outra.DMConfCTe->QConfCTe->State(), dsEdit);
    EXPECT_EQ(outra.CbAmbiente->Text(), QStringLiteral("Homologação"));
    outra.CbAmbiente->SetItemIndex(0);
    outra.BtnSalvar->Click();
    EXPECT_EQ(Inteiro(QStringLiteral("select confcte_ambiente from confcte where "
                                     "confcteempparcod = 5001")),
              1);
}

} // namespace

namespace {

// Billing draws the next number from the counter in el, sets the CT-e to FT and turns its
// instalments into a receivable in cpr with cprpg rows.
TEST_F(CTeRegistrosTest, BillingNumbersOnceAndWritesTheReceivable)
{
    PreparaNumeracao();
    const int cte = CTeComParcelas();

    EXPECT_TRUE(TServicoCTeFaturar(cte).Faturar());
    // A second service object is used on purpose: "already billed" has to be read from the
    // database, not remembered by the object that did the billing. It is answered with false, not
    // with an exception.
    EXPECT_FALSE(TServicoCTeFaturar(cte).Faturar()); // billed once
    EXPECT_EQ(Texto(QStringLiteral("select ctenum || ':' || cteserie || ':' || ctesta from cte "
                                   "where ctecod = :0"),
                    Variant(cte)),
              QStringLiteral("501:1:FT"));
    // elnfnum holds the last number used, so after billing it equals the CT-e's own 501. Had the
    // second call drawn a number, it would read 502.
    EXPECT_EQ(Inteiro(QStringLiteral("select elnfnum from el where elempparcod = 5001 and "
                                     "ellaycod = 73")),
              501);
    // The inner aggregate lists the instalments and the outer one joins accounts with ";", so a
    // duplicate receivable would show as extra text. The total 100.00 is the sum of the
    // instalments, 60.00 and 40.00, and both start in state A.
    EXPECT_EQ(
        Texto(QStringLiteral(
                  "select string_agg(cprtipo || ':' || cprmodg || ':' || cprdocnum || ':' || "
                  "cprvt || ':' || cprparcod || ':' || (select string_agg(cprpgcod || '=' || "
                  "cprpgv || '/' || cprpgdvenc || '/' || cprpgsta, ' ' order by cprpgcod) from "
                  "cprpg where cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod), ';') "
                  "from cpr where cprctecod = :0"),
              Variant(cte)),
        QStringLiteral("CRC:FT:501:100.00:7302:1=60.00/2026-04-10/A 2=40.00/2026-05-10/A"));

    // An operation without a layout: nothing is numbered nor written.
    const int semLayout = NovoCTe(QDate(2026, 3, 10));
    ExecutaSQL(QStringLiteral("update cte set cteopnfcod = 7302 where ctecod = :0"),
               Variant(semLayout));
    // Lacking a number is an error and raises, unlike the already billed case, which returns
    // false.
    try {
        TServicoCTeFaturar(semLayout).Faturar();
        ADD_FAILURE() << "billed";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Não foi possível obter o numero e a série para esse CTe"));
    }
    // Number 0 and state AA are the values of a new CT-e, so the failed billing left no partial
    // change on the row.
    EXPECT_EQ(Texto(QStringLiteral("select ctenum || ':' || ctesta from cte where ctecod = :0"),
                    Variant(semLayout)),
              QStringLiteral("0:AA"));
}

} // namespace

namespace {

// The key of a generated CT-e is stored once: a missing XML row is created, an empty key filled,
// a stored key kept.
TEST_F(CTeRegistrosTest, AccessKeyStoredOnceNeverReplaced)
{
    const QString chave = QStringLiteral("43260312345678000195570010000005011000005011");
    const int semLinha = NovoCTe(QDate(2026, 3, 10));
    const int chaveVazia = NovoCTe(QDate(2026, 3, 10));
    ExecutaSQL(QStringLiteral("insert into ctexml (ctexmlctecod, ctexmlchave) values (:0, '')"),
               Variant(chaveVazia));
    TServicoCTe servico;
    for (const int cte : {semLinha, chaveVazia}) {
        SCOPED_TRACE(cte);
        // The key arrives with the "CTe" prefix and must be stored without it, as the bare 44
        // digits.
        EXPECT_TRUE(servico.GravarChave(cte, QStringLiteral("CTe") + chave));
        // The second attempt brings a different key of 44 nines, so an overwrite would be visible
        // in the text read below.
        EXPECT_FALSE(servico.GravarChave(cte, QStringLiteral("CTe") + QString(44, u'9')));
        // The user stamp tells the two paths apart: 7301 appears only where GravarChave created
        // the row, while the row inserted by SQL stays without a creator when its key is filled. A
        // second ctexml row would show after a comma.
        EXPECT_EQ(
            Texto(QStringLiteral(
                      "select string_agg(ctexmlchave || ':' || "
                      "coalesce(ctexmlcadusuparcod::text, ''), ',') from ctexml where ctexmlctecod "
                      "= :0"),
                  Variant(cte)),
            chave + (cte == semLinha ? QStringLiteral(":7301") : QStringLiteral(":")));
    }
}

} // namespace

namespace {

// The data query: a billed CT-e of the company gives one row per invoice with an NF-e row, in
// invoice order, with the weight and volume rules; another company's session finds nothing.
TEST_F(CTeRegistrosTest, DataQueryOneRowPerInvoice)
{
    // These records have fixed codes and may already be in the test database; "on conflict do
    // nothing" lets the test run again over them.
    for (const char *sql :
         {"insert into cli (cliparcod) values (7302) on conflict do nothing",
          "insert into pro (procod, prodes) values (7301, 'ARROZ'), (7302, 'FEIJAO') on conflict "
          "do nothing",
          "insert into uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvepesobruto, "
          "uvepesoliq) values (7301, 7301, 'P', 'FARDO', 'FD', 1, 1.005, 1), (7302, 7302, 'P', "
          "'SACO', 'SC', 1, 2, 1.5) on conflict do nothing"})
        ExecutaSQL(QString::fromUtf8(sql));
    const int cte = NovoCTe(QDate(2026, 3, 10));
    ExecutaSQL(QStringLiteral("update cte set ctesta = 'FT', ctenum = 9, ctevl = 50 where ctecod "
                              "= :0"),
               Variant(cte));
    // Gross weight 12.345 and 3 volumes; no weight and no volumes; one without its NF-e row.
    QList<int> notas;
    // The values are nfpesobruto, nfvol and nfnumvol, in that order. The list's size before each
    // insertion is 0, 1 and 2, which numbers the invoices 7300, 7301 and 7302.
    for (const char *valores : {"12.345, 0, 3", "0, 0, 0", "5, 2, 0"})
        notas << Inteiro(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, "
                                        "nfopnfcod, nfctecod, nfpesobruto, nfvol, nfnumvol) "
                                        "values (5001, 7302, 7300 + :0, '1', 7301, :1, %1) "
                                        "returning nfcod")
                             .arg(QString::fromLatin1(valores)),
                         VarArrayOf({Variant(int(notas.size())), Variant(cte)}));
    // Only the first two invoices get an NF-e row, so the third must be absent from the result.
    // Their keys are all "1" and all "2", so the first two characters are enough to recognise each
    // invoice.
    for (int i = 0; i < 2; ++i)
        ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfechave) values (:0, :1)"),
                   VarArrayOf({Variant(notas[i]), Variant(QString(44, QChar(u'1' + i)))}));
    ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde) "
                              "values (:0, 1, 7301, 7301, 10), (:0, 2, 7302, 7302, 30), (:1, 1, "
                              "7301, 7301, 4)"),
               VarArrayOf({Variant(notas[0]), Variant(notas[1])}));

    TServicoCTe servico;
    TQuery &q = servico.Consulta();
    // The parameter is named "0", like the :0 placeholders elsewhere, and must be set before Open.
    q.ParamByName(QStringLiteral("0")).SetAsInteger(cte);
    q.Open();
    QStringList linhas;
    for (; !q.Eof(); q.Next())
        linhas << QStringList{q.FieldByName(QStringLiteral("infNFe_chave")).AsString().left(2),
                              q.FieldByName(QStringLiteral("nfpesobruto")).AsString(),
                              q.FieldByName(QStringLiteral("uve_pesobruto")).AsString(),
                              q.FieldByName(QStringLiteral("nfvol")).AsString(),
                              q.FieldByName(QStringLiteral("proPred")).AsString(),
                              q.FieldByName(QStringLiteral("Ide_nCT")).AsString()}
                      .join(u' ');
    // First invoice: 12.345 shows as 12,35; the unit weights give 10 x 1.005 + 30 x 2 = 70,05; the
    // volumes are the 3 of nfnumvol. Second: weight 0 stays 0, 4 x 1.005 = 4,02, and no volumes
    // becomes 1. It carries only ARROZ yet shows FEIJAO, so the predominant product is chosen over
    // the whole CT-e.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("11 12,35 70,05 3 FEIJAO 9"),
                                   QStringLiteral("22 0 4,02 1 FEIJAO 9")}));

    // The session company is changed before the second service is created, so its query works for
    // company 5002 while the CT-e belongs to 5001.
    Sessao.CodigoEmpresa = 5002;
    TServicoCTe outraEmpresa;
    outraEmpresa.Consulta().ParamByName(QStringLiteral("0")).SetAsInteger(cte);
    outraEmpresa.Consulta().Open();
    EXPECT_TRUE(outraEmpresa.Consulta().IsEmpty());
}

} // namespace

namespace {

// Both sides of the two-station test must use the same barrier number: the launcher passes it to
// RodaEstacoes and each station waits on it.
constexpr int BarreiraCTe = 7312;

// Two stations bill one CT-e at once: one of them numbers it, the other finds it billed.
TEST_F(CTeRegistrosTest, TwoStationsBillingOneCTe)
{
    PreparaNumeracao();
    // Numbers of their own, apart from the other billing test's account.
    ExecutaSQL(QStringLiteral("update el set elnfnum = 700 where elempparcod = 5001 and "
                              "ellaycod = 73"));
    const int cte = CTeComParcelas();
    // Both stations run the same test by name and receive the same CT-e code, so they compete for
    // one row.
    QStringList resultados = estacoes_teste::RodaEstacoes(
        QStringLiteral("CTeFaturamentoEstacao.Estacao"), BarreiraCTe,
        {{{QStringLiteral("ORVALEK_TESTE_CTE"), QString::number(cte)}},
         {{QStringLiteral("ORVALEK_TESTE_CTE"), QString::number(cte)}}});
    // Either station may win, so the results are sorted before being compared.
    resultados.sort();
    EXPECT_EQ(resultados, (QStringList{QStringLiteral("faturado"), QStringLiteral("ja faturado")}));
    // Starting from 700, the winner takes 701. The counter also stopping at 701 shows that the
    // losing station did not use up a number, and the count below that it wrote no second account.
    EXPECT_EQ(Texto(QStringLiteral("select ctenum || ':' || ctesta from cte where ctecod = :0"),
                    Variant(cte)),
              QStringLiteral("701:FT"));
    EXPECT_EQ(Inteiro(QStringLiteral("select elnfnum from el where elempparcod = 5001 and "
                                     "ellaycod = 73")),
              701);
    EXPECT_EQ(
        Inteiro(QStringLiteral("select count(*) from cpr where cprctecod = :0"), Variant(cte)), 1);
}

} // namespace

// One station of the two-station billing test, run by it.
TEST(CTeFaturamentoEstacao, Estacao)
{
    // In an ordinary run of the test program no station database is given, and the test skips
    // itself.
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do teste de duas estações, executada por ele";
    estacoes_teste::ConectaEstacao(banco);
    // The station has a session of its own, so the company and user must be set here, after
    // connecting, before the service is built.
    ReiniciaSessao();
    DefineEmpresaSessao(Empresa);
    Sessao.CodigoUsuario = Usuario;
    const int cte = qEnvironmentVariableIntValue("ORVALEK_TESTE_CTE");
    // The service is built before the barrier so that, once released, both stations go straight
    // into Faturar and their calls overlap as much as possible.
    TServicoCTeFaturar servico(cte);
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraCTe);
    try {
        estacoes_teste::InformaResultado(servico.Faturar() ? QStringLiteral("faturado")
                                                           : QStringLiteral("ja faturado"));
    } catch (const Exception &e) {
        // An exception is reported as the station's result, so the launcher's comparison fails
        // showing its message instead of just missing an answer.
        estacoes_teste::InformaResultado(e.Message());
    }
}
