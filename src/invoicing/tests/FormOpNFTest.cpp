/*
 * Drives the operation form the way a user does, with typed text, clicks and answered dialogs,
 * then reads the database to see what a save or a deletion really left. Two tables matter most:
 * opnf holds the operation itself and eol holds its layout for one company, and a save must write
 * both or neither. The fixture prepares the account, a second layout and the sale operation; a
 * test then opens the form, loads or starts an operation, registers the dialog it expects and
 * triggers the action. Assertions compare both sides: the dataset state and fields on the form,
 * and the stored rows.
 */
#include "invoicing/operations/FormOpNF.h"
#include "TelasFaturamentoTestSupport.h"
#include "core/listings/FormL.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"

#include <QRadioButton>
#include <QScopeGuard>

#include <chrono>
#include <thread>

using namespace faturamento_teste;

namespace {

// Both numbers also appear as literals inside expected strings, such as "7301" in the first test
// and "C72" in the frozen-status test, so changing one here means changing those strings too.
constexpr int ContaOperacao = 7301;
constexpr int OutroLayout = 72;

// Adds to the base fixture the rows this form looks up, plus helpers that load an operation, reach
// its fields and operate its controls.
class FormOpNFTest : public TelaFaturamentoTest
{
protected:
    // The base set-up comes first: the statements below refer to the company Empresa and update
    // the operation Venda, neither of which is created in this method.
    void SetUp() override
    {
        TelaFaturamentoTest::SetUp();
        // A run that died before TearDown could leave this trigger behind, and it would make any
        // write to eol raise. It is therefore dropped here as well as at the end.
        ExecutaSQL(QStringLiteral("drop trigger if exists eol_falha on eol"));
        // Tests reuse codes in this range, 7203 for example is inserted by two of them, so
        // leftovers would collide with the next insert.
        ExecutaSQL(QStringLiteral("delete from opnf where opnfcod between 7200 and 7299"));
        ExecutaSQL(QStringLiteral(
            "insert into topnf (topnfcod, topnfdes) values ('VE', 'VENDA'), ('SE', 'SERVICO'), "
            "('CF', 'CONHECIMENTO DE FRETE'), ('CT', 'CONTA') on conflict do nothing"));
        ExecutaSQL(QStringLiteral("insert into gt (gtcod, gtdes) values (1, 'GRUPO ESTADUAL') on "
                                  "conflict do nothing"));
        // The account's existence stands for the whole block: group, account and second layout are
        // inserted together, once, and their inserts have no conflict clause. Removing only the
        // account by hand would make the next run insert the group and the layout again.
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from conta where conta_id = :0"),
                               ContaOperacao)) {
            // The database generates gc_id, so it is taken from the insert and passed on as the
            // account's group.
            const int grupo = Inteiro(QStringLiteral(
                "insert into grupo_conta (gc_codigo, gc_descricao) values ('71', 'GRUPO "
                "FATURAMENTO') returning gc_id"));
            ExecutaSQL(QStringLiteral("insert into conta (conta_id, conta_descricao, conta_tipo, "
                                      "conta_gc_id) values (:0, 'VENDAS', 'R', :1)"),
                       VarArrayOf({ContaOperacao, grupo}));
            ExecutaSQL(QStringLiteral("insert into lay (laycod, laydes, laymodelo) values (:0, "
                                      "'NF-E SERIE 2', '55')"),
                       OutroLayout);
        }
        // Outside the guard above, so it runs at every set-up and ties the second layout, series
        // 2, to the company.
        ExecutaSQL(QStringLiteral("insert into el (elempparcod, ellaycod, elnfnum, elnfserie) "
                                  "values (:0, :1, 1, '2')"),
                   VarArrayOf({Empresa, OutroLayout}));
        // Puts the sale operation back to a known account and an empty observation; the
        // failed-save test relies on that null, which it reads as "-".
        ExecutaSQL(QStringLiteral("update opnf set opnf_conta_id = :0, opnfobs = null where "
                                  "opnfcod = :1"),
                   VarArrayOf({ContaOperacao, Venda}));
    }

    void TearDown() override
    {
        // Dropped before the base clean-up, so that no later write to eol can hit the simulated
        // failure.
        ExecutaSQL(QStringLiteral("drop trigger if exists eol_falha on eol"));
        TelaFaturamentoTest::TearDown();
    }

    TFormOpNF &AbreTela() { return Abre(QStringLiteral("formopnf"), FormOpNF); }

    // Loads one operation by code. The parameter is read when the query opens, hence the close,
    // set and reopen; an edit must be finished or cancelled before calling this.
    static void Carrega(TFormOpNF &f, int codigo)
    {
        f.DM->QOpnf->Close();
        f.DM->QOpnf->Params()[0].SetValue(Variant(codigo));
        f.DM->QOpnf->Open();
    }

    // Returns the live field of the current record, so a test can read it or set it without
    // passing through the controls and their exit handling.
    static TField &Campo(TFormOpNF &f, const char *nome)
    {
        return f.DM->QOpnf->FieldByName(QString::fromLatin1(nome));
    }

    // A new operation typed as a user does, all but its code.
    void NovaOperacao(TFormOpNF &f)
    {
        Clica(f.tbNovo);
        // A fatal assertion in a helper returns from the helper only; the calling test would go on
        // with the form not in insert state.
        ASSERT_EQ(f.DM->QOpnf->State(), dsInsert);
        // Typed in lower case on purpose: the first test expects "REMESSA" stored and "ve"
        // resolved to "VENDA".
        Digita(f.DBEditDescricao, QStringLiteral("remessa"));
        Digita(f.DBEditTOPNF, QStringLiteral("ve"));
        Digita(f.DBEditConta, QString::number(ContaOperacao));
        Digita(f.DBEditLayout, QString::number(Layout));
        // Takes the focus out of the layout box, so its exit handling has run before the caller
        // checks the description beside it.
        f.DBEditCodigo->setFocus();
    }

    // Chooses an item with a real mouse click, so the change takes the user's path. The point is 6
    // pixels from the left edge at half height, on the button's mark; the centre of a wide button
    // may lie outside the area that reacts.
    static void Escolhe(TDBRadioGroup *grupo, int item)
    {
        QRadioButton *botao = grupo->Buttons(item);
        QTest::mouseClick(botao, Qt::LeftButton, {}, QPoint(6, botao->height() / 2));
    }
};

