// The voucher screen TFormLancVale offscreen against the test database: a voucher saved with its
// document and "VL" movement, the save's checks, an alteration that withdraws and rewrites the
// document, the statuses that refuse alteration and deletion, the deletion in one transaction
// (its movement reversed), a settlement made by a second workstation meanwhile, the two lists
// and the three printouts.
#include "core/tests/ValidacaoTestSupport.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/TestDatabase.h"

#include "core/data/Sessao.h"
#include "core/printing/DMImpressao.h"
#include "finance/cash/FormLancVale.h"
#include "finance/cash/RegistroTelasCaixa.h"
#include "finance/cash/ServicoVale.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportDocument.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "shell/RegistroTelas.h"
#include "testsupport/ValoresLidos.h"

#include <QTemporaryDir>

namespace {

// Exercises the voucher screen from typing to printing and reads the result back by SQL from the
// title (cpr), its instalment (cprpg), the document (doc), the link between them (cde) and the
// cash movement (cxmv). NovoVale types a voucher, ValeGravado saves it and returns the title key,
// and Documento turns that key into the current document. DocumentoVale writes rows directly
// instead, for statuses the lists must show or hide. SetUp empties these tables, so counts and
// balances start from zero. Expected messages are queued before the click that raises them, and
// tests end by checking that none is left over.
constexpr int Funcionario = 6401;
constexpr int Representante = 6402;
constexpr int Motorista = 6403;
constexpr int UsuarioVale = 6405; // the logged user, an employee with a cost centre
constexpr int OutroFuncionario = 6406;
constexpr int TipoVale = 641;
constexpr int CaixaVale = 764;
// The confconta row inserted for the suite names this account, so a new voucher must come up with
// it already filled in.
constexpr int ContaVale = 8641;
// The cost centre of the logged user's fun row. The other two employees have none, so finding it
// in a new voucher shows that it came from the user.
constexpr int CentroVale = 9641;
// Equals the cc_nivel given to centre 9641. The session's maximum level is set to the same value,
// so the centre sits exactly at the limit and must still be accepted.
constexpr int NivelCentroVale = 2;

using teste::DataBR;
using teste::Inteiro;
using teste::Texto;

// Matches PostgreSQL's to_char with "YYYY-MM-DD HH24:MI:SS.MS", so a moment held by the form can
// be compared with a stored one down to the millisecond.
QString Momento(const QDateTime &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

class FormLancValeTest : public ValidacaoTest
{
protected:
    // Each person has a role table of their own: 6401, 6405 and 6406 are in fun, 6402 in rca and
    // 6403 in mot, which is what the lookup by group tells apart. Most inserts tolerate rows left
    // by an earlier run, but confconta is emptied first so that it holds just the one row with the
    // voucher account. The sequence seq_cpr5001 must exist because DocumentoVale draws its title
    // keys from it.
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        for (const char *sql : {
                 "insert into par (parcod, pardes, parfan, parsit, parcnpjcpf, parrua, parbai, "
                 "parfone) values (6401, 'JOAO FUNCIONARIO', 'JOAO', 'A', '12345678909', 'RUA DAS "
                 "FLORES 10', 'CENTRO', '6133330000'), (6402, 'PEDRO REPRESENTANTE', null, 'A', "
                 "null, null, null, null), (6403, 'MARIO MOTORISTA', null, 'A', null, null, null, "
                 "null), (6405, 'MARIA CAIXA', null, 'A', null, null, null, null), (6406, 'ANA "
                 "FUNCIONARIA', null, 'A', null, null, null, null) on conflict do nothing",
                 "insert into grupo_conta (gc_id, gc_descricao) values (8640, 'PESSOAL') on "
                 "conflict do nothing",
                 "insert into conta (conta_id, conta_descricao, conta_tipo, conta_gc_id, "
                 "contaclassif) values (8641, 'VALES A FUNCIONARIOS', 'S', 8640, 'FUNCIONARIO'), "
                 "(8642, 'ESTORNO ANTECIPACAO', 'D', 8640, null) on conflict do nothing",
                 "insert into centro_custo (cc_id, cc_descricao, cc_nivel) values (9641, "
                 "'ADMINISTRACAO', 2) on conflict do nothing",
                 "insert into fun (funparcod, funcentrocustocod) values (6401, null), (6405, "
                 "9641), (6406, null) on conflict do nothing",
                 "insert into rca (rcaparcod) values (6402) on conflict do nothing",
                 "insert into mot (motparcod) values (6403) on conflict do nothing",
                 "insert into tc (tccod, tcdes, tctdoc) values (641, 'VALE', 'VL'), (642, "
                 "'DINHEIRO', 'DH') on conflict do nothing",
                 "insert into cx (cxcod, cxempparcod, cxdes, cxsta, cxtipo) values (764, 5001, "
                 "'CAIXA DOS VALES', 'A', 'CAIXA') on conflict do nothing",
                 "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9642, 'ESTORNO', "
                 "'EL'), (9643, 'ANTECIPACAO', 'ANCH') on conflict do nothing",
                 "insert into carteiras (cart_codigo, cart_descricao) values (1, 'CARTEIRA "
                 "PROPRIA') on conflict do nothing",
                 "update conf set confcontaestornoantecip = 8642 where confempparcod = 5001",
                 "delete from confconta",
                 "insert into confconta (confcontacod, confcontavalecontacod) values (1, 8641)",
                 "create sequence if not exists seq_cpr5001",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        Sessao.NivelMaximoCentroCusto = NivelCentroVale;
        Sessao.CodigoUsuario = UsuarioVale;
        // Documents and movements point at each other, so doccxmvcod is cleared before the
        // movements go, and the documents follow. The "VL" type is put back here and not with the
        // suite's rows, because ChecagensDaGravacao deletes it, and a save without it is refused.
        for (const char *sql :
             {"delete from cxf", "delete from cde", "delete from docs",
              "update doc set "
              "doccxmvcod = null",
              "delete from cxmvs", "delete from cxmv", "delete from doc", "delete from cprpg",
              "delete from rateio_conta", "delete from cpr",
              "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9641, 'VALE', 'VL') "
              "on conflict do nothing"})
            ExecutaSQL(QString::fromLatin1(sql));
        // The registry is emptied and filled again, so the key "formvale" resolves to what
        // RegistrarTelasCaixa registers, whatever an earlier test left there.
        LimpaRegistroTelas();
        RegistrarTelasCaixa();
    }

    void TearDown() override
    {
        // Tela creates a form only when none exists, so destroying it here gives the next test a
        // new one. Deleting a null pointer does nothing, which covers a test that opened no form.
        delete FormLancVale.data();
        ValidacaoTest::TearDown();
    }

    TFormLancVale *Tela()
    {
        // Repeated calls return the same form with its current record, so helpers and tests can
        // both call this without losing what is typed or open.
        if (!FormLancVale) {
            FormLancVale = CreateForm<TFormLancVale>();
            FormLancVale->Show();
            FormLancVale->Cadastro()->DefinePrivilegios(true, true, true);
        }
        return FormLancVale;
    }

    TField &Campo(const char *nome)
    {
        // Goes through the global form, so Tela, or a helper that calls it, must have run first.
        return FormLancVale->QueryCPR->FieldByName(QString::fromLatin1(nome));
    }

    // A new voucher typed: group, person, value, "Cob", due date in ten days and the register.
    TFormLancVale *NovoVale(int pessoa = Funcionario, double valor = 150, int grupo = 0)
    {
        TFormLancVale *f = Tela();
        f->tbNovo->Click();
        // The group is chosen before the person because the person lookup depends on it.
        f->RGGrupo->SetItemIndex(grupo);
        // Person, value and observation go straight into the title's record. The charge type, due
        // date and register are typed into their edits, as the save reads them from the screen.
        Campo("cprparcod").SetAsInteger(pessoa);
        Campo("cprvt").SetAsFloat(valor);
        Campo("cprobs").SetAsString(QStringLiteral("ADIANTAMENTO"));
        f->EditTCCod->SetText(QString::number(TipoVale));
        // NovoValeGravado relies on these ten days when it compares cprpgdvenc with current_date +
        // 10.
        f->MEditVenc->SetText(DataBR(QDate::currentDate().addDays(10)));
        f->EditCX->SetText(QString::number(CaixaVale));
        return f;
    }

    // A voucher saved through the screen; its title key.
    int ValeGravado(int pessoa = Funcionario, double valor = 150, int grupo = 0)
    {
        TFormLancVale *f = NovoVale(pessoa, valor, grupo);
        f->tbGravar->Click();
        // The state is checked before the key is read, because a refused save would leave the
        // record in insert. EXPECT is used since the method returns a value.
        EXPECT_EQ(f->QueryCPR->State(), dsBrowse);
        return Campo("cprcod").AsInteger();
    }

    // The live document of the voucher's instalment.
    static int Documento(int conta)
    {
        // The link follows the current document, so after an alteration the same title yields a
        // different doccod. Tests that need the withdrawn document must keep its key beforehand.
        return Inteiro(QStringLiteral("select cdedoccod from cde where cdecprpgcprcod = :0 and "
                                      "cdecprpgcprempparcod = 5001"),
                       Variant(conta));
    }

    // The register's balance over its live movements.
    static double Saldo()
    {
        // Credits count as positive and debits as negative, and movements with status "X" are left
        // out. One voucher of 150 therefore gives -150, and its deletion brings the balance back
        // to 0. With no movements the sum is null, which coalesce turns into 0.
        return RetornaValorSQL(QStringLiteral("select coalesce(sum(case when cxmvtipo = 'C' then "
                                              "cxmvv else -cxmvv end), 0) from cxmv where "
                                              "cxmvcxcod = 764 and cxmvsta <> 'X'"))
            .AsFloat();
    }

    static int Contagem(const char *tabela)
    {
        // The table name is joined into the text because SQL parameters can stand for values but
        // not for identifiers.
        return Inteiro(QStringLiteral("select count(*) from ") + QString::fromLatin1(tabela));
    }

    // A voucher document of the status, with its title and instalment, straight into the
    // tables (the lists' rows).
    static int DocumentoVale(const QString &status, double valor, int pessoa, const QDate &venc,
                             const QString &obs = QString())
    {
        // Title and document draw their keys from different sequences, so the two numbers need not
        // match, and the cde row at the end is what ties them together.
        const int conta = Inteiro(QStringLiteral("select nextval('seq_cpr5001')"));
        // Parameter :1 appears twice, which makes the same person both partner and debtor, as a
        // voucher saved through the screen does.
        ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod, cprtipo, cprmodg, "
                                  "cprparcod, cprdevparcod, cprdocnum, cprdocserie, cprdemi, "
                                  "cprdlan, cprvt) values (5001, :0, 'CRV', 'MA', :1, :1, 0, '0', "
                                  "now(), now(), :2)"),
                   VarArrayOf({Variant(conta), Variant(pessoa), Variant(valor)}));
        ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                                  "cprpgv, cprpgtccod, cprpgsta, cprpgdvenc) values (5001, :0, 1, "
                                  ":1, 641, 'E', :2)"),
                   VarArrayOf({Variant(conta), Variant(valor), Variant(venc)}));
        const int doc = Inteiro(QStringLiteral("select nextval('seq_doc')"));
        // Parameter :6 fills both docdbai and docdpag: the current moment for "BA" and null for
        // the other statuses. Parameter :7 gives the document its own key as invoice and document
        // number. No cash movement is written, so these rows leave Saldo unchanged.
        ExecutaSQL(QStringLiteral("insert into doc (docempparcod, doccod, doctipo, docsta, docv, "
                                  "doctccod, docdvenc, docdlan, docdevparcod, docobs, docdbai, "
                                  "docdpag, doc_notafiscal, docnum) values (5001, :0, 'CRV', :1, "
                                  ":2, 641, :3, now(), :4, :5, :6, :6, :7, :7)"),
                   VarArrayOf({Variant(doc), Variant(status), Variant(valor), Variant(venc),
                               Variant(pessoa), Variant(obs),
                               status == QLatin1String("BA") ? Variant(QDateTime::currentDateTime())
                                                             : Variant::Null(),
                               Variant(QString::number(doc))}));
        ExecutaSQL(QStringLiteral("insert into cde (cdecprpgcprempparcod, cdecprpgcprcod, "
                                  "cdecprpgcod, cdedoccod) values (5001, :0, 1, :1)"),
                   VarArrayOf({Variant(conta), Variant(doc)}));
        return doc;
    }

    // Answers the next message and clicks.
    void Clica(TToolButton *botao, const QString &mensagem, int flag = MENS_ADVERTENCIA,
               int resposta = mrOk)
    {
        // The answer has to be queued first, because the click does not return until the dialog it
        // opens has been answered.
        EsperaMensagem(mensagem, flag, resposta);
        botao->Click();
    }
};

