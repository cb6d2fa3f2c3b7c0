// The correction letter screens driven as a user drives them: the search, the current values
// beside the new ones, the item lookups, the save with its question and message, the next
// letter pre-filled from the last, the exit-date questions, the print request, Esc, and the
// service-note twin.
#include "../../tests/TelasFaturamentoTestSupport.h"
#include "CartaCorrecaoTestSupport.h"

#include "core/listings/FormL2.h"
#include "invoicing/operations/FormNFCCe.h"
#include "invoicing/operations/FormNFCCeServ.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "sales_queries/FormConsultaNF.h"
#include "testsupport/VisualizadorTeste.h"

#include <QKeyEvent>

using namespace carta_teste;

namespace {

// Adds to the window-test base the steps that the letter tests share: choosing a document in the
// search, changing an item, saving, and reading the last letter. The service screen is passed to
// the same helpers, since it can be used as a TFormNFCCe.
class FormNFCCeTest : public TelaFaturamentoTestBase<CartaCorrecaoTest>
{
protected:
    void TearDown() override
    {
        // A test may have opened one screen, both or neither; deleting a null pointer does
        // nothing, so no check is needed. The screens go before the base tears down the rest.
        delete FormNFCCe.data();
        delete FormNFCCeServ.data();
        TelaFaturamentoTestBase<CartaCorrecaoTest>::TearDown();
    }

    // The search answered: the codes offered, the row of `codigo` chosen by Enter.
    QStringList Escolhe(TFormNFCCe &f, TToolButton *botao, int codigo)
    {
        // Filled inside the answer below and complete once Clica returns, because the search runs
        // during the click.
        QStringList codigos;
        // The two searches name their key column differently, and the object name tells which
        // screen is asking.
        const QString campo = f.objectName() == QLatin1String("FormNFCCeServ")
                                  ? QStringLiteral("servcod")
                                  : QStringLiteral("nfcod");
        // The answer has to be registered before the click, since the search opens and waits
        // inside Clica.
        dialogs.AnswerForm("TFormL2", [&codigos, codigo, campo](TForm &form) -> TModalResult {
            auto &d = dynamic_cast<TFormL2 &>(form);
            TDataSet *c = d.Consulta();
            for (c->First(); !c->Eof(); c->Next())
                codigos << c->FieldByName(campo).AsString();
            // The walk above leaves the cursor past the last row, so the wanted one must be
            // located again before Enter. If the code was not offered, the search is cancelled and
            // the caller's comparison of the list shows what was there.
            if (!c->Locate(campo, Variant(codigo)))
                return mrCancel;
            // Enter goes straight to the grid and mrNone is returned, so it is the search's own
            // key handling that picks the row and closes the form.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d.DBGridB, &enter);
            return mrNone;
        });
        Clica(botao);
        return codigos;
    }

    // The item of `produto` made current and its new CFOP typed and left.
    static void NovoCFOP(TFormNFCCe &f, int produto, const QString &cfop)
    {
        // A field on a hidden tab cannot take the focus, so the items tab is brought up before
        // typing.
        f.PageControl1->SetActivePage(f.TabSheetItens);
        // A failed ASSERT leaves only this helper; the calling test runs on with the CFOP not
        // typed.
        ASSERT_TRUE(f.QueryNFI->Locate(QStringLiteral("nfiprocod"), Variant(produto)));
        Digita(f.DBEditCFOP, cfop);
        // Moving the focus to the grid makes the CFOP field lose it, and the tests expect the
        // description to be filled in after that.
        f.DBGridNFI->setFocus();
    }

    // Answers the question and the message of a save that meets no exit-date question. Both
    // answers are queued before the click because both boxes appear while Clica is running.
    void Salva(TFormNFCCe &f)
    {
        Responde(QStringLiteral("Tem certeza que deseja salvar essa carta de correção?"), mrYes);
        Responde(QStringLiteral("Carta de Correção salva com sucesso."));
        Clica(f.tbGravar);
    }

