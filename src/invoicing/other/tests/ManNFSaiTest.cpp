// The outgoing invoice maintenance and the invoice query with collection contracts, driven as a
// user drives them against the database: the freight spread, the date questions, the total
// checks, renumbering an invoice of the other party, the ICMS rate, the NF-e refusals and two
// workstations; the query's filters, marks and the contract write.
#include "invoicing/tests/TelasFaturamentoTestSupport.h"

#include "core/controls/CompCtrl.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/forms/FormMens.h"
#include "invoicing/other/DMManNFSai.h"
#include "invoicing/other/FormContrCob.h"
#include "invoicing/other/FormManNFSai.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "testsupport/EstacoesConcorrentes.h"

using namespace faturamento_teste;

namespace {

// Each test writes its invoices straight into the database through NotaCom, opens one for editing
// through Edita, changes fields on the data module and then judges the save by reading the tables
// back with SQL. Questions and refusals are scripted with Responde or dialogs.AnswerForm before
// the call that raises them, so the script has to come first. The module sits in a fixture member,
// and conf starts at 'N' for differing totals until a test switches it. ContrCobTest derives from
// this class to reuse the same invoices for the query screen.
class ManNFSaiTest : public TelaFaturamentoTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the statements below already need its database and company.
        TelaFaturamentoTest::SetUp();
        RegistrarParesColunasFaturamento();
        // Starting from 'N' means a total that differs from the items is refused; tests that need
        // it accepted with a question set 'S' themselves.
        ExecutaSQL(QStringLiteral("update conf set conf_nf_permite_lancar_valor_in = 'N' where "
                                  "confempparcod = :0"),
                   Empresa);
        emb_ = Produto(10, {1})[0];
    }

    void TearDown() override
    {
        // The forms go before the base is torn down. A test that opened no form holds a null
        // pointer here, and deleting null does nothing.
        delete FormManNFSai.data();
        delete FormContrCob.data();
        TelaFaturamentoTest::TearDown();
    }

    // An invoice whose items are worth `valores` and whose header agrees with them, issued
    // today (departure `diasSaida` days later); its code.
    int NotaCom(int numero, std::initializer_list<double> valores, int diasSaida = 0)
    {
        // Nota creates the header under the given number; the loop then numbers the items from 1
        // and adds up their values for the header.
        const int nfcod = Nota(numero);
        int seq = 0;
        double soma = 0;
        for (double v : valores) {
            Item(nfcod, ++seq, 10, emb_, 1, 1, v);
            soma += v;
        }
        // Products total and invoice total both receive the sum, so an untouched invoice passes
        // the total checks. The issue date is the current date minus 20 days and the departure
        // counts from there: with diasSaida 11 the departure is 9 days ago, still in the past.
        ExecutaSQL(QStringLiteral("update nf set nfvlpro = :0, nfvl = :0, nfdtemi = "
                                  "current_date - cast(:1 as integer), nfdtsai = current_date - "
                                  "cast(:1 as integer) + cast(:2 as integer) where nfcod = :3"),
                   VarArrayOf({soma, 20, diasSaida, nfcod}));
        return nfcod;
    }

    TDMManNFSai &Edita(int nfcod)
    {
        // Replacing dm_ destroys the module of the previous call, so a reference returned earlier
        // dangles from here on. Tests that edit twice go through dm_ after the second call.
        dm_ = std::make_unique<TDMManNFSai>();
        dm_->Carrega(nfcod);
        // A refusal to edit is recorded as a failure but does not stop the test. Tests that expect
        // a refusal therefore build their own module instead of calling this.
        EXPECT_TRUE(dm_->Alterar());
        return *dm_;
    }

    static QList<double> Fretes(int nfcod)
    {
        QList<double> l;
        // Ordered by item sequence, so the list can be compared position by position with the
        // expected shares.
        auto q = AbreConsultaSQL(
            QStringLiteral("select nfivlfrete from nfi where nfinfcod = :0 order by nfiseq"),
            nfcod);
        for (; !q->Eof(); q->Next())
            l << q->Fields(0).AsFloat();
        return l;
    }

    // First code returned by Produto for product 10; NotaCom puts it on each item it creates.
    int emb_ = 0;
    // Keeps the module alive after Edita returns; it is valid until the next Edita or the end of
    // the fixture.
    std::unique_ptr<TDMManNFSai> dm_;
};