// Opening: the due date of the first day of next month (December rolls to January), today in
// the lists' dates, the "Cadastro" tab; the group codes and their items; the menu's key and
// classic item open the screen.
TEST_F(FormLancValeTest, AberturaGruposEMenu)
{
    // The third case matters because 31 January has no counterpart in February: the result must
    // still be 1 February and not a day derived from the 31st.
    const struct
    {
        QDate hoje, vencimento;
    } datas[] = {{QDate(2026, 5, 15), QDate(2026, 6, 1)},
                 {QDate(2026, 12, 31), QDate(2027, 1, 1)},
                 {QDate(2027, 1, 31), QDate(2027, 2, 1)}};
    for (const auto &d : datas)
        EXPECT_EQ(TFormLancVale::VencimentoInicial(d.hoje), d.vencimento)
            << DataBR(d.hoje).toStdString();
    // Index 2 is also the fallback, so an unknown or empty code cannot be told from "MOT" by the
    // index alone.
    const struct
    {
        const char *codigo;
        int indice;
    } grupos[] = {{"FUN", 0}, {"RCA", 1}, {"MOT", 2}, {"XYZ", 2}, {"", 2}};
    for (const auto &g : grupos)
        EXPECT_EQ(TFormLancVale::IndiceGrupo(QString::fromLatin1(g.codigo)), g.indice) << g.codigo;

    // The form is opened through the registry and not through Tela, so the privileges Tela would
    // grant have to be set here before "Novo" is used further down.
    TAberturaTela abrir = AberturaTela(QStringLiteral("formvale"));
    ASSERT_TRUE(abrir);
    abrir();
    ASSERT_TRUE(FormLancVale);
    TFormLancVale *f = FormLancVale;
    f->Cadastro()->DefinePrivilegios(true, true, true);
    // The expected dates come from the server's clock, not from the workstation's.
    const QDate hoje = DataHoraServidor().date();
    EXPECT_EQ(f->MEditVenc->Text(), DataBR(TFormLancVale::VencimentoInicial(hoje)));
    EXPECT_EQ(f->Abertos.DTP1->Date(), hoje);
    EXPECT_EQ(f->Quitados.DTP2->Date(), hoje);
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabCadastro);
    EXPECT_TRUE(AcaoItemMenuClassico(QStringLiteral("FinCRManValeLan")));

    // The person lookup follows the group: the employee is no representative.
    QString sql;
    f->tbNovo->Click();
    f->RGGrupo->SetItemIndex(1);
    EXPECT_EQ(f->LabelParceiro->Caption(), QStringLiteral("R.C.A."));
    // The lookup fills sql for the person field, and the query is then run with a person's code
    // bound. The representative is found and the employee is not, although both exist in par.
    f->RetornaSQLLookup(f->DBEditParCod, 1, sql);
    EXPECT_EQ(Texto(sql, Variant(Representante)), QStringLiteral("PEDRO REPRESENTANTE"));
    EXPECT_TRUE(Texto(sql, Variant(Funcionario)).isEmpty());
    // Changing the group again while the same voucher is being typed must give a new lookup, so
    // the SQL is requested once more and not reused.
    f->RGGrupo->SetItemIndex(2);
    f->RetornaSQLLookup(f->DBEditParCod, 1, sql);
    EXPECT_EQ(Texto(sql, Variant(Motorista)), QStringLiteral("MARIO MOTORISTA"));
    // Esc while typing asks; Yes gives the voucher up.
    EsperaMensagem(Txt("Deseja realmente cancelar a alteração no Vale?"), MENS_CONFIRMACAO, mrYes);
    int esc = VK_ESCAPE;
    f->FormKeyDown(f, esc, {});
    EXPECT_EQ(f->QueryCPR->State(), dsBrowse);
    // An answer still pending would mean that its dialog never appeared, so this line proves that
    // the Esc question was really asked.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A new voucher takes the Part's defaults and saves its title, instalment, document "LA" with