    // The rows of the invoice's most recent letter, in the text form that Linhas builds.
    static QString Ultima(int nfcod)
    {
        return Linhas(UltimaCartaCorrecao(TDocumentoCarta::Nota, nfcod));
    }
};

} // namespace

// Novo offers the company's own fiscal invoices (never a work copy, a third party's or a "G"
// operation's); the current values come from the client's delivery address; a letter typed on
// both tabs is saved (the item's CFOP looked up) and the screen goes back to idle. The next
// letter repeats the corrections of the first but the names, over the values before them.
TEST_F(FormNFCCeTest, CartaDaNotaENovaCartaPreenchida)
{
    const int nf = NotaCarta(601);
    const int terceiro = NotaCarta(602);
    // NotaCarta always inserts type 'P', so the third party's invoice is made by changing it
    // afterwards.
    ExecutaSQL(QStringLiteral("update nf set nftipoemissao = 'T' where nfcod = :0"), terceiro);
    // This row has the same company, client, operation and type 'P' as the invoice that is
    // offered, so the negative code is what must keep it out of the search.
    ExecutaSQL(QStringLiteral("insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, "
                              "nfopnfcod, nfsta, nfdtemi, nftipoemissao) values (-603, :0, :1, "
                              "603, '1', :2, 'FT', now(), 'P')"),
               VarArrayOf({Empresa, Cliente, Venda})); // a work copy
    // NotaCarta always uses the Venda operation, so invoice 604 is moved to operation 7120 after
    // it is created.
    Operacao(7120, "S", "G");
    const int gerencial = NotaCarta(604);
    ExecutaSQL(QStringLiteral("update nf set nfopnfcod = 7120 where nfcod = :0"), gerencial);

    TFormNFCCe &f = Abre(QStringLiteral("formnfcce"), FormNFCCe);
    // The fixed title is exactly 36 characters long; whatever follows it in the caption is left
    // out of the check.
    EXPECT_EQ(f.Caption().left(36), QStringLiteral("Carta de Correção Eletrônica - NFCCe"));
    EXPECT_EQ(f.PanelTitulo->Caption(),
              QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA- NFCCE [V20.10.26.01]"));
    // With no document chosen there is nothing to save or print, and the new values cannot be
    // typed.
    EXPECT_FALSE(f.tbGravar->Enabled());
    EXPECT_FALSE(f.tbImprimir->Enabled());
    EXPECT_TRUE(f.EditEnderecoNovo->isReadOnly());

    // Of the four invoices inserted above only 601 may be listed, and comparing the whole list
    // also catches an extra entry.
    EXPECT_EQ(Escolhe(f, f.tbNovo, nf), QStringList{QString::number(nf)});
    // 'RUA 1' is the delivery address in cli; 'RUA CADASTRO' here would mean that the address was
    // read from par.
    EXPECT_EQ(f.EditEnderecoAtual->Text(), QStringLiteral("RUA 1"));
    EXPECT_EQ(f.EditCEPAtual->Text(), QStringLiteral("74000000"));
    EXPECT_EQ(f.EditRazaoAtual->Text(), QStringLiteral("CLIENTE FATURAMENTO"));
    EXPECT_EQ(f.MemoObsAtual->Text(), QStringLiteral("OBS ORIGINAL"));
    // The stored "C" is shown as "CIF" and "F" as "FOB"; the letter itself keeps the one-letter
    // codes, as the rows compared further down show.
    EXPECT_EQ(f.cbTipoFreteAtual->Text(), QStringLiteral("CIF"));
    EXPECT_EQ(f.cbTipoFreteNovo->Text(), QString());
    EXPECT_EQ(f.EditOpNFDes->Text(), QStringLiteral("VENDA - GC"));
    // While a letter is being typed, Novo and Sair are off, so it has to end in a save or be given
    // up before another one starts or the screen closes.
    EXPECT_TRUE(f.tbGravar->Enabled());
    EXPECT_FALSE(f.tbNovo->Enabled());
    EXPECT_FALSE(f.tbSair->Enabled());
    EXPECT_TRUE(f.tbImprimir->Enabled());
    EXPECT_FALSE(f.EditEnderecoNovo->isReadOnly());

    Digita(f.EditEnderecoNovo, QStringLiteral("RUA 2"));
    Digita(f.EditRazaoNova, QStringLiteral("CLIENTE RENOMEADO"));
    f.cbTipoFreteNovo->SetText(QStringLiteral("FOB"));
    Grava(f, QStringLiteral("FormNFCCe.png"));
    // Product 10 gets only a new CFOP and product 11 only a new CST, so the letter should hold one
    // row for each, carrying that product's code.
    NovoCFOP(f, 10, QStringLiteral("5405"));
    // The expected text is read from the table because SetUp leaves an existing row for 5405
    // untouched, whatever its description is.
    EXPECT_EQ(f.EditCFOPDes->Text(),
              Texto(QStringLiteral("select cfopdes from cfop where cfopcod = 5405")));
    f.QueryNFI->Locate(QStringLiteral("nfiprocod"), Variant(11));
    Digita(f.DBEditCST, QStringLiteral("60"));
    f.DBGridNFI->setFocus();
    EXPECT_EQ(f.EditCSTDes->Text(), QStringLiteral("COBRADO ANTERIORMENTE POR ST"));
    Grava(f, QStringLiteral("FormNFCCeItens.png"));
    Salva(f);
    EXPECT_FALSE(f.tbGravar->Enabled());
    EXPECT_TRUE(f.tbNovo->Enabled());
    // The rows come in the letter's own order, not in the order of typing: the name was typed
    // before the freight but is stored after it. The fourth column depends on the kind: "cliente"
    // rows carry the client's code (%1), the "nf" row the invoice's (%2) and "nfi" rows the
    // product's.
    EXPECT_EQ(Ultima(nf),
              QStringLiteral("1|ENDERECO_DESTINATARIO|cliente|%1|RUA 1|RUA 2|No campo Endereço do "
                             "destinatário, onde se lê: RUA 1 leia-se: RUA 2\n"
                             "2|TIPO_FRETE|nf|%2|C|F|No campo Tipo de Frete, onde se lê: C "
                             "leia-se: F\n"
                             "3|RAZAO|cliente|%1|CLIENTE FATURAMENTO|CLIENTE RENOMEADO|No campo "
                             "Razão Social, onde se lê: CLIENTE FATURAMENTO leia-se: CLIENTE "
                             "RENOMEADO\n"
                             "4|CFOP|nfi|10|5102|5405|Produto:10. No campo CFOP, onde se lê: 5102 "
                             "leia-se: 5405\n"
                             "5|CST_ICMS|nfi|11|00|60|Produto:11. No campo CST ICMS, onde se lê: "
                             "00 leia-se: 60")
                  .arg(Cliente)
                  .arg(nf));
    EXPECT_EQ(f.EditEnderecoAtual->Text(), QStringLiteral("RUA 2")); // shown as stored now

    // Letter 2: the corrections of letter 1 repeated over the values before them, but the names.
    Escolhe(f, f.tbNovo, nf);
    EXPECT_EQ(f.EditEnderecoAtual->Text(), QStringLiteral("RUA 1"));
    EXPECT_EQ(f.EditEnderecoNovo->Text(), QStringLiteral("RUA 2"));
    EXPECT_EQ(f.cbTipoFreteAtual->Text(), QStringLiteral("CIF"));
    EXPECT_EQ(f.cbTipoFreteNovo->Text(), QStringLiteral("FOB"));
    // The corrected name now counts as the current one and its new field is empty, so the name is
    // not corrected a second time.
    EXPECT_EQ(f.EditRazaoAtual->Text(), QStringLiteral("CLIENTE RENOMEADO"));
    EXPECT_TRUE(f.EditRazaoNova->Text().isEmpty());
    ASSERT_TRUE(f.QueryNFI->Locate(QStringLiteral("nfiprocod"), Variant(10)));
    // The item dataset carries the old and the new CFOP side by side, so a repeated item
    // correction shows up in these two columns.
    EXPECT_EQ(f.QueryNFI->FieldByName(QStringLiteral("cfop_atual")).AsInteger(), 5102);
    EXPECT_EQ(f.QueryNFI->FieldByName(QStringLiteral("cfop_novo")).AsInteger(), 5405);
    // Esc asks, and giving up leaves the letter unsaved.
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.tbGravar->Enabled());
    // The letter that was pre-filled and given up has used no number: the highest is still 1.
    EXPECT_EQ(Inteiro(QStringLiteral("select max(nfcceseq) from nfcce where nfccenfcod = :0"), nf),
              1);

    // Saving the pre-filled letter without typing anything is enough to create number 2.
    Escolhe(f, f.tbNovo, nf);
    Salva(f);
    EXPECT_EQ(Inteiro(QStringLiteral("select max(nfcceseq) from nfcce where nfccenfcod = :0"), nf),
              2);
}