// Covers the whole insert: the controls locked while browsing, the lookups filled from typed
// codes, a save refused for code 0, and then the same record saved once only the code and the
// observation are added.
TEST_F(FormOpNFTest, NovaOperacaoDigitadaGravaOperacaoLayoutEObservacao)
{
    TFormOpNF &f = AbreTela();
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de Operações da Nota Fiscal")));
    EXPECT_EQ(f.PanelTitulo->Caption(),
              QStringLiteral("MANUTENÇÃO DE OPERAÇÕES DE NOTA FISCAL [v25.06.03.01]"));
    EXPECT_EQ(f.PageControl1->ActivePageIndex(), 0);
    EXPECT_FALSE(f.bbConta->Enabled());
    EXPECT_TRUE(f.memoObs->ReadOnly());

    NovaOperacao(f);
    EXPECT_TRUE(f.bbConta->Enabled() && f.bbLay->Enabled());
    EXPECT_EQ(f.DBEditCodigo->Text(), QStringLiteral("0"));
    EXPECT_EQ(f.EditTOpNFDes->Text(), QStringLiteral("VENDA"));
    EXPECT_EQ(f.EditContaDes->Text(), QStringLiteral("VENDAS"));
    EXPECT_EQ(f.EditLayDes->Text(), QStringLiteral("NF-E"));
    // The expected dialog is registered before the click that raises it; the same order holds for
    // every Responde in these tests.
    Responde(QStringLiteral("É necessário preencher o Número da Operação com um valor maior que "
                            "zero."));
    Clica(f.tbGravar);
    // A refused save must keep the insert open with what was typed, since the second attempt does
    // not type the description, type, account or layout again.
    EXPECT_EQ(f.DM->QOpnf->State(), dsInsert);

    Digita(f.DBEditCodigo, QStringLiteral("7201"));
    // The memo sits on the third page, which has to be showing before the memo can take the
    // typing.
    f.PageControl1->SetActivePageIndex(2);
    Digita(f.memoObs, QStringLiteral("somente para remessas"));
    Grava(f, QStringLiteral("FormOpNF_Observacao.png"));
    f.PageControl1->SetActivePageIndex(1);
    Grava(f, QStringLiteral("FormOpNF_Tributacao.png"));
    f.PageControl1->SetActivePageIndex(0);
    Grava(f, QStringLiteral("FormOpNF_Cadastro.png"));
    Clica(f.tbGravar);
    EXPECT_EQ(f.DM->QOpnf->State(), dsBrowse);
    // concat_ws skips nulls, so columns that may be null are turned into "-" to keep their place
    // in the string. The values E, NF, N and T were not typed above: they are what a new operation
    // starts with.
    EXPECT_EQ(Texto(QStringLiteral(
                  "select concat_ws('|', opnfdes, opnfnat, opnftopnfcod, opnfesp, opnf_conta_id, "
                  "opnfcpr, opnftipoemissaonf, coalesce(opnfsta, '-'), coalesce(opnftrat, '-'), "
                  "opnfobs) from opnf where opnfcod = 7201")),
              QStringLiteral("REMESSA|E|VE|NF|7301|N|T|-|-|SOMENTE PARA REMESSAS"));
    // The layout typed on the form goes to eol under the current company, written by the same
    // save.
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws('|', eolempparcod, eollaycod) from eol "
                                   "where eolopnfcod = 7201")),
              QStringLiteral("7001|71"));
}

