// The finance register screens (write-off, cash-movement, bonus and cheque-return types) opened
// as the menu opens them and driven through their toolbar and edits.
#include "registrations/tests/TabelaSimplesTestSupport.h"

#include "core/listings/FormL2.h"
#include "finance/receivables/DivisaoParcelas.h"
#include "finance/receivables/FormCx.h"
#include "finance/receivables/FormDivParc.h"
#include "finance/receivables/FormGrupo_Conta.h"
#include "finance/receivables/FormTB.h"
#include "finance/receivables/FormTBon.h"
#include "finance/receivables/FormTC.h"
#include "finance/receivables/FormTCxMV.h"
#include "finance/receivables/FormTDvCh.h"
#include "finance/receivables/RegistroTelasReceber.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/DMFin.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>

#include <memory>

namespace {

// The cases here rely on this fixture for two things: the receivables screens are registered, so
// they open by key, and the type tables start empty. Fixed codes such as 61 or 71 can therefore be
// inserted without clashing with rows left by an earlier case.
class TelasRegistrosFinanceirosTest : public TabelaSimplesTest
{
protected:
    void SetUp() override
    {
        TabelaSimplesTest::SetUp();
        // AbrirTelaPorMenuForm finds a screen by a text key such as "formtb", so the registration
        // has to come before a case opens its first screen.
        RegistrarTelasReceber();
        // Order matters: a pctbon row names both a purchase order and a bonus type, so it goes
        // before pc and tbon. Account 8801 is added with "on conflict do nothing" because this
        // runs again before each case and the account is not deleted here.
        for (const char *sql : {
                 "delete from pctbon",
                 "delete from pc",

                 "delete from tbon",
                 "delete from tcxmv",
                 "delete from tb",
                 "delete from tdvch",
                 "insert into conta (conta_id, conta_descricao, conta_tipo) values (8801, "
                 "'BONIFICACOES', 'D') on conflict do nothing",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // Saves a picture of the screen beside the test executable, overwriting the one from the last
    // run. Qt picks the image format from the extension in the name. No expectation reads the
    // file; it is there to be looked at.
    static void Imagem(QWidget &tela, const QString &nome)
    {
        tela.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(nome));
    }
};

} // namespace

// Each screen opens by its key (the cheque-return types through their classic item), starts
// empty, and saves a new row under its sequence's next key.
TEST_F(TelasRegistrosFinanceirosTest, NovaLinhaComChaveDaSequencia)
{
    // One row per screen. The screen and its description edit are given as functions, not
    // pointers, because the globals they read are filled when the screen opens, which is after
    // this table is built.
    struct Caso
    {
        const char *chave;
        const char *tabela;
        const char *campoChave;
        const char *sequencia;
        const char *titulo;
        std::function<TFormTabelaSimples *()> tela;
        std::function<TDBEdit *()> descricao;
        const char *png;
    };
    // Keys, tables and columns are plain ASCII and are read as Latin-1 below; the titles have
    // accents and must go through fromUtf8, or the comparison with the caption would fail.
    const QList<Caso> casos{
        {"formtb", "tb", "tbcod", "seq_tb", "Manutenção de Tipos de Baixa",
         [] { return FormTB.data(); }, [] { return FormTB->DBEditDescricao; }, "FormTB.png"},
        {"formtcxmv", "tcxmv", "tcxmvcod", "seq_tcxmv",
         "Manutenção de Tipos de Movimentação do Caixa", [] { return FormTCxMV.data(); },
         [] { return FormTCxMV->DBEditDescricao; }, "FormTCxMV.png"},
        {"formtbon", "tbon", "tboncod", "seq_tbon", "Manutenção de Tipos de Bônus",
         [] { return FormTBon.data(); }, [] { return FormTBon->DBEditDescricao; }, "FormTBon.png"},
        {"formtdvch", "tdvch", "tdvchcod", "seq_tdvch",
         "Manutenção de Tipos de Devolução de Cheques", [] { return FormTDvCh.data(); },
         [] { return FormTDvCh->DBEditDescricao; }, "FormTDvCh.png"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.chave);
        ASSERT_TRUE(AbrirTelaPorMenuForm(QString::fromLatin1(c.chave)));
        TFormTabelaSimples *f = c.tela();
        ASSERT_NE(f, nullptr);
        // Qt gives keyboard focus to widgets of the active window, and the typing below depends on
        // focus. Waiting for activation keeps the keystrokes from being sent too early.
        QApplication::setActiveWindow(f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        EXPECT_TRUE(f->Caption().startsWith(QString::fromUtf8(c.titulo)));
        EXPECT_TRUE(f->Dados()->IsEmpty());
        // Works out the sequence's next key without using it up. A fresh PostgreSQL sequence has
        // last_value 1 and is_called false, so the next key is 1; once 1 has been handed out
        // is_called is true, and the next is 1 + 1 = 2.
        const int proxima =
            Valor(QStringLiteral("select case when is_called then last_value + 1 else "
                                 "last_value end from ") +
                  QString::fromLatin1(c.sequencia))
                .toInt();
        f->tbNovo->Click();
        Digita(c.descricao(), QStringLiteral("novo tipo"));
        // The cash-movement type has a short code besides the description. "xy" is typed so that
        // it differs from "EL", the code whose rows the screen refuses to alter.
        if (QByteArray(c.chave) == "formtcxmv")
            Digita(FormTCxMV->DBEditSigla, QStringLiteral("xy"));
        f->tbGravar->Click();
        EXPECT_EQ(f->Dados()->State(), dsBrowse);
        const int codigo = f->Dados()->FieldByName(QString::fromLatin1(c.campoChave)).AsInteger();
        // Greater or equal, not equal: a sequence may skip numbers, for instance when a key was
        // taken for a row that was never stored, so an exact match would tie the case to more than
        // the rule it checks.
        EXPECT_GE(codigo, proxima);
        // Table and column names cannot be bound as parameters, so they are put in by arg(), while
        // the key goes in as :0. Asking the database shows that the row was really written and is
        // not just held in the screen's dataset.
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from %1 where %2 = :0")
                            .arg(QString::fromLatin1(c.tabela), QString::fromLatin1(c.campoChave)),
                        Variant(codigo)),
                  QStringLiteral("1"));
        Imagem(*f, QString::fromLatin1(c.png));
        // The screen is destroyed before the next pass opens another one. The picture has to be
        // taken first, since f is not usable after this.
        delete f;
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The reversal type "EL" cannot be altered, not even its description; another type can; no
// type is deleted here.
TEST_F(TelasRegistrosFinanceirosTest, TipoDeMovimentoEstornoNaoAltera)
{
    ExecutaSQL(QStringLiteral("insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (61, "
                              "'ESTORNO', 'EL'), (62, 'SUPRIMENTO', 'SU')"));
    TFormTCxMV &f = AbreTela(QStringLiteral("formtcxmv"), FormTCxMV);
    Busca(f, Variant(61));
    // The answer is prepared before the click, because the message appears while Click() is still
    // running and the case gets no chance to react until it returns. The same order holds wherever
    // an answer is prepared in these cases.
    Responde(QStringLiteral("Este tipo de movimento não pode ser alterado."), mrOk);
    f.tbAlterar->Click();
    EXPECT_EQ(f.Dados()->State(), dsBrowse);
    // No answer is prepared for this click: deleting a movement type is expected to do nothing,
    // neither asking nor removing, so the row must still be counted afterwards.
    f.tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from tcxmv where tcxmvcod = 61")),
              QStringLiteral("1"));

    Busca(f, Variant(62));
    f.tbAlterar->Click();
    EXPECT_EQ(f.Dados()->State(), dsEdit);
    // Typed in small letters and expected in capitals: "suprimento de caixa" is stored as
    // "SUPRIMENTO DE CAIXA". The conversion is part of what is checked, so the two texts differ on
    // purpose.
    Digita(f.DBEditDescricao, QStringLiteral("suprimento de caixa"));
    f.tbGravar->Click();
    EXPECT_EQ(Valor(QStringLiteral("select tcxmvdes from tcxmv where tcxmvcod = 62")),
              QStringLiteral("SUPRIMENTO DE CAIXA"));
    // Answers still pending would mean that an expected message never appeared. Without this
    // check, a guard that stopped showing its message could go unnoticed as long as the row was
    // kept.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A bonus type a purchase order's bonus uses is kept with its message; an unused one is deleted
// after the confirmation. The account's description follows the row and a typed code; its list
// button only while editing.
TEST_F(TelasRegistrosFinanceirosTest, TipoDeBonusContaEExclusao)
{
    // Type 71 has the account and is used by the bonus row below; type 72 has neither. The pair
    // covers both sides of the deletion guard and both states of the account description.
    ExecutaSQL(QStringLiteral("insert into tbon (tboncod, tbondes, tbonpp, tbon_conta_id) values "
                              "(71, 'BONUS USADO', 'S', 8801), (72, 'BONUS LIVRE', 'N', null)"));
    ExecutaSQL(QStringLiteral("insert into pc (pccod) values (9101)"));
    ExecutaSQL(QStringLiteral("insert into pctbon (pctbonpccod, pctbontboncod) values (9101, 71)"));
    TFormTBon &f = AbreTela(QStringLiteral("formtbon"), FormTBon);
    Busca(f, Variant(71));
    EXPECT_EQ(f.EditContaDes->Text(), QStringLiteral("BONIFICACOES"));
    EXPECT_TRUE(f.DBCheckBoxPP->isChecked());
    EXPECT_FALSE(f.bbConta->isEnabled());
    Responde(QStringLiteral("Exclusão Rejeitada. Tipo de Bonificação está sendo utilizado em "
                            "Bônus!"),
             mrOk);
    f.tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from tbon where tboncod = 71")),
              QStringLiteral("1"));

    Busca(f, Variant(72));
    // Type 72 has no account, so the description shown for 71 must be cleared on the move. A
    // description left over from the previous row would be caught here.
    EXPECT_EQ(f.EditContaDes->Text(), QString());
    f.tbAlterar->Click();
    EXPECT_TRUE(f.bbConta->isEnabled());
    Digita(f.DBEditConta, QStringLiteral("8801"));
    // Moving the focus away from the account edit is what makes the screen look up the typed code.
    // The description is therefore read after this line, while the row is still being edited.
    f.DBEditDescricao->SetFocus();
    EXPECT_EQ(f.EditContaDes->Text(), QStringLiteral("BONIFICACOES"));
    f.tbGravar->Click();
    EXPECT_EQ(Valor(QStringLiteral("select tbon_conta_id from tbon where tboncod = 72")),
              QStringLiteral("8801"));
    // The question quotes the description of the row on screen, with a CR LF before it. The text
    // must match character for character, so a change to the message or to the inserted
    // description has to be made in both places.
    Responde(QStringLiteral("tem certeza que deseja excluir o Tipo de Bônus\r\n\"BONUS LIVRE\"?"),
             mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from tbon where tboncod = 72")),
              QStringLiteral("0"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Account groups: a new group takes its key from "seq_gc"; a group with accounts is kept with
// its warning; the second key opens the same screen.
TEST_F(TelasRegistrosFinanceirosTest, GrupoDeContas)
{
    ExecutaSQL(QStringLiteral("insert into grupo_conta (gc_id, gc_descricao) values (8901, "
                              "'DESPESAS')"));
    // Account 8801 comes from SetUp. Linking it to group 8901 is what makes the group count as
    // used when its deletion is tried further down.
    ExecutaSQL(QStringLiteral("update conta set conta_gc_id = 8901 where conta_id = 8801"));
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formgrupo_conta")));
    ASSERT_TRUE(FormGrupo_Conta);
    // The pointer is kept before the second key is used, so the comparison below shows that
    // "formgc" brought back the same object and did not create another screen.
    TFormGrupo_Conta *f = FormGrupo_Conta;
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("formgc")));
    EXPECT_EQ(FormGrupo_Conta.data(), f);
    QApplication::setActiveWindow(f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    EXPECT_TRUE(f->Caption().startsWith(QStringLiteral("Manutenção de Grupo de Contas")));

    const int proxima =
        Valor(QStringLiteral("select case when is_called then last_value + 1 else last_value end "
                             "from seq_gc"))
            .toInt();
    f->tbNovo->Click();
    Digita(f->DBEditDescricao, QStringLiteral("receitas"));
    Digita(f->DBEditCodigo, QStringLiteral("3.1"));
    f->tbGravar->Click();
    const int codigo = f->QueryCadastro->FieldByName(QStringLiteral("gc_id")).AsInteger();
    EXPECT_GE(codigo, proxima);
    // Description and code are joined into one value, so a single query checks both edits:
    // "receitas" and "3.1" must come back as "RECEITAS 3.1".
    EXPECT_EQ(Valor(QStringLiteral("select gc_descricao || ' ' || gc_codigo from grupo_conta "
                                   "where gc_id = :0"),
                    Variant(codigo)),
              QStringLiteral("RECEITAS 3.1"));
    // Brings group 8901 into the screen without the search window: the query takes the group's key
    // as its first parameter, and the new value takes effect when the query is opened again.
    f->QueryCadastro->Close();
    f->QueryCadastro->Params()[0].SetValue(Variant(8901));
    f->QueryCadastro->Open();
    // A handler is used here, not a plain answer, because the caption has to be checked as well as
    // the text. It compares just the end of the text, so whatever the window puts before the
    // message does not matter.
    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().endsWith(
            QStringLiteral("Exclusão rejeitada: este grupo possui contas vinculadas!")));
        EXPECT_EQ(mens.Caption(), QStringLiteral("Mensagem de Advertência"));
        return mrOk;
    });
    f->tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from grupo_conta where gc_id = 8901")),
              QStringLiteral("1"));
    Imagem(*f, QStringLiteral("FormGrupo_Conta.png"));
    delete f;
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

namespace {

// Both codes are also written as plain numbers in the SQL texts and expected strings below, so
// changing a constant here means changing those too.
constexpr int EmpresaCobranca = 6101;
constexpr int OutraEmpresa = 6102;

// Collection types and cash registers: two companies (the session in the first), two bank-slip
// settings, two banks; no row of an earlier case left.
class TelasTipoCobrancaCaixaTest : public TelasRegistrosFinanceirosTest
{
protected:
    void SetUp() override
    {
        // What refers to the rows the base clears goes first.
        ExecutaSQL(QStringLiteral("delete from pcib"));
        // A movement names a cash register and a movement type. BuscaEExclusaoDoCaixa leaves one
        // behind, so it must go before the base clears tcxmv and before the list below clears cx.
        ExecutaSQL(QStringLiteral("delete from cxmv where cxmvempparcod in (6101, 6102)"));
        TelasRegistrosFinanceirosTest::SetUp();
        // Parents are inserted before what names them: par before emp, ban before boleto.
        // Deletions run the other way: tbe and cprpg before tc, cprpg before cpr, cxf before cx.
        // Types and registers are found by the prefixes "T " and "C ", so a new case must give its
        // rows descriptions that start this way, or they will stay for the next one.
        for (const char *sql : {
                 "insert into par (parcod, pardes) values (6101, 'EMPRESA COBRANCA'), (6102, "
                 "'OUTRA EMPRESA') on conflict do nothing",
                 "insert into emp (empparcod) values (6101), (6102) on conflict do nothing",
                 "insert into ban (bancod, bandes) values (1, 'BANCO UM'), (2, 'BANCO DOIS') on "
                 "conflict do nothing",
                 "insert into boleto (bolcod, boldes, bolcodban) values (501, 'BOLETO BANCO A', "
                 "1), (502, 'BOLETO BANCO B', 2) on conflict do nothing",
                 "delete from tbe",
                 "delete from doc where docempparcod = 6101",
                 "delete from cprpg where cprpgcprempparcod = 6101",
                 "delete from cpr where cprempparcod = 6101",
                 "delete from tc where tcdes like 'T %'",
                 "delete from cxf where cxfcxcod in (select cxcod from cx where cxdes like 'C %')",
                 "delete from cx where cxdes like 'C %'",
             })
            ExecutaSQL(QString::fromLatin1(sql));
        // Comes after the inserts, so the company exists before the session points to it. The
        // screens then read and write the bank-slip links of company 6101.
        DefineEmpresaSessao(EmpresaCobranca);
    }