TEST_F(ManNFSaiTest, FreteRateadoPelosItensSomaOValorDigitado)
{
    struct Caso
    {
        std::initializer_list<double> itens;
        double frete;
        QList<double> esperado;
        double total;
    };
    // Shares follow the item values and must add up to the freight to the cent. For 10 over three
    // equal items, 3.33 three times gives 9.99, so the last item carries 3.34. For 100 over 100
    // and 200 the shares are 33.33 and 66.67. The expected total is products plus freight: 300 +
    // 10 = 310 and 300 + 100 = 400.
    const Caso casos[] = {
        {{100, 100, 100}, 10, {3.33, 3.33, 3.34}, 310},
        {{100, 200}, 100, {33.33, 66.67}, 400},
    };
    int numero = 500;
    for (const Caso &c : casos) {
        const int nfcod = NotaCom(++numero, c.itens);
        TDMManNFSai &dm = Edita(nfcod);
        dm.QueryNF->FieldByName(QStringLiteral("nfvlfrete")).SetAsFloat(c.frete);
        dm.RateiaFrete();
        // The second argument of Gravar is the text stored in nfobs; passing the loaded one keeps
        // the observation as it was.
        dm.Gravar(this, dm.ObservacaoCarregada);
        EXPECT_EQ(Fretes(nfcod), c.esperado) << numero;
        EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select nfvl from nf where nfcod = :0"), nfcod),
                         c.total);
    }
    // A freight of 0 leaves total and items alone; with no products every share is 0.
    const int semFrete = NotaCom(++numero, {100, 50});
    // A share of 1 stored beforehand lets the final check tell a share really set to 0 from one
    // that was never touched.
    ExecutaSQL(QStringLiteral("update nfi set nfivlfrete = 1 where nfinfcod = :0"), semFrete);
    TDMManNFSai &dm = Edita(semFrete);
    dm.RateiaFrete();
    EXPECT_EQ(dm.QueryNF->FieldByName(QStringLiteral("nfvl")).AsFloat(), 150);
    // With products at 0 the proportion has no divisor, so a freight of 9 must still give a
    // defined share instead of a division by zero.
    dm.QueryNF->FieldByName(QStringLiteral("nfvlpro")).SetAsFloat(0);
    dm.QueryNF->FieldByName(QStringLiteral("nfvlfrete")).SetAsFloat(9);
    dm.RateiaFrete();
    for (dm.QueryNFI->First(); !dm.QueryNFI->Eof(); dm.QueryNFI->Next())
        EXPECT_EQ(dm.QueryNFI->FieldByName(QStringLiteral("nfivlfrete")).AsFloat(), 0);
}

TEST_F(ManNFSaiTest, DiasEntreEmissaoESaidaPerguntamAntesDeGravar)
{
    struct Caso
    {
        int dias;
        const char *pergunta; // none: saves silently
    };
    // The rows sit on both sides of each limit: up to 3 days saves silently, 4 to 10 asks the
    // first question, and from 11 on the stronger one replaces it.
    const Caso casos[] = {
        {3, nullptr},
        {4, "Ela supera em três dias a data de emissão. Deseja continuar?"},
        {10, "Ela supera em três dias a data de emissão. Deseja continuar?"},
        {11, "dez dias a data de emissão! Deseja lançar mesmo assim?"},
    };
    int numero = 600;
    for (const Caso &c : casos) {
        const int nfcod = NotaCom(++numero, {100}, c.dias);
        TDMManNFSai &dm = Edita(nfcod);
        // The volume is only a witness: finding 7 in the table proves that the save reached the
        // database.
        dm.QueryNF->FieldByName(QStringLiteral("nfvol")).SetAsFloat(7);
        if (c.pergunta) {
            // No keeps the invoice in edit, unsaved; yes saves it.
            Responde(QString::fromUtf8(c.pergunta), mrNo);
            EXPECT_THROW(dm.Gravar(this, QString()), EAbort);
            EXPECT_TRUE(dm.Editando());
            Responde(QString::fromUtf8(c.pergunta), mrYes);
        }
        dm.Gravar(this, QString());
        EXPECT_EQ(Numero(QStringLiteral("select nfvol from nf where nfcod = :0"), nfcod), 7)
            << c.dias;
    }
}