// The lists of the other screens keep the active operations ("A", or not "I"): a new operation
// starts active, and one written with no situation (an older row, a statement that names none)
// is read as active, while an inactive one stays inactive.
TEST_F(FormOpNFTest, SemSituacaoEAtiva)
{
    TFormOpNF &f = AbreTela();
    NovaOperacao(f);
    EXPECT_EQ(Campo(f, "opnfsit").AsString(), QStringLiteral("A"));
    EXPECT_EQ(f.DBRadioGroupSituacao->ItemIndex(), 0);
    Digita(f.DBEditCodigo, QStringLiteral("7202"));
    Clica(f.tbGravar);
    EXPECT_EQ(f.DM->QOpnf->State(), dsBrowse);

    // The cases run in order and build on each other: 7202 was saved through the form above, and
    // 7203 is inserted active by the first case and made inactive by the last. A column default
    // would cover only the insert that omits opnfsit; the explicit null, the blank and the update
    // to null need the value replaced as it is written.
    const struct
    {
        int codigo;
        const char *escrita, *situacao;
    } casos[] = {
        {7203,
         "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (:0, 'A', 'S', "
         "'VE')",
         "A"},
        {7204,
         "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsit) values (:0, "
         "'B', 'S', 'VE', null)",
         "A"},
        {7205,
         "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsit) values (:0, "
         "'C', 'S', 'VE', ' ')",
         "A"},
        {7206,
         "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsit) values (:0, "
         "'D', 'S', 'VE', 'I')",
         "I"},
        {7202, "update opnf set opnfsit = null where opnfcod = :0", "A"},
        {7203, "update opnf set opnfsit = 'I' where opnfcod = :0", "I"},
    };
    for (const auto &c : casos) {
        ExecutaSQL(QString::fromLatin1(c.escrita), c.codigo);
        EXPECT_EQ(Texto(QStringLiteral("select opnfsit from opnf where opnfcod = :0"), c.codigo),
                  QString::fromLatin1(c.situacao))
            << c.escrita;
    }
}

// Checks the two barriers against a repeated code: the form's own look-up before saving, and the
// table's key when that look-up could not yet see the other row. Both must give the user the same
// message.
TEST_F(FormOpNFTest, CodigoRepetidoRecusadoTambemQuandoOutraEstacaoGravaAntes)
{
    TFormOpNF &f = AbreTela();
    NovaOperacao(f);
    Digita(f.DBEditCodigo, QString::number(Venda));
    Responde(QStringLiteral("Código de Operação da Nota Fiscal já cadastrado."));
    Clica(f.tbGravar);
    EXPECT_EQ(f.DM->QOpnf->State(), dsInsert);

    // Another station inserts the code after this save's check and commits while this insert
    // waits on it: the key refuses the second row with the same text.
    Digita(f.DBEditCodigo, QStringLiteral("7202"));
    // A separate connection is needed, because its uncommitted row must stay invisible to the
    // form's look-up while still holding the key.
    auto outra = OutraConexao();
    outra->StartTransaction();
    {
        // The inner block destroys the query before the thread starts using the same connection.
        TQuery q(outra.get());
        q.SQL().SetText(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, "
                                       "opnftopnfcod, opnfesp) values (7202, 'OUTRA', 'S', "
                                       "'VE', 'NF')"));
        q.ExecSQL();
    }
    // The main thread is held inside the save, waiting on the key, so the commit has to come from
    // another thread. The 400 ms let the look-up pass first; with an earlier commit the look-up
    // would find the row and the key would not be exercised.
    std::thread confirma([&outra] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        outra->Commit();
    });
    Responde(QStringLiteral("Código de Operação da Nota Fiscal já cadastrado."));
    Clica(f.tbGravar);
    // Joined before the checks, as the thread uses outra by reference and the row count depends on
    // its commit.
    confirma.join();
    EXPECT_NE(f.DM->QOpnf->State(), dsBrowse);
    // A second row with the code would show as a second name after a comma, so this proves both
    // that one row exists and whose it is.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(opnfdes, ',') from opnf where opnfcod = "
                                   "7202")),
              QStringLiteral("OUTRA"));
    // The refused save must not leave a layout row for a code that belongs to the other station.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from eol where eolopnfcod = 7202")), 0);
}