// An "F" invoice reloaded from its letter shows "FOB" as current; exit dates 5 and 12 days
// after the issue ask their questions, and No stops the save in editing.
TEST_F(FormNFCCeTest, FreteRecarregadoEPerguntasDaDataDeSaida)
{
    const int nf = NotaCarta(611, Cliente, "F");
    // The first letter is stored without the screen. Only the freight is filled in, so that is its
    // only correction: from "F" to "C".
    TDadosCarta d;
    d.Codigo = nf;
    d.Atual.Frete = QStringLiteral("F");
    d.Novo.Frete = QStringLiteral("C");
    GravaCartaCorrecao(d, Usuario);
    TFormNFCCe &f = Abre(QStringLiteral("formnfcce"), FormNFCCe);
    Escolhe(f, f.tbNovo, nf);
    // The current side shows the value from before letter 1, so the code "F" that the letter
    // stored has to be turned back into "FOB".
    EXPECT_EQ(f.cbTipoFreteAtual->Text(), QStringLiteral("FOB"));
    EXPECT_EQ(f.cbTipoFreteNovo->Text(), QStringLiteral("CIF"));
    // Giving up returns the screen to idle, so the loop below can press Novo again.
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QTest::keyClick(&f, Qt::Key_Escape);

    struct Caso
    {
        int Dias;
        QString Pergunta;
    };
    // One case for each side of the ten-day limit: 5 days is over three but not over ten, 12 is
    // over ten. Just one of the two questions is expected each time.
    for (const Caso &c :
         {Caso{5, "A data de saída pode estar errada. Ela supera em três dias a data de emissão. "
                  "Deseja continuar?"},
          Caso{12, "A data de saída não pode exceder em mais de dez dias a data de emissão! "
                   "Deseja lançar mesmo assim?"}}) {
        // The exit date is counted from the issue date of 2026-12-01, which gives 2026-12-06 and
        // then 2026-12-13. It is set before Novo, so the screen loads the changed invoice.
        ExecutaSQL(QStringLiteral(
                       "update nf set nfdtsai = nfdtemi + :0 * interval '1 day' where nfcod = :1"),
                   VarArrayOf({c.Dias, nf}));
        Escolhe(f, f.tbNovo, nf);
        // The date question comes after the general one, so Salva, which does not expect it,
        // cannot be used here.
        Responde(QStringLiteral("Tem certeza que deseja salvar essa carta de correção?"), mrYes);
        Responde(c.Pergunta, mrNo);
        Clica(f.tbGravar);
        EXPECT_TRUE(f.tbGravar->Enabled()) << c.Dias;
        // The second attempt does not choose the invoice again, which shows that No left the
        // letter open and ready to save.
        Responde(QStringLiteral("Tem certeza que deseja salvar essa carta de correção?"), mrYes);
        Responde(c.Pergunta, mrYes);
        Responde(QStringLiteral("Carta de Correção salva com sucesso."));
        Clica(f.tbGravar);
        EXPECT_FALSE(f.tbGravar->Enabled()) << c.Dias;
    }
    // One letter stored directly and one from each of the two cases make 3; the refused saves took
    // no number.
    EXPECT_EQ(Inteiro(QStringLiteral("select max(nfcceseq) from nfcce where nfccenfcod = :0"), nf),
              3);
}

