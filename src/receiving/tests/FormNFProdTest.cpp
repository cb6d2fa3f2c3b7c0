// The producer invoice screen driven as a user: header, items, instalments, "&Gravar",
// "&Excluir" and "&Imprimir".
#include "receiving/tests/NFProdTestSupport.h"

#include "core/listings/EstadoLookup.h"
#include "core/listings/FormL2.h"
#include "core/listings/FormListagem.h"
#include "core/printing/FormImpressoras.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "receiving/DadosEntrada.h"
#include "receiving/FormNFProd.h"
#include "receiving/RegistroTelasRecebimento.h"
#include "sales/FaturamentoPVVarejo.h"
#include "shell/RegistroTelas.h"

#include <QApplication>
#include <QKeyEvent>

using namespace nota_produtor_teste;

namespace {

class FormNFProdTest : public NFProdTest
{
protected:
    void SetUp() override
    {
        NFProdTest::SetUp();
        LimpaRegistroTelas();
        RegistrarTelasRecebimento();
    }

    void TearDown() override
    {
        if (FormNFProd) {
            if (FormNFProd->QueryNF->State() != dsBrowse)
                FormNFProd->QueryNF->Cancel();
            delete FormNFProd.data();
        }
        NFProdTest::TearDown();
    }

    static TField &Nf(TFormNFProd *f, const char *c)
    {
        return f->QueryNF->FieldByName(QString::fromLatin1(c));
    }

    // The screen from its menu item, a new invoice started.
    TFormNFProd *Abre()
    {
        AcaoItemMenuClassico(QStringLiteral("CompEntrNfProd"))();
        TFormNFProd *f = FormNFProd.data();
        f->show();
        f->tbNovoClick(f->tbNovo);
        return f;
    }

    // A code typed into a header edit and left.
    static void Operacao(TFormNFProd *f, int codigo)
    {
        f->DBEdit1Enter(f->DBEdit1);
        Nf(f, "nfopnfcod").SetAsInteger(codigo);
        f->DBEdit1Exit(f->DBEdit1);
    }
    static void Fornecedor(TFormNFProd *f, int codigo)
    {
        f->DBEdit2Enter(f->DBEdit2);
        Nf(f, "nfparcod").SetAsInteger(codigo);
        f->DBEdit2Exit(f->DBEdit2);
    }

    // The product typed in the current search mode and left.
    static void Produto(TFormNFProd *f, const QString &codigo)
    {
        f->Edit1->SetText(codigo);
        f->Edit1Exit(f->Edit1);
    }

    // The rest of an item typed and Enter in the CST.
    static void Item(TFormNFProd *f, const char *qtde, const char *total)
    {
        f->Edit2->SetText(QString::fromLatin1(qtde));
        f->Edit4->SetText(QString::fromLatin1(total));
        f->Edit7->SetText(QString::fromLatin1(total));
        f->Edit14->SetText(QStringLiteral("1102"));
        f->Edit15->SetText(QStringLiteral("000"));
        QChar enter(13);
        f->Edit15KeyPress(f->Edit15, enter);
    }

    // The stored invoice shown on the screen.
    static void Mostra(TFormNFProd *f, const TServicoNFProd::TChave &c)
    {
        entrada::AbreComParametros(f->QueryNF, {Variant(c.Numero), Variant(c.Serie),
                                                Variant(c.Fornecedor), Variant(c.Empresa)});
    }

    static void Parcela(TFormNFProd *f, const char *numero, double valor, int dias)
    {
        f->Edit16->SetText(QString::fromLatin1(numero));
        f->EditTCCod->SetText(QString::number(Cobranca));
        f->EditnfpgV->SetText(QString::number(valor));
        f->MkVenc->SetText(
            QDate::currentDate().addDays(dias).toString(QStringLiteral("dd/MM/yyyy")));
        QChar enter(13);
        f->MkVencKeyPress(f->MkVenc, enter);
    }
};

} // namespace

