/*
 * Drives the list panels of the client screen as a user would, by typing, leaving edits and
 * pressing Enter. AlteraCliente loads client 8200 in edit on a given page; the panels reached
 * through PaineisListas then add, change or remove rows in queries held by TDMVen or by the form's
 * Listas. Those rows reach the database when tbGravar saves the client, so tests check the query
 * first and the table after the save. Answers to dialogs are queued before the action that raises
 * them. SetUp builds the data that the lookups need, and TearDown removes it.
 */
#include "registrations/ListasCliente.h"
#include "CadastrosTestSupport.h"
#include "core/data/ConsultaSQL.h"
#include "core/listings/FormL.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/DMVen.h"
#include "registrations/FormCli.h"
#include "registrations/PaineisListasCliente.h"

#include <QDir>
#include <QFile>
#include <QMap>

namespace {

// QStringLiteral accepts literals alone, so texts that come from const char * tables go through
// here; UTF-8 keeps their accents.
QString Txt(const char *s)
{
    return QString::fromUtf8(s);
}

// Companies 8100 (the session's) and 8101; municipalities in DF and SP; banks, a
// credit-protection body, collection types and plans; books of 8100 in DF and SP and one of
// 8101 in SP; the user "ana" (party 8300) without the management privilege; client 8200 in SP,
// complete enough to be altered and saved.
class ListasClienteTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override
    {
        IniciaSessaoTeste();
        // Run from first to last, with rows placed ahead of those that refer to them: parties
        // before companies and representatives, and municipality, region, route and book before
        // the locality that uses them. The client comes last, as it points to most of the others.
        for (const char *sql : {
                 "insert into par (parcod, pardes, parfan) values (8100, 'DISTRIBUIDORA', "
                 "'DIST'), (8101, 'FILIAL SP', 'FSP'), (8300, 'ANA PAULA', 'ANA'), (8500, "
                 "'RCA UM', 'RCA1')",
                 "insert into emp (empparcod) values (8100), (8101)",
                 "insert into conf (confempparcod) values (8100)",
                 "insert into usu (usulogin, usufunparcod) values ('ana', 8300)",
                 "insert into priv (privusulogin, priva, privi, prive, privmenuform) values "
                 "('ana', 'S', 'S', 'S', 'formcli')",
                 "insert into rca (rcaparcod) values (8500)",
                 "insert into mun values (9900001, 'BRASILIA', 'DF'), (9900002, 'SAO PAULO', "
                 "'SP')",
                 "insert into ra (racod, rades) values (8001, 'MERCEARIA')",
                 "insert into prac values (8001, 'CENTRO')",
                 "insert into rota values (8001, 'ROTA A')",
                 "insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (8001, 'LIVRO DF', "
                 "'DF', 8100), (8002, 'LIVRO SP', 'SP', 8100), (8003, 'LIVRO OUTRA', 'SP', 8101)",
                 "insert into loc (loccod, locdes, locpraccod, locmuncod, locrotacod, locseq, "
                 "loclpcod) values (8001, 'ASA SUL', 8001, 9900001, 8001, 1, 8001)",
                 "insert into plpg (plpgcod, plpgdes, plpgnumparc, plpgpzmedio, plpgdisp, "
                 "plpgtipo) values (8002, 'A VISTA', 0, 0, 'S', 'P'), (8005, 'ESPECIAL', 1, 30, "
                 "'S', 'E')",
                 "insert into ban (bancod, bandes) values (8001, 'BANCO UM'), (8002, 'BANCO "
                 "DOIS')",
                 "insert into pcred (pcredcod, pcreddes) values (8001, 'SPC')",
                 "insert into tc (tccod, tcdes, tccom) values (8001, 'BOLETO', 'S'), (8002, "
                 "'CARTEIRA', 'S')",
                 "insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parmuncod, "
                 "parsit, parrua, parbai, parcep, pardddfone, parfone, parpaiscod, parcontricms) "
                 "values (8200, 'MERCADO', 'MERCADO', '11222333000181', '110042490114', 9900002, "
                 "'A', 'R', 'B', '01001000', '11', '1', 1, 'S')",
                 "insert into cli (cliparcod, clista, cliparcodm, clibloq, clilim, "
                 "cli_plano_pagamento, cliracod, cliloccod, clipz, cliruaent, clibaient, "
                 "climuncodent, cli_ie_ent, cliruacob, clibaicob, climuncodcob, clicontcob) "
                 "values (8200, 'M', 8200, 'N', 1000, 8002, 8001, 8001, 15, 'R', 'B', 9900002, "
                 "'110042490114', 'R', 'B', 9900002, 'C')",
             })
            ExecutaSQL(Txt(sql));
        // Comes after the inserts because company 8100 and its conf row do not exist before them.
        DefineEmpresaSessao(8100);
    }

