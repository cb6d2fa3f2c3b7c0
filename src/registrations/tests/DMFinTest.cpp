// The finance data module's registers: keys from their sequences, required fields, the cash
// register's bank data and first closing, an account group in use, the open screen that
// follows a dataset, and the title instalments.
#include "registrations/DMFin.h"
#include "TabelaSimplesTestSupport.h"

#include "core/validation/ValidacaoCaixa.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"

namespace {

// Company code that keeps the test rows apart. The SQL texts below repeat it as the literal 99601,
// so both have to change together.
constexpr int Empresa = 99601;

// A register screen on one of the module's datasets, with the account controls of the
// bonus-type screen.
class TFormTeste : public TFormTabelaSimples
{
public:
    // Binds the form to a dataset and its data source through Configura(), then adds the two
    // account controls. The key and description arguments are field names of that dataset.
    TFormTeste(TQuery *dados, TDataSource *fonte, const QString &chave, const QString &descricao)
    {
        setObjectName(QStringLiteral("FormTeste"));
        TConfiguracao configuracao;
        configuracao.CampoChave = chave;
        configuracao.CampoDescricao = descricao;
        Configura(dados, fonte, configuracao);
        // Not opened from the menu: the rights are given, as the opening would read them.
        Cadastro()->DefinePrivilegios(true, true, true);
        // This class is local to the test, so the module cannot reach its members; the object
        // names give it something to find the controls by.
        bbConta = new TButton(Cliente());
        bbConta->setObjectName(QStringLiteral("bbConta"));
        EditContaDes = new TEdit(Cliente());
        EditContaDes->setObjectName(QStringLiteral("EditContaDes"));
    }
    TButton *bbConta;
    TEdit *EditContaDes;
};

// Runs the tests on the finance module under a company of their own. The module is obtained and
// never deleted here, so TearDown() has to leave its datasets closed and without a pending row for
// whichever test comes next.
class DMFinTest : public TabelaSimplesTest
{
protected:
    void SetUp() override
    {
        TabelaSimplesTest::SetUp();
        // The closings in cxf go before the registers in cx that they point to. Clearing both also
        // removes what an earlier run left, which the exact row count in DadosBancariosDoCaixa
        // depends on.
        for (const char *sql : {
                 "insert into par (parcod, pardes) values (99601, 'EMPRESA FIN') on conflict do "
                 "nothing",
                 "insert into emp (empparcod) values (99601) on conflict do nothing",
                 "delete from cxf where cxfcxempparcod = 99601",
                 "delete from cx where cxempparcod = 99601",
             })
            ExecutaSQL(QString::fromLatin1(sql));
        // The session's company has to agree with the one the tests pass to Abre(), as new cash
        // registers are expected to carry it.
        DefineEmpresaSessao(Empresa);
        dm = ObtemDMFin();
    }

    void TearDown() override
    {
        // The screen goes first, so that closing the datasets cannot send events to it. In tests
        // that open no screen the pointer is null and delete does nothing.
        delete tela.data();
        // A dataset that a new test uses has to be added to this list, or it stays open after the
        // test.
        for (TQuery *q : {dm->QueryTB, dm->QueryTBon, dm->QueryTC, dm->QueryCx, dm->QueryConta,
                          dm->QueryGrupo_Conta, dm->QueryCentro_Custo, dm->QueryTCxMv,
                          dm->QueryTDvCh, dm->QueryCart, dm->QueryCPR, dm->QueryCPRPg}) {
            // A row can still be in edit here: CampoObrigatorioNomeadoPeloRotulo, for one, ends
            // with QueryTB in insert state. Cancel() drops it before the close.
            if (q->State() == dsEdit || q->State() == dsInsert)
                q->Cancel();
            q->Close();
        }
        TabelaSimplesTest::TearDown();
    }

    // Reopens the dataset on one key. It is closed first, so that the new parameter values take
    // effect even if it was open on another row.
    static void Abre(TQuery *q, const Variant &chave, const Variant &empresa = Variant())
    {
        q->Close();
        q->Params()[0].SetValue(chave);
        // A query with a single parameter ignores the company, which lets Inclui() pass it for
        // every dataset.
        if (q->Params().Count() > 1)
            q->Params()[1].SetValue(empresa);
        q->Open();
    }