// A whole invoice typed: an operation "GC", the producer, an item by code and one by bar code,
// three instalments typed out of due-date order; "&Gravar" numbers it from the operation's series
// and stores header, items, stock, a title with three instalments and their documents, and the
// screen shows the stored invoice.
TEST_F(FormNFProdTest, GravaNotaDigitada)
{
    TFormNFProd *f = Abre();
    EXPECT_EQ(f->Caption().left(34), QStringLiteral("Entrada de Nota Fiscal de Produtor"));
    Operacao(f, OpGC);
    EXPECT_EQ(f->EditOpNFDes->Text(), QStringLiteral("PRODUTOR GC - GC"));
    Fornecedor(f, Produtor);
    EXPECT_EQ(f->EditForDes->Text(), QStringLiteral("PRODUTOR RURAL"));
    f->PageControl1->SetActivePageIndex(1);
    Produto(f, QString::number(Produto2));
    EXPECT_EQ(f->Edituvessegcod->Text(), QString::number(unidade_));
    EXPECT_EQ(f->Edit3->Text(), QStringLiteral("1"));
    Item(f, "5", "200");
    f->bbsetaClick(f->bbseta);
    f->bbsetaClick(f->bbseta);
    EXPECT_EQ(f->ModoBusca(), QStringLiteral("C.B."));
    Produto(f, QStringLiteral("7890000063111"));
    EXPECT_EQ(f->Edit1->Text(), QString::number(Produto1));
    EXPECT_EQ(f->Edit3->Text(), QStringLiteral("12"));
    Item(f, "3", "300");
    EXPECT_EQ(f->QueryNFI->RecordCount(), 2);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("nota_produtor_itens.png")).isEmpty());
    f->PageControl1->SetActivePageIndex(0);
    f->PageControl2->SetActivePageIndex(1);
    Parcela(f, "1", 250, 30);
    Parcela(f, "2", 100, 10);
    Parcela(f, "3", 150, 20);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("nota_produtor_parcelas.png")).isEmpty());
    f->Mnfobs->SetText(QStringLiteral("SAFRA DE INVERNO"));
    f->tbGravarClick(f->tbGravar);

    EXPECT_EQ(f->QueryNF->State(), dsBrowse);
    EXPECT_EQ(Nf(f, "nfnum").AsInteger(), 101);
    EXPECT_EQ(Nf(f, "nfserie").AsString(), QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(Nf(f, "nfvc").AsFloat(), 500);
    EXPECT_EQ(f->QueryNFI->RecordCount(), 2);
    EXPECT_EQ(Estoque(Produto1).section(QLatin1Char(' '), 0, 0), QStringLiteral("136/36/86"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(cprpgcod || ':' || cprpgv || ':' || "
                                   "d.doc_notafiscal, ' ' order by cprpgcod) from cprpg join cde "
                                   "on cdecprpgcprempparcod = cprpgcprempparcod and "
                                   "cdecprpgcprcod = cprpgcprcod and cdecprpgcod = cprpgcod join "
                                   "doc d on d.doccod = cdedoccod where cprpgcprempparcod = "
                                   "5001")),
              QStringLiteral("1:100.00:101-1 2:150.00:101-2 3:250.00:101-3"));
    EXPECT_EQ(Texto(QStringLiteral("select cprvt || ' ' || (cprnfcod > 0) from cpr where "
                                   "cprempparcod = 5001")),
              QStringLiteral("500.00 true"));
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from nfs where nfsnfempparcod = 5001 and "
                                   "nfsnfnum = 101")),
              QStringLiteral("1"));
    EXPECT_EQ(Texto(QStringLiteral("select nfobs from nf where nfempparcod = 5001")),
              QStringLiteral("SAFRA DE INVERNO"));
    EXPECT_EQ(f->Mnfobs->Text(), QStringLiteral("SAFRA DE INVERNO"));
    f->PageControl2->SetActivePageIndex(0);
    EXPECT_FALSE(SalvaImagem(*f, QStringLiteral("nota_produtor_gravada.png")).isEmpty());
}