TEST_F(ManNFSaiTest, TotaisConferidosComOsItensAposArredondar)
{
    // The items add up to 30.007, which NotaCom also puts in the header; the update below replaces
    // it with the rounded value.
    const int nfcod = NotaCom(700, {10.004, 20.003});
    // 30.007 in the items against 30.01 in the header: equal in cents.
    ExecutaSQL(QStringLiteral("update nf set nfvlpro = 30.01, nfvl = 30.01 where nfcod = :0"),
               nfcod);
    TDMManNFSai &dm = Edita(nfcod);
    dm.Gravar(this, QStringLiteral("OBS NOVA"));
    EXPECT_EQ(Texto(QStringLiteral("select nfobs from nf where nfcod = :0"), nfcod),
              QStringLiteral("OBS NOVA"));

    // Without the configuration's "S" a differing total is never saved.
    Edita(nfcod);
    // 31 against the 30.01 of the items is a difference that rounding to cents cannot absorb.
    dm_->QueryNF->FieldByName(QStringLiteral("nfvl")).SetAsFloat(31);
    Responde(QStringLiteral("- Valor Total lançado nos itens    : 30,01"));
    EXPECT_THROW(dm_->Gravar(this, QString()), EAbort);
    // With it, after the question.
    ExecutaSQL(QStringLiteral("update conf set conf_nf_permite_lancar_valor_in = 'S' where "
                              "confempparcod = :0"),
               Empresa);
    Responde(QStringLiteral("- Valor Total lançado nos itens    : 30,01"), mrYes);
    dm_->Gravar(this, QString());
    EXPECT_EQ(Numero(QStringLiteral("select nfvl from nf where nfcod = :0"), nfcod), 31);

    // The products total must agree in any case.
    Edita(nfcod);
    dm_->QueryNF->FieldByName(QStringLiteral("nfvlpro")).SetAsFloat(29);
    Responde(QStringLiteral("O Valor Total do produto não confere.\r\n- Valor lançado no "
                            "cabeçalho : 29,00\r\n- Total lançado nos itens    : 30,01"));
    EXPECT_THROW(dm_->Gravar(this, QString()), EAbort);
}

TEST_F(ManNFSaiTest, AliquotaRecalculaICMSMasBaseNao)
{
    const int nfcod = NotaCom(710, {100});
    TDMManNFSai &dm = Edita(nfcod);
    TQuery &i = *dm.QueryNFI;
    i.Edit();
    // Setting the base alone leaves the tax at 0; the calculation hangs on the rate.
    i.FieldByName(QStringLiteral("nfibcicms")).SetAsFloat(80);
    EXPECT_EQ(i.FieldByName(QStringLiteral("nfivlicms")).AsFloat(), 0);
    // Setting the rate computes the tax from the base already in the row: 80 x 12 / 100 = 9.6. The
    // base therefore has to be set before the rate.
    i.FieldByName(QStringLiteral("nfialiqicms")).SetAsFloat(12);
    EXPECT_DOUBLE_EQ(i.FieldByName(QStringLiteral("nfivlicms")).AsFloat(), 9.6);
    // The item row is still in edit and was not posted here; the value read back shows that the
    // save takes pending item changes along.
    dm.Gravar(this, QString());
    EXPECT_DOUBLE_EQ(Numero(QStringLiteral("select nfivlicms from nfi where nfinfcod = :0"), nfcod),
                     9.6);
}

TEST_F(ManNFSaiTest, SerieNovaDeNotaDeTerceirosChegaAosItensENFe)
{
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (7050, 'OUTRO') on "
                              "conflict do nothing"));
    const int nfcod = NotaCom(720, {100});
    // 'T' marks the invoice as issued by the other party, which is what EmissaoTerceiros reports
    // below. On an own invoice the screen keeps the number read-only.
    ExecutaSQL(QStringLiteral("update nf set nftipoemissao = 'T' where nfcod = :0"), nfcod);
    // The same number and series under another partner is no conflict.
    ExecutaSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, "
                              "nfsta) values (:0, 7050, 720, '2', :1, 'FT')"),
               VarArrayOf({Empresa, Venda}));
    TDMManNFSai &dm = Edita(nfcod);
    ASSERT_TRUE(dm.EmissaoTerceiros());
    // The items and the nfe row carry their own copy of the series, so a change in the header has
    // to be carried to both when saving.
    dm.QueryNF->FieldByName(QStringLiteral("nfserie")).SetAsString(QStringLiteral("2"));
    dm.QueryNFe->FieldByName(QStringLiteral("nfechave"))
        .SetAsString(QStringLiteral("52260100000000000000550020000007201000007201"));
    dm.Gravar(this, QString());
    EXPECT_EQ(Texto(QStringLiteral("select nfinfserie from nfi where nfinfcod = :0"), nfcod),
              QStringLiteral("2"));
    // The two columns are joined to check them at once: the expected text is the series 2 followed
    // by the key typed above.
    EXPECT_EQ(
        Texto(QStringLiteral("select nfenfserie || nfechave from nfe where nfenfcod = :0"), nfcod),
        QStringLiteral("252260100000000000000550020000007201000007201"));

    // The partner's own invoice with that number and series refuses it.
    const int outra = NotaCom(721, {100});
    ExecutaSQL(QStringLiteral("update nf set nftipoemissao = 'T', nfserie = '2' where nfcod = :0"),
               outra);
    Edita(nfcod);
    dm_->QueryNF->FieldByName(QStringLiteral("nfnum")).SetAsInteger(721);
    Responde(QStringLiteral("Já existe uma outra nota com mesmo Parceiro, Número e Série"));
    EXPECT_THROW(dm_->Gravar(this, QString()), EAbort);
}