    void TearDown() override
    {
        // The form goes before its data does; several tests end with the client still in edit.
        if (FormCli)
            delete FormCli.data();
        EncerraTelasTeste();
        // Deletes in the opposite direction, clients first and parties and municipalities last.
        // The tables cli, clidglog and rca are emptied whole; the others lose the rows matching
        // the fixture's codes or login.
        for (const char *sql :
             {"delete from cli", "delete from usu where usulogin = 'ana'",
              "delete from priv where privusulogin = 'ana'", "delete from clidglog",
              "delete from conf where confempparcod = 8100", "delete from rca",
              "delete from loc where loccod = 8001", "delete from lp where lpcod >= 8000",
              "delete from emp where empparcod >= 8100", "delete from plpg where plpgcod >= 8000",
              "delete from ban where bancod >= 8000", "delete from tc where tccod >= 8000",
              "delete from pcred where pcredcod >= 8000", "delete from rota where rotacod = 8001",
              "delete from prac where praccod = 8001", "delete from ra where racod = 8001",
              "delete from par where parcod >= 1000", "delete from mun where muncod >= 9900001"})
            ExecutaSQL(Txt(sql));
    }

    // Client 8200 loaded and altered, on the page given.
    TFormCli &AlteraCliente(int pagina)
    {
        TFormCli &f = AbreTelaAtiva(QStringLiteral("formcli"), FormCli);
        // The parameter is read when the query opens, hence the close before it and the open after
        // it.
        f.QueryCli->Close();
        f.QueryCli->Params()[0].SetValue(Variant(8200));
        f.QueryCli->Open();
        Clica(f.tbAlterar);
        // The panels' edits are disabled while the client is just shown, so typing in the tests
        // depends on this state.
        EXPECT_EQ(f.QueryCli->State(), dsEdit);
        // A control on a hidden page cannot take the focus, and the typing helpers rely on focus.
        f.PageControl1->SetActivePageIndex(pagina);
        return f;
    }

    // The edit's text replaced by typing, then the focus sent on to `proximo` (the edit's exit
    // runs as when the user moves on).
    static void DigitaESai(TCustomEdit *edit, const QString &texto, QWidget *proximo)
    {
        edit->SetFocus();
        edit->SelectAll();
        TypeText(edit, texto);
        proximo->setFocus();
    }
    // Leaves the focus in the edit, so its exit runs later, when the next helper call focuses
    // another control.
    static void Digita(TCustomEdit *edit, const QString &texto)
    {
        edit->SetFocus();
        edit->SelectAll();
        TypeText(edit, texto);
    }
    // Taking the focus first runs the exit of the edit that had it. A message raised by that exit
    // would come before anything Enter does.
    static void Enter(QWidget *edit)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // The next message is answered with `resposta`; its text kept in `texto`.
    void Mensagem(QString *texto, TModalResult resposta = mrOk)
    {
        // The handler keeps the pointer and writes through it when the dialog appears, so the
        // string must live until then. The text is not checked here; the caller compares it
        // afterwards.
        dialogs.AnswerForm("TFormMens", [texto, resposta](TForm &mens) {
            *texto = mens.DialogText();
            return resposta;
        });
    }

    // Returns the first value of a query as text; with no parameters given, an empty Variant is
    // passed on.
    static QString Texto(const QString &sql, const Variant &params = Variant())
    {
        return VarToStr(RetornaValorSQL(sql, params));
    }

    // Saves a picture of the form beside the test program. Just the file's existence is checked;
    // the picture is not compared with anything.
    static void SalvaImagem(TFormCli &f, const QString &nome)
    {
        const QString arquivo = QDir(QCoreApplication::applicationDirPath()).filePath(nome);
        f.grab().save(arquivo);
        EXPECT_TRUE(QFile::exists(arquivo));
    }

    TScriptedDialogs dialogs;
};