// The header rules while typing: with items the operation and the supplier stay (and are freed
// when every item is deleted); another operation clears the supplier; status "C" makes the
// launch and emission dates editable, "G" keeps them read-only; the supplier before the
// operation is refused.
TEST_F(FormNFProdTest, RegrasDoCabecalho)
{
    TFormNFProd *f = Abre();
    EsperaMensagem(QStringLiteral("Informe a operação desta nota fiscal."));
    Fornecedor(f, Produtor);
    EXPECT_TRUE(Nf(f, "nfparcod").IsNull());
    // No product nor CFOP before the supplier.
    EsperaMensagem(QStringLiteral("Informe o fornecedor desta nota fiscal."));
    Produto(f, QString::number(Produto2));
    EXPECT_TRUE(f->Edit1->Text().isEmpty());
    EsperaMensagem(QStringLiteral("Informe o fornecedor desta nota fiscal."));
    f->Edit14->SetText(QStringLiteral("1102"));
    f->Edit14->OnExit(f->Edit14);
    EXPECT_TRUE(f->Edit14->Text().isEmpty());
    Operacao(f, OpC);
    EXPECT_FALSE(f->DBEdit7->ReadOnly());
    Fornecedor(f, Produtor);
    Operacao(f, OpG);
    EXPECT_TRUE(Nf(f, "nfparcod").IsNull()) << "another operation clears the supplier";
    EXPECT_TRUE(f->DBEdit7->ReadOnly());
    Fornecedor(f, Produtor);
    Produto(f, QString::number(Produto2));
    Item(f, "1", "10");
    EsperaMensagem(QStringLiteral("A operação da nota não pode ser alterada quando se tem item "
                                  "lançado!"),
                   MENS_INFORMACAO);
    Operacao(f, OpGC);
    EXPECT_EQ(Nf(f, "nfopnfcod").AsInteger(), OpG);
    EsperaMensagem(QStringLiteral("O fornecedor não pode ser alterado quando se tem item "
                                  "lançado!"),
                   MENS_INFORMACAO);
    Fornecedor(f, EmpresaTeste);
    EXPECT_EQ(Nf(f, "nfparcod").AsInteger(), Produtor);
    f->QueryNFI->First();
    f->QueryNFI->Delete();
    ExecutaSQL(QStringLiteral("insert into forn (forparcod) values (6302) on conflict do nothing"));
    Fornecedor(f, Usuario);
    EXPECT_EQ(Nf(f, "nfparcod").AsInteger(), Usuario) << "no items: the supplier is free";
    EXPECT_EQ(f->EditForDes->Text(), QStringLiteral("COMPRADOR"));
    ExecutaSQL(QStringLiteral("delete from forn where forparcod = 6302"));
    Operacao(f, OpGC);
    EXPECT_EQ(Nf(f, "nfopnfcod").AsInteger(), OpGC);
}