// its history and link, and its "VL" debit with its history, in the register typed.
TEST_F(FormLancValeTest, NovoValeGravado)
{
    TFormLancVale *f = Tela();
    f->tbNovo->Click();
    EXPECT_EQ(Campo("cprtipo").AsString(), QStringLiteral("CRV"));
    EXPECT_EQ(Campo("cprmodg").AsString(), QStringLiteral("MA"));
    EXPECT_EQ(Campo("cprdocserie").AsString(), QStringLiteral("0"));
    EXPECT_EQ(Campo("cpr_cart_codigo").AsInteger(), 1);
    EXPECT_EQ(Campo("cpr_conta_id").AsInteger(), ContaVale);
    // The centre comes from the fun row of the logged user 6405. No person has been chosen yet, so
    // it cannot depend on the voucher's debtor.
    EXPECT_EQ(Campo("cpr_cc_id").AsInteger(), CentroVale);
    // Only the beginning is compared, because the field may show more after the account and its
    // group.
    EXPECT_TRUE(
        f->EditContaDes->Text().startsWith(QStringLiteral("VALES A FUNCIONARIOS (PESSOAL)")))
        << f->EditContaDes->Text().toStdString();
    EXPECT_EQ(f->EditCCDes->Text(), QStringLiteral("ADMINISTRACAO"));
    EXPECT_EQ(f->MEConciliacao->Text(), DataBR(f->DataTrabalho().date()));
    // The first record served only to read the defaults. It is given up so that ValeGravado can
    // start its own with "Novo".
    f->QueryCPR->Cancel();

    const int conta = ValeGravado(Representante, 150, 1);
    ASSERT_GT(conta, 0);
    const Variant chave(conta);
    // The expected text reads type CRV, partner and debtor both 6402, value 150.00, invoice 0 and
    // user 6405. concat_ws skips nulls, so a column left empty would shorten the text and fail the
    // comparison.
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(':', cprtipo, cprparcod, cprdevparcod, cprvt, "
                                   "cpr_notafiscal, cprfunparcod) from cpr where cprcod = :0"),
                    chave),
              QStringLiteral("CRV:6402:6402:150.00:0:6405"));
    // The last item is a comparison made by the database: concat_ws prints a true boolean as "t",
    // which confirms the due date ten days ahead.
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(':', cprpgcod, cprpgv, cprpgsta, cprpgtccod, "
                                   "cprpgdvenc = current_date + 10) from cprpg where cprpgcprcod "
                                   "= :0"),
                    chave),
              QStringLiteral("1:150.00:E:641:t"));
    const int doc = Documento(conta);
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(':', doctipo, docsta, docv, doc_vale, "
                                   "docdevparcod, doc_notafiscal, docobs, (select count(*) from "
                                   "docs where docsdoccod = doccod and docsdocsta = 'LA')) from "
                                   "doc where doccod = :0"),
                    Variant(doc)),
              QStringLiteral("CRV:LA:150.00:RCA:6402:0:ADIANTAMENTO:1"));
    // Starting from the document, the joins reach its movement and the movement's type. The two
    // "t" values say that the movement points back at the document and that its reconciliation
    // date is today. The subquery on cxmvs may return just one row, so a second history row would
    // make the statement fail.
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(':', tcxmvsigla, cxmvtipo, cxmvv, cxmvsta, "
                                   "cxmvcxcod, cxmv_conta_id, cxmv_cc_id, cxmvdoccod = doccod, "
                                   "cxmv_d_conc = current_date, (select cxmvsobs from cxmvs "
                                   "where cxmvscxmvcod = cxmvcod)) from doc join cxmv on cxmvcod "
                                   "= doccxmvcod join tcxmv on tcxmvcod = cxmvtcxmvcod where "
                                   "doccod = :0"),
                    Variant(doc)),
              Txt("VL:D:150.00:B:764:8641:9641:t:t:Movimento referente a lançamento de "
                  "Vale."));
    EXPECT_DOUBLE_EQ(Saldo(), -150);
    // The caption ends with the title key padded to four digits: key 7 would show as "0007".
    EXPECT_TRUE(f->PanelCodigo->Caption().endsWith(
        QStringLiteral("%1").arg(conta, 4, 10, QLatin1Char('0'))));
    // The group shown comes from the document: any code but "FUN" and "RCA" is "Motorista".
    EXPECT_EQ(f->RGGrupo->ItemIndex(), 1);
    ExecutaSQL(QStringLiteral("update doc set doc_vale = 'XYZ' where doccod = :0"), Variant(doc));
    f->AbreVale(conta, EmpresaTeste);
    EXPECT_EQ(f->RGGrupo->ItemIndex(), 2);
    EXPECT_EQ(f->LabelParceiro->Caption(), QStringLiteral("Motorista"));
    // The person is a representative shown under "Motorista", yet the name must still appear, so
    // reopening a voucher does not lose a debtor who does not belong to the group.
    EXPECT_EQ(f->EditParDes->Text(), QStringLiteral("PEDRO REPRESENTANTE"));
    EXPECT_EQ(f->EditCX->Text(), QString::number(CaixaVale));
    EXPECT_EQ(f->EditTCDes->Text(), QStringLiteral("VALE"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The save's checks in their order: each stops with its text, the voucher still being typed and
// nothing written; a past due date asks and No keeps the voucher in edit.
TEST_F(FormLancValeTest, ChecagensDaGravacao)
{
    // Every case starts from a complete, valid voucher and spoils one thing, so the message can be
    // put down to that change alone.
    const struct Caso
    {
        const char *nome;
        // The second argument is the title's value field, passed in because Campo belongs to the
        // fixture and these lambdas capture nothing.
        std::function<void(TFormLancVale &, TField &)> prepara;
        const char *mensagem;
        int flag;
    } casos[] = {
        {"caixa", [](TFormLancVale &f, TField &) { f.EditCX->Clear(); }, "Informe o Caixa.",
         MENS_ADVERTENCIA},
        {"centro",
         [](TFormLancVale &f, TField &) {
             f.QueryCPR->FieldByName(QStringLiteral("cpr_cc_id")).Clear();
         },
         "Informe o Centro de custo.", MENS_ADVERTENCIA},
        {"fechado",
         [](TFormLancVale &, TField &) {
             // The register is closed on today's date, the working day of the new voucher, so the
             // closing day itself already counts as closed.
             ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) "
                                       "values (5001, 764, current_date)"));
         },
         "Data de Lançamento não permitida. Caixa fechado.", MENS_ADVERTENCIA},
        {"sem VL",
         [](TFormLancVale &, TField &) {
             // Without this type the save cannot classify the cash movement, and it has to stop
             // before writing the title or the document.
             ExecutaSQL(QStringLiteral("delete from tcxmv where tcxmvsigla = 'VL'"));
         },
         "Não existe um tipo de movimentação com a sigla \"VL\".", MENS_ADVERTENCIA},
        {"cobranca", [](TFormLancVale &f, TField &) { f.EditTCCod->Clear(); },
         "Informe o tipo de cobrança da parcela.", MENS_ADVERTENCIA},
        {"valor", [](TFormLancVale &, TField &v) { v.SetAsFloat(0); },
         "Valor deve ser maior que zero.", MENS_ADVERTENCIA},
        {"vencido",
         [](TFormLancVale &f, TField &) {
             f.MEditVenc->SetText(DataBR(QDate::currentDate().addDays(-1)));
         },
         "A data de vencimento é anterior à data atual. Deseja realmente lançar esta parcela?",
         MENS_CONFIRMACAO},
        {"pessoa",
         [](TFormLancVale &f, TField &) {
             f.QueryCPR->FieldByName(QStringLiteral("cprparcod")).Clear();
         },
         "É obrigatório o preenchimento do campo \"Cod.Parceiro\"", MENS_ADVERTENCIA},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TFormLancVale *f = NovoVale();
        c.prepara(*f, Campo("cprvt"));
        // The overdue date is a question and not a refusal. Answering No must have the same effect
        // as the other checks, while the warnings are simply acknowledged.
        Clica(f->tbGravar, Txt(c.mensagem), c.flag, c.flag == MENS_CONFIRMACAO ? mrNo : mrOk);
        EXPECT_EQ(f->QueryCPR->State(), dsInsert);
        // Counts cannot be negative, so a sum of 0 means that all three tables are empty.
        EXPECT_EQ(Contagem("cpr") + Contagem("doc") + Contagem("cxmv"), 0);
        // A check that stops the save must not leave its transaction open, or the next statements
        // would run inside it.
        EXPECT_FALSE(dbvux().InTransaction());
        // The record is cancelled and the closing and the "VL" type are restored, so the next case
        // begins with nothing wrong but its own change.
        f->QueryCPR->Cancel();
        ExecutaSQL(QStringLiteral("delete from cxf"));
        ExecutaSQL(QStringLiteral("insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values "
                                  "(9641, 'VALE', 'VL') on conflict do nothing"));
    }
    // Today's due date is not in the past.
    TFormLancVale *f = NovoVale();
    // The limit of the overdue check: a voucher due today is saved without the question, and no
    // answer is queued for one.
    f->MEditVenc->SetText(DataBR(QDate::currentDate()));
    f->tbGravar->Click();
    EXPECT_EQ(f->QueryCPR->State(), dsBrowse);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// An alteration keeps the title's dates and writes the working date (the server's moment of