TEST_F(ManNFSaiTest, NFeTratadaPelaReceitaRecusaAlteracao)
{
    ExecutaSQL(QStringLiteral("update conf set conf_usa_nfe = 'S' where confempparcod = :0"),
               Empresa);
    // The two arrays run in parallel: the protocol column at an index leads to the ending of the
    // refusal message at the same index.
    const char *const colunas[] = {"nfe_infprot_nprot", "nfe_infcanc_nprot", "nfe_infinut_nprot",
                                   "nfe_infdeneg_nprot"};
    const char *const textos[] = {"enviada para receita.", "cancelada na receita.",
                                  "inutilizada na receita.", "denegada receita."};
    for (int i = 0; i < 4; ++i) {
        const int nfcod = NotaCom(730 + i, {100});
        // A column name cannot be passed as a parameter, so it is joined into the statement from
        // the fixed list above; the invoice code stays a parameter.
        ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, ") + QLatin1String(colunas[i]) +
                       QStringLiteral(") values (:0, '1')"),
                   nfcod);
        // A local module instead of Edita, which would report the expected refusal as a failure.
        TDMManNFSai dm;
        dm.Carrega(nfcod);
        Responde(QStringLiteral("Não é possível alterar a nota.\r\nEssa nota já foi ") +
                 QString::fromUtf8(textos[i]));
        EXPECT_FALSE(dm.Alterar());
        EXPECT_FALSE(dm.Editando());
    }
    // A coupon sale authorised as an NFC-e is held like an NF-e; a fiscal printer's coupon
    // (its serial on the invoice) never went to the authority and stays editable.
    Operacao(7195, "S", "GC", "opnfesp = 'CF'");
    int numero = 735;
    // The empty serial is stored as null by nullif and leads to the refusal; "ECF-01" leaves the
    // invoice editable. The expectations below derive from the same test of the first character.
    for (const char *serie : {"", "ECF-01"}) {
        SCOPED_TRACE(serie);
        const int nfcod = Nota(++numero, 7195);
        ExecutaSQL(QStringLiteral("update nf set nf_numserieecf = nullif(:0, '') where nfcod = :1"),
                   VarArrayOf({QString::fromLatin1(serie), nfcod}));
        ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfe_infprot_nprot) values (:0, '1')"),
                   nfcod);
        TDMManNFSai dm;
        dm.Carrega(nfcod);
        // The refusal is scripted only for the case that raises it; the printer's coupon must open
        // without a message.
        if (!*serie)
            Responde(QStringLiteral("Não é possível alterar a nota.\r\nEssa nota já foi enviada "
                                    "para receita."));
        EXPECT_EQ(dm.Alterar(), *serie != 0);
        EXPECT_EQ(dm.Editando(), *serie != 0);
    }
    // Authorised after the edit began: refused by the save, nothing written.
    const int nfcod = NotaCom(740, {100});
    TDMManNFSai &dm = Edita(nfcod);
    dm.QueryNF->FieldByName(QStringLiteral("nfvol")).SetAsFloat(3);
    // The protocol is written over a second connection after the module has loaded the invoice, so
    // only a check repeated by Gravar can notice it.
    auto outra = OutraConexao();
    TQuery q(outra.get());
    q.SQL().SetText(
        QStringLiteral("insert into nfe (nfenfcod, nfe_infprot_nprot) values (:0, '9')"));
    q.Params()[0].SetAsInteger(nfcod);
    q.ExecSQL();
    EXPECT_EQ(MensagemDe([&] { dm.Gravar(this, QString()); }),
              QStringLiteral("Não é possível alterar a nota.\r\nEssa nota já foi enviada para "
                             "receita."));
    // The typed volume of 3 must be missing from the table, which shows that the refusal came
    // before the header was written.
    EXPECT_NE(Numero(QStringLiteral("select nfvol from nf where nfcod = :0"), nfcod), 3);
}