// A header code typed over and then typed back leaves the edit as it came: the description the
// change emptied is back and nothing runs (the supplier stays); a code refused because items
// exist is put back with its description.
TEST_F(FormNFProdTest, CodigoDigitadoDeVoltaRestauraDescricao)
{
    TFormNFProd *f = Abre();
    Operacao(f, OpG);
    Fornecedor(f, Produtor);
    struct Caso
    {
        TDBEdit *edit;
        TEdit *descricao;
        void (TFormNFProd::*entra)(QObject *);
        void (TFormNFProd::*sai)(QObject *);
        const char *campo;
        int codigo, outro;
        QString texto;
    };
    const Caso casos[] = {
        {f->DBEdit1, f->EditOpNFDes, &TFormNFProd::DBEdit1Enter, &TFormNFProd::DBEdit1Exit,
         "nfopnfcod", OpG, OpGC, QStringLiteral("PRODUTOR G - G")},
        {f->DBEdit2, f->EditForDes, &TFormNFProd::DBEdit2Enter, &TFormNFProd::DBEdit2Exit,
         "nfparcod", Produtor, Usuario, QStringLiteral("PRODUTOR RURAL")},
    };
    auto digita = [f](const Caso &c, int codigo) {
        (f->*c.entra)(c.edit);
        c.edit->SetText(QString::number(c.outro));
        EXPECT_TRUE(c.descricao->Text().isEmpty()) << "typing another code empties it";
        c.edit->SetText(QString::number(codigo));
        Nf(f, c.campo).SetAsInteger(codigo);
        (f->*c.sai)(c.edit);
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.campo);
        EXPECT_EQ(c.descricao->Text(), c.texto);
        digita(c, c.codigo);
        EXPECT_EQ(c.descricao->Text(), c.texto);
        EXPECT_EQ(Nf(f, "nfparcod").AsInteger(), Produtor);
    }
    // Entered while another edit's lookup was pending: what is memorised is not this code's,
    // so the description is read again.
    LookupConcluido = false;
    CodigoLookupAtual = QStringLiteral("999");
    DescricoesMemorizadas = QStringList{QStringLiteral("OUTRA")};
    digita(casos[0], OpG);
    EXPECT_EQ(f->EditOpNFDes->Text(), QStringLiteral("PRODUTOR G - G"));
    EXPECT_EQ(Nf(f, "nfparcod").AsInteger(), Produtor);
    Produto(f, QString::number(Produto2));
    Item(f, "1", "10");
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.campo);
        EsperaMensagem(c.edit == f->DBEdit1
                           ? QStringLiteral("A operação da nota não pode ser alterada quando se "
                                            "tem item lançado!")
                           : QStringLiteral("O fornecedor não pode ser alterado quando se tem "
                                            "item lançado!"),
                       MENS_INFORMACAO);
        digita(c, c.outro);
        EXPECT_EQ(Nf(f, c.campo).AsInteger(), c.codigo);
        EXPECT_EQ(c.descricao->Text(), c.texto);
    }
}

// The item's checks: a quantity of 2,5 becomes whole; total 100 with discount 10 against base
// 80 and exempt 10 passes, base 79,99 asks; Enter only in the CST stores the item.
TEST_F(FormNFProdTest, ValidacaoDoItem)
{
    TFormNFProd *f = Abre();
    Operacao(f, OpG);
    Fornecedor(f, Produtor);
    struct Caso
    {
        const char *base;
        bool pergunta;
    };
    for (const Caso &c : {Caso{"80", false}, Caso{"79,99", true}}) {
        SCOPED_TRACE(c.base);
        Produto(f, QString::number(Produto2));
        f->Edit2->SetText(QStringLiteral("2,5"));
        f->Edit4->SetText(QStringLiteral("100"));
        f->Edit5->SetText(QStringLiteral("10"));
        f->Edit7->SetText(QString::fromLatin1(c.base));
        f->Edit8->SetText(QStringLiteral("10"));
        f->Edit14->SetText(QStringLiteral("1102"));
        f->Edit15->SetText(QStringLiteral("000"));
        if (c.pergunta)
            EsperaMensagem(QStringLiteral("Deseja lança-lo mesmo assim?"), MENS_CONFIRMACAO, mrNo);
        EXPECT_EQ(f->ValidaItem(), !c.pergunta);
        EXPECT_FALSE(f->Edit2->Text().contains(QLatin1Char(',')));
        EXPECT_GT(f->Edit2->Text().toInt(), 1);
        f->LimpaItem();
    }
    // Enter in the CFOP only moves on; in the CST it stores.
    auto digita = [f] {
        Produto(f, QString::number(Produto2));
        f->Edit2->SetText(QStringLiteral("1"));
        f->Edit4->SetText(QStringLiteral("10"));
        f->Edit7->SetText(QStringLiteral("10"));
        f->Edit14->SetText(QStringLiteral("1102"));
        f->Edit15->SetText(QStringLiteral("000"));
    };
    digita();
    f->PageControl1->SetActivePageIndex(1);
    f->Edit14->SetFocus();
    QChar enter(13);
    f->FormKeyPress(f, enter);
    EXPECT_EQ(f->QueryNFI->RecordCount(), 0);
    digita();
    enter = QChar(13);
    f->Edit15KeyPress(f->Edit15, enter);
    EXPECT_EQ(f->QueryNFI->RecordCount(), 1);
}