// "&Alterar") into the instalment, the "EX" history row and the new movement; the previous
// document ends "EX" (its long observation cut to the column), its movement "X" with a history
// row; a new person becomes the debtor; an unchanged save still withdraws and rewrites.
TEST_F(FormLancValeTest, AlteracaoRetiraEReescreve)
{
    const int conta = ValeGravado();
    // The first document and its movement are noted now, because after the alteration the title
    // leads only to their replacements.
    const int primeiro = Documento(conta);
    const int movimento =
        Inteiro(QStringLiteral("select doccxmvcod from doc where doccod = :0"), Variant(primeiro));
    // At 250 characters the text leaves no room for the withdrawal note. The result must be 254
    // long and still contain the note, whose part matched below takes 32 characters, so at most
    // 222 of the letters survive: the old text is shortened and not the note.
    const QString longa(250, QLatin1Char('A'));
    // The title is moved back to 10 January 2026, 09:30, so that dates kept from the title can be
    // told from those taken from the working date. With both on the same day a mix-up would go
    // unseen.
    ExecutaSQL(QStringLiteral("update cpr set cprdemi = '2026-01-10 09:30', cprdlan = "
                              "'2026-01-10 09:30', cprobs = :0 where cprcod = :1"),
               VarArrayOf({Variant(longa), Variant(conta)}));
    ExecutaSQL(QStringLiteral("update doc set docobs = :0 where doccod = :1"),
               VarArrayOf({Variant(longa), Variant(primeiro)}));
    TFormLancVale *f = Tela();
    f->AbreVale(conta, EmpresaTeste);
    f->tbAlterar->Click();
    ASSERT_EQ(f->QueryCPR->State(), dsEdit);
    // Read after "&Alterar", which sets the working date, and before the save, so it is the moment
    // the written rows must carry.
    const QDateTime trabalho = f->DataTrabalho();
    Campo("cprparcod").SetAsInteger(OutroFuncionario);
    f->tbGravar->Click();
    ASSERT_EQ(f->QueryCPR->State(), dsBrowse);
    const int segundo = Documento(conta);
    EXPECT_NE(segundo, primeiro);
    // The document is replaced but the title is not: the voucher keeps its key through the
    // alteration.
    EXPECT_EQ(Campo("cprcod").AsInteger(), conta);
    const Variant chave(conta);
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(':', to_char(cprdemi, 'DD/MM/YYYY HH24:MI'), "
                                   "to_char(cprdlan, 'DD/MM/YYYY HH24:MI'), cprdevparcod) from cpr "
                                   "where cprcod = :0"),
                    chave),
              QStringLiteral("10/01/2026 09:30:10/01/2026 09:30:6406"));
    // Both dates of the instalment are the day of the alteration, although the title they belong
    // to keeps its January dates.
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(':', cprpgdvenco, cprpg_d_competencia) from "
                                   "cprpg where cprpgcprcod = :0"),
                    chave),
              trabalho.date().toString(Qt::ISODate) + QLatin1Char(':') +
                  trabalho.date().toString(Qt::ISODate));
    // The previous document and its movement.
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(':', docsta, length(docobs), docobs like "
                                   "'%A Parcela deste documento foi exc%') from doc where doccod "
                                   "= :0"),
                    Variant(primeiro)),
              QStringLiteral("EX:254:t"));
    // Compared to the millisecond, so the row must carry the form's own working date and not the
    // moment at which the save ran.
    EXPECT_EQ(Texto(QStringLiteral("select to_char(docsd, 'YYYY-MM-DD HH24:MI:SS.MS') from docs "
                                   "where docsdoccod = :0 and docsdocsta = 'EX'"),
                    Variant(primeiro)),
              Momento(trabalho));
    // "X1" is the movement's status X followed by the number of its history rows with status X,
    // which is one.
    EXPECT_EQ(Texto(QStringLiteral("select cxmvsta || (select count(*) from cxmvs where "
                                   "cxmvscxmvcod = cxmvcod and cxmvscxmvsta = 'X') from cxmv "
                                   "where cxmvcod = :0"),
                    Variant(movimento)),
              QStringLiteral("X1"));
    // The new document keeps the title's dates; its movement takes the working date.
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(':', docsta, docdevparcod, to_char(docdlan, "
                                   "'DD/MM/YYYY'), (select to_char(docsd, 'DD/MM/YYYY') from docs "
                                   "where docsdoccod = doccod), to_char(cxmvdlanc, "
                                   "'YYYY-MM-DD HH24:MI:SS.MS'), cxmvsta) from doc join cxmv on "
                                   "cxmvcod = doccxmvcod where doccod = :0"),
                    Variant(segundo)),
              QStringLiteral("LA:6406:10/01/2026:10/01/2026:") + Momento(trabalho) +
                  QStringLiteral(":B"));
    // Only the new debit counts. If the old movement were still live the balance would be -300.
    EXPECT_DOUBLE_EQ(Saldo(), -150);

    // Unchanged: withdrawn and rewritten again.
    f->tbAlterar->Click();
    f->tbGravar->Click();
    EXPECT_NE(Documento(conta), segundo);
    // Two withdrawn documents, one for each save: the first was replaced when the person changed
    // and the second although nothing had changed.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from doc where doctipo = 'CRV' and docsta "
                                     "= 'EX'")),
              2);
    EXPECT_DOUBLE_EQ(Saldo(), -150);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// By the document's status: "BA" refuses alteration and deletion; "AN" and "CS" refuse