TEST_F(ManNFSaiTest, DuasEstacoesOSegundoGravarERecusado)
{
    const int nfcod = NotaCom(750, {100});
    // Both typed totals differ from the item total of 100, so the configuration has to allow them
    // for the saves to get as far as the concurrency check.
    ExecutaSQL(QStringLiteral("update conf set conf_nf_permite_lancar_valor_in = 'S' where "
                              "confempparcod = :0"),
               Empresa);
    TDMManNFSai &primeira = Edita(nfcod);
    // The second module loads before the first one saves, so both remember the total 100. That
    // shared starting point is what makes the later save stale.
    TDMManNFSai segunda;
    segunda.Carrega(nfcod);
    ASSERT_TRUE(segunda.Alterar());
    primeira.QueryNF->FieldByName(QStringLiteral("nfvl")).SetAsFloat(101);
    segunda.QueryNF->FieldByName(QStringLiteral("nfvl")).SetAsFloat(102);
    dialogs.AnswerForm("TFormMens", mrYes);
    primeira.Gravar(this, QString());
    // 102 also differs from the items, so the total question comes again and is answered; the
    // refusal arrives only when the row is written and 100 is no longer found there.
    dialogs.AnswerForm("TFormMens", mrYes);
    EXPECT_EQ(MensagemDe([&] { segunda.Gravar(&segunda, QString()); }),
              TUpdateSQL::RecordChangedMessage());
    EXPECT_EQ(Numero(QStringLiteral("select nfvl from nf where nfcod = :0"), nfcod), 101);
}

// Number of the barrier at which the child waits. The parent hands the same number to
// RodaEstacoes, so both sides must use this constant.
constexpr int BarreiraManNFSai = 7172;

// One workstation of the test below (a child process, its own connection): loads the invoice
// ORVALEK_ESTACAO_NOTA, alters it, types the total ORVALEK_ESTACAO_TOTAL and saves (the total
// question answered yes); prints "gravou" or the message that refused the save.
TEST(ManNFSaiEstacao, Estacao)
{
    // The database name is there only when the parent started this process. In an ordinary run it
    // is empty and the test skips itself.
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "a workstation of the two-station test, run by it";
    FaturamentoTest::ConectaEstacao(banco);
    RegistrarParesColunasFaturamento();
    TScriptedDialogs dialogos;
    // Dialog failures are silenced because the parent judges this process only by the text it
    // reports.
    dialogos.OnFailure = [](const QString &) {};
    // Stays empty if Alterar refuses the invoice; the parent expects "gravou", so an empty result
    // fails there as well.
    QString resultado;
    try {
        estacoes_teste::EsperaBarreira(dbvux(), BarreiraManNFSai);
        TDMManNFSai dm;
        // An unset variable reads as 0, so this test depends on the parent passing both the
        // invoice and the total.
        dm.Carrega(qEnvironmentVariableIntValue("ORVALEK_ESTACAO_NOTA"));
        if (dm.Alterar()) {
            dm.QueryNF->FieldByName(QStringLiteral("nfvl"))
                .SetAsFloat(qEnvironmentVariableIntValue("ORVALEK_ESTACAO_TOTAL"));
            dialogos.AnswerForm("TFormMens", mrYes);
            dm.Gravar(&dm, QString());
            resultado = QStringLiteral("gravou");
        }
    } catch (const Exception &e) {
        resultado = e.Message();
    }
    estacoes_teste::InformaResultado(resultado);
}

// Two workstations, each on its own connection, alter the total of one invoice: the one that
// saves second is refused by the changed-column guard, the first one's total stays.
TEST_F(ManNFSaiTest, DuasConexoesOSegundoGravarERecusado)
{
    const int nfcod = NotaCom(755, {100});
    ExecutaSQL(QStringLiteral("update conf set conf_nf_permite_lancar_valor_in = 'S' where "
                              "confempparcod = :0"),
               Empresa);
    // this station alters first; the other one saves meanwhile
    TDMManNFSai &aqui = Edita(nfcod);
    aqui.QueryNF->FieldByName(QStringLiteral("nfvl")).SetAsFloat(101);
    // The text must match the suite and test name of the child above exactly. The one set of
    // variables starts one station, which gives one result in the list. The call comes between the
    // edit and the save here, so the child's whole cycle falls inside this edit.
    const QStringList outra = estacoes_teste::RodaEstacoes(
        QStringLiteral("ManNFSaiEstacao.Estacao"), BarreiraManNFSai,
        {{{QStringLiteral("ORVALEK_ESTACAO_NOTA"), QString::number(nfcod)},
          {QStringLiteral("ORVALEK_ESTACAO_TOTAL"), QStringLiteral("102")},
          {QStringLiteral("ORVALEK_ESTACAO_USUARIO"), QString::number(Usuario)}}});
    EXPECT_EQ(outra, QStringList{QStringLiteral("gravou")});
    dialogs.AnswerForm("TFormMens", mrYes);
    EXPECT_EQ(MensagemDe([&] { aqui.Gravar(&aqui, QString()); }),
              TUpdateSQL::RecordChangedMessage());
    // The child's 102 remains: the winner is the one that saves first, not the one that began
    // editing first.
    EXPECT_EQ(Numero(QStringLiteral("select nfvl from nf where nfcod = :0"), nfcod), 102);
}