// The product search: one packaging is taken at once, two open the packaging list, a code that
// matches nothing opens the general list; the general list keeps to the supplier's products
// released for purchase, every product when the supplier is the company.
TEST_F(FormNFProdTest, BuscaDeProdutos)
{
    const int fardo = RetornaValorSQL(QStringLiteral("insert into uve_base (uveprocod, uvetipo, "
                                                     "uvedes, uveun, uvemult, uvedispven, "
                                                     "uvedispentr) values (6312, 'S', 'FARDO', "
                                                     "'FD', 30, 'S', 'S') returning uvecod"))
                          .AsInteger();
    TFormNFProd *f = Abre();
    Operacao(f, OpG);
    Fornecedor(f, Produtor);
    int listas = 0;
    auto conta = [&listas](TForm &) {
        ++listas;
        return mrCancel;
    };
    dialogs.AnswerForm(QStringLiteral("TFormL"), conta);
    Produto(f, QString::number(Produto2));
    EXPECT_EQ(listas, 1) << "two packagings: the list";
    dialogs.AnswerForm(QStringLiteral("TFormL"), conta);
    Produto(f, QStringLiteral("999999"));
    EXPECT_EQ(listas, 2) << "nothing found: the general list";
    Produto(f, QString::number(Produto1));
    EXPECT_EQ(listas, 2);
    EXPECT_EQ(f->Edituvessegcod->Text(), QString::number(caixa_));
    ExecutaSQL(QStringLiteral("delete from uve_base where uvecod = :0"), fardo);

    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estqtde) values (5001, "
                              "6313, 0)"));
    ExecutaSQL(QStringLiteral("update est set estdispcomp = 'N' where estempparcod = 5001 and "
                              "estprocod = 6312"));
    auto produtos = [](int fornecedor) {
        return Texto(QStringLiteral("select string_agg(distinct Código::text, ',') from (") +
                         TFormNFProd::SQLListaGeralProdutos(EmpresaTeste, fornecedor) +
                         QStringLiteral(") t"),
                     QStringLiteral("%"));
    };
    EXPECT_EQ(produtos(Produtor), QStringLiteral("6311"));
    EXPECT_EQ(produtos(EmpresaTeste), QStringLiteral("6311,6312,6313"));
}

// The search mode "Ref." finds the product by its reference, bound as typed (a quote
// included); a reference of no product opens the general list.
TEST_F(FormNFProdTest, BuscaPorReferencia)
{
    ExecutaSQL(QStringLiteral("update pro set proref = case procod when 6311 then 'MI''LHO-12' "
                              "when 6312 then '6311' end where procod in (6311, 6312)"));
    TFormNFProd *f = Abre();
    Operacao(f, OpG);
    Fornecedor(f, Produtor);
    f->bbsetaClick(f->bbseta);
    EXPECT_EQ(f->ModoBusca(), QStringLiteral("Ref."));
    struct Caso
    {
        QString digitado;
        int produto, embalagem;
    };
    int listas = 0;
    for (const Caso &c : {Caso{QStringLiteral("MI'LHO-12"), Produto1, caixa_},
                          Caso{QStringLiteral("6311"), Produto2, unidade_},
                          Caso{QStringLiteral("SEM-REF"), 0, 0}}) {
        SCOPED_TRACE(c.digitado.toStdString());
        f->LimpaItem();
        if (!c.produto)
            dialogs.AnswerForm(QStringLiteral("TFormL"), [&listas](TForm &) {
                ++listas;
                return mrCancel;
            });
        Produto(f, c.digitado);
        EXPECT_EQ(f->Edit1->Text(), c.produto ? QString::number(c.produto) : c.digitado);
        EXPECT_EQ(f->Edituvessegcod->Text(),
                  c.embalagem ? QString::number(c.embalagem) : QString());
    }
    EXPECT_EQ(listas, 1) << "an unknown reference: the general list";
    ExecutaSQL(QStringLiteral("update pro set proref = null where procod in (6311, 6312)"));
}