// As a user on "Referências": a bank reference typed with Enter in "Observação" (an empty
// agency refused first, the list untouched); the same bank typed again is loaded by "Alterar"
// and confirming changes its row. Two references typed the same way are numbered commercial
// first. After the save the bank's row keeps its key when it is altered again.
TEST_F(ListasClienteTest, ReferenciasBancariasEComerciaisPeloUsuario)
{
    TFormCli &f = AlteraCliente(TFormCli::pgReferencias);
    TPaineisListasCliente &p = *f.PaineisListas;
    TDMVen *dm = ObtemDMVen();

    // Leaving the code edit looks up the bank's name. The focus lands on the agency, which is left
    // empty on purpose for the refusal below.
    DigitaESai(p.EditBanCod, QStringLiteral("8001"), p.EditBanAg);
    EXPECT_EQ(p.EditBanDes->Text(), QStringLiteral("BANCO UM"));
    Digita(p.EditBanCC, QStringLiteral("12345"));
    QString texto;
    Mensagem(&texto);
    Enter(p.EditBanObs);
    EXPECT_TRUE(texto.endsWith(QStringLiteral("Informe a Agência."))) << texto.toStdString();
    // The refusal also takes the user to the edit that is missing its value.
    EXPECT_EQ(QApplication::focusWidget(), p.EditBanAg);
    EXPECT_TRUE(dm->QueryCliBan->IsEmpty());

    // The account typed before the refusal is not typed again; the panel keeps its contents when a
    // row is refused.
    Digita(p.EditBanAg, QStringLiteral("0001"));
    Digita(p.EditBanObs, QStringLiteral("conta antiga"));
    Enter(p.EditBanObs);
    ASSERT_EQ(dm->QueryCliBan->RecordCount(), 1);
    // Once a row is accepted the panel is emptied and returns to the code, ready for the next one.
    EXPECT_EQ(p.EditBanCod->Text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), p.EditBanCod);

    // Queued before typing, since leaving the code edit raises the question. Here mrYes stands for
    // "Alterar"; the partners test uses mrNo for deleting.
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    DigitaESai(p.EditBanCod, QStringLiteral("8001"), p.EditBanAg);
    EXPECT_EQ(p.EditBanAg->Text(), QStringLiteral("0001"));
    EXPECT_EQ(p.EditBanObs->Text(), QStringLiteral("conta antiga"));
    Digita(p.EditBanAg, QStringLiteral("0002"));
    Enter(p.EditBanObs);
    // Still one row: confirming after "Alterar" changed the existing row and did not add a second.
    ASSERT_EQ(dm->QueryCliBan->RecordCount(), 1);
    EXPECT_EQ(dm->QueryCliBan->FieldByName(QStringLiteral("clibanag")).AsString(),
              QStringLiteral("0002"));

    // Typed in the opposite order to the one expected after saving, and with the numbers 5 and 2,
    // so neither typing order nor typed numbers can pass for the final numbering.
    const struct
    {
        const char *Numero;
        int Tipo;
        const char *Local;
        const char *Limite;
    } referencias[] = {{"5", 1, "PADARIA", "1500,5"}, {"2", 0, "ATACADO", ""}};
    for (const auto &r : referencias) {
        Digita(p.EditRefNumero, Txt(r.Numero));
        p.RadioGroupTipoRef->SetItemIndex(r.Tipo);
        Digita(p.EditRefLocal, Txt(r.Local));
        Digita(p.EditRefLimite, Txt(r.Limite));
        Enter(p.EditRefObs);
    }
    EXPECT_EQ(dm->QueryCliR->RecordCount(), 2);
    SalvaImagem(f, QStringLiteral("FormCli_Referencias.png"));

    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCli->State(), dsBrowse);
    // ATACADO, type 0, is stored as number 1 with letter C, and its empty limit as 0.00. PADARIA,
    // type 1, becomes number 2 with letter P, and "1500,5" with a decimal comma becomes 1500.50.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(clircod || clirtipo || clirlocal || '/' || "
                                   "clir_limite_credito, ',' order by clircod) from clir where "
                                   "clircliparcod = 8200")),
              QStringLiteral("1CATACADO/0.00,2PPADARIA/1500.50"));
    // Key and agency are read as one text, so a row deleted and inserted again under a new key
    // would be noticed.
    const QString banco = QStringLiteral("select clibanid || '/' || clibanag from cliban where "
                                         "clibancliparcod = 8200");
    const QString antes = Texto(banco);
    // The replacement further down needs this ending. Without it the expected text would equal the
    // old one.
    ASSERT_TRUE(antes.endsWith(QStringLiteral("/0002"))) << antes.toStdString();

    Clica(f.tbAlterar);
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    DigitaESai(p.EditBanCod, QStringLiteral("8001"), p.EditBanAg);
    Digita(p.EditBanAg, QStringLiteral("0003"));
    Enter(p.EditBanObs);
    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCli->State(), dsBrowse);
    QString depois = antes;
    // Just the agency differs in the expected text, so the key before the slash has to be the same
    // as after the first save.
    depois.replace(QStringLiteral("/0002"), QStringLiteral("/0003"));
    EXPECT_EQ(Texto(banco), depois);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Partners: a CPF with wrong check digits is refused on leaving its edit and nothing is looked