TEST_F(ManNFSaiTest, NumeroTomadoPorOutraEstacaoRecusadoPeloIndice)
{
    const int nfcod = NotaCom(760, {100});
    ExecutaSQL(QStringLiteral("update nf set nftipoemissao = 'T' where nfcod = :0"), nfcod);
    TDMManNFSai &dm = Edita(nfcod);
    dm.QueryNF->FieldByName(QStringLiteral("nfnum")).SetAsInteger(761);
    // Posted (checked) before the other station writes its invoice 761.
    dm.QueryNF->Post();
    // It has the same default partner and series as invoice 760. The duplicate check has already
    // passed, so the collision shows up only when the database receives the row, and the user must
    // still read the same message as from that check.
    NotaCom(761, {100});
    EXPECT_EQ(MensagemDe([&] { dm.Gravar(this, QString()); }),
              QStringLiteral("Já existe uma outra nota com mesmo Parceiro, Número e Série"));
}

TEST_F(ManNFSaiTest, TelaEmEdicao)
{
    const int nfcod = NotaCom(770, {100, 250.5});
    ExecutaSQL(QStringLiteral("update nf set nftipofrete = '1', nfobs = 'ENTREGA NA DOCA' where "
                              "nfcod = :0"),
               nfcod);
    TFormManNFSai &f = Abre(QStringLiteral("formmannfsai"), FormManNFSai);
    f.DM()->Carrega(nfcod);
    EXPECT_EQ(f.DBRadioGroup1->ItemIndex(), 1); // "1" read as FOB
    Clica(f.tbAlterar);
    ASSERT_TRUE(f.DM()->Editando());
    EXPECT_TRUE(f.DBEdit3->ReadOnly()); // own issue: number fixed
    // Index 0 has to reach the table as '0'; the check after the save reads it back.
    f.DBRadioGroup1->SetItemIndex(0);
    Grava(f, QStringLiteral("FormManNFSai.png"));
    // the progress bar shows the save's steps one by one, then hides
    QList<int> etapas;
    // valueChanged also fires when the bar is reset while hidden; the visibility test keeps such
    // changes out of the list, leaving the steps a user can see.
    QObject::connect(f.pBImportar, &QProgressBar::valueChanged, f.pBImportar, [&](int etapa) {
        if (f.pBImportar->isVisible())
            etapas << etapa;
    });
    Clica(f.tbGravar);
    EXPECT_FALSE(f.DM()->Editando());
    EXPECT_EQ(etapas, (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(f.pBImportar->isVisible());
    EXPECT_EQ(Texto(QStringLiteral("select nftipofrete from nf where nfcod = :0"), nfcod),
              QStringLiteral("0"));
}

class ContrCobTest : public ManNFSaiTest
{
protected:
    TFormContrCob &Consulta()
    {
        // The tests of this class start from the same nature and date settings. With nature index
        // 1 the partner code is looked up among the clients, which the lookup test relies on.
        TFormContrCob &f = Abre(QStringLiteral("formcontrcob"), FormContrCob);
        f.rdNatureza->SetItemIndex(1);
        f.CheckQData->SetChecked(true);
        return f;
    }

    static QStringList Numeros(TFormContrCob &f)
    {
        QStringList l;
        // Reads the rows in the order of the query and leaves the cursor at the end, so a caller
        // that needs a current row has to position it again.
        for (f.QueryNF->First(); !f.QueryNF->Eof(); f.QueryNF->Next())
            l << f.QueryNF->FieldByName(QStringLiteral("nfnum")).AsString();
        return l;
    }
};

TEST_F(ContrCobTest, FiltrosDaSelecao)
{
    // Each invoice differs in what one filter looks at: 801 is excluded, 802 is the plain one
    // worth 150, 803 has a null total, 804 uses a 'CF' operation and 805 an operation of type
    // 'AJ'. 805 appears in none of the expected lists.
    const int excluida = NotaCom(801, {50});
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = :0"), excluida);
    NotaCom(802, {150});
    const int semValor = NotaCom(803, {10});
    ExecutaSQL(QStringLiteral("update nf set nfvl = null where nfcod = :0"), semValor);
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, "
                              "opnfesp) values (7190, 'CUPOM', 'S', 'VE', 'GC', 'CF'), (7191, "
                              "'AJUSTE', 'S', 'AJ', 'GC', 'NF')"));
    NotaCom(804, {20});
    ExecutaSQL(QStringLiteral("update nf set nfopnfcod = 7190 where nfnum = 804"));
    NotaCom(805, {20});
    ExecutaSQL(QStringLiteral("update nf set nfopnfcod = 7191 where nfnum = 805"));
    TFormContrCob &f = Consulta();
    f.ComboBox1->SetItemIndex(3);
    f.CheckBox1->SetChecked(true);
    struct Caso
    {
        int mostrar, flag;
        const char *especie, *valor1;
        QStringList esperado;
    };
    // Index 1 of mostrar lists the excluded invoice alone. "XYZ" gives the same result as "NF",
    // while an empty species also lets in coupon 804. Flag 1 takes valor1 as an upper limit and
    // flag 0 as a lower one, with a null total counting as 0: below 100 only 803 remains, above 10
    // only 802.
    const Caso casos[] = {
        {1, 0, "NF", "", {"801"}},
        {0, 0, "NF", "", {"802", "803"}},
        {0, 0, "XYZ", "", {"802", "803"}},
        {0, 0, "", "", {"802", "803", "804"}},
        {0, 1, "NF", "100", {"803"}},
        {0, 0, "NF", "1'0; drop table nf", {"802"}}, // read as 10
    };
    for (const Caso &c : casos) {
        f.RGEx->SetItemIndex(c.mostrar);
        f.ComboFlagV->SetItemIndex(c.flag);
        f.Edit2->SetText(QString::fromUtf8(c.especie));
        f.Edit1->SetText(QString::fromUtf8(c.valor1));
        Clica(f.tbSelecionar);
        QStringList n = Numeros(f);
        // The order of the rows is not under test, so the numbers are sorted before comparing.
        n.sort();
        EXPECT_EQ(n, c.esperado) << c.especie << c.valor1;
    }
}