// The code edits' keys: a space opens the list (the CFOP's in Edit14, the collection types' in
// EditTCCod and in the instalment number Edit16) and is swallowed; a letter is refused.
TEST_F(FormNFProdTest, EspacoAbreListagens)
{
    TFormNFProd *f = Abre();
    Operacao(f, OpG);
    Fornecedor(f, Produtor);
    QString listada;
    for (TEdit *e : {f->Edit14, f->EditTCCod, f->Edit16}) {
        SCOPED_TRACE(e->objectName().toStdString());
        listada.clear();
        dialogs.AnswerForm(QStringLiteral("TFormL"), [&listada](TForm &form) {
            // The first column tells the list: the CFOP's code or the collection type's.
            listada = dynamic_cast<TFormListagem &>(form).QueryLoc->Fields(0).FieldName();
            return mrCancel;
        });
        QChar espaco(u' ');
        e->OnKeyPress(e, espaco);
        EXPECT_TRUE(espaco.isNull());
        EXPECT_EQ(listada, e == f->Edit14 ? QStringLiteral("código") : QStringLiteral("tccod"));
        QChar letra(u'A');
        e->OnKeyPress(e, letra);
        EXPECT_TRUE(letra.isNull());
    }
}

// Instalments typed with due dates 30, 10 and 20 days ahead are numbered by due date; a due
// date already past asks, and Yes stores it.
TEST_F(FormNFProdTest, ParcelasNumeradasPeloVencimento)
{
    TFormNFProd *f = Abre();
    Operacao(f, OpG);
    Parcela(f, "7", 300, 30);
    Parcela(f, "8", 100, 10);
    Parcela(f, "9", 200, 20);
    EsperaMensagem(QStringLiteral("Deseja lançar mesmo assim?"), MENS_CONFIRMACAO, mrYes);
    Parcela(f, "9", 50, -2);
    QStringList parcelas;
    for (f->QueryNFPg->First(); !f->QueryNFPg->Eof(); f->QueryNFPg->Next())
        parcelas << f->QueryNFPg->FieldByName(QStringLiteral("nfpgcod")).AsString() +
                        QLatin1Char(':') +
                        f->QueryNFPg->FieldByName(QStringLiteral("nfpgv")).AsString();
    EXPECT_EQ(parcelas.join(QLatin1Char(' ')), QStringLiteral("1:50 2:100 3:200 4:300"));
}

// A failed save (a product without a stock row) tells why, keeps everything typed and the next
// save after the fix takes the number the failed one would have had.
TEST_F(FormNFProdTest, FalhaNaGravacaoMantemANota)
{
    TFormNFProd *f = Abre();
    Operacao(f, OpG);
    Fornecedor(f, Produtor);
    Produto(f, QString::number(Produto2));
    Item(f, "1", "10");
    ExecutaSQL(QStringLiteral("delete from est where estempparcod = 5001 and estprocod = 6312"));
    EsperaMensagem(QStringLiteral("O produto 6312 não tem estoque cadastrado na empresa 5001."));
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(f->QueryNF->State(), dsInsert);
    EXPECT_EQ(f->QueryNFI->RecordCount(), 1);
    ExecutaSQL(QStringLiteral("insert into est (estempparcod, estprocod, estqtde) values (5001, "
                              "6312, 0)"));
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(f->QueryNF->State(), dsBrowse);
    EXPECT_EQ(Nf(f, "nfnum").AsInteger(), 101);
    // An empty memo on a new invoice writes nothing.
    EXPECT_EQ(Texto(QStringLiteral("select coalesce(nfobs, 'nula') from nf where nfempparcod = "
                                   "5001")),
              QStringLiteral("nula"));
}