    // A plain edit typed into as a user does (an empty text deletes what it holds).
    static void DigitaTexto(QLineEdit *edit, const QString &texto)
    {
        edit->setFocus();
        edit->selectAll();
        // The text is selected first so that typing replaces it. An empty text has no character to
        // do the replacing, so the Delete key removes the selection.
        if (texto.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            TypeText(edit, texto);
    }

    // Type 81 linked to setting 501 here and to 502 in the other company.
    static void TipoComBoleto()
    {
        ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tctdoc) values (81, 'T BOLETO', "
                                  "'BO'), (82, 'T LIVRE', 'DH')"));
        // The values go by position: company, type, setting. Type 82 gets no link, which makes it
        // the one for the cases that add a first link.
        ExecutaSQL(QStringLiteral("insert into tbe values (6101, 81, 501), (6102, 81, 502)"));
    }

    // Puts the whole link table into one string so that a single comparison also catches extra or
    // missing rows. After TipoComBoleto it gives "6101:81:501,6102:81:502". With no rows
    // string_agg yields null, which the cases compare as an empty text. The order by keeps the
    // result stable.
    static QString Ligacoes()
    {
        return Valor(QStringLiteral("select string_agg(tbeempparcod || ':' || tbetccod || ':' || "
                                    "tbebolcod, ',' order by tbeempparcod, tbetccod) from tbe"));
    }
};

} // namespace