// Imprimir asks the viewer for the letter with the company, the user's trade name and the
// document, each its own argument; Buscar shows any own invoice without starting a letter.
TEST_F(FormNFCCeTest, ImpressaoPeloVisualizador)
{
    // The user is a party too, and the trade name set here is the text expected in P_USU.
    ExecutaSQL(QStringLiteral("update par set parfan = 'OPERADOR CARTA' where parcod = :0"),
               Usuario);
    const int nf = NotaCarta(621);
    const int serv = NotaServicoCarta(621);
    TVisualizadorTeste visualizador({QStringLiteral("ov_carta_correcao_nfcce"),
                                     QStringLiteral("ov_carta_correcao_nfcce_serv")});
    TFormNFCCe &f = Abre(QStringLiteral("formnfcce"), FormNFCCe);
    // Buscar leaves saving off, yet the document is loaded and can be printed, so printing does
    // not depend on a letter being typed.
    Escolhe(f, f.tbBuscar, nf);
    EXPECT_FALSE(f.tbGravar->Enabled());
    EXPECT_EQ(f.EditEnderecoAtual->Text(), QStringLiteral("RUA 1"));
    Clica(f.tbImprimir);
    TFormNFCCeServ &s = Abre(QStringLiteral("formnfcceserv"), FormNFCCeServ);
    Escolhe(s, s.tbBuscar, serv);
    Clica(s.tbImprimir);
    // An ASSERT, because the checks below index both starts.
    ASSERT_EQ(visualizador.Iniciados.size(), 2);
    // Argument 4 is the report's path and those from 5 on are the report's own. The ending tells
    // the two reports apart, since the service one finishes in "_serv".
    EXPECT_TRUE(visualizador.Iniciados[0].at(4).endsWith(
        QStringLiteral("relatorios/ov_carta_correcao_nfcce")));
    EXPECT_EQ(visualizador.Iniciados[0].mid(5),
              (QStringList{"VIS", "N", "P_EMP=7001", "P_USU=OPERADOR CARTA",
                           QStringLiteral("P_NFCOD=%1").arg(nf)}));
    EXPECT_TRUE(visualizador.Iniciados[1].at(4).endsWith(
        QStringLiteral("relatorios/ov_carta_correcao_nfcce_serv")));
    // The service report takes its code under the same parameter name, P_NFCOD, but the value is
    // the servcod.
    EXPECT_EQ(visualizador.Iniciados[1].last(), QStringLiteral("P_NFCOD=%1").arg(serv));
}