// "&Excluir": a new invoice asks and is deleted, shown again as "EX"; an updated one is refused
// to a user whose job is neither 1 nor 16. "&Imprimir" hands the invoice's key, nature "E" and
// the port chosen to the registered printout.
TEST_F(FormNFProdTest, ExclusaoEImpressao)
{
    const auto chave =
        TServicoNFProd::Grava(Nota(OpG, {NFProdTest::Item(Produto1, 1, 120)}, {120}));
    AcaoItemMenuClassico(QStringLiteral("CompEntrNfProd"))();
    TFormNFProd *f = FormNFProd.data();
    f->show();
    Mostra(f, chave);
    EXPECT_EQ(f->QueryNFI->RecordCount(), 1);

    TChaveNotaPV impressa;
    QString natureza, porta;
    TImpressoesVendas impressoes;
    impressoes.ImprimeNotasFiscais = [&](const TChaveNotaPV &n, const QString &nat,
                                         const QString &p) {
        impressa = n;
        natureza = nat;
        porta = p;
    };
    RegistrarImpressoesVendas(impressoes);
    dialogs.AnswerForm(QStringLiteral("TFormImpressoras"), [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormImpressoras &>(form);
        d.CheckArq->SetChecked(true);
        d.Button2->Click();
        return mrNone;
    });
    f->tbImprimirClick(f->tbImprimir);
    LimpaImpressoesVendas();
    EXPECT_EQ(impressa.Numero, 101);
    EXPECT_EQ(impressa.Serie, QStringLiteral("7"));
    EXPECT_EQ(impressa.Parceiro, Produtor);
    EXPECT_EQ(impressa.Empresa, EmpresaTeste);
    EXPECT_EQ(natureza, QStringLiteral("E"));
    EXPECT_FALSE(porta.isEmpty());

    ExecutaSQL(QStringLiteral("update nf set nfsta = 'SA' where nfempparcod = 5001"));
    Mostra(f, chave);
    EsperaMensagem(QStringLiteral("Esta Nota Fiscal já foi atualizada!"));
    f->tbExcluirClick(f->tbExcluir);
    ExecutaSQL(QStringLiteral("update nf set nfsta = 'NA' where nfempparcod = 5001"));
    Mostra(f, chave);
    EsperaMensagem(QStringLiteral("Tem certeza que deseja excluir esta nota fiscal?"),
                   MENS_CONFIRMACAO, mrYes);
    EsperaMensagem(QStringLiteral("Nota Excluída."), MENS_INFORMACAO);
    f->tbExcluirClick(f->tbExcluir);
    EXPECT_EQ(Nf(f, "nfsta").AsString(), QStringLiteral("EX"));
    EsperaMensagem(QStringLiteral("Esta Nota Fiscal já foi excluída!"));
    f->tbExcluirClick(f->tbExcluir);
    EXPECT_EQ(Estoque(Produto1).section(QLatin1Char(' '), 0, 0), QStringLiteral("100/0/50"));
}

// "&Gravar" with the focus on a code edit whose code does not exist: named by its label,
// nothing saved.
TEST_F(FormNFProdTest, GravarConfereCodigoFocado)
{
    TFormNFProd *f = Abre();
    Operacao(f, OpG);
    f->DBEdit2->SetFocus();
    Nf(f, "nfparcod").SetAsInteger(999999);
    EsperaMensagem(QStringLiteral("Código \"Parceiro\" inexistente!"));
    f->tbGravarClick(f->tbGravar);
    EXPECT_EQ(f->QueryNF->State(), dsInsert);
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from nf where nfempparcod = 5001")),
              QStringLiteral("0"));
}

// "&Buscar" lists the company's producer invoices but the deleted ones; the one chosen is shown
// with its items.
TEST_F(FormNFProdTest, BuscaNotasDeProdutor)
{
    const auto excluida =
        TServicoNFProd::Grava(Nota(OpG, {NFProdTest::Item(Produto1, 1, 120)}, {120}));
    TServicoNFProd::Grava(Nota(OpG, {NFProdTest::Item(Produto2, 2, 20)}, {20}));
    TServicoNFProd::Exclui(excluida, Usuario);
    AcaoItemMenuClassico(QStringLiteral("CompEntrNfProd"))();
    TFormNFProd *f = FormNFProd.data();
    f->show();
    dialogs.AnswerForm("TFormL2", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_FALSE(d.Consulta()->Locate(QStringLiteral("nfnum"), 101));
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("nfnum"), 102));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    f->tbBuscarClick(f->tbBuscar);
    EXPECT_EQ(Nf(f, "nfnum").AsInteger(), 102);
    EXPECT_EQ(f->QueryNFI->RecordCount(), 1);
    EXPECT_EQ(f->EditForDes->Text(), QStringLiteral("PRODUTOR RURAL"));
}
