// The fiscal registers (CST, CEST, tax regimes and the two registers of tax benefits) opened as
// the menu opens them and driven through their toolbar, edits and memos.
#include "TelasFiscaisTestSupport.h"

#include "core/forms/ControleCRUD.h"
#include "core/forms/FormMens.h"
#include "fiscal/RegistroTelasFiscal.h"
#include "fiscal/registers/DMCest.h"
#include "fiscal/registers/FormBeneficios.h"
#include "fiscal/registers/FormCEST.h"
#include "fiscal/registers/FormCadCst.h"
#include "fiscal/registers/FormRegTrib.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/SpeedButton.h"
#include "shell/MenuClassico.h"

#include <QCoreApplication>
#include <QDir>
#include <QRadioButton>

namespace {

// Each test opens a screen, queues the expected messages with their answers, clicks a toolbar
// button and then reads the database back with SQL. A message has to be queued before the click
// that raises it, and the closing check that PendingAnswers() is 0 shows that every queued message
// really came up.
class RegistrosFiscaisTest : public TelasFiscaisTest
{
protected:
    void SetUp() override
    {
        TelasFiscaisTest::SetUp();
        // The screens are registered before a test asks for one by its key, such as "formcadcst",
        // or by its menu item.
        RegistrarTelasFiscal();
        // The order matters: columns that name a benefit, regime or CST are set to null and
        // dependent tables emptied before the tables they point to, or the foreign keys would
        // refuse the deletes. The registers start empty, so the tests can count exact rows, but
        // the series are not reset, so no test may expect a fixed new code. Rows 99631 and 99632
        // are the client, company, product and group that the deletion tests link to.
        for (const char *sql : {
                 "update cli set clibenefcod = null, clibeneficio = null",
                 "update emp set empregtribcod = null, empbenefcod = null",
                 "delete from tribbenef",
                 "delete from ben_trib",
                 "update gt set gt_ben_id = null",
                 "delete from cstpiscofins",
                 "delete from trib",
                 "delete from tribpro",
                 "delete from beneficios",
                 "delete from benef",
                 "delete from regtrib",
                 "delete from ccsa",
                 "update cfrete set cfrete_cst = null",
                 "delete from cst",
                 "delete from cest",
                 "insert into ccsa (ccsacod, ccsades, ccsatipo) values ('01', 'INDUSTRIA', 'A'), "
                 "('10', 'COMERCIO', 'B')",
                 "insert into par (parcod, pardes) values (99631, 'CLIENTE FISCAL'), (99632, "
                 "'EMPRESA FISCAL') on conflict do nothing",
                 "insert into cli (cliparcod) values (99631) on conflict do nothing",
                 "insert into emp (empparcod) values (99632) on conflict do nothing",
                 "insert into pro (procod, prodes) values (99631, 'PRODUTO FISCAL') on conflict "
                 "do nothing",
                 "insert into gt (gtcod, gtdes) values (99631, 'GRUPO FISCAL') on conflict do "
                 "nothing",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    // Types into a memo as a user does (replacing its text).
    static void DigitaMemo(TCustomMemo *memo, const QString &texto)
    {
        memo->setFocus();
        // Without the selection the typed text would join the description already in the memo, and
        // the test that changes only the memo would not find "SUBSTITUICAO" alone.
        memo->selectAll();
        TypeText(memo, texto);
    }

    // The next message must end with `texto`; answered with `resultado`.
    void Espera(const QString &texto, TModalResult resultado = mrOk) { Responde(texto, resultado); }

    // One save of a table of cases: the code typed on a new row or on the row shown, then
    // Gravar; refused with `mensagem` (the edit then given up) or saved.
    struct CasoCodigo
    {
        const char *nome;
        // True presses Novo; false presses Alterar on whatever row the previous case left current.
        bool novo;
        const char *codigo;
        const char *mensagem; // nullptr: saved
    };
    // The cases share one screen and run in order, each starting from the row the one before left.
    // `desiste` must therefore bring the dataset back to browse after a refusal, on the row the
    // next case means to change. It is a parameter because the screens give up an edit in
    // different ways.
    template <class Tela>
    void GravaCodigos(Tela &f, TDBEdit *edit, std::initializer_list<CasoCodigo> casos,
                      const std::function<void()> &desiste)
    {
        TDataSet *q = edit->DataSource()->DataSet();
        for (const CasoCodigo &c : casos) {
            SCOPED_TRACE(c.nome);
            (c.novo ? f.tbNovo : f.tbAlterar)->Click();
            Digita(edit, QString::fromLatin1(c.codigo));
            // Queued before Gravar is pressed, because the message comes up, and must be answered,
            // during that click.
            if (c.mensagem)
                Espera(QString::fromUtf8(c.mensagem));
            f.tbGravar->Click();
            // A refused save has to leave the row in insert or edit, so the user can correct it; a
            // saved one has to be back in browse.
            EXPECT_EQ(q->State() != dsBrowse, c.mensagem != nullptr);
            if (c.mensagem)
                desiste();
        }
    }
};

// ---------------------------------------------------------------- CST

// New codes take the row's number from the table's series and keep it on screen; the memo is
// written with the row; an unchanged code is not tested, a new or changed code that exists is
// refused and the row stays in edit; a code of zeros shows no description.
TEST_F(RegistrosFiscaisTest, CstCodigoUnicoEDescricaoGravadaComALinha)
{
    ExecutaSQL(QStringLiteral("insert into cst (cstcod, csttributacao) values ('00', 'TRIBUTADA "
                              "INTEGRALMENTE'), ('40', 'ISENTA')"));
    TFormCadCst &f = AbreTela(QStringLiteral("formcadcst"), FormCadCst);
    // Only the text before " - [" is compared, so what the caption carries after it does not
    // affect the check.
    EXPECT_EQ(f.Caption().section(QStringLiteral(" - ["), 0, 0),
              QStringLiteral("Manutenção de C.S.T - Código de Substituição Tributária"));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("Cadastro de CST"));
    TQuery *q = f.QueryCST;

    f.tbNovo->Click();
    // The memo accepts typing only while a row is being entered or changed; the check after Gravar
    // expects it read-only again.
    EXPECT_FALSE(f.MemoDescricao->ReadOnly());
    Digita(f.DBEditCstCod, QStringLiteral("10"));
    DigitaMemo(f.MemoDescricao, QStringLiteral("TRIBUTADA E COM COBRANCA DO ICMS POR ST"));
    f.tbGravar->Click();
    ASSERT_EQ(q->State(), dsBrowse);
    EXPECT_TRUE(f.MemoDescricao->ReadOnly());
    // Read from the dataset without a new search, then compared with the id in the table: the
    // screen must already hold the number the database row has.
    const int id = q->FieldByName(QStringLiteral("cstid")).AsInteger();
    EXPECT_GT(id, 0);
    // Joining with || gives null as soon as one part is null, so this match also proves that
    // cstorigem was not stored as null.
    EXPECT_EQ(Valor(QStringLiteral("select cstid || ':' || csttributacao || ':' || cstorigem || "
                                   "':' from cst where cstcod = '10'")),
              QString::number(id) + QStringLiteral(":TRIBUTADA E COM COBRANCA DO ICMS POR ST::"));

    // The memo alone changed: written by its own statement.
    f.tbAlterar->Click();
    DigitaMemo(f.MemoDescricao, QStringLiteral("SUBSTITUICAO"));
    f.tbGravar->Click();
    EXPECT_EQ(Valor(QStringLiteral("select csttributacao from cst where cstcod = '10'")),
              QStringLiteral("SUBSTITUICAO"));

    const char *repetido = "Código de Substituição tributária já cadastrado.";
    // The row on screen is 10. The new 40 is refused and given up, which returns to 10; changing
    // it to 00 is refused as well. Saving 10 as 10 passes although that code exists, since it is
    // the row's own, and the last case turns the row into 20.
    GravaCodigos(f, f.DBEditCstCod,
                 {{"código novo repetido", true, "40", repetido},
                  {"código mudado para um existente", false, "00", repetido},
                  {"código mantido", false, "10", nullptr},
                  {"código mudado para um livre", false, "20", nullptr}},
                 [q] { q->Cancel(); });
    // The three rows are 00 and 40 from the SQL above and the single row typed here, now 20; the
    // refused 40 added nothing.
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from cst")), 3);
    EXPECT_EQ(Valor(QStringLiteral("select csttributacao from cst where cstcod = '20'")),
              QStringLiteral("SUBSTITUICAO"));

    // A code of zeros: the memo stays empty (its text is in the row).
    Busca(f, Variant(Contagem(QStringLiteral("select cstid from cst where cstcod = '00'"))));
    EXPECT_EQ(f.MemoDescricao->Text(), QString());
    EXPECT_EQ(f.TextoDescricao(), QString());
    // Returning to a row with another code shows that the memo is filled again, so the empty text
    // above came from the zeros and not from a memo that stopped following the row.
    Busca(f, Variant(id));
    EXPECT_EQ(f.MemoDescricao->Text(), QStringLiteral("SUBSTITUICAO"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Search by description, the listing, and the delete (a CST is deleted even when named).
TEST_F(RegistrosFiscaisTest, CstBuscaListagemEExclusao)
{
    ExecutaSQL(QStringLiteral("insert into cst (cstcod, csttributacao) values ('00', 'TRIBUTADA "
                              "INTEGRALMENTE'), ('40', 'ISENTA')"));
    TFormCadCst &f = AbreTela(QStringLiteral("formcadcst"), FormCadCst);
    // The rows are expected by description, ISENTA before TRIBUTADA, although 00 is the lower code
    // and was inserted first.
    EsperaListagem(QStringLiteral("Listagem de Códigos de Substituição tributária"),
                   {QStringLiteral("40 ISENTA"), QStringLiteral("00 TRIBUTADA INTEGRALMENTE")});
    f.tbListagem->Click();

    // The last argument matches the number of rows the table holds at this point, two here; the
    // other searches in these tests follow the same pattern.
    EscolheNaBusca(QStringLiteral("Cod"), Variant(QStringLiteral("40")), 2);
    f.tbBuscar->Click();
    EXPECT_EQ(f.QueryCST->FieldByName(QStringLiteral("cstcod")).AsString(), QStringLiteral("40"));
    EXPECT_EQ(f.MemoDescricao->Text(), QStringLiteral("ISENTA"));

    Espera(QStringLiteral("tem certeza que deseja excluir o Código de Substituição "
                          "Tributária\r\n\"ISENTA\"?"),
           mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from cst where cstcod = '40'")), 0);
    // The only row left is 00, a code of zeros, so the memo must be empty even if the screen moves
    // to that row.
    EXPECT_EQ(f.MemoDescricao->Text(), QString());
    Imagem(f, QStringLiteral("FormCadCst.png"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Another workstation saves the same code between the screen's test and its write: the key
// refuses the second row with the register's text; nothing of the refused save is written (nor
// its description) and the row stays in edit for a retry with another code.
TEST_F(RegistrosFiscaisTest, CstMesmoCodigoEmDuasEstacoes)
{
    // A connection of its own plays the other workstation, so its insert does not pass through the
    // screen's dataset or its checks.
    TDatabase outra;
    TestDatabase::Conecta(outra);
    TFormCadCst &f = AbreTela(QStringLiteral("formcadcst"), FormCadCst);
    f.tbNovo->Click();
    Digita(f.DBEditCstCod, QStringLiteral("60"));
    DigitaMemo(f.MemoDescricao, QStringLiteral("COBRADO POR ST"));
    // BeforePost runs again when the save is retried with 61. Without this flag the handler would
    // insert 60 a second time and fail on the key itself.
    bool inseriu = false;
    EncadeiaEvento(&f, f.QueryCST->BeforePost, [&outra, &inseriu](TDataSet &) {
        if (inseriu)
            return;
        inseriu = true;
        TQuery q(&outra);
        q.SQL().SetText(QStringLiteral("insert into cst (cstcod, csttributacao) values ('60', "
                                       "'DA OUTRA ESTACAO')"));
        q.ExecSQL();
    });
    Espera(QStringLiteral("Código de Substituição tributária já cadastrado."));
    f.tbGravar->Click();
    EXPECT_NE(f.QueryCST->State(), dsBrowse);
    // string_agg would list both descriptions if the refused row had also been written, and would
    // show "COBRADO POR ST" if it had overwritten the other station's text.
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(csttributacao, ',') from cst where cstcod "
                                   "= '60'")),
              QStringLiteral("DA OUTRA ESTACAO"));

    // Only the code is typed again. The description checked below is the one typed before the
    // refusal, so the memo must have kept its text through the failed save.
    Digita(f.DBEditCstCod, QStringLiteral("61"));
    f.tbGravar->Click();
    EXPECT_EQ(f.QueryCST->State(), dsBrowse);
    EXPECT_EQ(Valor(QStringLiteral("select csttributacao from cst where cstcod = '61'")),
              QStringLiteral("COBRADO POR ST"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// ---------------------------------------------------------------- CEST

// Digits only in number and item, capitals without accents in the description; the required
// number; a duplicate refused on insert by the screen and on a change by the key, with the same
// text; search, listing and delete.
TEST_F(RegistrosFiscaisTest, CestNumeroObrigatorioEUnico)
{
    ExecutaSQL(QStringLiteral("insert into cest (cestnum, cestitem, cestdes) values "
                              "('0100100', '1', 'CIMENTO'), ('0300100', '2', 'LAMPADAS')"));
    TFormCEST &f = AbreTelaAtiva(QStringLiteral("formcest"), FormCEST);
    EXPECT_TRUE(f.Caption().startsWith(QStringLiteral("Manutenção de CEST")));
    TQuery *q = f.DMCest()->QCest;

    f.tbNovo->Click();
    EXPECT_EQ(QApplication::focusWidget(), f.DBEditNumero);
    Digita(f.DBEditNumero, QStringLiteral("12a.34"));
    Digita(f.DBEditItem, QStringLiteral("7x"));
    Digita(f.DBEditDescricao, QStringLiteral("pneumáticos"));
    EXPECT_EQ(f.DBEditNumero->Text(), QStringLiteral("1234"));
    EXPECT_EQ(f.DBEditItem->Text(), QStringLiteral("7"));
    EXPECT_EQ(f.DBEditDescricao->Text(), QStringLiteral("PNEUMATICOS"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(Valor(QStringLiteral("select cestitem || ':' || cestdes from cest where cestnum = "
                                   "'1234'")),
              QStringLiteral("7:PNEUMATICOS"));

    // The current row is 1234. Two inserts are refused and given up, then the change to 0300100 is
    // refused, and the last case renames the row to 1235. Giving up goes through the screen's own
    // control instead of straight to the dataset as in the CST test.
    GravaCodigos(f, f.DBEditNumero,
                 {{"número vazio", true, "", "É obrigatório o preenchimento do campo \"Número\""},
                  {"número repetido na inclusão", true, "0100100",
                   "O CEST número \"0100100\" já está cadastrado."},
                  {"número mudado para um existente", false, "0300100",
                   "O CEST número \"0300100\" já está cadastrado."},
                  {"número mudado para um livre", false, "1235", nullptr}},
                 [&f] { f.Controle()->Cancelar(); });
    // The order inside string_agg fixes the sequence of the list, and the comparison is between
    // texts, so "0300100" comes before "1235". It also proves that no refused row was stored.
    EXPECT_EQ(Valor(QStringLiteral("select string_agg(cestnum, ',' order by cestnum) from cest")),
              QStringLiteral("0100100,0300100,1235"));

    EsperaListagem(QStringLiteral("Listagem de CEST"),
                   {QStringLiteral("0100100 CIMENTO"), QStringLiteral("0300100 LAMPADAS"),
                    QStringLiteral("1235 PNEUMATICOS")});
    f.tbListagem->Click();
    EscolheNaBusca(QStringLiteral("cestnum"), Variant(QStringLiteral("0300100")), 3);
    f.tbBuscar->Click();
    EXPECT_EQ(f.DBEditDescricao->Text(), QStringLiteral("LAMPADAS"));
    Imagem(f, QStringLiteral("FormCEST.png"));
    Espera(QStringLiteral("tem certeza que deseja excluir a CEST\r\n\"LAMPADAS\"?"), mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Contagem(QStringLiteral("select count(*) from cest where cestnum = '0300100'")), 0);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// ---------------------------------------------------------------- tax regimes

// A new regime shows 0 until saved, then the next value of its series; kind, CCSA and credit
// are stored; the CCSA description follows the row; an unknown CCSA is refused when Gravar is
// pressed with the focus in its input ("inexistente!"), else by the key.
TEST_F(RegistrosFiscaisTest, RegimeNovoTipoECCSA)
{
    // The action is checked before the next line calls it, so a missing menu item ends the test
    // with a clear failure.
    ASSERT_TRUE(AcaoItemMenuClassico(QStringLiteral("caregtrib")));
    AcaoItemMenuClassico(QStringLiteral("caregtrib"))();
    ASSERT_FALSE(FormRegTrib.isNull());
    TFormRegTrib &f = *FormRegTrib;
    // Qt gives a widget the keyboard focus only in an active window, and the test reads
    // focusWidget() right after Novo.
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    TQuery *q = f.QueryRegTrib;

    f.tbNovo->Click();
    EXPECT_EQ(q->FieldByName(QStringLiteral("regtribcod")).AsInteger(), 0);
    EXPECT_EQ(QApplication::focusWidget(), f.DBEditDescricao);
    EXPECT_TRUE(f.bbCCSA->Enabled());
    Digita(f.DBEditDescricao, QStringLiteral("lucro presumido"));
    // The second option of the group is the one stored as "LP" in the check after the save; a
    // change in the order of the buttons would break this line.
    f.DBRadioGroupTipo->findChildren<QRadioButton *>().at(1)->click();
    f.DBCheckBoxCredito->click();
    // SetUp creates only the codes 01 and 10, so 99 is unknown. The focus is still in this input
    // when Gravar is pressed, so the refusal is the input's own and the row stays in insert.
    Digita(f.DBEditCCSACod, QStringLiteral("99"));
    Espera(QStringLiteral("Código \"CCSA\" inexistente!"));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsInsert);

    Digita(f.DBEditCCSACod, QStringLiteral("10"));
    // A series never used has is_called false and its next number is last_value itself; afterwards
    // it is last_value plus 1. So 1 with false gives 1, and 7 with true gives 8. It is read after
    // the refused save and just before the good one, so a number drawn in between cannot spoil the
    // comparison.
    const int proximo = Contagem(QStringLiteral(
        "select last_value + (case when is_called then 1 else 0 end) from regtrib_regtribcod_seq"));
    f.tbGravar->Click();
    ASSERT_EQ(q->State(), dsBrowse);
    const int codigo = q->FieldByName(QStringLiteral("regtribcod")).AsInteger();
    EXPECT_EQ(codigo, proximo);
    EXPECT_TRUE(f.PanelCodigo->Caption().endsWith(QString::number(codigo)));
    EXPECT_EQ(f.EditCCSADes->Text(), QStringLiteral("COMERCIO"));
    // The CCSA lookup button follows the edit state: enabled after Novo, disabled once the row is
    // saved.
    EXPECT_FALSE(f.bbCCSA->Enabled());
    EXPECT_EQ(Valor(QStringLiteral("select regtribdes || ':' || regtribtipo || ':' || "
                                   "regtribccsacod || ':' || regtribaprovcredicms from regtrib "
                                   "where regtribcod = :0"),
                    Variant(codigo)),
              QStringLiteral("LUCRO PRESUMIDO:LP:10:S"));

    // An unknown code typed, the focus elsewhere: the key refuses it.
    f.tbAlterar->Click();
    // The focus leaves the CCSA input and the value is set on the field instead of typed, so the
    // input's own check does not step in and the unknown code travels with the row to the
    // database.
    f.DBEditDescricao->SetFocus();
    f.DBEditCCSACod->Field()->SetAsString(QStringLiteral("77"));
    Espera(QStringLiteral("Código informado não cadastrado em CCSA."));
    f.tbGravar->Click();
    EXPECT_EQ(q->State(), dsEdit);
    q->Cancel();
    EXPECT_EQ(Valor(QStringLiteral("select regtribccsacod from regtrib where regtribcod = :0"),
                    Variant(codigo)),
              QStringLiteral("10"));
    Imagem(f, QStringLiteral("FormRegTrib.png"));

    EscolheNaBusca(QStringLiteral("regtribcod"), Variant(codigo), 1);
    f.tbBuscar->Click();
    EXPECT_EQ(f.DBEditDescricao->Text(), QStringLiteral("LUCRO PRESUMIDO"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A regime a company has: the register's own warning; one a rule or a PIS/COFINS code names:
// the key's refusal; a free one goes after the question, which names it by its code.
TEST_F(RegistrosFiscaisTest, RegimeExclusoes)
{
    ExecutaSQL(
        QStringLiteral("insert into regtrib (regtribcod, regtribdes) values (91, 'EMPRESA'), "
                       "(92, 'REGRA NCM'), (93, 'PIS COFINS'), (94, 'LIVRE')"));
    // Each regime from 91 to 93 gets exactly one user, so each case below meets a single obstacle;
    // 94 gets none.
    ExecutaSQL(QStringLiteral("update emp set empregtribcod = 91 where empparcod = 99632"));
    ExecutaSQL(QStringLiteral("insert into trib (tribregtribcod, tribuforig, tribufdest, tribncm, "
                              "tribgtcod) values (92, 'SP', 'SP', '01012100', 99631)"));
    ExecutaSQL(QStringLiteral("insert into cstpiscofins (cstpiscofinscod, cstpiscofins_regtribcod) "
                              "values ('01', 93)"));
    TFormRegTrib &f = AbreTela(QStringLiteral("formregtrib"), FormRegTrib);
    struct Caso
    {
        int regime;
        const char *mensagem;
        TModalResult resposta;
        bool excluido;
    };
    // 91 is stopped by a warning before any question. 92 and 93 are asked about and answered yes,
    // but the key still refuses them, so their rows must remain. Only 94 disappears. The questions
    // quote the code, such as "92", and not the description.
    const Caso casos[] = {
        {91,
         "Não é possivel excluir esse Regime de tributação pois já está sendo utilizado no "
         "Cadastro de Empresa",
         mrOk, false},
        {92, "tem certeza que deseja excluir Regime de Tributação\r\n\"92\"?", mrYes, false},
        {93, "tem certeza que deseja excluir Regime de Tributação\r\n\"93\"?", mrYes, false},
        {94, "tem certeza que deseja excluir Regime de Tributação\r\n\"94\"?", mrYes, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.regime);
        Busca(f, Variant(c.regime));
        Espera(QString::fromUtf8(c.mensagem), c.resposta);
        // Queued after the question, because the refusal appears only once the user has said yes
        // and the delete has reached the database.
        if (c.regime == 92)
            Espera(QStringLiteral(
                "Exclusão Rejeitada. Registro está sendo utilizado em Tributação por NCM!"));
        if (c.regime == 93)
            Espera(QStringLiteral(
                "Exclusão Rejeitada. Registro está sendo utilizado em CST de PIS/COFINS!"));
        f.tbExcluir->Click();
        EXPECT_EQ(Contagem(QStringLiteral("select count(*) from regtrib where regtribcod = :0"),
                           Variant(c.regime)),
                  c.excluido ? 0 : 1);
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// ---------------------------------------------------------------- tax benefits

// The two registers side by side: the new row's code from the table's series read back, the
// required description of benef, the fields of each, search and listing.
TEST_F(RegistrosFiscaisTest, BeneficiosNovaLinhaBuscaEListagem)
{
    TFormBenef &b = AbreTela(QStringLiteral("formbenef"), FormBenef);
    // The trailing " -" tells this screen from the product's register, whose caption begins with
    // the same words and goes on with "do Produto".
    EXPECT_TRUE(b.Caption().startsWith(QStringLiteral("Manutenção de Benefícios Tributários -")));
    b.tbNovo->Click();
    EXPECT_EQ(b.QBenef->FieldByName(QStringLiteral("benefcod")).AsInteger(), 0);
    EXPECT_EQ(QApplication::focusWidget(), b.DBEditDescricao);
    Espera(QStringLiteral("É obrigatório o preenchimento do campo \"Descrição\""));
    b.tbGravar->Click();
    EXPECT_EQ(b.QBenef->State(), dsInsert);
    Digita(b.DBEditDescricao, QStringLiteral("atacadista"));
    // Typed with the decimal comma; the database check below reads it as 2.5 and the listing shows
    // it as 2,5 again.
    Digita(b.DBEditRedAliqEntrada, QStringLiteral("2,5"));
    Digita(b.DBEditRedAliqSaida, QStringLiteral("3"));
    b.tbGravar->Click();
    ASSERT_EQ(b.QBenef->State(), dsBrowse);
    const int benef = b.QBenef->FieldByName(QStringLiteral("benefcod")).AsInteger();
    EXPECT_GT(benef, 0);
    EXPECT_TRUE(b.PanelCodigo->Caption().endsWith(QString::number(benef)));
    EXPECT_EQ(Valor(QStringLiteral("select benefdes || ':' || benefredaliqentrada || ':' || "
                                   "benefredaliqsaida from benef where benefcod = :0"),
                    Variant(benef)),
              QStringLiteral("ATACADISTA:2.5:3"));
    EsperaListagem(QStringLiteral("Listagem de Benefícios Tributários"),
                   {QString::number(benef) + QStringLiteral(" ATACADISTA 2,5 3")});
    b.tbListagem->Click();
    Imagem(b, QStringLiteral("FormBenef.png"));
    // Frees this screen before the second register opens. From here on `b` refers to a deleted
    // form and must not be used.
    delete FormBenef.data();

    TFormBenf &f = AbreTela(QStringLiteral("formbenf"), FormBenf);
    EXPECT_TRUE(
        f.Caption().startsWith(QStringLiteral("Manutenção de Benefícios Tributários do Produto")));
    f.tbNovo->Click();
    EXPECT_EQ(QApplication::focusWidget(), f.DBEditDescricao);
    Digita(f.DBEditDescricao, QStringLiteral("cesta basica"));
    Digita(f.DBEditCBenef, QStringLiteral("sp000207"));
    // Dates are typed as eight digits, day, month and year without separators: 31122025 in the end
    // date is stored as 2025-12-31.
    Digita(f.DBEditDtIni, QStringLiteral("01012025"));
    Digita(f.DBEditDtFim, QStringLiteral("31122025"));
    DigitaMemo(f.DBMemoObs, QStringLiteral("CONVENIO"));
    const int proximo = Contagem(QStringLiteral(
        "select last_value + (case when is_called then 1 else 0 end) from beneficios_ben_id_seq"));
    f.tbGravar->Click();
    ASSERT_EQ(f.QBenf->State(), dsBrowse);
    const int ben = f.QBenf->FieldByName(QStringLiteral("ben_id")).AsInteger();
    EXPECT_EQ(ben, proximo);
    EXPECT_TRUE(f.PanelCodigo->Caption().endsWith(QString::number(ben)));
    // concat_ws leaves out null values together with their separator, so a field that was not
    // saved would shorten the text and fail the comparison.
    EXPECT_EQ(Valor(QStringLiteral("select concat_ws(':', ben_des, ben_cbenef, ben_dtini, "
                                   "ben_dtfim, ben_obs) from beneficios where ben_id = :0"),
                    Variant(ben)),
              QStringLiteral("CESTA BASICA:SP000207:2025-01-01:2025-12-31:CONVENIO"));
    // A row saved by another way (no code drawn by the screen) still gets the next number.
    ExecutaSQL(QStringLiteral("insert into beneficios (ben_des) values ('OUTRA')"));
    // The second row must be ben + 1, which holds only while nothing else draws from the series
    // between the save and the insert above.
    EsperaListagem(QStringLiteral("Listagem de Aplicações"),
                   {QString::number(ben) + QStringLiteral(" CESTA BASICA"),
                    QString::number(ben + 1) + QStringLiteral(" OUTRA")});
    f.tbListagem->Click();
    EscolheNaBusca(QStringLiteral("Ben_id"), Variant(ben + 1), 2);
    f.tbBuscar->Click();
    EXPECT_EQ(f.DBEditDescricao->Text(), QStringLiteral("OUTRA"));
    Imagem(f, QStringLiteral("FormBenf.png"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Each register's two checks with their texts, then the keys for what the checks do not look at;
// a benefit nobody names goes after the question.
TEST_F(RegistrosFiscaisTest, BeneficiosExclusoes)
{
    ExecutaSQL(QStringLiteral("insert into regtrib (regtribcod, regtribdes) values (91, 'R')"));
    ExecutaSQL(QStringLiteral("insert into benef (benefcod, benefdes) values (1, 'CLIENTE'), "
                              "(2, 'REGRA'), (3, 'EMPRESA'), (4, 'LIVRE')"));
    ExecutaSQL(QStringLiteral("insert into beneficios (ben_id, ben_des) values (1, 'CLIENTE'), "
                              "(2, 'PRODUTO'), (3, 'GRUPO'), (4, 'LIVRE')"));
    // One client serves both registers: clibenefcod names row 1 of benef and clibeneficio names
    // row 1 of beneficios.
    ExecutaSQL(QStringLiteral("update cli set clibenefcod = 1, clibeneficio = 1 where cliparcod "
                              "= 99631"));
    // The values go by column position, so a change in the table's column order breaks this line.
    // The 2 is the benefit that the second case of benef expects to find in use.
    ExecutaSQL(QStringLiteral("insert into tribbenef values (91, 'SP', 'RJ', 99631, 2, 99631)"));
    ExecutaSQL(QStringLiteral("update emp set empbenefcod = 3 where empparcod = 99632"));
    ExecutaSQL(QStringLiteral("insert into ben_trib (ben_trib_pro_id, ben_trib_ben_id) values "
                              "(99631, 2)"));
    ExecutaSQL(QStringLiteral("update gt set gt_ben_id = 3 where gtcod = 99631"));

    struct Caso
    {
        int codigo;
        const char *mensagem;
        // nullptr when nothing follows the first message, either because the register's own check
        // already stopped the delete or because the delete succeeds.
        const char *recusa; // after "Sim": the key's refusal
        bool excluido;
    };
    // Codes 1 and 2 are stopped by the register's checks with no question asked. Code 3 is used by
    // a company, which those checks do not cover, so the question comes first and then the key
    // refuses. Code 4 is free and goes.
    const Caso benef[] = {
        {1, "Exclusão Rejeitada. Benefício Tributário está sendo utilizado em Cliente.", nullptr,
         false},
        {2, "Exclusão Rejeitada. Benefício Tributário está sendo utilizado em Produto.", nullptr,
         false},
        {3, "tem certeza que deseja excluir o Benefício Tributário\r\n\"EMPRESA\"?",
         "Exclusão Rejeitada. Registro está sendo utilizado em Empresas!", false},
        {4, "tem certeza que deseja excluir o Benefício Tributário\r\n\"LIVRE\"?", nullptr, true},
    };
    const Caso beneficios[] = {
        {1, "Exclusão Rejeitada. Benefício Fiscal está sendo utilizado em Cliente.", nullptr,
         false},
        {2, "Exclusão Rejeitada. Benefício Fiscal está sendo utilizado em Produto.", nullptr,
         false},
        {3, "tem certeza que deseja excluir a Aplicação\r\n\"GRUPO\"?",
         "Exclusão Rejeitada. Registro está sendo utilizado em Grupos de Tributações!", false},
        {4, "tem certeza que deseja excluir a Aplicação\r\n\"LIVRE\"?", nullptr, true},
    };
    // Takes the base form class so that one routine drives both registers. It walks exactly four
    // cases, so each array passed in must hold at least four and a fifth would be ignored.
    auto exclui = [this](TFormTabelaSimples &f, const Caso *casos, const QString &tabela,
                         const QString &chave) {
        for (int i = 0; i < 4; ++i) {
            const Caso &c = casos[i];
            SCOPED_TRACE(tabela.toStdString() + " " + std::to_string(c.codigo));
            Busca(f, Variant(c.codigo));
            // The answer is chosen from the text itself: a message starting with "tem" is a
            // question and gets yes, anything else is a notice and gets OK. A new case with a
            // differently worded question would be answered wrongly.
            const bool pergunta = QString::fromUtf8(c.mensagem).startsWith(QLatin1String("tem"));
            Espera(QString::fromUtf8(c.mensagem), pergunta ? mrYes : mrOk);
            if (c.recusa)
                Espera(QString::fromUtf8(c.recusa));
            f.tbExcluir->Click();
            // Table and key column are joined into the statement because they cannot be bound as
            // parameters; the code is bound as :0.
            EXPECT_EQ(Contagem(QStringLiteral("select count(*) from ") + tabela +
                                   QStringLiteral(" where ") + chave + QStringLiteral(" = :0"),
                               Variant(c.codigo)),
                      c.excluido ? 0 : 1);
        }
    };
    exclui(AbreTela(QStringLiteral("formbenef"), FormBenef), benef, QStringLiteral("benef"),
           QStringLiteral("benefcod"));
    // The first screen is removed before the second register is opened; the array of cases changes
    // with it.
    delete FormBenef.data();
    // Only the presence of the menu item is checked here; the screen itself is opened by its key
    // on the next line.
    ASSERT_TRUE(AcaoItemMenuClassico(QStringLiteral("cadbenf")));
    exclui(AbreTela(QStringLiteral("formbenf"), FormBenf), beneficios, QStringLiteral("beneficios"),
           QStringLiteral("ben_id"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace

namespace {

// Every register: Esc while a new row is typed asks before giving it up; closing with a row
// typed asks whether to save it, and "Sim" saves it before the screen goes.
TEST_F(RegistrosFiscaisTest, EscEFechamentoComLinhaDigitada)
{
    struct Caso
    {
        const char *chave;
        // The object name of the input, looked up with findChild because the loop handles five
        // form classes through a plain TForm.
        const char *edit;
        const char *texto;
        const char *confere;
    };
    // In each register the one input typed here is enough for the row to be saved. A register that
    // gains another required field needs more typing in this test, or the save on closing will be
    // refused.
    const Caso casos[] = {
        {"formcadcst", "DBEditCstCod", "51", "select count(*) from cst where cstcod = '51'"},
        {"formcest", "DBEditNumero", "1700100",
         "select count(*) from cest where cestnum = '1700100'"},
        {"formregtrib", "DBEditDescricao", "LUCRO REAL",
         "select count(*) from regtrib where regtribdes = 'LUCRO REAL'"},
        {"formbenef", "DBEditDescricao", "ISENCAO",
         "select count(*) from benef where benefdes = 'ISENCAO'"},
        {"formbenf", "DBEditDescricao", "REDUCAO",
         "select count(*) from beneficios where ben_des = 'REDUCAO'"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.chave);
        ASSERT_TRUE(AbrirTelaPorMenuForm(QString::fromLatin1(c.chave)));
        // A guarded pointer, so it turns null when the form is destroyed, which the end of the
        // loop checks. The search keeps the last open form of the list, and each round closes its
        // screen, so that is the one just opened.
        QPointer<TForm> tela;
        for (const TipoForm &t : ListaFormsAbertos)
            if (t.aberto && t.form)
                tela = t.form;
        ASSERT_FALSE(tela.isNull());
        QApplication::setActiveWindow(tela);
        ASSERT_TRUE(QTest::qWaitForWindowActive(tela));
        auto *novo = tela->findChild<TToolButton *>(QStringLiteral("tbNovo"));
        auto *edit = tela->findChild<TDBEdit *>(QString::fromLatin1(c.edit));
        ASSERT_TRUE(novo && edit);
        TDataSet *dados = edit->DataSource()->DataSet();

        novo->Click();
        Digita(edit, QString::fromLatin1(c.texto));
        // Answering yes must drop the new row and leave the dataset in browse, ready for the
        // second Novo.
        Espera(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
        QTest::keyClick(edit, Qt::Key_Escape);
        EXPECT_EQ(dados->State(), dsBrowse);

        // The same text is typed again on purpose: if the row given up with Esc had been stored,
        // the count at the end would not be exactly 1.
        novo->Click();
        Digita(edit, QString::fromLatin1(c.texto));
        Espera(QStringLiteral("Deseja salvar alterações antes de sair?"), mrYes);
        tela->findChild<TToolButton *>(QStringLiteral("tbSair"))->Click();
        // Qt postpones a deletion requested with deleteLater until the event loop handles it.
        // Sending those events now destroys the closed form at once, so the null check below does
        // not depend on timing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(tela.isNull());
        // Read after the form is gone, so it proves that the yes answer saved the row before the
        // screen closed.
        EXPECT_EQ(Contagem(QString::fromLatin1(c.confere)), 1);
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