    static int Inteiro(const QString &sql, const Variant &params = Variant())
    {
        return RetornaValorSQL(sql, params).AsInteger();
    }

    static void Define(TQuery *q, const char *campo, const Variant &valor)
    {
        q->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
    }

    // A new row of the dataset, with the values, posted; its key after the save.
    using Valores = QList<std::pair<const char *, Variant>>;

    static int Inclui(TQuery *q, const char *chave, const Valores &valores)
    {
        Abre(q, Variant(0), Variant(Empresa));
        q->Insert();
        // The key reads 0 until the save, so it has to be assigned while posting and not when the
        // row is inserted.
        EXPECT_EQ(q->FieldByName(QString::fromLatin1(chave)).AsInteger(), 0);
        for (const auto &[campo, valor] : valores)
            Define(q, campo, valor);
        q->Post();
        // Nothing may be left in the update cache: for these datasets Post() alone has to bring
        // the row to the database.
        EXPECT_FALSE(q->UpdatesPending());
        return q->FieldByName(QString::fromLatin1(chave)).AsInteger();
    }

    // Every group gets the same gc_codigo, "1", so callers tell groups apart by the gc_id
    // returned.
    int NovoGrupo(const char *descricao)
    {
        return Inclui(dm->QueryGrupo_Conta, "gc_id",
                      {{"gc_descricao", Variant(QString::fromLatin1(descricao))},
                       {"gc_codigo", Variant(QStringLiteral("1"))}});
    }