// The PIS and COFINS situation lookups offer the codes of the company's tax regime: a typed code
// is found without the listing, the listing chooses another.
TEST_F(FormOpNFTest, SituacoesPisECofinsDoRegimeDaEmpresa)
{
    ExecutaSQL(QStringLiteral("insert into regtrib (regtribcod, regtribdes) values (7401, "
                              "'REGIME DO TESTE') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into cstpiscofins (cstpiscofinscod, "
                              "cstpiscofins_descricao, cstpiscofins_regtribcod) values ('01', "
                              "'TRIBUTAVEL', 7401), ('06', 'ALIQUOTA ZERO', 7401) on conflict do "
                              "nothing"));
    ExecutaSQL(QStringLiteral("update emp set empregtribcod = 7401 where empparcod = :0"), Empresa);
    // The company row is shared with the other tests, so its regime is cleared on every way out,
    // including a failed fatal assertion or an exception.
    const auto regime = qScopeGuard([] {
        ExecutaSQL(QStringLiteral("update emp set empregtribcod = null where empparcod = :0"),
                   Empresa);
    });
    TFormOpNF &f = AbreTela();
    Carrega(f, Venda);
    Clica(f.tbAlterar);
    f.PageControl1->SetActivePageIndex(1);
    Digita(f.DBEditPis_cst, QStringLiteral("01"));
    // Leaving the box triggers the look-up of "01". No answer for a listing has been registered at
    // this point, as a code that is found must not open one.
    f.DBEditCofins_cst->setFocus();
    EXPECT_EQ(Campo(f, "opnfpis_cst").AsString(), QStringLiteral("01"));
    QStringList listados;
    // Runs while the listing is open: it collects the codes offered, then picks one by
    // double-click. It returns mrNone because the double-click makes the choice, not the returned
    // result.
    dialogs.AnswerForm("TFormL", [&listados](TForm &form) -> TModalResult {
        TQuery &q = *dynamic_cast<TFormListagem &>(form).Consulta();
        for (q.First(); !q.Eof(); q.Next())
            listados << q.Fields(0).AsString();
        // The loop leaves the cursor at the end, and the double-click takes the current row, so
        // the cursor is moved to "06" first.
        EXPECT_TRUE(q.Locate(q.Fields(0).FieldName(), Variant(QStringLiteral("06"))));
        auto &lista = dynamic_cast<TFormL &>(form);
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
    SafeCall(f.bbcstcofins, [&f] { f.bbcstcofins->Click(); });
    // Just the two codes of regime 7401, in the order of their descriptions, "ALIQUOTA ZERO"
    // before "TRIBUTAVEL", not of their codes.
    EXPECT_EQ(listados, (QStringList{QStringLiteral("06"), QStringLiteral("01")}));
    EXPECT_EQ(Campo(f, "opnfcofins_cst").AsString(), QStringLiteral("06"));
    f.DM->QOpnf->Cancel();
}

// Each case breaks one rule of the save and expects its message, the page holding the offending
// field brought to the front, and the edit still open.
TEST_F(FormOpNFTest, ConferenciasDeCFOPGruposERateioNaPaginaDoCampo)
{
    struct Caso
    {
        const char *nome;
        const char *ajustes; // column=value pairs, ';' between them
        const char *mensagem;
        // Index of the page the refused save must switch to: 1 for the CFOP and tax group rules, 0
        // for the apportionment.
        int pagina;
    };
    // A flag with no code at all and a flag with only the in-state code give different messages,
    // so both are listed for CFOPs and for groups.
    const Caso casos[] = {
        {"CFOP sem nenhum", "opnfcfop=S",
         "A operaçao está marcada para utilizar CFOP's específicos, mas nenhum foi informado", 1},
        {"CFOP só estadual", "opnfcfop=S;opnfcfopcode=5102",
         "Informe os C.F.O.P.s da Operação da Nota Fiscal.", 1},
        {"grupos sem nenhum", "opnfgt=S",
         "A operaçao está marcada para utilizar Grupos de tributaçao específicos, mas nenhum foi "
         "informado",
         1},
        {"grupos só estadual", "opnfgt=S;opnfgtcode=1",
         "Informe os Grupos de Tributações da Operação da Nota Fiscal.", 1},
        {"serviço sem rateio", "opnftopnfcod=SE", "Informe o tipo de rateio.", 0},
        {"frete sem rateio", "opnftopnfcod=CF", "Informe o tipo de rateio.", 0},
    };
    TFormOpNF &f = AbreTela();
    Carrega(f, Venda);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Clica(f.tbAlterar);
        ASSERT_EQ(f.DM->QOpnf->State(), dsEdit);
        // "opnfcfop=S;opnfcfopcode=5102" becomes two assignments: the text before "=" names the
        // field, the text after it is the value.
        for (const QString &par : QString::fromLatin1(c.ajustes).split(QLatin1Char(';')))
            Campo(f, par.section(QLatin1Char('='), 0, 0).toLatin1().constData())
                .SetAsString(par.section(QLatin1Char('='), 1));
        // Starts from a page that no case expects, so the switch made by the save can be seen.
        f.PageControl1->SetActivePageIndex(2);
        Responde(QString::fromUtf8(c.mensagem));
        Clica(f.tbGravar);
        EXPECT_EQ(f.PageControl1->ActivePageIndex(), c.pagina);
        EXPECT_EQ(f.DM->QOpnf->State(), dsEdit);
        // Drops this case's changes; otherwise the next one would start with two broken rules.
        f.DM->QOpnf->Cancel();
    }
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws('|', opnftopnfcod, coalesce(opnfcfop, '-'), "
                                   "coalesce(opnfgt, '-')) from opnf where opnfcod = :0"),
                    Venda),
              QStringLiteral("VE|-|-"));
}