// alteration and allow deletion (an anticipation's money reversed); "LA" allows both.
TEST_F(FormLancValeTest, StatusRecusamAlteracaoEExclusao)
{
    const struct
    {
        const char *status;
        bool altera;
        bool exclui;
    } casos[] = {
        {"BA", false, false}, {"AN", false, true}, {"CS", false, true}, {"LA", true, true}};
    TFormLancVale *f = Tela();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.status);
        // Every case has a voucher of its own, so four debits of 150 are written in the course of
        // the loop.
        const int conta = ValeGravado();
        const int doc = Documento(conta);
        // The status is forced in the table, which spares the test the screens that would normally
        // produce it.
        ExecutaSQL(QStringLiteral("update doc set docsta = :0 where doccod = :1"),
                   VarArrayOf({Variant(QString::fromLatin1(c.status)), Variant(doc)}));
        // For an anticipation the register also receives a credit of 150. Its moment is set one
        // second ahead, later than the voucher's own debit. The currval in the next statement
        // returns this row's key, so it must run on the same connection and before another nextval
        // on the sequence.
        if (QLatin1String(c.status) == QLatin1String("AN"))
            ExecutaSQL(
                QStringLiteral("insert into cxmv (cxmvcod, cxmvempparcod, cxmvtcxmvcod, "
                               "cxmvsta, cxmvtipo, cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv, "
                               "cxmvdoccod) values (nextval('seq_cxmv'), 5001, 9643, 'B', "
                               "'C', 764, now() + interval '1 second', current_date, 150, "
                               ":0)"),
                Variant(doc));
        // The anticipation's credit, which the document keeps in doccxmvcod.
        if (QLatin1String(c.status) == QLatin1String("AN"))
            ExecutaSQL(QStringLiteral("update doc set doccxmvcod = currval('seq_cxmv') where "
                                      "doccod = :0"),
                       Variant(doc));
        f->AbreVale(conta, EmpresaTeste);
        if (c.altera) {
            f->tbAlterar->Click();
            EXPECT_EQ(f->QueryCPR->State(), dsEdit);
            // The alteration is given up so that the deletion below starts from a record that is
            // not being edited.
            f->QueryCPR->Cancel();
        } else {
            // The expected text is the service's own constant, so the test follows a change of
            // wording and checks which refusal was given.
            Clica(f->tbAlterar, TServicoVale::RecusaAlteracao);
            EXPECT_EQ(f->QueryCPR->State(), dsBrowse);
        }
        if (c.exclui) {
            Clica(f->tbExcluir, QStringLiteral("Deseja realmente excluir este Vale?"),
                  MENS_CONFIRMACAO, mrYes);
            // The title row is really deleted, while the document checked next stays in its table
            // and is only marked "EX".
            EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from cpr where cprcod = :0"),
                              Variant(conta)),
                      0);
            EXPECT_EQ(
                Texto(QStringLiteral("select docsta from doc where doccod = :0"), Variant(doc)),
                QStringLiteral("EX"));
        } else {
            // After this refusal the document must keep its status "BA", which also shows that the
            // deletion stopped before touching it.
            Clica(f->tbExcluir, TServicoVale::RecusaExclusao);
            EXPECT_EQ(
                Texto(QStringLiteral("select docsta from doc where doccod = :0"), Variant(doc)),
                QString::fromLatin1(c.status));
        }
    }
    // The voucher's 150 went back for every deleted one; the anticipation's 150 was reversed.
    EXPECT_DOUBLE_EQ(Saldo(), -150);
    // A single row of type 9642, from the "AN" case: a debit of 150 that cancels the credit of 150
    // inserted above. That leaves the balance of -150 to the "BA" voucher, the one that could not
    // be deleted.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(cxmvtipo || cxmvv, ',') from cxmv where "
                                   "cxmvtcxmvcod = 9642")),
              QStringLiteral("D150.00"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Deletion: the movement ends "X" with its history row and the balance back; a register closed
// on the movement's day refuses and nothing changes; a failure in the instalments' delete leaves
// every row as it was.
TEST_F(FormLancValeTest, ExclusaoEmUmaTransacao)
{
    const int conta = ValeGravado();
    const int doc = Documento(conta);
    const int movimento =
        Inteiro(QStringLiteral("select doccxmvcod from doc where doccod = :0"), Variant(doc));
    // Condenses everything a deletion touches into one text: the number of titles, instalments and
    // links, the status of the document, the status of the movement and its number of history
    // rows. Comparing this text before and after shows a partial deletion at whichever step it
    // stopped.
    const auto situacao = [&] {
        return Texto(QStringLiteral("select concat_ws(':', (select count(*) from cpr where cprcod "
                                    "= :0), (select count(*) from cprpg where cprpgcprcod = :0), "
                                    "(select count(*) from cde where cdecprpgcprcod = :0), (select "
                                    "docsta from doc where doccod = :1), (select cxmvsta from cxmv "
                                    "where cxmvcod = :2), (select count(*) from cxmvs where "
                                    "cxmvscxmvcod = :2))"),
                     VarArrayOf({Variant(conta), Variant(doc), Variant(movimento)}));
    };
    const QString antes = situacao();
    EXPECT_EQ(antes, QStringLiteral("1:1:1:LA:B:1"));
    TFormLancVale *f = Tela();
    f->AbreVale(conta, EmpresaTeste);

    ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values "
                              "(5001, 764, current_date)"));
    // Two dialogs follow the click, first the question and then the refusal, so they are queued in
    // that order. The closing is checked only after the user has confirmed.
    EsperaMensagem(QStringLiteral("Deseja realmente excluir este Vale?"), MENS_CONFIRMACAO, mrYes);
    Clica(f->tbExcluir, QStringLiteral("Exclusão Rejeitada. Caixa fechado."));
    EXPECT_EQ(situacao(), antes);
    ExecutaSQL(QStringLiteral("delete from cxf"));

    // The trigger makes the database itself fail in the middle of the deletion. Whatever had been
    // changed before the instalments must then be undone by the rollback.
    ExecutaSQL(QStringLiteral(
        "create or replace function f_teste_falha_cprpg() returns trigger language plpgsql as "
        "$$ begin raise exception 'falha de teste'; end $$"));
    ExecutaSQL(QStringLiteral("create trigger t_teste_falha_cprpg before delete on cprpg for "
                              "each row execute function f_teste_falha_cprpg()"));
    EsperaMensagem(QStringLiteral("Deseja realmente excluir este Vale?"), MENS_CONFIRMACAO, mrYes);
    // The error is shown in a TFormMens, which is closed with Ok whatever its text, because the
    // database's wording is not what is tested.
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [](TForm &) { return mrOk; });
    f->tbExcluir->Click();
    // The trigger must go before the next attempt, which deletes the same instalment and has to
    // succeed.
    ExecutaSQL(QStringLiteral("drop trigger t_teste_falha_cprpg on cprpg"));
    EXPECT_EQ(situacao(), antes);
    // An unchanged state is not enough: the failed deletion must also have ended its transaction.
    EXPECT_FALSE(dbvux().InTransaction());

    EsperaMensagem(QStringLiteral("Deseja realmente excluir este Vale?"), MENS_CONFIRMACAO, mrYes);
    f->tbExcluir->Click();
    // Title, instalment and link are gone. The document and the movement remain, marked "EX" and
    // "X", and the movement has gained a second history row.
    EXPECT_EQ(situacao(), QStringLiteral("0:0:0:EX:X:2"));
    EXPECT_DOUBLE_EQ(Saldo(), 0);
    EXPECT_TRUE(Texto(QStringLiteral("select docobs from doc where doccod = :0"), Variant(doc))
                    .endsWith(Txt(" * Documento excluído pela tela Manutenção de contas")));
    // After the deletion the title's query may be either closed or open without rows. Both mean
    // that the deleted voucher is no longer shown.
    EXPECT_FALSE(f->QueryCPR->Active() && !f->QueryCPR->IsEmpty());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A second workstation settles the voucher between "&Alterar" and "&Gravar": the save is refused