TEST_F(ContrCobTest, MarcasEContrato)
{
    // The invoices are worth 100, 200 and 300, so every mix of marks has its own total in the
    // status bar.
    for (int n : {811, 812, 813})
        NotaCom(n, {100.0 * (n - 810)});
    TFormContrCob &f = Consulta();
    Clica(f.tbSelecionar);
    ASSERT_EQ(f.QueryNF->RecordCount(), 3);
    // A click on the title of the first column marks all rows; panel 2 shows how many are marked
    // and panel 4 their sum, 100 + 200 + 300.
    f.DBGrid2->OnTitleClick(f.DBGrid2->Columns()[0]);
    EXPECT_EQ(f.StatusBar1->Panels()[2].Text(), QStringLiteral("3"));
    EXPECT_EQ(f.StatusBar1->Panels()[4].Text(), QStringLiteral("600,00"));
    // The double click toggles the current row, so the cursor is placed on 812 first. Without its
    // 200 the sum falls to 400, and the second double click marks it again for the contract write.
    f.QueryNF->Locate(QStringLiteral("nfnum"), Variant(812));
    f.DBGrid2->OnDblClick(f.DBGrid2);
    EXPECT_EQ(f.StatusBar1->Panels()[2].Text(), QStringLiteral("2"));
    EXPECT_EQ(f.StatusBar1->Panels()[4].Text(), QStringLiteral("400,00"));
    f.DBGrid2->OnDblClick(f.DBGrid2);
    Grava(f, QStringLiteral("FormContrCob.png"));

    // The missing contract code is refused before any confirmation is asked, even with all three
    // invoices marked.
    Responde(QStringLiteral("Insira o código do contrato."));
    Clica(f.tbGravar);
    f.EditContrato->SetText(QStringLiteral("CT-9"));
    Responde(QStringLiteral("Número de notas fiscais a contratar: 3. Deseja Prosseguir?"), mrYes);
    Clica(f.tbGravar);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nf_numcontrato = 'CT-9'")), 3);
    // The open query has to show the new contract too, not just the table.
    EXPECT_EQ(f.QueryNF->FieldByName(QStringLiteral("nf_numcontrato")).AsString(),
              QStringLiteral("CT-9"));

    // A contract written meanwhile by another station (its own connection) is not overwritten.
    auto outra = OutraConexao();
    const auto outraEstacao = [&](const char *contrato, int numero) {
        TQuery q(outra.get());
        q.SQL().SetText(QStringLiteral("update nf set nf_numcontrato = :0 where nfnum = :1"));
        q.Params()[0].SetAsString(QString::fromLatin1(contrato));
        q.Params()[1].SetAsInteger(numero);
        q.ExecSQL();
    };
    // Selecting again drops the earlier marks, so one double click leaves a single invoice marked,
    // as the 1 in the question confirms.
    Clica(f.tbSelecionar);
    f.DBGrid2->OnDblClick(f.DBGrid2);
    // The other station writes after this query was loaded, so the contract remembered here is out
    // of date when the save compares it.
    outraEstacao("OUTRO", f.QueryNF->FieldByName(QStringLiteral("nfnum")).AsInteger());
    f.EditContrato->SetText(QStringLiteral("CT-10"));
    Responde(QStringLiteral("Número de notas fiscais a contratar: 1. Deseja Prosseguir?"), mrYes);
    Responde(TUpdateSQL::RecordChangedMessage());
    Clica(f.tbGravar);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nf_numcontrato = 'OUTRO'")), 1);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nf_numcontrato = 'CT-10'")), 0);
    // All three marked, one changed meanwhile: the write is refused whole.
    Clica(f.tbSelecionar);
    // The caption is set back to blank so that the title click marks the rows instead of clearing
    // them; the question below counts on 3 marks.
    f.DBGrid2->Columns()[0]->Title().SetCaption(QStringLiteral(" "));
    f.DBGrid2->OnTitleClick(f.DBGrid2->Columns()[0]);
    // Only 813 is changed; 811 and 812 could be written on their own. The count of 0 for CT-11
    // shows that their updates do not survive the refusal of the third.
    outraEstacao("OUTRA", 813);
    f.EditContrato->SetText(QStringLiteral("CT-11"));
    Responde(QStringLiteral("Número de notas fiscais a contratar: 3. Deseja Prosseguir?"), mrYes);
    Responde(TUpdateSQL::RecordChangedMessage());
    Clica(f.tbGravar);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from nf where nf_numcontrato = 'CT-11'")), 0);
    // Nothing marked.
    Clica(f.tbSelecionar);
    Responde(QStringLiteral("Selecione ao menos uma Nota Fiscal."));
    Clica(f.tbGravar);
}