// up; a valid one is punctuated; a date that does not exist is refused on Enter; an existing
// CPF is deleted through the question. What is confirmed reaches the database.
TEST_F(ListasClienteTest, SociosCPFEData)
{
    TFormCli &f = AlteraCliente(TFormCli::pgSocios);
    TPaineisListasCliente &p = *f.PaineisListas;
    TQuery *socios = ObtemDMVen()->QueryCliSoc;

    QString texto;
    Mensagem(&texto);
    // The last digit should be 5, not 4. The first nine digits weighted 10 to 2 sum to 295,
    // remainder 9 by 11, giving 2; with that 2 and weights 11 to 2 the sum is 347, remainder 6,
    // giving 5.
    DigitaESai(p.EditSocCPF, QStringLiteral("52998224724"), p.EditSocNome);
    EXPECT_TRUE(texto.endsWith(QStringLiteral("Informe CPF válido."))) << texto.toStdString();
    EXPECT_EQ(p.EditSocCPF->Text(), QString());

    DigitaESai(p.EditSocCPF, QStringLiteral("52998224725"), p.EditSocNome);
    EXPECT_EQ(p.EditSocCPF->Text(), QStringLiteral("529.982.247-25"));
    Digita(p.EditSocNome, QStringLiteral("JOAO SOCIO"));
    // Typed as day, month, year: 31 February 2000, which has the right shape but is no date. The
    // valid one below, 01022000, is stored as 2000-02-01.
    Digita(p.EditSocDtNasc, QStringLiteral("31022000"));
    Mensagem(&texto);
    Enter(p.EditSocDtNasc);
    EXPECT_TRUE(texto.endsWith(QStringLiteral("A data está incorreta."))) << texto.toStdString();
    EXPECT_TRUE(socios->IsEmpty());

    // Only the date is retyped; CPF and name are still in the panel after the refusal.
    Digita(p.EditSocDtNasc, QStringLiteral("01022000"));
    Enter(p.EditSocDtNasc);
    ASSERT_EQ(socios->RecordCount(), 1);
    Digita(p.EditSocCPF, QStringLiteral("11144477735"));
    // No date of birth is typed for this partner, and the row is accepted all the same.
    Digita(p.EditSocNome, QStringLiteral("MARIA"));
    Enter(p.EditSocDtNasc);
    ASSERT_EQ(socios->RecordCount(), 2);

    // Two answers in a row: mrNo to the first question chooses deletion, and mrYes to the second
    // confirms it.
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
    RespondeMensagem(dialogs, QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    DigitaESai(p.EditSocCPF, QStringLiteral("11144477735"), p.EditSocNome);
    EXPECT_EQ(socios->RecordCount(), 1);
    EXPECT_EQ(p.EditSocCPF->Text(), QString());

    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCli->State(), dsBrowse);
    // The CPF is stored as bare digits although the edit shows it punctuated. MARIA was added and
    // deleted before the save and leaves no trace in the table.
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(clisoccpf || ' ' || clisocdes || ' ' || "
                                   "clisocdnasc, ',') from clisoc where clisoccliparcod = 8200")),
              QStringLiteral("52998224725 JOAO SOCIO 2000-02-01"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "Outros Endereços": Enter in "Investidor" names what is missing, one field at a time in the
// panel's order; the complete row is added with its names, a sequence typed again is loaded by
// "Alterar", and the save writes the row with a key from the database.
TEST_F(ListasClienteTest, OutrosEnderecos)
{
    TFormCli &f = AlteraCliente(TFormCli::pgOutrosEnderecos);
    TPaineisListasCliente &p = *f.PaineisListas;
    TQuery *enderecos = f.Listas->QCliEnd;
    // The steps build on each other: each fills one more field and expects the message for the
    // next one missing. The first fills nothing and so meets the check on the sequence.
    const struct
    {
        std::function<void()> Preenche;
        const char *Mensagem;
    } passos[] = {
        {[] {}, "Informe o valor do campo : Sequencia"},
        {[&p] { Digita(p.EditCliEndSeq, QStringLiteral("1")); }, "Informe o Tipo"},
        {[&p] { p.ComboCliEndTipo->SetItemIndex(0); }, "Informe a Rua"},
        {[&p] { Digita(p.EditCliEndRua, QStringLiteral("RUA DO PORTO")); }, "Informe o Bairro"},
        {[&p] { Digita(p.EditCliEndBai, QStringLiteral("CAIS")); }, "Informe o Município"},
        {[&p] { DigitaESai(p.EditCliEndMunCod, QStringLiteral("9900002"), p.EditCliEndCEP); },
         "Informe a Localidade"},
    };
    for (const auto &passo : passos) {
        passo.Preenche();
        // Local to one turn, which is enough: Enter raises the message in this same turn, before
        // the string goes away.
        QString texto;
        Mensagem(&texto);
        Enter(p.EditCliEndInvestidor);
        EXPECT_TRUE(texto.endsWith(Txt(passo.Mensagem))) << texto.toStdString();
        // A refusal must neither add a row nor leave the query in a half-started insertion.
        EXPECT_TRUE(enderecos->IsEmpty());
        EXPECT_NE(enderecos->State(), dsInsert);
    }
    EXPECT_EQ(p.EditCliEndMunDes->Text(), QStringLiteral("SAO PAULO"));
    // The locality is the last thing the loop found missing; with it the row is complete.
    DigitaESai(p.EditCliEndLocCod, QStringLiteral("8001"), p.EditCliEndCEP);
    EXPECT_EQ(p.EditCliEndLocDes->Text(), QStringLiteral("ASA SUL"));
    Digita(p.EditCliEndInvestidor, QStringLiteral("FUNDO"));
    Enter(p.EditCliEndInvestidor);
    ASSERT_EQ(enderecos->RecordCount(), 1);
    EXPECT_EQ(enderecos->FieldByName(QStringLiteral("mundes")).AsString(),
              QStringLiteral("SAO PAULO"));
    EXPECT_EQ(p.EditCliEndRua->Text(), QString());

    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    // Sequence 1 is already in the list, so leaving the edit asks what to do, and "Alterar" fills
    // the panel from that row.
    DigitaESai(p.EditCliEndSeq, QStringLiteral("1"), p.EditCliEndRua);
    EXPECT_EQ(p.EditCliEndRua->Text(), QStringLiteral("RUA DO PORTO"));
    EXPECT_EQ(p.EditCliEndLocDes->Text(), QStringLiteral("ASA SUL"));
    Digita(p.EditCliEndNro, QStringLiteral("10"));
    Enter(p.EditCliEndInvestidor);
    ASSERT_EQ(enderecos->RecordCount(), 1);
    SalvaImagem(f, QStringLiteral("FormCli_OutrosEnderecos.png"));

    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCli->State(), dsBrowse);
    // The key comes from the database, so it is just compared with zero. In "1E" the 1 is the
    // sequence and E is what item 0 of the type combo stores.
    EXPECT_EQ(Texto(QStringLiteral("select (cliendcod > 0) || ' ' || cliendseq || cliendtipo || "
                                   "' ' || cliendrua || ' ' || cliendnro || ' ' || cliendmuncod "
                                   "|| ' ' || cliendloccod || ' ' || cliendinvestidor from cliend "
                                   "where cliendcliparcod = 8200")),
              QStringLiteral("true 1E RUA DO PORTO 10 9900002 8001 FUNDO"));

    // The saved row changed through the panel keeps its key.
    const QString chave =
        Texto(QStringLiteral("select cliendcod from cliend where cliendcliparcod = 8200"));
    Clica(f.tbAlterar);
    RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    DigitaESai(p.EditCliEndSeq, QStringLiteral("1"), p.EditCliEndRua);
    // Only the municipality is changed, so the final check can demand the same key followed by the
    // new code.
    DigitaESai(p.EditCliEndMunCod, QStringLiteral("9900001"), p.EditCliEndCEP);
    Enter(p.EditCliEndInvestidor);
    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCli->State(), dsBrowse);
    EXPECT_EQ(Texto(QStringLiteral("select cliendcod || ' ' || cliendmuncod from cliend where "
                                   "cliendcliparcod = 8200")),
              chave + QStringLiteral(" 9900001"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "Livro por Empresa": the lookups offer only the row's company's books of the delivery
// state, with company and municipality bound; a book typed in the grid is looked up and its
// row posted; one of another company is refused on leaving the group; the save of an altered
// client refuses a book of another state than the party's; without a delivery municipality
// nothing is looked up.
TEST_F(ListasClienteTest, LivroPorEmpresa)
{
    // Runs the screen's own lookup SQL: kind 2 lists codes for a pattern, kind 1 gives the name
    // for a code. Company and municipality are bound after the code, in that order; 9900002 lies
    // in SP. An empty text means nothing was found.
    const auto livros = [](int tipo, const Variant &codigo, int empresa) {
        QStringList lista;
        auto q = AbreConsultaSQL(TFormCli::MontaSQLLivroEmpresa(tipo),
                                 VarArrayOf({codigo, empresa, 9900002}));
        for (; !q->Eof(); q->Next())
            lista << q->Fields(0).AsString();
        return lista.join(u',');
    };
    // Of the three books, 8001 is of DF and 8003 belongs to company 8101, which leaves 8002.
    EXPECT_EQ(livros(2, Variant(QStringLiteral("%")), 8100), QStringLiteral("8002"));
    EXPECT_EQ(livros(2, Variant(QStringLiteral("%")), 8101), QStringLiteral("8003"));
    EXPECT_EQ(livros(1, Variant(8002), 8100), QStringLiteral("LIVRO SP"));
    EXPECT_EQ(livros(1, Variant(8001), 8100), QString()); // another state
    EXPECT_EQ(livros(1, Variant(8003), 8100), QString()); // another company

    TFormCli &f = AlteraCliente(TFormCli::pgGerenciais);
    TPaineisListasCliente &p = *f.PaineisListas;
    TQuery *q = f.Listas->QCliLP;
    TDBGrid *grid = p.DBGridCliLP;
    // There is one row per company, 8100 and 8101, although the client has no book stored yet.
    ASSERT_EQ(q->RecordCount(), 2);
    EXPECT_FALSE(grid->Columns()[2]->ReadOnly());
    grid->SetFocus();
    ASSERT_TRUE(q->Locate(QStringLiteral("empparcod"), Variant(8100)));
    grid->SetSelectedIndex(2);
    TypeText(grid, QStringLiteral("8")); // the first key opens the cell's editor
    // The editor opened by the first key now has the focus and already holds the 8, so these
    // digits complete 8002.
    TypeText(QApplication::focusWidget(), QStringLiteral("002"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(q->FieldByName(QStringLiteral("lpdes")).AsString(), QStringLiteral("LIVRO SP"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("lpuf")).AsString(), QStringLiteral("SP"));
    EXPECT_EQ(q->State(), dsBrowse);

    // Company 8101 with a book of 8100: not found, the listing (only 8101's books) cancelled.
    ASSERT_TRUE(q->Locate(QStringLiteral("empparcod"), Variant(8101)));
    grid->SetSelectedIndex(2);
    q->Edit();
    // Set through the field and not typed, so the lookup does not run until the grid leaves the
    // column.
    q->FieldByName(QStringLiteral("lpcod")).SetAsInteger(8002);
    dialogs.AnswerForm("TFormL", mrCancel);
    // Leaving the column runs the lookup. With the listing cancelled there is no book to accept,
    // and EAbort stops the move to the next column.
    EXPECT_THROW(grid->SetSelectedIndex(3), EAbort);
    QString texto;
    Mensagem(&texto);
    // The focus goes to an edit outside the group while the row still holds 8002, which sets off
    // the check made on leaving the group.
    f.EditCampo(QStringLiteral("cli_pv_desc"))->SetFocus();
    EXPECT_TRUE(
        texto.endsWith(QStringLiteral("o livro selecionado não esta disponível para a empresa")))
        << texto.toStdString();

    // The cell editor is put away before the field is cleared by code. The row of 8101 ends
    // without a book, and the save below stores no row for it.
    grid->SetEditorMode(false);
    q->Edit();
    q->FieldByName(QStringLiteral("lpcod")).Clear();
    q->Post();
    // The state check runs when the grid's current row has a book's state.
    ASSERT_TRUE(q->Locate(QStringLiteral("empparcod"), Variant(8100)));
    // Moves the party to DF while the delivery municipality stays in SP. The book still suits the
    // delivery, so this refusal comes from comparing it with the state of registration.
    f.QueryPar->FieldByName(QStringLiteral("parmuncod")).SetAsInteger(9900001);
    Mensagem(&texto);
    Clica(f.tbGravar);
    EXPECT_TRUE(texto.endsWith(
        QStringLiteral("A UF do Livro é diferente da UF de cadastro.\r\nLivro      : LIVRO "
                       "SP\r\nUF Livro   : SP\r\nUF Cadastro: DF")))
        << texto.toStdString();
    EXPECT_EQ(f.PageControl1->ActivePageIndex(), TFormCli::pgCarteira);

    // The refused save left the client in edit, so restoring the municipality is enough to save
    // it.
    f.QueryPar->FieldByName(QStringLiteral("parmuncod")).SetAsInteger(9900002);
    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCli->State(), dsBrowse);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(clilpempparcod || ':' || clilplpcod, ',') "
                                   "from clilp where clilpcliparcod = 8200")),
              QStringLiteral("8100:8002"));

    Clica(f.tbAlterar);
    f.QueryCli->FieldByName(QStringLiteral("climuncodent")).Clear();
    ASSERT_TRUE(q->Locate(QStringLiteral("empparcod"), Variant(8101)));
    grid->SetFocus();
    grid->SetSelectedIndex(2);
    q->Edit();
    // Book 8003 is the right one for company 8101, so nothing but the missing delivery
    // municipality can be the cause of the message.
    q->FieldByName(QStringLiteral("lpcod")).SetAsInteger(8003);
    Mensagem(&texto);
    grid->SetSelectedIndex(3);
    EXPECT_TRUE(texto.endsWith(QStringLiteral("Primeiro selecione o município de entrega.")))
        << texto.toStdString();
    // The book's name stays empty, which shows that the lookup was not made.
    EXPECT_EQ(q->FieldByName(QStringLiteral("lpdes")).AsString(), QString());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Enabling: nothing while the client is only shown; while altering, the management panels
// and the books only with the privilege. The panels of the alternative representatives,
// collection types and special plans through their keys: a representative typed twice is
// removed after its question, a collection type typed at an occupied place moves the other,
// a special plan is stamped as inserted.
TEST_F(ListasClienteTest, HabilitacaoEPaineisGerenciais)
{
    // Set before the screen opens. The user "ana" has a priv row for formcli but not the
    // management privilege, which is the difference tested in this block.
    Sessao.Login = QStringLiteral("ana");
    {
        TFormCli &f = AbreTelaAtiva(QStringLiteral("formcli"), FormCli);
        f.QueryCli->Close();
        f.QueryCli->Params()[0].SetValue(Variant(8200));
        f.QueryCli->Open();
        TPaineisListasCliente &p = *f.PaineisListas;
        // The client is loaded but not being altered, so the panels are closed to any user.
        EXPECT_FALSE(p.EditBanCod->Enabled());
        EXPECT_FALSE(p.EditCliEndSeq->Enabled());
        Clica(f.tbAlterar);
        EXPECT_TRUE(p.EditBanCod->Enabled());
        EXPECT_TRUE(p.EditRCACod->Enabled());
        // These belong to management and stay disabled for this user even while altering, unlike
        // the banks and representatives just above.
        EXPECT_FALSE(p.EditTCCod->Enabled());
        EXPECT_FALSE(p.EditPCredCod->Enabled());
        EXPECT_FALSE(p.bbMaisPlPg->Enabled());
        EXPECT_FALSE(p.GroupBoxLivros->Enabled());
        // The references f and p are invalid from here on; the inner block keeps them from being
        // used below.
        delete FormCli.data();
        // The form was destroyed in the middle of an alteration, without saving or giving up, so
        // this column is put back to 0 by hand before the same client is altered again.
        ExecutaSQL(QStringLiteral("update cli set cliusuparcodalterando = 0"));
    }
    Sessao.Login = LoginSuporte;

    TFormCli &f = AlteraCliente(TFormCli::pgGerenciais);
    TPaineisListasCliente &p = *f.PaineisListas;
    TDMVen *dm = ObtemDMVen();
    EXPECT_TRUE(p.EditTCCod->Enabled());
    EXPECT_TRUE(p.GroupBoxLivros->Enabled());

    f.PageControl1->SetActivePageIndex(TFormCli::pgCarteira);
    // The first turn adds 8500, the second finds it and removes it after the question, and the
    // third adds it again: 1, 0, 1 rows. The last addition is the one stored by the save.
    for (int vez = 0; vez < 3; ++vez) {
        if (vez == 1)
            RespondeMensagem(dialogs,
                             QStringLiteral("R.C.A. alternativo já cadastrado. Deseja excluí-lo?"),
                             mrYes);
        Digita(p.EditRCACod, QStringLiteral("8500"));
        Enter(p.EditRCACod);
        EXPECT_EQ(dm->QueryCliRCA->RecordCount(), vez == 1 ? 0 : 1) << vez;
        EXPECT_EQ(p.EditRCACod->Text(), QString());
    }

    f.PageControl1->SetActivePageIndex(TFormCli::pgGerenciais);
    QString texto;
    DigitaESai(p.EditTCCod, QStringLiteral("8001"), p.EditTCSeq);
    EXPECT_EQ(p.EditTCDes->Text(), QStringLiteral("BOLETO"));
    Mensagem(&texto);
    Enter(p.EditTCSeq);
    EXPECT_TRUE(texto.endsWith(QStringLiteral("Informe a sequência."))) << texto.toStdString();
    EXPECT_TRUE(dm->QueryCliTC->IsEmpty());
    // A new type typed at the taken place 1 goes after the other: 8002 ends at 2. When 8002 is
    // then altered from 2 to 1, it takes the place and 8001 moves to 2.
    const struct
    {
        const char *Codigo;
        const char *Sequencia;
        const char *Lista;
    } tipos[] = {
        {"8001", "1", "8001:1"}, {"8002", "1", "8001:1,8002:2"}, {"8002", "1", "8002:1,8001:2"}};
    for (const auto &t : tipos) {
        // Compares addresses to recognise the third entry; this works because t is a reference
        // into the array and not a copy.
        const bool existente = &t == &tipos[2]; // "Alterar" loads its place
        if (existente)
            RespondeMensagem(dialogs, QStringLiteral("Registro já existente. O que deseja fazer?"),
                             mrYes);
        DigitaESai(p.EditTCCod, Txt(t.Codigo), p.EditTCSeq);
        if (existente) {
            EXPECT_EQ(p.EditTCSeq->Text(), QStringLiteral("2"));
        }
        Digita(p.EditTCSeq, Txt(t.Sequencia));
        Enter(p.EditTCSeq);
        // The map sorts by place, whatever the order of the query. Two types at the same place
        // would collapse into one entry and make the comparison fail.
        QMap<int, QString> ordem; // by place
        for (dm->QueryCliTC->First(); !dm->QueryCliTC->Eof(); dm->QueryCliTC->Next()) {
            const int seq = dm->QueryCliTC->FieldByName(QStringLiteral("clitcseq")).AsInteger();
            ordem.insert(seq, dm->QueryCliTC->FieldByName(QStringLiteral("clitctccod")).AsString() +
                                  u':' + QString::number(seq));
        }
        EXPECT_EQ(QStringList(ordem.values()).join(u','), Txt(t.Lista));
    }
    EXPECT_EQ(p.EditTCCod->Text(), QString());

    // Plan 8005 is the one SetUp creates with type E; 8002, the client's ordinary plan, has type
    // P.
    DigitaESai(p.EditPlPgCod, QStringLiteral("8005"), p.EditPlPgConfirma);
    EXPECT_EQ(p.EditPlPgDes->Text(), QStringLiteral("ESPECIAL"));
    Enter(p.EditPlPgConfirma);
    EXPECT_EQ(f.Listas->QCliPlPg->RecordCount(), 1);

    Clica(f.tbGravar);
    ASSERT_EQ(f.QueryCli->State(), dsBrowse);
    // Reads the three lists at once, separated by slashes. An empty list makes string_agg return
    // null and with it the whole text, so one missing list is enough to fail the check.
    EXPECT_EQ(Texto(QStringLiteral(
                  "select (select string_agg(clitctccod || ':' || clitcseq, ',' order by "
                  "clitcseq) from clitc where clitccliparcod = 8200) || '/' || (select "
                  "string_agg(clircarcaparcod::text, ',') from clirca where clircacliparcod = "
                  "8200) || '/' || (select string_agg(cliplpgplpgcod || cliplpgacao, ',') from "
                  "cliplpg where cliplpgcliparcod = 8200)")),
              QStringLiteral("8002:1,8001:2/8500/8005Insercao de plano"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Leaving the document or the state-registration edit shows the names of the party's
// municipality and country again.
TEST_F(ListasClienteTest, SaidaDoDocumentoReleMunicipioEPais)
{
    TFormCli &f = AlteraCliente(TFormCli::pgCliente);
    // The name controls come back under a general type, and static_cast does not check them; the
    // test relies on the first one being a TEdit.
    auto *municipio = static_cast<TEdit *>(f.DescricoesCampo(QStringLiteral("parmuncod")).at(0));
    auto *pais = static_cast<TEdit *>(f.DescricoesCampo(QStringLiteral("parpaiscod")).at(0));
    // Emptied so that a name found later must have been read again and is not just what was there
    // before.
    municipio->Clear();
    pais->Clear();
    // Entering the state-registration edit and moving on to another is what runs its exit; nothing
    // is typed, so the names return even without a change.
    f.EditCampo(QStringLiteral("parierg"))->SetFocus();
    f.EditCampo(QStringLiteral("pardes"))->SetFocus();
    EXPECT_EQ(municipio->Text(), QStringLiteral("SAO PAULO"));
    // Country 1 is not created by this fixture, so its name is compared with what the table holds.
    EXPECT_EQ(pais->Text(), Texto(QStringLiteral("select paisdes from pais where paiscod = 1")));
}

} // namespace