// with the alteration's text and the settlement stays as it was.
TEST_F(FormLancValeTest, BaixaDeOutraEstacaoRecusaGravacao)
{
    const int conta = ValeGravado();
    const int doc = Documento(conta);
    TFormLancVale *f = Tela();
    f->AbreVale(conta, EmpresaTeste);
    f->tbAlterar->Click();
    ASSERT_EQ(f->QueryCPR->State(), dsEdit);
    // A second connection stands for the other workstation, so its change does not pass through
    // the form and the form has no notice of it.
    TDatabase &outra = TestDatabase::OutraEstacao();
    // The update runs while the form is in edit and has to complete, so the alteration must not
    // hold a lock on the document while the user types. The save must therefore read the status
    // again.
    outra.Execute(QStringLiteral("update doc set docsta = 'BA', docdbai = now() where doccod = :0"),
                  Variant(doc));
    // A new value makes an overwritten settlement visible: 200 would appear in the title or in a
    // document.
    Campo("cprvt").SetAsFloat(200);
    Clica(f->tbGravar, TServicoVale::RecusaAlteracao);
    // The refusal leaves the record in edit, so the user still sees what was typed and decides
    // whether to give it up.
    EXPECT_EQ(f->QueryCPR->State(), dsEdit);
    // The document is settled at 150.00 and is still the only one, the title keeps 150.00, and the
    // single "B" shows one live movement with no reversal beside it.
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(':', docsta, docv, (select count(*) from doc "
                                   "where doctipo = 'CRV'), (select cprvt from cpr where cprcod "
                                   "= :0), (select string_agg(cxmvsta, '') from cxmv)) from doc "
                                   "where doccod = :1"),
                    VarArrayOf({Variant(conta), Variant(doc)})),
              QStringLiteral("BA:150.00:1:150.00:B"));
    f->QueryCPR->Cancel();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The lists: the open one never shows "BA", "RN", "EX", "DD", the settled one only "BA"; the