// The service screen: only billed notes offered; the note's values, the CFOP alone; a letter
// with "OBS" of kind "serv" and "TIPO_FRETE" of kind "nf" storing "1".
TEST_F(FormNFCCeTest, CartaDaNotaDeServico)
{
    const int serv = NotaServicoCarta(631);
    // These two differ from the first note only in number and status, so status alone must keep
    // them out of the search.
    NotaServicoCarta(632, "SA");
    NotaServicoCarta(633, "EX");
    TFormNFCCeServ &f = Abre(QStringLiteral("formnfcceserv"), FormNFCCeServ);
    EXPECT_EQ(
        f.PanelTitulo->Caption(),
        QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA NOTA DE SERVIÇO - NFCCE [V21.02.05.01]"));
    EXPECT_EQ(f.TabSheetNF->Caption(),
              QStringLiteral("Alterações relacionadas com os dados do Serviço"));
    // The service screen has no CST field and its pointer stays null, so code shared by the two
    // screens cannot count on it.
    EXPECT_EQ(f.DBEditCST, nullptr);
    EXPECT_EQ(Escolhe(f, f.tbNovo, serv), QStringList{QString::number(serv)});
    EXPECT_EQ(f.cbTipoFreteAtual->Text(), QStringLiteral("CIF"));
    EXPECT_EQ(f.EditEnderecoAtual->Text(), QStringLiteral("RUA 1"));
    EXPECT_EQ(f.MemoObsAtual->Text(), QStringLiteral("OBS SERVICO"));
    f.cbTipoFreteNovo->SetText(QStringLiteral("FOB"));
    Digita(f.MemoObsNova, QStringLiteral("OBS NOVA"));
    Grava(f, QStringLiteral("FormNFCCeServ.png"));
    f.PageControl1->SetActivePage(f.TabSheetItens);
    // Service items are keyed by serviproservcod, not by the nfiprocod that NovoCFOP looks for, so
    // its steps are written out here.
    ASSERT_TRUE(f.QueryNFI->Locate(QStringLiteral("serviproservcod"), Variant(ServicoB)));
    Digita(f.DBEditCFOP, QStringLiteral("6933"));
    f.DBGridNFI->setFocus();
    EXPECT_EQ(f.EditCFOPDes->Text(),
              Texto(QStringLiteral("select cfopdes from cfop where cfopcod = 6933")));
    Grava(f, QStringLiteral("FormNFCCeServItens.png"));
    Salva(f);
    // The %1 is the note's code, also in the row of kind "nf", and %2 is service B, which appears
    // both as the row's code and in the sentence.
    EXPECT_EQ(Linhas(UltimaCartaCorrecao(TDocumentoCarta::Servico, serv)),
              QStringLiteral("1|TIPO_FRETE|nf|%1|C|F|No campo Tipo de Frete, onde se lê: C "
                             "leia-se: F\n"
                             "2|OBS|serv|%1|OBS SERVICO|OBS NOVA|No campo observação, onde se lê: "
                             "OBS SERVICO leia-se: OBS NOVA\n"
                             "3|CFOP|servi|%2|5933|6933|Serviço:%2. No campo CFOP, onde se lê: "
                             "5933 leia-se: 6933")
                  .arg(serv)
                  .arg(ServicoB));
    // The same freight has two encodings: the letter row records the change as C to F, while the
    // note's own column receives "1".
    EXPECT_EQ(Texto(QStringLiteral("select servtipofrete from serv where servcod = :0"), serv),
              "1");
    // Read back from the saved note, "1" is shown as "FOB".
    EXPECT_EQ(f.cbTipoFreteAtual->Text(), QStringLiteral("FOB"));
}

// The invoice query lists a saved letter and shows its sentences, one per line.
TEST_F(FormNFCCeTest, ConsultaDeNotasMostraACarta)
{
    const int nf = NotaCarta(641);
    // Two corrections stored without the letter screen, so only the query screen is under test.
    TDadosCarta d;
    d.Codigo = nf;
    d.Atual.Bairro = QStringLiteral("CENTRO");
    d.Novo.Bairro = QStringLiteral("SETOR SUL");
    d.Atual.Frete = QStringLiteral("C");
    d.Novo.Frete = QStringLiteral("F");
    GravaCartaCorrecao(d, Usuario);
    // The test owns this window and destroys it at the end; TearDown deletes only the two letter
    // screens.
    auto tela = std::make_unique<TFormConsultaNF>();
    tela->Show();
    tela->CheckQData->SetChecked(true);
    tela->Editnfnum->SetText(QStringLiteral("641"));
    tela->Selecionar();
    // The checks below read the current letter, so the test stops here if there is not exactly
    // one.
    ASSERT_EQ(tela->QNFcce->RecordCount(), 1);
    EXPECT_EQ(tela->QNFcce->FieldByName(QStringLiteral("nfcceseq")).AsInteger(), 1);
    // The order is fixed as well: the district's sentence comes before the freight's.
    EXPECT_EQ(tela->MemoTextoSugerido->Lines().Count(), 2);
    EXPECT_EQ(tela->MemoTextoSugerido->Lines()[0],
              QStringLiteral("No campo Bairro do destinatário, onde se lê: CENTRO leia-se: SETOR "
                             "SUL"));
    EXPECT_EQ(tela->MemoTextoSugerido->Lines()[1],
              QStringLiteral("No campo Tipo de Frete, onde se lê: C leia-se: F"));
}