// The filters' code edits: highlighted while they hold the focus; the partner (by the nature)
// and the operation looked up on leaving them, a code not found opening the listing; a space
// opens the loading's listing.
TEST_F(ContrCobTest, LookupsDosFiltros)
{
    ExecutaSQL(QStringLiteral("update opnf set opnfsit = 'A' where opnfcod = :0"), Venda);
    TFormContrCob &f = Consulta();
    Digita(f.Editpar, QString::number(Cliente));
    EXPECT_EQ(f.Editpar->Color(), CorDestaque);
    // Typing here takes the focus away from the partner edit, and that is what triggers its
    // lookup. The partner's description is therefore checked only after this step.
    Digita(f.EditOpnfCod, QString::number(Venda));
    EXPECT_EQ(f.Editpar->Color(), clWhite);
    EXPECT_EQ(f.EditOpnfCod->Color(), CorDestaque);
    EXPECT_EQ(f.EditparDes->Text(), QStringLiteral("CLIENTE FATURAMENTO"));
    // EditSerie serves as a neutral place to move the focus to, so that the edit before it runs
    // its lookup.
    f.EditSerie->setFocus();
    EXPECT_EQ(f.EditOpnfCod->Color(), clWhite);
    EXPECT_EQ(f.EditOPNFDes->Text(), QStringLiteral("VENDA - GC"));

    // a client that is none: the listing of clients (given up), no description; the user
    // then empties the code
    dialogs.AnswerForm("TFormL", mrCancel);
    Digita(f.Editpar, QStringLiteral("99999"));
    // Checked before leaving the field: typing a new code already removes the description of the
    // previous client.
    EXPECT_EQ(f.EditparDes->Text(), QString());
    f.EditSerie->setFocus();
    // No answer left over proves that the listing really opened and took the cancel.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(f.EditparDes->Text(), QString());
    // Without emptying the code, the next change of focus would look up 99999 again and open a
    // listing for which no answer is scripted.
    Digita(f.Editpar, QString());

    // the loading's code: highlighted; a space opens its listing (empty here) and is not typed
    f.EditCarCod->setFocus();
    EXPECT_EQ(f.EditCarCod->Color(), CorDestaque);
    Responde(QStringLiteral("Listagem vazia!"));
    TypeText(f.EditCarCod, QStringLiteral(" 7"));
    EXPECT_EQ(f.EditCarCod->Text(), QStringLiteral("7"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    f.EditSerie->setFocus();
    EXPECT_EQ(f.EditCarCod->Color(), clWhite);
}

} // namespace