// "Boleto" shows the current company's link; clearing it removes that link only; a code typed
// on a type without one inserts it, another code updates it; a new type gets its link under the
// key its sequence gave.
TEST_F(TelasTipoCobrancaCaixaTest, BoletoDoTipoDeCobranca)
{
    TipoComBoleto();
    TFormTC &f = AbreTela(QStringLiteral("formtc"), FormTC);
    EXPECT_EQ(f.tbListagem, nullptr);
    EXPECT_TRUE(f.PanelTitulo->Caption().contains(QStringLiteral("TIPO DE COBRANÇA")));
    Busca(f, Variant(81));
    EXPECT_EQ(f.EditBolCod->Text(), QStringLiteral("501"));
    EXPECT_EQ(f.EditBolDes->Text(), QStringLiteral("BOLETO BANCO A"));
    // The setting's edit and its button follow the state of the row: closed while browsing, open
    // after tbAlterar. Typing before tbAlterar would therefore have no effect.
    EXPECT_TRUE(f.EditBolCod->isReadOnly());
    EXPECT_FALSE(f.bbBoleto->isEnabled());

    f.tbAlterar->Click();
    EXPECT_TRUE(f.bbBoleto->isEnabled());
    DigitaTexto(f.EditBolCod, QString());
    f.tbGravar->Click();
    EXPECT_EQ(f.Dados()->State(), dsBrowse);
    // The link of 6102 must survive. A deletion by type alone, without the company, would leave
    // this string empty.
    EXPECT_EQ(Ligacoes(), QStringLiteral("6102:81:502"));
    EXPECT_EQ(f.EditBolDes->Text(), QString());

    Busca(f, Variant(82));
    EXPECT_EQ(f.EditBolCod->Text(), QString());
    f.tbAlterar->Click();
    DigitaTexto(f.EditBolCod, QStringLiteral("501"));
    // Leaving the edit triggers the lookup, so the description of 501 is expected before anything
    // has been saved.
    f.DBEditDescricao->SetFocus();
    EXPECT_EQ(f.EditBolDes->Text(), QStringLiteral("BOLETO BANCO A"));
    f.tbGravar->Click();
    f.tbAlterar->Click();
    // Second save of the same type: a link now exists, so the code has to replace it. The string
    // below would show two rows for 6101 if a second link were inserted. The focus is not moved
    // this time, and the description must still be right after the save.
    DigitaTexto(f.EditBolCod, QStringLiteral("502"));
    f.tbGravar->Click();
    EXPECT_EQ(Ligacoes(), QStringLiteral("6101:82:502,6102:81:502"));
    EXPECT_EQ(f.EditBolDes->Text(), QStringLiteral("BOLETO BANCO B"));

    const int proxima = Valor(QStringLiteral("select case when is_called then last_value + 1 "
                                             "else last_value end from seq_tc"))
                            .toInt();
    f.tbNovo->Click();
    EXPECT_EQ(f.QueryTC->FieldByName(QStringLiteral("tccom")).AsString(), QStringLiteral("N"));
    Digita(f.DBEditDescricao, QStringLiteral("t novo boleto"));
    Digita(f.DBEditSigla, QStringLiteral("bo"));
    // Buttons counts from 0, so this is the third item, and it is stored as "BOLETO", as the query
    // below shows.
    f.DBRadioGroupTipo->Buttons(2)->click();
    DigitaTexto(f.EditBolCod, QStringLiteral("501"));
    f.tbGravar->Click();
    ASSERT_EQ(f.Dados()->State(), dsBrowse);
    // The key is read after the save, since the link must be stored under this same number and the
    // two are compared in the next queries.
    const int novo = f.QueryTC->FieldByName(QStringLiteral("tccod")).AsInteger();
    EXPECT_GE(novo, proxima);
    // Joins the row into one text: description, code "BO", type "BOLETO", then "N" and "N" for the
    // two document flags and "-" for no value in tc_boleto_id. The coalesce is needed because in
    // SQL a null in a || chain makes the whole result null. The "-" also shows that the setting
    // goes to tbe and not to this column.
    EXPECT_EQ(Valor(QStringLiteral("select tcdes || ' ' || tctdoc || ' ' || tctipo || ' ' || "
                                   "tcbaidoc || tccancdoc || coalesce(tc_boleto_id::text, '-') "
                                   "from tc where tccod = :0"),
                    Variant(novo)),
              QStringLiteral("T NOVO BOLETO BO BOLETO NN-"));
    EXPECT_EQ(Valor(QStringLiteral("select tbebolcod from tbe where tbetccod = :0 and "
                                   "tbeempparcod = 6101"),
                    Variant(novo)),
              QStringLiteral("501"));
    Imagem(f, QStringLiteral("FormTC.png"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The link and the row are written together: a row another workstation changed meanwhile is
// refused and its link stays; a setting that does not exist refuses the row too.
TEST_F(TelasTipoCobrancaCaixaTest, BoletoGravadoComOTipo)
{
    TipoComBoleto();
    TFormTC &f = AbreTela(QStringLiteral("formtc"), FormTC);
    Busca(f, Variant(81));
    f.tbAlterar->Click();
    Digita(f.DBEditDescricao, QStringLiteral("t boleto alterado"));
    DigitaTexto(f.EditBolCod, QStringLiteral("502"));
    // Plays the other workstation. It has to fall between tbAlterar, when the screen has already
    // read the old description, and tbGravar, which must notice that the stored row is no longer
    // the one it read.
    ExecutaSQL(QStringLiteral("update tc set tcdes = 'T BOLETO OUTRA ESTACAO' where tccod = 81"));
    dialogs.AnswerForm("TFormMens", mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(f.Dados()->State(), dsEdit);
    // Setting 502 was typed for 6101, yet 501 must still be there: when the row is refused, the
    // change to its link must not remain on its own.
    EXPECT_EQ(Ligacoes(), QStringLiteral("6101:81:501,6102:81:502"));
    // The refused row is still in edit, so the changes are dropped before the case moves on to
    // another type.
    f.Dados()->Cancel();

    // A setting removed after it was chosen.
    ExecutaSQL(QStringLiteral("insert into boleto (bolcod, boldes) values (503, 'BOLETO "
                              "EXTINTO') on conflict do nothing"));
    Busca(f, Variant(82));
    f.tbAlterar->Click();
    Digita(f.DBEditDescricao, QStringLiteral("t livre alterado"));
    DigitaTexto(f.EditBolCod, QStringLiteral("503"));
    // Shows that 503 was a valid choice when it was typed. Deleting it on the next lines then
    // makes the save fail because of the missing setting, not because of a bad code.
    f.DBEditDescricao->SetFocus();
    EXPECT_EQ(f.EditBolDes->Text(), QStringLiteral("BOLETO EXTINTO"));
    ExecutaSQL(QStringLiteral("delete from boleto where bolcod = 503"));
    dialogs.AnswerForm("TFormMens", mrOk);
    f.tbGravar->Click();
    EXPECT_EQ(f.Dados()->State(), dsEdit);
    // Here the link is what fails, so the row has to be given up with it: the description stays "T
    // LIVRE" although another one was typed.
    EXPECT_EQ(Valor(QStringLiteral("select tcdes from tc where tccod = 82")),
              QStringLiteral("T LIVRE"));
    EXPECT_EQ(Ligacoes(), QStringLiteral("6101:81:501,6102:81:502"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "Usa taxa de cartão na parcela" needs a fee above 0: empty and 0 are refused with the row left
// in insert; 2,5 is saved.
TEST_F(TelasTipoCobrancaCaixaTest, TaxaDeCartao)
{
    TFormTC &f = AbreTela(QStringLiteral("formtc"), FormTC);
    f.tbNovo->Click();
    Digita(f.DBEditDescricao, QStringLiteral("t cartao"));
    Digita(f.DBEditSigla, QStringLiteral("posc"));
    f.DBCheckBoxTaxaCartao->click();
    // The three passes work on the same new row. A refused save leaves it open with its other
    // fields filled, so the next pass just types another fee over the last one.
    for (const char *taxa : {"", "0", "2,5"}) {
        SCOPED_TRACE(taxa);
        DigitaOuApaga(f.DBEditTaxaCartao, QString::fromLatin1(taxa));
        if (QByteArray(taxa) != "2,5")
            Responde(QStringLiteral("Informe o percentual da taxa de cartão (maior que 0) para "
                                    "este tipo de cobrança."),
                     mrOk);
        f.tbGravar->Click();
    }
    EXPECT_EQ(f.Dados()->State(), dsBrowse);
    // The fee is typed with a decimal comma and comes back as the database writes it, with a point
    // and four decimals: "2,5" becomes "2.5000". The "S" is the ticked box.
    EXPECT_EQ(Valor(QStringLiteral("select tc_usa_tctaxacartao_doc || ' ' || tctaxacartao from tc "
                                   "where tcdes = 'T CARTAO'")),
              QStringLiteral("S 2.5000"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A type that a bonus line, a purchase order's bonus, an instalment or a document uses is kept
// with the guard's message; an unused one is deleted after the confirmation, its bank-slip
// links with it.
TEST_F(TelasTipoCobrancaCaixaTest, ExclusaoDoTipoDeCobranca)
{
    TipoComBoleto();
    // Each of these four types is used in one place alone: 83 in pcib, 84 in pctbon, 85 in cprpg,
    // 86 in doc. The message can then come from no other guard, and a check that is lost shows up
    // under its own type.
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tctdoc) values (83, 'T PCIB', 'DH'), "
                              "(84, 'T PCTBON', 'DH'), (85, 'T CPRPG', 'DH'), (86, 'T DOC', "
                              "'DH')"));
    ExecutaSQL(QStringLiteral("insert into pc (pccod) values (9102)"));
    ExecutaSQL(QStringLiteral("insert into tbon (tboncod, tbondes) values (73, 'BONUS')"));
    ExecutaSQL(QStringLiteral("insert into pcib (pcibpctbonpccod, pcibpctbontccod) values (9102, "
                              "83)"));
    ExecutaSQL(QStringLiteral("insert into pctbon (pctbonpccod, pctbontboncod, pctbontccod) "
                              "values (9102, 73, 84)"));
    // The instalment below names this document by company and code, so the document is inserted
    // first.
    ExecutaSQL(QStringLiteral("insert into cpr (cprempparcod, cprcod) values (6101, 1)"));
    ExecutaSQL(QStringLiteral("insert into cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, "
                              "cprpgtccod) values (6101, 1, 1, 85)"));
    ExecutaSQL(QStringLiteral("insert into doc (docempparcod, docsta, doctccod) values (6101, "
                              "'LA', 86)"));
    TFormTC &f = AbreTela(QStringLiteral("formtc"), FormTC);
    const QList<QPair<int, const char *>> usados{
        {83, "Itens Bonificados!"},
        {84, "Bônus de Pedidos de Compra!"},
        {85, "Parcelas da Nota Fiscal!"},
        {86, "Documentos!"},
    };
    for (const auto &[tipo, onde] : usados) {
        SCOPED_TRACE(tipo);
        Busca(f, Variant(tipo));
        Responde(QStringLiteral("Exclusão Rejeitada. Tipo de Cobrança está sendo utilizado em ") +
                     QString::fromUtf8(onde),
                 mrOk);
        f.tbExcluir->Click();
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from tc where tccod = :0"), Variant(tipo)),
                  QStringLiteral("1"));
    }
    Busca(f, Variant(81));
    Responde(QStringLiteral("tem certeza que deseja excluir o Tipo de Cobrança\r\n\"T BOLETO\"?"),
             mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from tc where tccod = 81")),
              QStringLiteral("0"));
    // Type 81 had a link in each of the two companies. The empty result shows that deleting the
    // type removes the links of the other company too, unlike clearing the setting, which touches
    // the session's company alone.
    EXPECT_EQ(Ligacoes(), QString());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// A save's checks in order, on new registers: a bank account needs bank, branch and account,
// a cash box or a transit register none; "Últ.Cheque" takes six digits or nothing. A saved
// register has its sequence's key and its first closing (yesterday).
TEST_F(TelasTipoCobrancaCaixaTest, ChecagensDoCaixa)
{
    TFormCx &f = AbreTela(QStringLiteral("formcx"), FormCx);
    struct Caso
    {
        const char *descricao;
        int tipo; // item of "Tipo de Caixa": 0 Caixa, 1 Banco, 2 Transitório
        const char *banco;
        const char *agencia;
        const char *conta;
        const char *cheque;
        const char *mensagem; // empty: saved
    };
    // The bank rows each fill in one field more than the row before, so the message names the
    // first thing still missing and the sequence of rows fixes the order of the checks. Putting
    // them in another order would lose that.
    const Caso casos[] = {
        {"", 0, "", "", "", "", "É obrigatório o preenchimento do campo \"Descrição\""},
        {"c banco", 1, "", "", "", "", "Informe o banco."},
        {"c banco", 1, "1", "", "", "", "Informe a agência."},
        {"c banco", 1, "1", "1234", "", "", "Informe a conta corrente."},
        {"c banco", 1, "1", "1234", "5678", "12345", "O Cheque deve ter 6 dígitos"},
        {"c banco", 1, "1", "1234", "5678", "123456", ""},
        {"c caixa", 0, "", "", "", "", ""},
        {"c transitorio", 2, "", "", "", "", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao + std::string(" ") + c.mensagem);
        // A refused save leaves the row in insert, and the next pass goes on with it. A new row is
        // thus begun three times: for the first pass, for "c caixa" and for "c transitorio".
        if (f.Dados()->State() == dsBrowse) {
            f.tbNovo->Click();
            EXPECT_EQ(f.QueryCx->FieldByName(QStringLiteral("cxsta")).AsString(),
                      QStringLiteral("A"));
        }
        // Read after tbNovo and just before the save. Because the key must not be below this
        // number, the check also shows that the sequence is used when saving, and that refused
        // attempts do not fix a key early.
        const int proxima = Valor(QStringLiteral("select case when is_called then last_value + "
                                                 "1 else last_value end from seq_cx"))
                                .toInt();
        // Every edit is set in each pass, blanks included, so nothing typed in an earlier pass can
        // satisfy a check by accident.
        DigitaOuApaga(f.DBEditDescricao, QString::fromUtf8(c.descricao));
        f.DBRadioGroupTipo->Buttons(c.tipo)->click();
        DigitaOuApaga(f.DBEditBanCod, QString::fromLatin1(c.banco));
        DigitaOuApaga(f.DBEditAgencia, QString::fromLatin1(c.agencia));
        DigitaOuApaga(f.DBEditConta, QString::fromLatin1(c.conta));
        DigitaOuApaga(f.DBEditCheque, QString::fromLatin1(c.cheque));
        if (*c.mensagem)
            Responde(QString::fromUtf8(c.mensagem), mrOk);
        f.tbGravar->Click();
        if (*c.mensagem) {
            EXPECT_EQ(f.Dados()->State(), dsInsert);
            continue;
        }
        ASSERT_EQ(f.Dados()->State(), dsBrowse);
        const Variant codigo = f.QueryCx->FieldByName(QStringLiteral("cxcod")).Value();
        EXPECT_GE(codigo.AsInteger(), proxima);
        // For the bank account the text is "6101 C BANCO A 123456"; for the cash box it is "6101 C
        // CAIXA A -", where "-" stands for a null cheque number.
        EXPECT_EQ(Valor(QStringLiteral("select cxempparcod || ' ' || cxdes || ' ' || cxsta || ' ' "
                                       "|| coalesce(cxcheque::text, '-') from cx where cxcod = "
                                       ":0"),
                        codigo),
                  QStringLiteral("6101 %1 A %2")
                      .arg(QString::fromUtf8(c.descricao).toUpper(),
                           *c.cheque ? QString::fromLatin1(c.cheque) : QStringLiteral("-")));
        // The date is worked out by the database, so the closing is compared with the server's
        // idea of yesterday and not with that of the machine running the test.
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from cxf where cxfcxcod = :0 and "
                                       "cxfcxempparcod = 6101 and cxfdfech = current_date - 1"),
                        codigo),
                  QStringLiteral("1"));
    }
    EXPECT_EQ(f.EditBanDes->Text(), QString());
    Imagem(f, QStringLiteral("FormCx.png"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The search lists every company's registers, the inactive ones in red, and opens the one
// chosen whatever its company; a register with movements is kept, one without is deleted with
// its closing rows; altering writes no closing row.
TEST_F(TelasTipoCobrancaCaixaTest, BuscaEExclusaoDoCaixa)
{
    // The two registers differ in everything the case looks at: 7501 is active, in the session's
    // company, with a bank and a movement; 7502 is inactive, in the other company, with neither.
    // Both get a closing row below.
    ExecutaSQL(QStringLiteral("insert into cx (cxcod, cxempparcod, cxdes, cxsta, cxtipo, "
                              "cxbancod, cxag, cxcc) values (7501, 6101, 'C MOVIMENTADO', 'A', "
                              "'BANCO', 2, '1', '2'), (7502, 6102, 'C PARADO', 'I', 'CAIXA', "
                              "null, null, null)"));
    ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values "
                              "(6101, 7501, '2026-01-01'), (6102, 7502, '2026-01-01')"));
    ExecutaSQL(QStringLiteral("insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (63, "
                              "'SUPRIMENTO', 'SU')"));
    ExecutaSQL(QStringLiteral("insert into cxmv (cxmvempparcod, cxmvtcxmvcod, cxmvcxcod, cxmvv, "
                              "cxmvtipo, cxmvsta) values (6101, 63, 7501, 10, 'C', 'B')"));
    TFormCx &f = AbreTela(QStringLiteral("formcx"), FormCx);
    dialogs.AnswerForm("TFormL2", [](TForm &form) {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_TRUE(d.ModoCores);
        // Values and colours are paired by position: a row whose situation is "I" is painted with
        // the first colour, red.
        EXPECT_EQ(d.Valores, QStringList{QStringLiteral("I")});
        EXPECT_EQ(d.Cores, QList<TColor>{clRed});
        EXPECT_EQ(d.Consulta()->RecordCount(), 2);
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("cxcod"), Variant(7502)));
        // Return on the grid chooses the current record, as a user would. The handler then returns
        // mrNone, leaving it to the window to close with its own result.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f.tbBuscar->Click();
    EXPECT_EQ(f.QueryCx->FieldByName(QStringLiteral("cxempparcod")).AsInteger(), OutraEmpresa);
    EXPECT_EQ(f.DBRadioGroupSituacao->Value(), QStringLiteral("I"));

    // A register is identified by code and company together, so both parameters are set before the
    // query is opened again. The same steps load 7502 further down, with the other company's code.
    f.Dados()->Close();
    f.Dados()->Params()[0].SetValue(Variant(7501));
    f.Dados()->Params()[1].SetValue(Variant(EmpresaCobranca));
    f.Dados()->Open();
    EXPECT_EQ(f.EditBanDes->Text(), QStringLiteral("BANCO DOIS"));
    f.tbAlterar->Click();
    Digita(f.DBEditSigla, QStringLiteral("12"));
    f.tbGravar->Click();
    // "12 1" is the new short code followed by the number of closing rows: still the one inserted
    // above, so altering added none.
    EXPECT_EQ(Valor(QStringLiteral("select cxsigla || ' ' || (select count(*) from cxf where "
                                   "cxfcxcod = 7501) from cx where cxcod = 7501")),
              QStringLiteral("12 1"));
    Responde(QStringLiteral("Esse caixa não pode ser excluído pois possui movimentos."), mrOk);
    f.tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from cx where cxcod = 7501")),
              QStringLiteral("1"));

    f.Dados()->Close();
    f.Dados()->Params()[0].SetValue(Variant(7502));
    f.Dados()->Params()[1].SetValue(Variant(OutraEmpresa));
    f.Dados()->Open();
    Responde(QStringLiteral("tem certeza que deseja excluir o Caixa\r\n\"C PARADO\"?"), mrYes);
    f.tbExcluir->Click();
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from cx where cxcod = 7502")),
              QStringLiteral("0"));
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from cxf where cxfcxcod = 7502")),
              QStringLiteral("0"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The instalment division: closing (Esc, the close box, OK) is refused without a collection type
// and with an interval outside 1 to 31; a typed code fills its description; the server's date
// and 30 days at first.
TEST_F(TelasTipoCobrancaCaixaTest, DivisaoDeParcelas)
{
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tctdoc) values (87, 'T DUPLICATA', "
                              "'DP')"));
    // First shown without being modal, so the case keeps control after a refused close and can try
    // again on the same window. The unique_ptr keeps the object alive after it closes, which lets
    // the values be read then.
    std::unique_ptr<TFormDivParc> d(CreateForm<TFormDivParc>());
    EXPECT_EQ(d->Caption(), QStringLiteral("Dividir Parcelas"));
    EXPECT_EQ(d->DtVenc->Date(), QDate::currentDate());
    EXPECT_EQ(d->EditDias->Text(), QStringLiteral("30"));
    d->Show();
    QApplication::setActiveWindow(d.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));

    // The interval is still the initial 30, which is valid, so the missing collection type is the
    // sole reason to refuse.
    Responde(QStringLiteral("Informe o Tipo de Cobrança."), mrOk);
    QTest::keyClick(d->EditDias, Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());

    TypeText(d->EditTCCod, QStringLiteral("87"));
    QTest::keyClick(d->EditTCCod, Qt::Key_Tab);
    EXPECT_EQ(d->EditTCDes->Text(), QStringLiteral("T DUPLICATA"));
    // One value above the range, one below and an empty text, which counts as out of range as
    // well. The collection type is already filled in, so the message can only be about the
    // interval.
    for (const char *dias : {"45", "0", ""}) {
        SCOPED_TRACE(dias);
        d->EditDias->SetFocus();
        d->EditDias->selectAll();
        QTest::keyClick(d->EditDias, Qt::Key_Delete);
        TypeText(d->EditDias, QString::fromLatin1(dias));
        Responde(QStringLiteral("O intervalo deve estar entre 01 a 31. Proceda a correção."), mrOk);
        d->Close();
        EXPECT_TRUE(d->isVisible());
    }
    // The last pass left the edit empty, so there is nothing to select first. 31 is the upper
    // limit and must be accepted.
    d->EditDias->SetFocus();
    TypeText(d->EditDias, QStringLiteral("31"));
    d->CheckMesmodia->click();
    d->Close();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->TipoCobranca(), 87);
    EXPECT_EQ(d->Intervalo(), 31);
    EXPECT_TRUE(d->CheckMesmodia->Checked());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    // Modal, as the title screens show it: OK closes with the values given.
    std::unique_ptr<TFormDivParc> modal(CreateForm<TFormDivParc>());
    // The handler is registered before ShowModal, which does not return until the window closes.
    // It presses OK straight after typing the code, without leaving the edit, and the description
    // must still be filled. It returns mrNone, so the mrOk expected below comes from the button.
    dialogs.AnswerForm("FormDivParc", [](TForm &form) {
        auto &m = dynamic_cast<TFormDivParc &>(form);
        TypeText(m.EditTCCod, QStringLiteral("87"));
        m.bbOk->Click();
        Imagem(m, QStringLiteral("FormDivParc.png"));
        return mrNone;
    });
    EXPECT_EQ(modal->ShowModal(), mrOk);
    EXPECT_EQ(modal->EditTCDes->Text(), QStringLiteral("T DUPLICATA"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The instalments a title screen generates: values in cents with the remainder on the first,
// dates at the interval or on the same day of the following months (the month's last day when
// it lacks the day), a client's maximum term asked about (No keeps what was there), a count of 0
// deleting every instalment.
TEST_F(TelasTipoCobrancaCaixaTest, DividirParcelasDoTitulo)
{
    // Partner 6201 is a client with a maximum term of 60 days. Partner 6202 has no client row
    // inserted here, so it stands for a partner with no term to check.
    ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (6201, 'CLIENTE PRAZO'), "
                              "(6202, 'FORNECEDOR') on conflict do nothing"));
    ExecutaSQL(QStringLiteral("insert into cli (cliparcod, clipz) values (6201, 60) on conflict "
                              "do nothing"));
    TDMFin *dm = ObtemDMFin();
    TQuery &parcelas = *dm->QueryCPRPg;
    parcelas.Close();
    // Opened for title 0 to start with an empty set, so the instalments compared below are those
    // that DividirParcelas puts there.
    parcelas.Params()[0].SetValue(Variant(0));
    parcelas.Open();
    // Walks the dataset from the first row and writes each instalment as number, value, due date
    // and collection type, for example "1 33.34 15/11/2026 87". An empty dataset gives an empty
    // text, which is what a count of 0 expects.
    const auto linhas = [&parcelas] {
        QStringList r;
        for (parcelas.First(); !parcelas.Eof(); parcelas.Next())
            r << QStringLiteral("%1 %2 %3 %4")
                     .arg(parcelas.FieldByName(QStringLiteral("cprpgcod")).AsInteger())
                     .arg(parcelas.FieldByName(QStringLiteral("cprpgv")).AsFloat(), 0, 'f', 2)
                     .arg(parcelas.FieldByName(QStringLiteral("cprpgdvenc"))
                              .AsDateTime()
                              .toString(QStringLiteral("dd/MM/yyyy")))
                     .arg(parcelas.FieldByName(QStringLiteral("cprpgtccod")).AsInteger());
        return r.join(QStringLiteral(", "));
    };
    struct Caso
    {
        int quantidade;
        double total;
        const char *primeiro;
        int intervalo;
        bool mesmoDia;
        int parceiro;
        int resposta; // to the term question; 0 when none is asked
        bool substitui;
        const char *esperado;
    };
    // The cases share one dataset, so order counts: the fifth is answered No and expects the rows
    // of the fourth. In the first, 10000 cents over 3 give 3333 each and 1 left over, so the first
    // is 33.34. In the fourth the interval of 1 is ignored for whole months, and the day is taken
    // from the first date: 31/01, 28/02, then 31/03 again.
    const Caso casos[] = {
        {3, 100, "2026-11-15", 30, false, 6202, 0, true,
         "1 33.34 15/11/2026 87, 2 33.33 15/12/2026 87, 3 33.33 14/01/2027 87"},
        {4, 10, "2026-11-15", 30, false, 6202, 0, true,
         "1 2.50 15/11/2026 87, 2 2.50 15/12/2026 87, 3 2.50 14/01/2027 87, "
         "4 2.50 13/02/2027 87"},
        {3, 90, "2026-11-15", 30, true, 0, 0, true,
         "1 30.00 15/11/2026 87, 2 30.00 15/12/2026 87, 3 30.00 15/01/2027 87"},
        {3, 30, "2027-01-31", 1, true, 6201, 0, true,
         "1 10.00 31/01/2027 87, 2 10.00 28/02/2027 87, 3 10.00 31/03/2027 87"},
        {3, 90, "2026-11-15", 30, false, 6201, mrNo, false,
         "1 10.00 31/01/2027 87, 2 10.00 28/02/2027 87, 3 10.00 31/03/2027 87"},
        {2, 90, "2026-11-15", 30, false, 6201, 0, true,
         "1 45.00 15/11/2026 87, 2 45.00 15/12/2026 87"},
        {3, 90, "2026-11-15", 30, false, 6201, mrYes, true,
         "1 30.00 15/11/2026 87, 2 30.00 15/12/2026 87, 3 30.00 14/01/2027 87"},
        {0, 90, "2026-11-15", 30, false, 6201, 0, true, ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.esperado);
        TDivisaoParcelas d;
        d.Quantidade = c.quantidade;
        d.Total = c.total;
        d.Competencia = QDate(2026, 11, 1);
        d.Parceiro = c.parceiro;
        d.TipoCobranca = 87;
        d.PrimeiroVencimento = QDate::fromString(QString::fromLatin1(c.primeiro), Qt::ISODate);
        d.Intervalo = c.intervalo;
        d.MesmoDia = c.mesmoDia;
        // The term is the count times the interval: 3 x 30 = 90 is above the client's 60 and is
        // asked about, while 2 x 30 = 60 is not. The message has fixed numbers, so a new case with
        // a question needs the same 90 and 60.
        if (c.resposta)
            Responde(QStringLiteral("Prazo calculado : 90 dias\r\nPrazo máximo do cliente: 60 "
                                    "dias"),
                     c.resposta);
        // The result tells whether the instalments were replaced: false when the user answers No,
        // true otherwise, including a count of 0 that just empties the set.
        EXPECT_EQ(DividirParcelas(*dm->DsCPRPg, d), c.substitui);
        EXPECT_EQ(linhas(), QString::fromLatin1(c.esperado));
    }
    // The instalments were put in the dataset of the data module and are not meant for the
    // database, so the pending changes are dropped before it is closed.
    parcelas.CancelUpdates();
    parcelas.Close();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}