TEST_F(FormOpNFTest, RateioSegueOTipo)
{
    TFormOpNF &f = AbreTela();
    Carrega(f, Venda);
    Clica(f.tbAlterar);
    Digita(f.DBEditTOPNF, QStringLiteral("CT"));
    // Leaving the box is what applies the new type, so the apportionment group is checked only
    // after the Tab.
    QTest::keyClick(f.DBEditTOPNF, Qt::Key_Tab);
    EXPECT_TRUE(f.DBRadioGroup2->Enabled());
    Escolhe(f.DBRadioGroup2, 1);
    // Moves the focus off the radio group so that its choice has reached the field, "P" for the
    // second item.
    f.DBEditDescricao->setFocus();
    EXPECT_EQ(Campo(f, "opnftrat").AsString(), QStringLiteral("P"));
    // Any other type takes the apportionment away.
    Digita(f.DBEditTOPNF, QStringLiteral("VE"));
    QTest::keyClick(f.DBEditTOPNF, Qt::Key_Tab);
    EXPECT_FALSE(f.DBRadioGroup2->Enabled());
    EXPECT_TRUE(Campo(f, "opnftrat").IsNull());
    EXPECT_EQ(f.DBRadioGroup2->ItemIndex(), -1);
    // "CT" does not require it.
    Digita(f.DBEditTOPNF, QStringLiteral("CT"));
    QTest::keyClick(f.DBEditTOPNF, Qt::Key_Tab);
    // Saves with no apportionment under "CT", which the form refuses for "SE" and "CF".
    Clica(f.tbGravar);
    EXPECT_EQ(f.DM->QOpnf->State(), dsBrowse);
    EXPECT_EQ(Texto(QStringLiteral("select opnftopnfcod || coalesce(opnftrat, '-') from opnf "
                                   "where opnfcod = :0"),
                    Venda),
              QStringLiteral("CT-"));
}