// filters are bound (a text in "Parceiro" finds nothing, "Valor" a part of the value); every
// order runs; the summary; the colours; a double click opens the voucher; the printouts (real
// PDFs) and the PNGs of the three tabs.
TEST_F(FormLancValeTest, ListasImpressaoEImagens)
{
    const QDate hoje = QDate::currentDate();
    // One voucher of 100 for each status, all of the same person, with the status repeated in the
    // observation so that the text filter can pick one out.
    for (const char *s : {"LA", "AN", "DR", "AC", "BA", "RN", "EX", "DD"})
        DocumentoVale(QString::fromLatin1(s), 100, Funcionario, hoje,
                      QStringLiteral("OBS ") + QString::fromLatin1(s));
    // The odd one out in both value and person: the filters tell it apart by either, and the
    // double click at the end recognises it by its person.
    const int doze = DocumentoVale(QStringLiteral("LA"), 12.5, Representante, hoje);
    TFormLancVale *f = Tela();
    // The statuses are sorted before they are joined, so the result does not depend on the order
    // chosen for the list. The walk leaves the query at its end.
    const auto statuses = [](TListaVales &l) {
        QStringList r;
        for (l.Query->First(); !l.Query->Eof(); l.Query->Next())
            r << l.Query->FieldByName(QStringLiteral("docsta")).AsString();
        r.sort();
        return r.join(QLatin1Char(','));
    };
    // With this box checked the open list is not limited by its dates, so only the status decides
    // which rows appear.
    f->Abertos.CheckQualquerData->SetChecked(true);
    f->bbSelAbClick(f->Abertos.bbSelecionar);
    EXPECT_EQ(statuses(f->Abertos), QStringLiteral("AC,AN,DR,LA,LA"));
    // Four vouchers of 100 and one of 12.50 make 412.50, and the count is shown with two digits.
    EXPECT_EQ(f->Abertos.PanelTotal->Caption(), Txt("Qt.Títulos: 05              Total: 412,50"));
    f->bbSelQuiClick(f->Quitados.bbSelecionar);
    EXPECT_EQ(statuses(f->Quitados), QStringLiteral("BA"));

    // Filters.
    const struct
    {
        const char *parceiro, *obs, *valor;
        // The text "obs d" ignores case and would match both "OBS DR" and "OBS DD", but the open
        // list leaves "DD" out, so one row remains. "2.5" is found inside 12.50, and "100" matches
        // the four equal vouchers. A text that is no code, such as "ABC", gives an empty list and
        // not an error.
        int linhas;
    } filtros[] = {{"ABC", "", "", 0},
                   {"6402", "", "", 1},
                   {"", "obs d", "", 1},
                   {"", "", "2.5", 1},
                   {"", "", "100", 4}};
    for (const auto &c : filtros) {
        // All three filters are written in every round, so a value from the previous case cannot
        // narrow the next one.
        f->Abertos.EditParCod->SetText(QString::fromLatin1(c.parceiro));
        f->Abertos.EditObs->SetText(QString::fromLatin1(c.obs));
        f->Abertos.EditValor->SetText(QString::fromLatin1(c.valor));
        f->bbSelAbClick(f->Abertos.bbSelecionar);
        EXPECT_EQ(f->Abertos.Quantidade, c.linhas) << c.parceiro << c.obs << c.valor;
    }
    // Only the value has to be cleared, since the last case already left the person and the
    // observation empty.
    f->Abertos.EditValor->Clear();
    // Every order, both ways, on both lists.
    for (TListaVales *l : {&f->Abertos, &f->Quitados})
        for (int ordem = 0; ordem < 5; ++ordem)
            for (bool crescente : {true, false}) {
                l->CBOrdem->SetItemIndex(ordem);
                l->CheckCrescente->SetChecked(crescente);
                l->bbSelecionar->Click();
                // Five orders in two directions on two lists make twenty queries. An active query
                // shows that the SQL built for the combination was accepted by the database; the
                // order of the rows is not checked.
                EXPECT_TRUE(l->Query->Active()) << ordem;
            }
    // Colours by status only.
    const struct
    {
        const char *status;
        bool pinta;
        TColor cor;
    } cores[] = {
        {"AN", true, clBlue}, {"DR", true, clRed}, {"AC", true, clGreen}, {"LA", false, clBlack}};
    for (const auto &c : cores) {
        // The colour starts as black, so for "LA" the comparison also shows that the function
        // leaves its argument alone when it returns false.
        TColor cor = clBlack;
        EXPECT_EQ(TFormLancVale::CorStatusAberto(QString::fromLatin1(c.status), cor), c.pinta);
        EXPECT_EQ(cor, c.cor) << c.status;
    }

    // Printouts: nothing to print, then the three projects as PDFs.
    QList<TReportDocument> gerados;
    // The display hook is static and outlives the test. It is replaced by one that collects the
    // reports and must be put back, because the lambda refers to the local list gerados.
    const auto anterior = TDMImpressao::MostraRelatorio;
    TDMImpressao::MostraRelatorio = [&](const TReportDocument &d) { gerados << d; };
    // A person filter that matches nothing empties the settled list, so printing gives the message
    // and must not add a report to gerados.
    f->Quitados.EditParCod->SetText(QStringLiteral("ABC"));
    f->bbSelQuiClick(f->Quitados.bbSelecionar);
    EsperaMensagem(Txt("Não há o que ser Impresso"), MENS_INFORMACAO);
    f->bbImprTitCobClick(f->Quitados.bbImprimir);
    // The filters are removed and both lists selected again before printing, because the expected
    // totals are those of the full lists.
    f->Quitados.EditParCod->Clear();
    f->bbSelQuiClick(f->Quitados.bbSelecionar);
    f->Abertos.EditParCod->Clear();
    f->Abertos.EditObs->Clear();
    f->Abertos.CBOrdem->SetItemIndex(0);
    f->bbSelAbClick(f->Abertos.bbSelecionar);
    // The order of these calls fixes the positions in gerados: open list first, settled list
    // second and the single voucher third.
    f->BitBtn1Click(f->Abertos.bbImprimir);
    f->bbImprTitCobClick(f->Quitados.bbImprimir);
    // No voucher has been opened in "Cadastro" at this point, so the toolbar's print button has
    // nothing to print.
    EsperaMensagem(Txt("Nestas condições não há o que ser impresso."), MENS_INFORMACAO);
    f->tbImprimirClick(f->tbImprimir);
    // Saved only after the open list was printed. Its 150 would otherwise raise that report's
    // count to 6 and its total to 562,50.
    const int conta = ValeGravado();
    f->tbImprimirClick(f->tbImprimir);
    TDMImpressao::MostraRelatorio = anterior;
    // Proves that the two attempts with nothing to print produced no report, and protects the loop
    // below, which reads three entries by index.
    ASSERT_EQ(gerados.size(), 3);
    QTemporaryDir pasta;
    const struct
    {
        const char *arquivo;
        // Texts that must appear somewhere in the PDF, with no check of their position. The
        // reports print the count without the leading zero that the panel on the screen shows.
        QStringList esperados;
    } pdfs[] = {
        {"abertos.pdf",
         {Txt("RELAÇÃO DE VALES EM ABERTO"), QStringLiteral("JOAO FUNCIONARIO"),
          Txt("Qt.Títulos: 5"), QStringLiteral("Total: 412,50")}},
        {"quitados.pdf",
         {Txt("RELAÇÃO DE VALES QUITADOS"), Txt("Qt.Títulos: 1"), QStringLiteral("Total: 100,00")}},
        {"vale.pdf",
         {QStringLiteral("VALE"), QStringLiteral("Devedor:"), QStringLiteral("JOAO FUNCIONARIO"),
          QStringLiteral("123.456.789-09"), QStringLiteral("RUA DAS FLORES 10"),
          QStringLiteral("150,00"), QStringLiteral("VALES A FUNCIONARIOS"),
          QStringLiteral("MARIA CAIXA"), QString::number(conta)}},
    };
    // Reports and expectations are paired by position, so the entries of pdfs must stay in the
    // order in which the reports were printed.
    for (int i = 0; i < 3; ++i) {
        const QString pdf = pasta.filePath(QString::fromLatin1(pdfs[i].arquivo));
        gerados[i].SaveToPdf(pdf);
        const QString texto = PdfProbe::Text(pdf);
        for (const QString &esperado : pdfs[i].esperados)
            EXPECT_TRUE(texto.contains(esperado))
                << pdfs[i].arquivo << ": " << esperado.toStdString() << "\n"
                << texto.toStdString();
    }

    // A double click on a listed voucher opens it in "Cadastro".
    f->PageControl1->SetActivePage(f->TabAbertos);
    // Selected again so that the list is fresh and the voucher of 12.50 can be located in it.
    f->bbSelAbClick(f->Abertos.bbSelecionar);
    // The double click opens the row the query stands on, so the test stops here if the voucher is
    // not found; going on would open another one.
    ASSERT_TRUE(f->Abertos.Query->Locate(QStringLiteral("doccod"), Variant(doze)));
    f->DBGridDocDblClick(f->Abertos);
    EXPECT_EQ(f->PageControl1->ActivePage(), f->TabCadastro);
    // Person 6402 appears in just one listed voucher, so this is enough to show that the right one
    // was opened.
    EXPECT_EQ(Campo("cprparcod").AsInteger(), Representante);

    // A fixed size keeps the three images alike, whatever size the form had when it was created.
    f->resize(1000, 640);
    f->AbreVale(conta, EmpresaTeste);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormLancVale.png")).isEmpty());
    f->PageControl1->SetActivePage(f->TabAbertos);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormLancValeAbertos.png")).isEmpty());
    f->PageControl1->SetActivePage(f->TabQuitados);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("FormLancValeQuitados.png")).isEmpty());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