    TDMFin *dm = nullptr;
    // A QPointer, so that TearDown() can delete the screen whether or not the test created one,
    // and whether or not it is already gone.
    QPointer<TFormTeste> tela;
};

// Every register saves a new row under the next value of its own sequence.
TEST_F(DMFinTest, NovaLinhaDeCadaCadastroTomaAChaveDaSuaSequencia)
{
    const Variant texto(QStringLiteral("REGISTRO DE TESTE"));
    // Saved before the list is built, because the account case needs the key of an existing group
    // for conta_gc_id.
    const int grupo = NovoGrupo("GRUPO DA CONTA");
    struct Caso
    {
        TQuery *query;
        const char *tabela;
        const char *chave;
        const char *sequencia;
        Valores valores;
    };
    const QList<Caso> casos = {
        {dm->QueryTB, "tb", "tbcod", "seq_tb", {{"tbdes", texto}}},
        {dm->QueryTBon, "tbon", "tboncod", "seq_tbon", {{"tbondes", texto}}},
        {dm->QueryTCxMv,
         "tcxmv",
         "tcxmvcod",
         "seq_tcxmv",
         {{"tcxmvdes", texto}, {"tcxmvsigla", Variant(QStringLiteral("QX"))}}},
        {dm->QueryTDvCh, "tdvch", "tdvchcod", "seq_tdvch", {{"tdvchdes", texto}}},
        {dm->QueryCart, "carteiras", "cart_codigo", "seq_carteira", {{"cart_descricao", texto}}},
        {dm->QueryCentro_Custo, "centro_custo", "cc_id", "seq_cc", {{"cc_descricao", texto}}},
        {dm->QueryGrupo_Conta,
         "grupo_conta",
         "gc_id",
         "seq_grupo_conta",
         {{"gc_descricao", texto}, {"gc_codigo", Variant(QStringLiteral("2"))}}},
        {dm->QueryConta,
         "conta",
         "conta_id",
         "seq_conta",
         {{"conta_descricao", texto},
          {"conta_codigo", Variant(QStringLiteral("1.1"))},
          {"conta_gc_id", Variant(grupo)},
          {"conta_tipo", Variant(QStringLiteral("R"))},
          {"conta_tipo_conta", Variant(QStringLiteral("F"))}}},
        {dm->QueryTC,
         "tc",
         "tccod",
         "seq_tc",
         {{"tcdes", texto}, {"tctdoc", Variant(QStringLiteral("DH"))}}},
        {dm->QueryCx, "cx", "cxcod", "seq_cx", {{"cxdes", texto}}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tabela);
        const int chave = Inclui(c.query, c.chave, c.valores);
        // last_value is read straight after the insert, before anything else here draws from the
        // sequence. Another connection drawing from it at that moment would break the equality.
        EXPECT_EQ(chave, Inteiro(QStringLiteral("select last_value from ") +
                                 QString::fromLatin1(c.sequencia)));
        // Read back by SQL, because the dataset would show its key even if the row had never
        // reached the table.
        EXPECT_TRUE(ExisteRegistroSQL(
            QStringLiteral("select 1 from ") + QString::fromLatin1(c.tabela) +
                QStringLiteral(" where ") + QString::fromLatin1(c.chave) + QStringLiteral(" = :0"),
            Variant(chave)));
    }
    // The defaults of a new account, collection type and bonus type.
    EXPECT_EQ(Valor(QStringLiteral("select conta_status || conta_showtela_opnf || "
                                   "conta_showtela_renegociacao || contaapresentafluxocaixa from "
                                   "conta where conta_id = :0"),
                    dm->QueryConta->FieldByName(QStringLiteral("conta_id")).Value()),
              QStringLiteral("ASSS"));
    // QueryTC still stands on the row that Inclui() saved. Joining the columns with || also checks
    // for nulls, as a single null would make the whole text null. The order of the letters is the
    // order of the columns.
    EXPECT_EQ(Valor(QStringLiteral("select tcbaidoc || tclancx || tccancdoc || tccom || tcstaac "
                                   "from tc where tccod = :0"),
                    dm->QueryTC->FieldByName(QStringLiteral("tccod")).Value()),
              QStringLiteral("NNNNN"));
    EXPECT_EQ(Valor(QStringLiteral("select tbonpp from tbon where tboncod = :0"),
                    dm->QueryTBon->FieldByName(QStringLiteral("tboncod")).Value()),
              QStringLiteral("N"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The module and the register screens draw from two sequence names that give one series.
TEST_F(DMFinTest, SequenciasDeDoisNomesNaoColidem)
{
    struct Caso
    {
        TQuery *query;
        const char *chave;
        Valores valores;
        const char *insercao; // the register screen's insert, through the other name
    };
    const Variant texto(QStringLiteral("PELO MODULO"));
    // The first test finds the module's keys in seq_grupo_conta and seq_cc; the inserts here draw
    // from seq_gc and seq_centro_custo for the same two tables.
    const QList<Caso> casos = {
        {dm->QueryGrupo_Conta, "gc_id",
         Valores{{"gc_descricao", texto}, {"gc_codigo", Variant(QStringLiteral("9"))}},
         "insert into grupo_conta (gc_id, gc_descricao) values (nextval('seq_gc'), 'PELA TELA') "
         "returning gc_id"},
        {dm->QueryCentro_Custo, "cc_id", Valores{{"cc_descricao", texto}},
         "insert into centro_custo (cc_id, cc_descricao) values (nextval('seq_centro_custo'), "
         "'PELA TELA') returning cc_id"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.chave);
        QList<int> chaves;
        // Module and screen take turns, two rounds each, so four keys are collected in the order
        // in which they were drawn.
        for (int vez = 0; vez < 2; ++vez) {
            chaves << Inclui(c.query, c.chave, c.valores);
            chaves << Inteiro(QString::fromLatin1(c.insercao));
        }
        // Keys must grow but need not be consecutive. Two separate series would be caught: 10, 3,
        // 11, 4 fails at 3, and 5, 5, 6, 6 fails at the second 5.
        for (int i = 1; i < chaves.size(); ++i)
            EXPECT_GT(chaves[i], chaves[i - 1]);
    }
}

TEST_F(DMFinTest, CampoObrigatorioNomeadoPeloRotulo)
{
    Abre(dm->QueryTB, Variant(0));
    dm->QueryTB->Insert();
    // tbdes was left empty. The message has to name it by its label, "Descrição", and not by the
    // column name.
    Responde(QStringLiteral("É obrigatório o preenchimento do campo \"Descrição\""), mrOk);
    EXPECT_THROW(dm->QueryTB->Post(), EAbort);
    // The refusal aborts the post but keeps the row in insert state, so a user could fill in the
    // field and save again.
    EXPECT_EQ(dm->QueryTB->State(), dsInsert);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Bank data: none at all, or a bank with its branch and account.
TEST_F(DMFinTest, DadosBancariosDoCaixa)
{
    struct Caso
    {
        Variant banco;
        QString agencia;
        QString conta;
        QString mensagem; // empty: saved
    };
    // The check follows the order bank, branch, account. A branch or an account alone asks for the
    // bank; with a bank given, the first missing piece is named.
    const QList<Caso> casos = {
        {Variant::Null(), QString(), QString(), QString()},
        {Variant::Null(), QStringLiteral("1234"), QString(), QStringLiteral("Informe o banco.")},
        {Variant::Null(), QString(), QStringLiteral("55"), QStringLiteral("Informe o banco.")},
        {Variant(1), QString(), QStringLiteral("55"), QStringLiteral("Informe a agência.")},
        {Variant(1), QStringLiteral("1234"), QString(),
         QStringLiteral("Informe a conta corrente.")},
        {Variant(1), QStringLiteral("1234"), QStringLiteral("55"), QString()},
    };
    // The cases with a bank use code 1; the conflict clause keeps a bank already stored under it.
    ExecutaSQL(QStringLiteral("insert into ban (bancod, bandes) values (1, 'BANCO UM') on "
                              "conflict do nothing"));
    TQuery *q = dm->QueryCx;
    for (const Caso &c : casos) {
        SCOPED_TRACE((c.agencia + u'/' + c.conta + u'/' + c.mensagem).toStdString());
        Abre(q, Variant(0), Variant(Empresa));
        q->Insert();
        EXPECT_EQ(q->FieldByName(QStringLiteral("cxempparcod")).AsInteger(), Empresa);
        Define(q, "cxdes", Variant(QStringLiteral("CAIXA ") + c.mensagem));
        Define(q, "cxbancod", c.banco);
        // A blank value is given as null and not as an empty text, as is done for the account
        // below.
        Define(q, "cxag", c.agencia.isEmpty() ? Variant::Null() : Variant(c.agencia));
        Define(q, "cxcc", c.conta.isEmpty() ? Variant::Null() : Variant(c.conta));
        if (c.mensagem.isEmpty()) {
            q->Post();
            EXPECT_EQ(q->State(), dsBrowse);
        } else {
            Responde(c.mensagem, mrOk);
            EXPECT_THROW(q->Post(), EAbort);
            EXPECT_EQ(q->State(), dsInsert);
            // The refused row is still in insert state and has to be discarded before the next
            // case reopens the dataset.
            q->Cancel();
        }
    }
    // SetUp() emptied the company's registers, so the two rows are the case without bank data and
    // the one with all three values. The four refused cases left nothing behind.
    EXPECT_EQ(
        Inteiro(QStringLiteral("select count(*) from cx where cxempparcod = :0"), Variant(Empresa)),
        2);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A register created today is closed up to yesterday: today's postings pass, yesterday's are
// refused; altering it writes no further closing.
TEST_F(DMFinTest, CaixaNovoFechadoAteOntem)
{
    const int caixa = Inclui(dm->QueryCx, "cxcod", {{"cxdes", Variant(QStringLiteral("NOVO"))}});
    // Read after the insert, so a run that passes midnight between the two would expect the wrong
    // dates.
    const QDate hoje = DataHoraServidor().date();
    // For a register created on 2026-03-02 the text is "2026-03-01 2026-03-02 " and the user's
    // code: closed up to the day before, entered on the day itself, by the session's user.
    EXPECT_EQ(Valor(QStringLiteral("select cxfdfech || ' ' || cast(cxfdlanc as date) || ' ' || "
                                   "cxffunparcod from cxf where cxfcxcod = :0"),
                    Variant(caixa)),
              hoje.addDays(-1).toString(Qt::ISODate) + u' ' + hoje.toString(Qt::ISODate) + u' ' +
                  QString::number(Sessao.CodigoUsuario));
    EXPECT_TRUE(ValidaDataLancamentoCaixaExcecao(caixa, hoje));
    // Yesterday is the closing date itself, so the limit is inclusive: the first open day is the
    // one after it.
    EXPECT_THROW(ValidaDataLancamentoCaixaExcecao(caixa, hoje.addDays(-1)), Exception);

    // Altering goes through Post() like the insert did, so the step that writes the first closing
    // has to tell the two apart.
    dm->QueryCx->Edit();
    Define(dm->QueryCx, "cxsigla", Variant(QStringLiteral("NV")));
    dm->QueryCx->Post();
    EXPECT_EQ(
        Inteiro(QStringLiteral("select count(*) from cxf where cxfcxcod = :0"), Variant(caixa)), 1);
    // Shows that the alteration was really saved; otherwise a single closing could also come from
    // a post that did nothing.
    EXPECT_EQ(Valor(QStringLiteral("select cxsigla from cx where cxcod = :0"), Variant(caixa)),
              QStringLiteral("NV"));
}

TEST_F(DMFinTest, GrupoComContasNaoEExcluido)
{
    const int usado = NovoGrupo("GRUPO USADO");
    // The account is written straight to the table, so the refusal has to come from a look at the
    // database and not from rows open in QueryConta.
    ExecutaSQL(QStringLiteral("insert into conta (conta_descricao, conta_tipo, conta_gc_id) values "
                              "('CONTA DO GRUPO', 'R', :0)"),
               Variant(usado));
    const int livre = NovoGrupo("GRUPO LIVRE");

    Abre(dm->QueryGrupo_Conta, Variant(usado));
    Responde(QStringLiteral("Exclusão rejeitada: este grupo possui contas vinculadas!"), mrOk);
    // Delete() must abort before the row leaves either place, so the dataset and the table are
    // both checked below.
    EXPECT_THROW(dm->QueryGrupo_Conta->Delete(), EAbort);
    EXPECT_FALSE(dm->QueryGrupo_Conta->IsEmpty());
    EXPECT_TRUE(ExisteRegistroSQL(QStringLiteral("select 1 from grupo_conta where gc_id = :0"),
                                  Variant(usado)));

    Abre(dm->QueryGrupo_Conta, Variant(livre));
    // No message is scripted for this group. Its deletion shows that the refusal depends on linked
    // accounts and not on deleting as such.
    dm->QueryGrupo_Conta->Delete();
    EXPECT_FALSE(ExisteRegistroSQL(QStringLiteral("select 1 from grupo_conta where gc_id = :0"),
                                   Variant(livre)));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// With no screen on a dataset its handlers touch no screen; the open screen on it follows: the
// toolbar by state, the code panel, the account button and the account's description.
TEST_F(DMFinTest, TelaAbertaSobreODadoSegueOsEventos)
{
    const int grupo = NovoGrupo("GRUPO BONUS");
    const int conta = Inclui(dm->QueryConta, "conta_id",
                             {{"conta_descricao", Variant(QStringLiteral("BONIFICACOES"))},
                              {"conta_codigo", Variant(QStringLiteral("3.1"))},
                              {"conta_gc_id", Variant(grupo)},
                              {"conta_tipo", Variant(QStringLiteral("D"))},
                              {"conta_tipo_conta", Variant(QStringLiteral("V"))}});
    // Saved before any screen exists on DsTBon, so the insert and post events run without one to
    // update.
    const int bonus = Inclui(
        dm->QueryTBon, "tboncod",
        {{"tbondes", Variant(QStringLiteral("SEM TELA"))}, {"tbon_conta_id", Variant(conta)}});
    EXPECT_GT(bonus, 0);

    tela = new TFormTeste(dm->QueryTBon, dm->DsTBon, QStringLiteral("tboncod"),
                          QStringLiteral("tbondes"));
    // Registering is what makes the screen findable: TelaAbertaSobre() gives it for its own data
    // source and null for DsTB, which no open screen uses.
    RegistraFormAberto(ListaFormsAbertos, tela);
    EXPECT_EQ(TelaAbertaSobre(dm->DsTBon), tela.data());
    EXPECT_EQ(TelaAbertaSobre(dm->DsTB), nullptr);

    Abre(dm->QueryTBon, Variant(bonus));
    // Opening the row is enough to fill this in: tbon_conta_id leads to the account saved above.
    EXPECT_EQ(tela->EditContaDes->Text(), QStringLiteral("BONIFICACOES"));
    // The caption ends with the key padded to four digits, so 37 would show as 0037. Only the end
    // is compared, which leaves the text before it free.
    EXPECT_TRUE(tela->PanelCodigo->Caption().endsWith(
        QStringLiteral("%1").arg(bonus, 4, 10, QLatin1Char('0'))));
    dm->QueryTBon->Edit();
    EXPECT_TRUE(tela->bbConta->isEnabled());
    EXPECT_TRUE(tela->tbGravar->isEnabled());
    EXPECT_FALSE(tela->tbNovo->isEnabled());
    // Back in browse state, the three controls must return to the opposite of what Edit() gave
    // them.
    dm->QueryTBon->Cancel();
    EXPECT_FALSE(tela->bbConta->isEnabled());
    EXPECT_FALSE(tela->tbGravar->isEnabled());
    EXPECT_TRUE(tela->tbNovo->isEnabled());

    dm->QueryTBon->Insert();
    Define(dm->QueryTBon, "tbondes", Variant(QStringLiteral("COM TELA")));
    dm->QueryTBon->Post();
    const int nova = dm->QueryTBon->FieldByName(QStringLiteral("tboncod")).AsInteger();
    EXPECT_TRUE(tela->PanelCodigo->Caption().endsWith(
        QStringLiteral("%1").arg(nova, 4, 10, QLatin1Char('0'))));
    // The new bonus type has no account, so the description shown for the previous row must be
    // cleared and not left standing.
    EXPECT_TRUE(tela->EditContaDes->Text().isEmpty());

    // Closed, the screen no longer follows.
    RegistraFormFechado(ListaFormsAbertos, tela);
    EXPECT_EQ(TelaAbertaSobre(dm->DsTBon), nullptr);
    dm->QueryTBon->Edit();
    // The earlier Edit() enabled this button. Staying disabled now shows that the dataset's events
    // no longer reach the screen.
    EXPECT_FALSE(tela->bbConta->isEnabled());
    dm->QueryTBon->Cancel();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A new instalment takes the company and entry date of the title on QueryCPR, starts "E", and
// names its collection type.
TEST_F(DMFinTest, ParcelaNovaDoTitulo)
{
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes) values (99601, 'BOLETO FIN') on "
                              "conflict do nothing"));
    // Instalments go before their title, and both before the insert, so that a repeated run starts
    // again from a single title 7.
    ExecutaSQL(QStringLiteral("delete from cprpg where cprpgcprempparcod = 99601"));
    ExecutaSQL(QStringLiteral("delete from cpr where cprempparcod = 99601"));
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprdlan, cprvt) "
                              "values (99601, 7, 'CRC', '2026-03-02 10:00', 50)"));
    // The title has to be open before the instalment is inserted, because the new row takes its
    // values from the current row of QueryCPR.
    Abre(dm->QueryCPR, Variant(7), Variant(Empresa));
    Abre(dm->QueryCPRPg, Variant(7));
    TQuery *p = dm->QueryCPRPg;
    p->Insert();
    EXPECT_EQ(p->FieldByName(QStringLiteral("cprpgcprempparcod")).AsInteger(), Empresa);
    EXPECT_EQ(p->FieldByName(QStringLiteral("cprpgsta")).AsString(), QStringLiteral("E"));
    // cprdlan also holds the time 10:00; only the day is compared.
    EXPECT_EQ(p->FieldByName(QStringLiteral("cprpg_d_lanc")).AsDate(), QDate(2026, 3, 2));
    EXPECT_EQ(p->FieldByName(QStringLiteral("cprpgmoradiav")).AsFloat(), 0);
    Define(p, "cprpgcprcod", Variant(7));
    Define(p, "cprpgcod", Variant(1));
    Define(p, "cprpgv", Variant(50));
    Define(p, "cprpgtccod", Variant(99601));
    p->Post();
    // The test never sets TCDes. It follows from cprpgtccod 99601, whose description was stored in
    // tc at the start.
    EXPECT_EQ(p->FieldByName(QStringLiteral("TCDes")).AsString(), QStringLiteral("BOLETO FIN"));
    // ApplyUpdates() sends the cached row to the database and CommitUpdates() then clears the
    // cache. The order matters, as clearing first would lose the row.
    p->ApplyUpdates();
    p->CommitUpdates();
    // The user's code was not set by the test either, so the save has to take it from the session.
    EXPECT_EQ(Valor(QStringLiteral("select cprpgsta || ' ' || cprpgfunparcod from cprpg where "
                                   "cprpgcprempparcod = 99601 and cprpgcprcod = 7")),
              QStringLiteral("E ") + QString::number(Sessao.CodigoUsuario));
}

} // namespace