TEST_F(FormOpNFTest, MudarNaturezaComCFOPsProprios)
{
    // Both CFOP codes are stored beforehand, since changing the nature asks for confirmation on
    // account of them and a Yes must clear the two.
    ExecutaSQL(QStringLiteral("update opnf set opnfcfop = 'S', opnfcfopcode = 5102, opnfcfopcodi "
                              "= 6102 where opnfcod = :0"),
               Venda);
    TFormOpNF &f = AbreTela();
    Carrega(f, Venda);
    Clica(f.tbAlterar);
    // The operation is an exit ("S"): choosing "Entrada" asks; No puts the choice back.
    Responde(QStringLiteral("Tem certeza que deseja continuar?"), mrNo);
    Escolhe(f.DBRadioGroupNatureza, 0);
    EXPECT_EQ(f.DBRadioGroupNatureza->Value(), QStringLiteral("S"));
    EXPECT_EQ(Campo(f, "opnfcfopcode").AsInteger(), 5102);
    Responde(QStringLiteral("Tem certeza que deseja continuar?"), mrYes);
    // The same click works again only because the No returned the group to "S"; on an item already
    // chosen it would change nothing.
    Escolhe(f.DBRadioGroupNatureza, 0);
    EXPECT_EQ(Campo(f, "opnfnat").AsString(), QStringLiteral("E"));
    EXPECT_TRUE(Campo(f, "opnfcfopcode").IsNull() && Campo(f, "opnfcfopcodi").IsNull());
    EXPECT_TRUE(f.EditCFOPEstDes->Text().isEmpty());
}

TEST_F(FormOpNFTest, OperacaoComNotasCongelaStatusELayoutMasSoNotasCanceladasNao)
{
    // An invoice in status "FT" counts as issued and freezes the operation; the second half turns
    // this same invoice into "EX", which does not.
    const int nota = Nota(1, Venda, "FT");
    TFormOpNF &f = AbreTela();
    Carrega(f, Venda);
    EXPECT_EQ(f.EditLayDes->Text(), QStringLiteral("NF-E"));
    Clica(f.tbAlterar);
    Campo(f, "opnfsta").SetAsString(QStringLiteral("C"));
    Digita(f.DBEditLayout, QString::number(OutroLayout));
    Responde(QStringLiteral("Essa operação já possui notas faturadas. O Status não pode ser "
                            "alterado."));
    Clica(f.tbGravar);
    // One save reports one problem. The status is checked first and goes back to "GC", while the
    // layout keeps the typed 72 until the next save refuses it and restores the stored one.
    EXPECT_EQ(Campo(f, "opnfsta").AsString(), QStringLiteral("GC"));
    EXPECT_EQ(f.DM->QEOL->FieldByName(QStringLiteral("eollaycod")).AsInteger(), OutroLayout);
    Responde(QStringLiteral("Essa operação já possui notas faturadas. O Layout não pode ser "
                            "alterado."));
    Clica(f.tbGravar);
    EXPECT_EQ(f.DM->QEOL->FieldByName(QStringLiteral("eollaycod")).AsInteger(), Layout);
    f.DM->QOpnf->Cancel();

    // Only cancelled invoices: both may change, but the operation stays.
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'EX' where nfcod = :0"), nota);
    Clica(f.tbAlterar);
    Campo(f, "opnfsta").SetAsString(QStringLiteral("C"));
    Digita(f.DBEditLayout, QString::number(OutroLayout));
    Clica(f.tbGravar);
    EXPECT_EQ(f.DM->QOpnf->State(), dsBrowse);
    // Status "C" joined to layout 72 gives "C72": both changes were stored.
    EXPECT_EQ(Texto(QStringLiteral("select opnfsta || eollaycod from opnf join eol on eolopnfcod "
                                   "= opnfcod where opnfcod = :0"),
                    Venda),
              QStringLiteral("C72"));
    Responde(QStringLiteral("Exclusão Rejeitada. Operação da Nota está sendo utilizada em Notas "
                            "Fiscais!"));
    Clica(f.tbExcluir);
    EXPECT_TRUE(ExisteRegistroSQL(QStringLiteral("select 1 from opnf where opnfcod = :0"), Venda));
}

TEST_F(FormOpNFTest, PrimeiraGravacaoNaEmpresaCriaSeuLayoutEExclusao)
{
    // Inserted directly, so neither operation has an eol row; that is why the layout box is empty
    // when 7203 is loaded.
    ExecutaSQL(QStringLiteral("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, "
                              "opnfesp, opnf_conta_id) values (7203, 'DEVOLUCAO', 'E', 'VE', "
                              "'NF', :0), (7204, 'BRINDE', 'S', 'VE', 'NF', :0)"),
               ContaOperacao);
    TFormOpNF &f = AbreTela();
    Carrega(f, 7203);
    EXPECT_TRUE(f.DBEditLayout->Text().isEmpty());
    Clica(f.tbAlterar);
    Responde(QStringLiteral("É obrigatório o preenchimento do campo \"Layout\""));
    Clica(f.tbGravar);
    Digita(f.DBEditLayout, QString::number(OutroLayout));
    Clica(f.tbGravar);
    EXPECT_EQ(f.DM->QOpnf->State(), dsBrowse);
    // There was no row to update, so this save had to insert the company's layout row.
    EXPECT_EQ(Inteiro(QStringLiteral("select eollaycod from eol where eolopnfcod = 7203 and "
                                     "eolempparcod = :0"),
                      Empresa),
              OutroLayout);

    // An operation named only by an other expense of an invoice (of another operation) stays.
    const int nota = Nota(1, Venda, "FT");
    ExecutaSQL(QStringLiteral("insert into nfod (nfodnfcod, nfodseq, nfodopnfcod) values (:0, 1, "
                              "7204)"),
               nota);
    Carrega(f, 7204);
    Responde(QStringLiteral("Exclusão Rejeitada. Operação da Nota está sendo utilizada em Outras "
                            "Despesas da Nota Fiscal!"));
    Clica(f.tbExcluir);
    EXPECT_TRUE(ExisteRegistroSQL(QStringLiteral("select 1 from opnf where opnfcod = 7204")));
    // Frees 7204 for the loop below, where its deletion must go through.
    ExecutaSQL(QStringLiteral("delete from nfod"));

    // Deleting takes this company's row with it; one without a row here is deleted alone.
    for (int codigo : {7203, 7204}) {
        Carrega(f, codigo);
        // Only a fragment of the question is given, so the same expectation serves both
        // operations.
        Responde(QStringLiteral("\"?"), mrYes);
        Clica(f.tbExcluir);
        EXPECT_FALSE(
            ExisteRegistroSQL(QStringLiteral("select 1 from opnf where opnfcod = :0"), codigo));
        EXPECT_FALSE(
            ExisteRegistroSQL(QStringLiteral("select 1 from eol where eolopnfcod = :0"), codigo));
    }
}

// Makes the write to eol fail and checks that the save is all or nothing: the database keeps the
// old operation, layout and observation, while the form stays in edit with the typed text ready
// for another try.
TEST_F(FormOpNFTest, FalhaAoGravarNaoMudaOperacaoLayoutNemObservacao)
{
    ExecutaSQL(QStringLiteral(
        "create or replace function f_eol_falha_teste() returns trigger language plpgsql as $$ "
        "begin raise exception 'falha simulada'; end $$"));
    // Has no "if not exists", so it depends on the drop in SetUp. It fires on insert and update
    // alike, whichever the save uses for the layout.
    ExecutaSQL(QStringLiteral("create trigger eol_falha before insert or update on eol for each "
                              "row execute function f_eol_falha_teste()"));
    TFormOpNF &f = AbreTela();
    Carrega(f, Venda);
    Clica(f.tbAlterar);
    Digita(f.DBEditDescricao, QStringLiteral("venda alterada"));
    Digita(f.DBEditLayout, QString::number(OutroLayout));
    f.PageControl1->SetActivePageIndex(2);
    Digita(f.memoObs, QStringLiteral("nova observação"));
    Responde(QStringLiteral("falha simulada"));
    Clica(f.tbGravar);
    EXPECT_EQ(f.DM->QOpnf->State(), dsEdit);
    EXPECT_EQ(f.DBEditDescricao->Text(), QStringLiteral("VENDA ALTERADA"));
    // With || a single null makes the whole text null, hence the coalesce on the observation.
    // "VENDA|-|71" is the row as it was before the edit.
    EXPECT_EQ(Texto(QStringLiteral("select opnfdes || '|' || coalesce(opnfobs, '-') || '|' || "
                                   "eollaycod from opnf join eol on eolopnfcod = opnfcod where "
                                   "opnfcod = :0"),
                    Venda),
              QStringLiteral("VENDA|-|71"));
}

} // namespace
