// The counter/wholesale order's item entry driven offscreen on the sales fixture: the product
// typed by code, reference or bar code, the repeated line, the quantity and stock checks, the
// promotion, the general discount's spread, the header changes (client of another book, boleto
// types) and the basket check.
#include "FormPVTestSupport.h"

#include "core/listings/FormL.h"
#include "core/listings/FormL4.h"
#include "core/rules/ServicosFinanceiros.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "platform/devices/FiscalPrinterFactory.h"
#include "platform/devices/SimulatedFiscalPrinter.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "sales/FaturamentoPVVarejo.h"
#include "sales/FormPVvarejo.h"
#include "sales/ItemPVVarejo.h"
#include "sales/RotinasPedido.h"

#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

using F = TFixtureVendas;

class FormPVvarejoItensTest : public FormPVTestBase
{
protected:
    static void SetUpTestSuite()
    {
        FormPVTestBase::SetUpTestSuite();
        Executa({"insert into priv (privusulogin, priva, privi, prive, privmenuform) values "
                 "('ANA', 'S', 'S', 'S', 'formpvvarejo')",
                 "insert into ce (cecod, cedes, cesigla) values (1, 'GERAL', 'G')",
                 "insert into crce (crceempparcod, crcecrcod, crcececod, crceperccom) values (1, "
                 "1, 1, 2)",
                 "update est set estcecod = 1, estgtcode = 1, estgtcodi = 1, estcre = 3.456",
                 // The save: the company's order series and the sale operation sold to persons.
                 "create sequence if not exists seq_pv1",
                 "insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf) values (1, 1, 'S')",
                 // The billing after the save: a CFOP for the products' tax group (the coupon's
                 // too) and the operations' invoice layout with its number sequence.
                 "insert into cfop (cfopcod, cfopnat, cfopdes) values (5102, 'S', 'VENDA') on "
                 "conflict do nothing",
                 "update gt set gtcfopcod = 5102, gtcfopncontricms = 5102",
                 "update est set estgtcodecf = 1",
                 "insert into lay (laycod, laydes, laymodelo) values (71, 'NF', '55')",
                 "insert into el (elempparcod, ellaycod, elnfnum, elnfserie) values (1, 71, 100, "
                 "'1')",
                 "update eol set eollaycod = 71", "update conf set conf_usa_nfe = 'N'"});
    }

    void SetUp() override
    {
        FormPVTestBase::SetUp();
        Executa({"update conf set conf_cli_pvvarejo = 20, conf_rca_pvvarejo = 10, "
                 "conf_opnf_pvvarejo = 1, conf_tc_pvvarejo = 1, conf_pp_pvvarejo = 1, "
                 "conf_cestabasica = 'S', confsubpvap = 'N', conf_ecf_usa_gaveta = 'N', "
                 "conftravaprodutosemestoque = 'N', conf_usa_qtde_frac = 'N', "
                 "conf_sug_desc_pvi = 'N', conf_lay_col_disp_pvi = 0, conf_pvvarejo_tc_disp = 0",
                 "update est set estqtde = 500, estqtderes = 0 where estprocod = 100",
                 "update est set estqtde = 120, estqtderes = 0 where estprocod = 102",
                 "update est set estqtde = 200, estqtderes = 0 where estprocod = 101",
                 "delete from pvs", "delete from pvix"});
        // The invoice print after a billing, recorded (its layouts are not built here).
        NotasImpressas().clear();
        TImpressoesVendas impressoes;
        impressoes.ImprimeNFBalcao = [](const std::vector<TChaveNotaPV> &notas, int) {
            for (const TChaveNotaPV &n : notas)
                NotasImpressas() << n.Numero;
        };
        RegistrarImpressoesVendas(impressoes);
    }

    static QList<int> &NotasImpressas()
    {
        static QList<int> notas;
        return notas;
    }

    // The billing after the save refused: a product without a tax group for the sale.
    static void SemGrupoTributacao(int produto)
    {
        ExecutaSQL(QStringLiteral("update est set estgtcode = 0, estgtcodi = 0 where estprocod = "
                                  ":0"),
                   produto);
    }

    void TearDown() override
    {
        if (FormPVvarejo) {
            if (FormPVvarejo->Editando())
                FormPVvarejo->QueryPV->Cancel();
            FormPVvarejo->QueryPV->Close();
            delete FormPVvarejo.data();
        }
        LimpaImpressoesVendas();
        Executa({"update est set estgtcode = 1, estgtcodi = 1"});
        FormPVTestBase::TearDown();
    }

    // A new order with the company's defaults, on the items page.
    static TFormPVvarejo &NovoPedido()
    {
        EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpedvarejo")),
                  TResultadoAbertura::Aberta);
        TFormPVvarejo &tela = *FormPVvarejo;
        tela.tbNovo->Click();
        EXPECT_EQ(tela.QueryPV->State(), dsInsert);
        tela.PageControl1->SetActivePage(tela.tsItens);
        tela.bbPro->SetCaption(QStringLiteral("Pro."));
        return tela;
    }

    // The product typed and the edit left.
    static void Digita(TFormPVvarejo &tela, const QString &codigo, const char *modo = "Pro.")
    {
        tela.bbPro->SetCaption(QString::fromLatin1(modo));
        tela.EditCodProEnter(tela.EditCodPro);
        tela.EditCodPro->SetText(codigo);
        tela.EditCodProExit(tela.EditCodPro);
    }

    // A line typed and added with Enter in the quantity.
    static void Lanca(TFormPVvarejo &tela, int produto, const char *qtde, const char *venda = "")
    {
        Digita(tela, QString::number(produto));
        if (*venda)
            tela.EditVunvend->SetText(QString::fromLatin1(venda));
        tela.EditQtde->SetText(QString::fromLatin1(qtde));
        QChar enter(13);
        tela.EditQtde->OnKeyPress(tela.EditQtde, enter);
    }

    static double Reservado(int produto)
    {
        return RetornaValorSQL(QStringLiteral("select estqtderes from est where estprocod = :0 "
                                              "and estempparcod = 1"),
                               produto)
            .AsFloat();
    }

    static QString Valor(const char *sql, int pvcod)
    {
        return RetornaValorSQL(QString::fromLatin1(sql), pvcod).AsString();
    }

    static double Campo(TDataSet &d, const char *nome)
    {
        return d.FieldByName(QString::fromLatin1(nome)).AsFloat();
    }

    // The packaging listing answered with `embalagem` (0: cancelled); its codes recorded.
    static void EscolheNaLista(TScriptedDialogs &dialogs, const char *classe, int embalagem,
                               QStringList *listados = nullptr)
    {
        dialogs.AnswerForm(classe, [=](TForm &form) -> TModalResult {
            auto &lista = dynamic_cast<TFormListagem &>(form);
            TQuery &q = *lista.Consulta();
            if (listados)
                for (q.First(); !q.Eof(); q.Next())
                    *listados << q.Fields(1).AsString();
            if (embalagem <= 0)
                return mrCancel;
            EXPECT_TRUE(q.Locate(QStringLiteral("Embalagem"), embalagem));
            if (auto *l = dynamic_cast<TFormL *>(&form))
                l->DBGridBDblClick(l->DBGridB);
            return mrNone;
        });
    }
};

} // namespace

// The product typed by code, reference or bar code: one sellable packaging settles it, several
// open the packaging list even by code, an unknown or hostile text opens the product list and
// breaks nothing, and letters pasted as a code are refused.
TEST_F(FormPVvarejoItensTest, ProdutoPorCodigoReferenciaECodigoDeBarras)
{
    TScriptedDialogs dialogs;
    TFormPVvarejo &tela = NovoPedido();
    struct Caso
    {
        const char *modo, *texto;
        const char *lista; // the listing that opens (none: "")
        int escolha;
        const char *produto, *embalagem;
    };
    const Caso casos[] = {
        {"Ref.", "FJC1", "", 0, "101", "1011"},
        {"C.B.", "7891000101014", "", 0, "101", "1011"},
        {"C.B.", "7891000100024", "", 0, "100", "1002"},
        {"Pro.", "100", "TFormL", 1002, "100", "1002"},
        {"C.B.", "78'; drop table pv; --", "TFormL", 0, "", ""},
        // Letters pasted in "Pro." mode are dropped as typed ones are: nothing is looked up.
        {"Pro.", "ABC", "", 0, "", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.modo) + " " + c.texto);
        QStringList listados;
        if (*c.lista)
            EscolheNaLista(dialogs, c.lista, c.escolha, &listados);
        Digita(tela, QString::fromUtf8(c.texto), c.modo);
        if (c.escolha) {
            listados.sort();
            EXPECT_EQ(listados, QStringList({"1001", "1002", "1003"}));
        }
        EXPECT_EQ(tela.EditCodPro->Text(), QString::fromLatin1(c.produto));
        EXPECT_EQ(tela.EditEmb->Text(), QString::fromLatin1(c.embalagem));
        if (*c.embalagem) {
            EXPECT_FALSE(tela.EditValor->Text().isEmpty());
            EXPECT_EQ(tela.EditQtde->Text(), QStringLiteral("1"));
        }
        tela.LimpaItem();
    }
    EXPECT_TRUE(
        ExisteRegistroSQL(QStringLiteral("select 1 from pg_tables where tablename = 'pv'")));
}

// Leaving the product code fills the line in a few round trips; adding it writes nothing; the
// line carries the product's data and the totals follow.
TEST_F(FormPVvarejoItensTest, LinhaPreenchidaSemGravarNada)
{
    TScriptedDialogs dialogs;
    TFormPVvarejo &tela = NovoPedido();
    quint64 antes = dbvux().RoundTrips();
    Digita(tela, QStringLiteral("102"));
    EXPECT_LE(dbvux().RoundTrips() - antes, 4u);
    ASSERT_EQ(tela.EditEmb->Text(), QStringLiteral("1021"));
    const double preco = ExtraiValor(tela.EditValor->Text());
    EXPECT_GT(preco, 0);
    EXPECT_EQ(tela.EditEstoque->Text(), QStringLiteral("120"));
    // A minus sign typed on the quantity is refused aloud, never dropped in silence.
    RespondeMensagemContendo(dialogs, QStringLiteral("Não é permitido informar valor negativo."));
    QChar menos = u'-';
    tela.EditQtde->OnKeyPress(tela.EditQtde, menos);
    EXPECT_TRUE(menos.isNull());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    const int linhas = RetornaValorSQL(QStringLiteral("select count(*) from pvi")).AsInteger();
    tela.EditQtde->SetText(QStringLiteral("3"));
    QChar enter(13);
    tela.EditQtde->OnKeyPress(tela.EditQtde, enter);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pvi")).AsInteger(), linhas);
    TQuery &i = *tela.QueryPVI;
    ASSERT_EQ(i.RecordCount(), 1);
    EXPECT_EQ(i.FieldByName(QStringLiteral("pviproref")).AsString(), QStringLiteral("OLS9"));
    EXPECT_DOUBLE_EQ(Campo(i, "pviqtdeate"), 3);
    EXPECT_DOUBLE_EQ(Campo(i, "pvivcre"), 3.46);
    EXPECT_EQ(i.FieldByName(QStringLiteral("pvi_ca")).AsString(), QStringLiteral("BL"));
    EXPECT_NEAR(Campo(*tela.QueryPV, "pvvt"), preco * 3, 0.005);
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvqtdetitens")).AsInteger(), 1);
    EXPECT_TRUE(tela.EditCodPro->Text().isEmpty());
    Lanca(tela, 101, "2");
    tela.PageControl1->SetActivePage(tela.tsItens);
    SalvaImagem(tela, QStringLiteral("FormPVvarejoItensLinhas.png"));
}

// A product already in the order: "alter" brings the stored prices back, "delete" takes the
// line out with its weight, value and count.
TEST_F(FormPVvarejoItensTest, ItemRepetidoAlterarOuExcluir)
{
    TScriptedDialogs dialogs;
    TFormPVvarejo &tela = NovoPedido();
    Executa({"update uve_base set uvepesobruto = 2 where uvecod = 1021"});
    Lanca(tela, 102, "3", "5,00");
    Lanca(tela, 101, "1");
    ASSERT_EQ(tela.QueryPVI->RecordCount(), 2);
    EXPECT_DOUBLE_EQ(Campo(*tela.QueryPV, "pvpesob"), 6);
    // The book's price changes meanwhile: alter keeps what the line holds.
    Executa({"update preco set precovlvendaatual = 99 where precoprocod = 102"});
    RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrYes);
    Digita(tela, QStringLiteral("102"));
    EXPECT_EQ(tela.EditVunvend->Text(), QStringLiteral("5,0000"));
    EXPECT_EQ(tela.EditQtde->Text(), QStringLiteral("3"));
    tela.LimpaItem();

    const double total = Campo(*tela.QueryPV, "pvvt");
    RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrNo);
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    Digita(tela, QStringLiteral("102"));
    EXPECT_EQ(tela.QueryPVI->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(Campo(*tela.QueryPV, "pvpesob"), 0);
    EXPECT_NEAR(Campo(*tela.QueryPV, "pvvt"), total - 15, 0.005);
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvqtdetitens")).AsInteger(), 1);
    EXPECT_TRUE(tela.EditCodPro->Text().isEmpty());
    Executa({"update preco set precovlvendaatual = 7.9 where precoprocod = 102"});
}

// The quantity and stock checks: "1,5" with and without fractional quantities; with the stock
// lock on an order (not a budget) and a non-"C" operation, a product without stock empties the
// line at once and a quantity above the shown stock is refused at Enter.
TEST_F(FormPVvarejoItensTest, QuantidadeEEstoque)
{
    TScriptedDialogs dialogs;
    {
        TFormPVvarejo &tela = NovoPedido();
        RespondeMensagemContendo(dialogs, QStringLiteral("somente quantidades inteiras"));
        Lanca(tela, 102, "1,5");
        EXPECT_EQ(tela.QueryPVI->RecordCount(), 0);
        tela.QueryPV->Cancel();
        delete FormPVvarejo.data();
    }
    Executa({"update conf set conf_usa_qtde_frac = 'S', conftravaprodutosemestoque = 'S'"});
    TFormPVvarejo &tela = NovoPedido();
    Lanca(tela, 102, "1,5");
    ASSERT_EQ(tela.QueryPVI->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(Campo(*tela.QueryPVI, "pviqtde"), 1.5);

    RespondeMensagemContendo(dialogs, QStringLiteral("Estoque insuficiente!"));
    Lanca(tela, 101, "201");
    EXPECT_EQ(tela.QueryPVI->RecordCount(), 1);
    tela.LimpaItem();

    Executa({"update est set estqtde = 0 where estprocod = 100"});
    EscolheNaLista(dialogs, "TFormL", 1001);
    RespondeMensagemContendo(dialogs, QStringLiteral("Não existe estoque deste produto."));
    Digita(tela, QStringLiteral("100"));
    EXPECT_TRUE(tela.EditCodPro->Text().isEmpty());
    EXPECT_TRUE(tela.EditValor->Text().isEmpty());
}

// A promotion's price and discount are read-only; a general discount of 10 % puts the rounding
// rest on the first line so the lines add up to the order's total.
TEST_F(FormPVvarejoItensTest, PromocaoEDescontoGeral)
{
    TScriptedDialogs dialogs;
    Executa({"insert into promocao (promcod, promdes, promsta, promdtini, promdtfim, promtipo, "
             "promtipovalor, promvalor, promplpgcod) values (71, 'OLEO', 'A', current_date - 1, "
             "current_date + 1, 'P', 'P', 10, null)",
             "insert into promocaoi (promipromcod, promiprocod, promiuvecod, promivalor) values "
             "(71, 102, 1021, 10)"});
    TFormPVvarejo &tela = NovoPedido();
    Digita(tela, QStringLiteral("102"));
    EXPECT_GE(tela.EditPromocao->Text().toInt(), 1);
    EXPECT_TRUE(tela.EditVunvend->isReadOnly());
    EXPECT_TRUE(tela.EditDesconto->isReadOnly());
    tela.LimpaItem();
    Executa({"delete from promocaoi where promipromcod = 71",
             "delete from promocao where promcod = 71"});
    Lanca(tela, 102, "3", "3,33");
    Lanca(tela, 101, "7", "1,11");
    tela.RecalculaTotaisPedido();
    const double subtotal = ExtraiValor(tela.Edit11->Text());
    const double valor = ArredondaDuasCasas(subtotal * 0.1);
    tela.RateiaDescontoGeral(valor, 10);
    const double alvo = Campo(*tela.QueryPV, "pvvt");
    EXPECT_NEAR(alvo, subtotal - valor, 0.001);
    double soma = 0;
    for (tela.QueryPVI->First(); !tela.QueryPVI->Eof(); tela.QueryPVI->Next())
        soma += Campo(*tela.QueryPVI, "pvivvate") * Campo(*tela.QueryPVI, "pviqtde");
    EXPECT_NEAR(soma, alvo, 0.001);
    tela.QueryPVI->Last();
    EXPECT_NEAR(Campo(*tela.QueryPVI, "pvivvate"), Campo(*tela.QueryPVI, "pvivv") * 0.9, 0.0001);
}

// The header: a client of another book with lines asks to recalculate (No keeps the prices); a
// typed boleto type checks the commission, a non-boleto typed type does not, the list always
// does; a boleto type without a bank-slip setting of the company is not offered.
TEST_F(FormPVvarejoItensTest, ClienteLivroECobranca)
{
    TScriptedDialogs dialogs;
    Executa({"insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (2, 'OUTRO', 'SP', 1)",
             "insert into preco (precolpcod, precoprocod, precodisp, precovlvendaatual) values "
             "(2, 102, 'S', 50)",
             "insert into par (parcod, pardes, parmuncod, parsit, parcnpjcpf) values (21, "
             "'CLIENTE OUTRO LIVRO', 3550308, 'A', '12345678000199')",
             "insert into cli (cliparcod, clilpcod, cliloccod, clircaparcod, clicontricms, clipz, "
             "clibloq, cli_usa_juros_desc, cli_pv_desc) values (21, 2, 1, 10, 'S', 60, 'N', 'N', "
             "0)",
             "insert into tc (tccod, tcdes, tccom, tctdoc) values (61, 'BOLETO SEM BANCO', 'S', "
             "'BO'), (62, 'BOLETO COM BANCO', 'S', 'BO')",
             "insert into boleto (bolcod) values (5)",
             "insert into tbe (tbeempparcod, tbetccod, tbebolcod) values (1, 62, 5)",
             "update rca set rca_tipo_comissao = 'C' where rcaparcod = 10"});
    TFormPVvarejo &tela = NovoPedido();
    Lanca(tela, 102, "2");
    const double preco = Campo(*tela.QueryPVI, "pvivv");
    RespondeMensagemContendo(dialogs, QStringLiteral("Deseja recalcular os preços dos itens?"),
                             mrNo);
    tela.QueryPV->FieldByName(QStringLiteral("pvcliparcod")).SetAsInteger(21);
    tela.TrataMudancaCliente();
    EXPECT_EQ(tela.LivroPreco, 2);
    EXPECT_DOUBLE_EQ(Campo(*tela.QueryPVI, "pvivv"), preco);
    EXPECT_TRUE(tela.FiltroOperacaoCPF.isEmpty()) << "a CNPJ sees every operation";

    const QString listagem = tela.MontaSQLBusca(tela.bbTC, 2);
    auto tipos = AbreConsultaSQL(listagem, QStringLiteral("%BOLETO%"));
    QStringList codigos;
    for (; !tipos->Eof(); tipos->Next())
        codigos << tipos->Fields(0).AsString();
    EXPECT_EQ(codigos, QStringList({"62"}));

    // No commission row for any collection type: a typed boleto is refused, a typed other type
    // passes, the same type from the list is refused.
    tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(62);
    RespondeMensagemContendo(dialogs, QStringLiteral("este tipo de cobrança!"));
    tela.TrataTipoCobranca(false);
    EXPECT_TRUE(tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).IsNull());
    tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).SetAsInteger(F::TipoCobranca);
    tela.TrataTipoCobranca(false);
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).AsInteger(), F::TipoCobranca);
    RespondeMensagemContendo(dialogs, QStringLiteral("este tipo de cobrança!"));
    tela.TrataTipoCobranca(true);
    EXPECT_TRUE(tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).IsNull());
    Executa({"update rca set rca_tipo_comissao = null where rcaparcod = 10"});
}

// Check 13: a basket added through the dialog is the launched one; another basket code is
// refused with its text.
TEST_F(FormPVvarejoItensTest, CestaLancada)
{
    TScriptedDialogs dialogs;
    TFormPVvarejo &tela = NovoPedido();
    tela.DefineCestaLancada(7);
    Digita(tela, QStringLiteral("102"));
    tela.EditCesta->SetText(QStringLiteral("7"));
    tela.EditQtde->SetText(QStringLiteral("1"));
    EXPECT_TRUE(tela.ValidaItem());
    tela.EditCesta->SetText(QStringLiteral("8"));
    RespondeMensagemContendo(dialogs, QStringLiteral("Esta cesta não está lançada!"));
    EXPECT_FALSE(tela.ValidaItem());
}

// The product list of layout 1 (the channel column's price): the list button opens it with every
// sellable packaging and its price; a picked line settles the product.
TEST_F(FormPVvarejoItensTest, ListaDeProdutosComPreco)
{
    TScriptedDialogs dialogs;
    Executa({"update conf set conf_lay_col_disp_pvi = 1"});
    TFormPVvarejo &tela = NovoPedido();
    dialogs.AnswerForm("TFormL4", [](TForm &form) -> TModalResult {
        auto &lista = dynamic_cast<TFormL4 &>(form);
        TQuery &q = *lista.Consulta();
        EXPECT_EQ(q.RecordCount(), 5);
        EXPECT_NE(q.FindField(QStringLiteral("valor")), nullptr);
        EXPECT_TRUE(q.Locate(QStringLiteral("Embalagem"), 1021));
        EXPECT_GT(q.FieldByName(QStringLiteral("valor")).AsFloat(), 0);
        form.resize(900, 400);
        SalvaImagem(form, QStringLiteral("FormPVvarejoListaProdutos.png"));
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
    tela.bbProClick(tela.bbPro);
    EXPECT_EQ(tela.EditCodPro->Text(), QStringLiteral("102"));
    EXPECT_EQ(tela.EditEmb->Text(), QStringLiteral("1021"));
    EXPECT_GT(ExtraiValor(tela.EditValor->Text()), 0);
}

// The header's code edits as the user leaves them: a plan or collection type before a client is
// refused; a typed boleto type found by its code runs the commission check.
TEST_F(FormPVvarejoItensTest, CodigosDoCabecalhoDigitados)
{
    TScriptedDialogs dialogs;
    Executa({"insert into tc (tccod, tcdes, tccom, tctdoc) values (63, 'BOLETO DIGITADO', 'S', "
             "'BO')",
             "insert into boleto (bolcod) values (6)",
             "insert into tbe (tbeempparcod, tbetccod, tbebolcod) values (1, 63, 6)",
             "update rca set rca_tipo_comissao = 'C' where rcaparcod = 10"});
    TFormPVvarejo &tela = NovoPedido();
    tela.PageControl1->SetActivePage(tela.tsCabecalho);
    auto sai = [&tela](TDBEdit *e, const char *campo, const Variant &valor) {
        e->OnEnter(e);
        if (valor.IsNull())
            tela.QueryPV->FieldByName(QString::fromLatin1(campo)).Clear();
        else
            tela.QueryPV->FieldByName(QString::fromLatin1(campo)).SetAsInteger(valor.AsInteger());
        e->OnExit(e);
    };
    sai(tela.DBEdit4, "pvcliparcod", Variant::Null());
    EXPECT_TRUE(tela.EditCliDes->Text().isEmpty());
    RespondeMensagemContendo(dialogs, QStringLiteral("Informe o cliente."));
    sai(tela.DBEdit6, "pvtccod", 63);
    EXPECT_TRUE(tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).IsNull());
    sai(tela.DBEdit4, "pvcliparcod", F::Cliente);
    EXPECT_EQ(tela.LivroPreco, F::Livro);
    RespondeMensagemContendo(dialogs, QStringLiteral("este tipo de cobrança!"));
    sai(tela.DBEdit6, "pvtccod", 63);
    EXPECT_TRUE(tela.QueryPV->FieldByName(QStringLiteral("pvtccod")).IsNull());
    sai(tela.DBEdit6, "pvtccod", F::TipoCobranca);
    EXPECT_EQ(tela.EditTCDes->Text(), QStringLiteral("CARTEIRA"));
    Executa({"update rca set rca_tipo_comissao = null where rcaparcod = 10"});
}

// Recalculating for a client of another book: a line keeps its discount on the new list price,
// and a line whose old list price was 0 takes the new price with no discount.
TEST_F(FormPVvarejoItensTest, RecalculoParaOutroLivro)
{
    TScriptedDialogs dialogs;
    Executa({"insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (3, 'TERCEIRO', 'SP', 1)",
             "insert into preco (precolpcod, precoprocod, precodisp, precovlvendaatual) values "
             "(3, 102, 'S', 50), (3, 101, 'S', 40)",
             "insert into par (parcod, pardes, parmuncod, parsit, parcnpjcpf) values (22, "
             "'CLIENTE TERCEIRO LIVRO', 3550308, 'A', '12345678000100')",
             "insert into cli (cliparcod, clilpcod, cliloccod, clircaparcod, clicontricms, clipz, "
             "clibloq, cli_usa_juros_desc, cli_pv_desc) values (22, 3, 1, 10, 'S', 60, 'N', 'N', "
             "0)"});
    TFormPVvarejo &tela = NovoPedido();
    Lanca(tela, 102, "2");
    Lanca(tela, 101, "1");
    TQuery &i = *tela.QueryPVI;
    ASSERT_TRUE(i.Locate(QStringLiteral("pviprocod"), 101));
    const double tabela101 = Campo(i, "pvivv");
    i.Edit();
    i.FieldByName(QStringLiteral("pvivvate")).SetAsFloat(tabela101 * 0.9);
    i.Post();
    ASSERT_TRUE(i.Locate(QStringLiteral("pviprocod"), 102));
    i.Edit();
    i.FieldByName(QStringLiteral("pvivv")).SetAsFloat(0);
    i.FieldByName(QStringLiteral("pvivvate")).SetAsFloat(3);
    i.Post();
    RespondeMensagemContendo(dialogs, QStringLiteral("Deseja recalcular os preços dos itens?"),
                             mrYes);
    tela.QueryPV->FieldByName(QStringLiteral("pvcliparcod")).SetAsInteger(22);
    tela.TrataMudancaCliente();
    ASSERT_TRUE(i.Locate(QStringLiteral("pviprocod"), 102));
    EXPECT_GT(Campo(i, "pvivv"), 0);
    EXPECT_DOUBLE_EQ(Campo(i, "pvivvate"), Campo(i, "pvivv"));
    ASSERT_TRUE(i.Locate(QStringLiteral("pviprocod"), 101));
    EXPECT_NE(Campo(i, "pvivv"), tabela101);
    EXPECT_NEAR(Campo(i, "pvivvate"), Campo(i, "pvivv") * 0.9, 0.0001);
}

// "&Gravar" of a new order: saved "AA" in one transaction with its lines served, its history,
// its reservation and its code from the company's series; its billing refused (a product without
// tax group): the billing's own message, the order back in "AA" with the history text and shown
// again, "Pedido gravado com sucesso." and a disabled "&Gravar". Altered and saved without a
// line: the line is logged as removed and its reservation released.
TEST_F(FormPVvarejoItensTest, GravarNovoEAlterar)
{
    TScriptedDialogs dialogs;
    const QString recusa =
        QStringLiteral("É necessário configurar um grupo de tributação para o produto: 101");
    TFormPVvarejo &tela = NovoPedido();
    Lanca(tela, 102, "3");
    Lanca(tela, 101, "2");
    SemGrupoTributacao(101);
    RespondeMensagemContendo(dialogs, recusa);
    tela.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ASSERT_EQ(tela.QueryPV->State(), dsBrowse) << dialogs.LastShown().toStdString();
    const int pvcod = tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
    EXPECT_EQ(pvcod, RetornaValorSQL(QStringLiteral("select last_value from seq_pv1")).AsInteger());
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvsta")).AsString(), QStringLiteral("AA"));
    EXPECT_EQ(Valor("select pvsta || pvqtdetitensate from pv where pvcod = :0", pvcod),
              QStringLiteral("AA2"));
    EXPECT_EQ(Valor("select count(*) from pvi where pvipvcod = :0 and pviqtdeate = pviqtde and "
                    "pviqtdeatecar = pviqtde",
                    pvcod),
              QStringLiteral("2"));
    EXPECT_EQ(Valor("select string_agg(pvspvsta || ':' || pvsobs, ',' order by pvsdhi, "
                    "pvspvsta desc) from pvs where pvspvcod = :0",
                    pvcod),
              QStringLiteral("AA:Pedido Aceito e Aprovado,FN:Pedido Finalizado,AA:Pedido "
                             "retornado AA devido a um erro no faturamento"));
    EXPECT_TRUE(Sessao.EfetivacaoAutomaticaPermitida);
    EXPECT_DOUBLE_EQ(Reservado(102), 3);
    EXPECT_DOUBLE_EQ(Reservado(101), 2);
    EXPECT_EQ(tela.StatusBar1->Panels()[0].Text(), QStringLiteral("Pedido gravado com sucesso."));
    EXPECT_FALSE(tela.MemoCortes->isVisible());
    EXPECT_FALSE(tela.tbGravar->Enabled());
    EXPECT_EQ(tela.QueryPVI->RecordCount(), 2);
    EXPECT_FALSE(tela.QueryPVI->UpdatesPending());
    EXPECT_EQ(Marca(pvcod), 0);

    tela.tbAlterar->Click();
    ASSERT_EQ(tela.QueryPV->State(), dsEdit);
    EXPECT_EQ(Marca(pvcod), Usuario);
    tela.PageControl1->SetActivePage(tela.tsItens);
    RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrNo);
    RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    Digita(tela, QStringLiteral("102"));
    ASSERT_EQ(tela.QueryPVI->RecordCount(), 1);
    RespondeMensagemContendo(dialogs, recusa);
    tela.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ASSERT_EQ(tela.QueryPV->State(), dsBrowse) << dialogs.LastShown().toStdString();
    EXPECT_DOUBLE_EQ(Reservado(102), 0);
    EXPECT_DOUBLE_EQ(Reservado(101), 2);
    EXPECT_EQ(Valor("select pvixprocod || ':' || pvixqtde from pvix where pvixpvcod = :0", pvcod),
              QStringLiteral("102:3"));
    EXPECT_EQ(Valor("select count(*) from pvs where pvspvcod = :0 and pvspvsta = 'AA' and "
                    "pvsobs = 'Pedido Aceito e Aprovado'",
                    pvcod),
              QStringLiteral("1"));
    EXPECT_EQ(Valor("select pvsta from pv where pvcod = :0", pvcod), QStringLiteral("AA"));
    EXPECT_EQ(Marca(pvcod), 0);
    EXPECT_TRUE(NotasImpressas().isEmpty());
}

// "&Gravar" of an approved order bills it at once: "FN" with its history, the invoice issued
// with the immediate effectivation off and printed, the switch on again, the client blocked, the
// mark released and the screen empty. A budget is saved and shown, neither finalised nor billed.
TEST_F(FormPVvarejoItensTest, GravarFaturaELimpaATela)
{
    TScriptedDialogs dialogs;
    Executa({"update cli set clibloqauto = 'N' where cliparcod = 20"});
    TFormPVvarejo &tela = NovoPedido();
    Lanca(tela, 102, "3");
    // The billing tells the numbers it made.
    QString faturamento;
    dialogs.AnswerForm("TFormMens", [&faturamento](TForm &mens) {
        faturamento = mens.DialogText();
        return mrOk;
    });
    tela.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ASSERT_EQ(tela.QueryPV->State(), dsBrowse) << dialogs.LastShown().toStdString();
    const int pvcod = RetornaValorSQL(QStringLiteral("select last_value from seq_pv1")).AsInteger();
    EXPECT_EQ(tela.UltimoPedidoFaturado, pvcod);
    EXPECT_TRUE(tela.QueryPV->IsEmpty());
    const int nota = RetornaValorSQL(QStringLiteral("select max(nfinfnum) from nfi where nfippcod "
                                                    "= :0"),
                                     pvcod)
                         .AsInteger();
    EXPECT_GT(nota, 0);
    EXPECT_TRUE(faturamento.endsWith(
        QStringLiteral("Pedido %1 faturado.\r\nNota fiscal: %2 Série: ").arg(pvcod).arg(nota) +
        Valor("select max(nfinfserie) from nfi where nfippcod = :0", pvcod)))
        << faturamento.toStdString();
    EXPECT_EQ(NotasImpressas(), QList<int>{nota});
    EXPECT_NE(Valor("select pvsta from pv where pvcod = :0", pvcod), QStringLiteral("AA"));
    EXPECT_EQ(Valor("select count(*) from pvs where pvspvcod = :0 and pvspvsta = 'FN' and pvsobs "
                    "= 'Pedido Finalizado'",
                    pvcod),
              QStringLiteral("1"));
    EXPECT_EQ(Valor("select count(*) from pvs where pvspvcod = :0 and pvspvsta = 'AA' and pvsdhf "
                    "is null",
                    pvcod),
              QStringLiteral("0"));
    EXPECT_EQ(Valor("select clibloqauto from cli where cliparcod = :0", 20), QStringLiteral("S"));
    EXPECT_TRUE(Sessao.EfetivacaoAutomaticaPermitida);
    EXPECT_EQ(Marca(pvcod), 0);
    EXPECT_DOUBLE_EQ(Reservado(102), 0);

    // A budget: saved, shown, not billed.
    NotasImpressas().clear();
    tela.tbNovo->Click();
    tela.RGSituacao->SetItemIndex(1);
    tela.PageControl1->SetActivePage(tela.tsItens);
    Lanca(tela, 101, "1");
    tela.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ASSERT_FALSE(tela.QueryPV->IsEmpty()) << dialogs.LastShown().toStdString();
    const int orcamento = tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
    EXPECT_EQ(Valor("select pvsta from pv where pvcod = :0", orcamento), QStringLiteral("AP"));
    EXPECT_TRUE(NotasImpressas().isEmpty());
    EXPECT_EQ(Valor("select count(*) from nfi where nfippcod = :0", orcamento),
              QStringLiteral("0"));
    EXPECT_EQ(Marca(orcamento), 0);
}

// With the stock lock on and the stock gone since the lines were typed: "RE", the message, and
// the cut report beginning "Pedido Recusado." on the header page.
TEST_F(FormPVvarejoItensTest, GravarSemEstoqueRecusa)
{
    TScriptedDialogs dialogs;
    Executa({"update conf set conftravaprodutosemestoque = 'S'"});
    TFormPVvarejo &tela = NovoPedido();
    Lanca(tela, 102, "3");
    Executa({"update est set estqtde = 0 where estprocod = 102"});
    RespondeMensagemContendo(dialogs, QStringLiteral("Nenhum Item foi atendido. Pedido Recusado."));
    tela.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    const int pvcod = tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
    EXPECT_EQ(Valor("select pvsta from pv where pvcod = :0", pvcod), QStringLiteral("RE"));
    EXPECT_TRUE(tela.MemoCortes->isVisible());
    EXPECT_TRUE(tela.MemoCortes->Text().trimmed().startsWith(QStringLiteral("Pedido Recusado.")))
        << tela.MemoCortes->Text().toStdString();
    EXPECT_DOUBLE_EQ(Reservado(102), 0);
}

// A failure inside the transaction: its text shown, nothing written, the order still in edit
// with its lines; the next "&Gravar" saves it once.
TEST_F(FormPVvarejoItensTest, FalhaNaGravacaoVoltaAEditar)
{
    TScriptedDialogs dialogs;
    Executa({"create or replace function f_teste_falha_pvs() returns trigger language plpgsql as "
             "$$ begin raise exception 'falha forcada no historico'; end $$",
             "create trigger teste_falha_pvs before insert on pvs for each row execute function "
             "f_teste_falha_pvs()"});
    TFormPVvarejo &tela = NovoPedido();
    Lanca(tela, 102, "3");
    RespondeMensagemContendo(dialogs, QStringLiteral("falha forcada no historico"));
    tela.tbGravar->Click();
    Executa({"drop trigger teste_falha_pvs on pvs"});
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(tela.Editando());
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pv")).AsInteger(), 0);
    EXPECT_DOUBLE_EQ(Reservado(102), 0);
    EXPECT_EQ(tela.QueryPVI->RecordCount(), 1);
    EXPECT_TRUE(tela.tbGravar->Enabled());
    EXPECT_FALSE(dbvux().InTransaction());

    RespondeMensagemContendo(dialogs, QStringLiteral(" faturado.\r\nNota fiscal: "));
    tela.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ASSERT_EQ(tela.QueryPV->State(), dsBrowse) << dialogs.LastShown().toStdString();
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pv")).AsInteger(), 1);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pvi")).AsInteger(), 1);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pvs where pvspvsta = 'AA'"))
                  .AsInteger(),
              1);
    // Saved once and billed once: one invoice, the stock down by the 3 units and none reserved.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(distinct nfinfnum) from nfi where "
                                             "nfippcod = (select max(pvcod) from pv)"))
                  .AsInteger(),
              1);
    EXPECT_EQ(NotasImpressas().size(), 1);
    EXPECT_DOUBLE_EQ(Reservado(102), 0);
    EXPECT_DOUBLE_EQ(RetornaValorSQL(QStringLiteral("select estqtde from est where estprocod = 102 "
                                                    "and estempparcod = 1"))
                         .AsFloat(),
                     117);
}

// A fiscal-coupon operation: the consumer's document asked (No goes on), the printer's serial
// number stored; a printer that does not answer aborts the save and nothing is written.
TEST_F(FormPVvarejoItensTest, CupomFiscalNumeroDeSerie)
{
    TScriptedDialogs dialogs;
    Executa({"insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
             "opnfesp) values (6, 'CUPOM FISCAL', 'S', 'VE', 'G', 'A', 'CF') on conflict do "
             "nothing",
             "insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf, eollaycod) values (1, 6, "
             "'S', 71) on conflict do nothing",
             "update conf set conf_opnf_pvvarejo = 6"});
    QTemporaryDir pasta;
    auto simulador = std::make_unique<SimulatedFiscalPrinter>(pasta.path());
    ASSERT_EQ(simulador->AbrePorta(), RetornoECF::Ok);
    SimulatedFiscalPrinter &ecf = *simulador;
    SetWorkstationFiscalPrinter(std::move(simulador));

    TFormPVvarejo &tela = NovoPedido();
    Lanca(tela, 102, "1");
    RespondeMensagemContendo(dialogs, QStringLiteral("Deseja informar o CNPJ/CPF do cliente."),
                             mrNo);
    RespondeMensagemContendo(dialogs, QStringLiteral(" faturado.\r\nNota fiscal: "));
    tela.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ASSERT_EQ(tela.QueryPV->State(), dsBrowse) << dialogs.LastShown().toStdString();
    // Billed at once (the screen cleared): the coupon's serial number stays on the order.
    EXPECT_EQ(Valor("select pv_numserieecf from pv where pvcod = :0",
                    RetornaValorSQL(QStringLiteral("select max(pvcod) from pv")).AsInteger()),
              QStringLiteral("SIMULADOR00000000001"));
    EXPECT_EQ(NotasImpressas().size(), 1);

    ecf.SetDesligada(true);
    tela.tbNovo->Click();
    tela.PageControl1->SetActivePage(tela.tsItens);
    Lanca(tela, 102, "1");
    RespondeMensagemContendo(dialogs, QStringLiteral("Deseja informar o CNPJ/CPF do cliente."),
                             mrNo);
    dialogs.Answer(mrOk, QStringLiteral("Impressora Desligada ou Desconectada"));
    tela.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(tela.Editando());
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pv")).AsInteger(), 1);
    // Yes to the question takes the user to the document instead.
    RespondeMensagemContendo(dialogs, QStringLiteral("Deseja informar o CNPJ/CPF do cliente."),
                             mrYes);
    tela.tbGravar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(tela.Editando());
    tela.QueryPV->Cancel();
    SetWorkstationFiscalPrinter(nullptr);
}

// A coupon sale on a workstation without a fiscal printer: refused before any question, nothing
// written, unless the operation issues an NFC-e (its layout model "65", an operation sent to the
// authority by a company on NF-e), saved without a printer's serial so that the NF-e sender
// issues it. No simulator is driven in the printer's place.
TEST_F(FormPVvarejoItensTest, CupomFiscalSemImpressora)
{
    TScriptedDialogs dialogs;
    QTemporaryDir home;
    const QByteArray homeAntes = qgetenv("ORVALEK_HOME");
    qputenv("ORVALEK_HOME", home.path().toUtf8());
    SetWorkstationFiscalPrinter(nullptr);
    Executa({"insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, "
             "opnfesp) values (6, 'CUPOM FISCAL', 'S', 'VE', 'G', 'A', 'CF'), (7, 'NFC-E', 'S', "
             "'VE', 'GC', 'A', 'CF') on conflict do nothing",
             "insert into lay (laycod, laydes, laymodelo) values (72, 'NFC-E', '65') on conflict "
             "do nothing",
             "insert into el (elempparcod, ellaycod, elnfnum, elnfserie) values (1, 72, 100, "
             "'1') on conflict do nothing",
             "insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf, eollaycod) values (1, 6, "
             "'S', 72), (1, 7, 'S', 72) on conflict do nothing"});
    const struct
    {
        const char *nome;
        int operacao;
        const char *usaNFe;
        bool gravado;
    } casos[] = {
        {"operação gerencial", 6, "S", false},
        {"empresa sem NF-e", 7, "N", false},
        {"NFC-e", 7, "S", true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        Executa({"delete from pvi", "delete from pv"});
        ExecutaSQL(QStringLiteral("update conf set conf_opnf_pvvarejo = :0, conf_usa_nfe = :1"),
                   VarArrayOf({c.operacao, QString::fromLatin1(c.usaNFe)}));
        TFormPVvarejo &tela = NovoPedido();
        Lanca(tela, 102, "1");
        if (c.gravado) {
            RespondeMensagemContendo(dialogs,
                                     QStringLiteral("Deseja informar o CNPJ/CPF do "
                                                    "cliente."),
                                     mrNo);
            RespondeMensagemContendo(dialogs, QString());
        } else {
            RespondeMensagemContendo(dialogs, TextoSemImpressoraFiscal);
        }
        tela.tbGravar->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0) << dialogs.Shown().join(u'|').toStdString();
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pv")).AsInteger(),
                  c.gravado ? 1 : 0);
        EXPECT_EQ(tela.Editando(), !c.gravado);
        if (tela.Editando())
            tela.QueryPV->Cancel();
        EXPECT_FALSE(WorkstationFiscalPrinterConfigured());
    }
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select coalesce(pv_numserieecf, '') from pv")).AsString(),
        QString());
    Executa({"update conf set conf_usa_nfe = 'N'"});
    if (homeAntes.isEmpty())
        qunsetenv("ORVALEK_HOME");
    else
        qputenv("ORVALEK_HOME", homeAntes);
}

// Two workstations altering one order: the one that holds it keeps it, the other is refused with
// the holder's name.
TEST_F(FormPVvarejoItensTest, DuasEstacoesAlteramOMesmoPedido)
{
    TScriptedDialogs dialogs;
    const int pvcod = Pedido(QStringLiteral("AA"));
    ExecutaSQL(QStringLiteral("update pv set pvca = 'BL' where pvcod = :0"), pvcod);
    EXPECT_TRUE(
        TomaMarcaPedidoExclusiva(pvcod, 1, OutroUsuario, &TestDatabase::OutraEstacao()).isEmpty());
    EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpedvarejo")), TResultadoAbertura::Aberta);
    TFormPVvarejo &tela = *FormPVvarejo;
    tela.AbrePedido(pvcod, 1);
    RespondeMensagemContendo(dialogs, QStringLiteral("OPERADOR BETO"));
    tela.tbAlterar->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(tela.QueryPV->State(), dsBrowse);
    EXPECT_EQ(Marca(pvcod), OutroUsuario);
}

namespace {

// The page "Efetivação" after a billing: the invoice's open instalments.
class FormPVvarejoEfetivacaoTest : public FormPVvarejoItensTest
{
protected:
    // The database was made by the item tests' suite, run first in this program (or by this
    // suite alone).
    static void SetUpTestSuite()
    {
        ConectaBancoVendas();
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from par where parcod = 30")))
            FormPVvarejoItensTest::SetUpTestSuite();
    }

    void SetUp() override
    {
        FormPVvarejoItensTest::SetUp();
        Executa({"update conf set conf_efetiva_pvvarejo = 'S'",
                 "update opnf set opnfcpr = 'S' where opnfcod = 1",
                 "create sequence if not exists seq_cpr1", "delete from doc", "delete from cprpg",
                 "delete from cpr"});
        // The company settles at once: billed from this screen the instalments stay open.
        Sessao.EfetivarAutomatico = true;
        efetivadas_.clear();
        TServicosFinanceiros s;
        s.EfetivarPorTipoCobranca =
            [this](int tipo, int caixa, int carregamento, TDataSet &parcelas) {
                // What finance does with the marked ones, as far as this page sees it.
                for (parcelas.First(); !parcelas.Eof(); parcelas.Next())
                    if (parcelas.FieldByName(QStringLiteral("check")).AsString() ==
                        QLatin1String("X")) {
                        ExecutaSQL(
                            QStringLiteral("update cprpg set cprpgsta = 'E' where "
                                           "cprpgcprcod = :0 and cprpgcod = :1"),
                            VarArrayOf(
                                {parcelas.FieldByName(QStringLiteral("cprpgcprcod")).AsInteger(),
                                 parcelas.FieldByName(QStringLiteral("cprpgcod")).AsInteger()}));
                        efetivadas_
                            << QStringLiteral("%1:%2:%3:%4")
                                   .arg(tipo)
                                   .arg(caixa)
                                   .arg(carregamento)
                                   .arg(parcelas.FieldByName(QStringLiteral("cprpgv")).AsFloat());
                    }
            };
        RegistrarServicosFinanceiros(s);
    }
    void TearDown() override
    {
        Sessao.EfetivarAutomatico = false;
        TServicosFinanceiros s;
        s.EfetivarPorTipoCobranca = [](int, int, int, TDataSet &) {
            throw Exception(QStringLiteral("Função ainda não disponível: "
                                           "EfetivarPorTipoCobranca"));
        };
        RegistrarServicosFinanceiros(s);
        FormPVvarejoItensTest::TearDown();
    }

    // A new order of `qtde` of product 102 saved and billed; the screen on the page.
    TFormPVvarejo &Faturado(TScriptedDialogs &dialogs, const char *qtde)
    {
        TFormPVvarejo &tela = NovoPedido();
        Lanca(tela, 102, qtde);
        RespondeMensagemContendo(dialogs, QStringLiteral(" faturado.\r\nNota fiscal: "));
        tela.tbGravar->Click();
        return tela;
    }

    QStringList efetivadas_;
};

} // namespace

// After the billing the page shows the invoice's open instalment: the change of the amount
// handed over (negative when short, never blocking); marking all and unmarking all leaves
// total and count 0 whatever was unmarked by hand in between.
TEST_F(FormPVvarejoEfetivacaoTest, TrocoEMarcacao)
{
    TScriptedDialogs dialogs;
    TFormPVvarejo &tela = Faturado(dialogs, "3");
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ASSERT_TRUE(tela.QueryCPRPG->Active()) << dialogs.LastShown().toStdString();
    ASSERT_EQ(tela.QueryCPRPG->RecordCount(), 1);
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.tsEfetivacao);
    EXPECT_TRUE(tela.tbGravarEf->Enabled());
    const double valor = Campo(*tela.QueryCPRPG, "cprpgv");
    EXPECT_GT(valor, 0);

    tela.Edit_uti_valorAtendido->SetText(QStringLiteral("87,50"));
    tela.Edit_uti_valorPago->SetText(QStringLiteral("100,00"));
    EXPECT_EQ(tela.Edit_uti_troco->Text(), QStringLiteral("12,50"));
    tela.Edit_uti_valorPago->SetText(QStringLiteral("80"));
    EXPECT_EQ(tela.Edit_uti_troco->Text(), QStringLiteral("-7,50"));

    TColumn *marca = tela.DBGridCPRPG->Columns()[0];
    tela.DBGridCPRPGTitleClick(marca);
    EXPECT_EQ(tela.ParcelasMarcadas, 1);
    EXPECT_EQ(tela.StatusBar2->Panels()[4].Text(), FormatFloat(QStringLiteral("##,#00.00"), valor));
    EXPECT_FALSE(tela.QueryCPRPG->FieldByName(QStringLiteral("cprpgdpag")).IsNull());
    tela.MarcaParcela(); // unmarked by hand
    EXPECT_EQ(tela.ParcelasMarcadas, 0);
    tela.MarcaParcela();
    tela.DBGridCPRPGTitleClick(marca); // the title was "X": every one unmarked
    EXPECT_EQ(tela.ParcelasMarcadas, 0);
    EXPECT_DOUBLE_EQ(tela.TotalParcelas, 0);
    EXPECT_EQ(tela.StatusBar2->Panels()[4].Text(), QStringLiteral("00,00"));
    EXPECT_TRUE(tela.QueryCPRPG->FieldByName(QStringLiteral("cprpgdpag")).IsNull());
}

// Documents: refused while the instalment is unmarked; made from the marked instalment (Insert)
// with its defaults; a bank-slip document without number takes the invoice's; with a document
// "&Gravar" reaches the renegotiation, not built yet: its text, nothing written. Without
// documents No changes nothing; Yes settles the marked instalments on the register typed, after
// which only open instalments remain and the panels read "00,00".
TEST_F(FormPVvarejoEfetivacaoTest, DocumentosEGravacao)
{
    TScriptedDialogs dialogs;
    TFormPVvarejo &tela = Faturado(dialogs, "2");
    ASSERT_EQ(tela.QueryCPRPG->RecordCount(), 1) << dialogs.LastShown().toStdString();
    RespondeMensagemContendo(dialogs,
                             QStringLiteral("Indique o Parceiro padrão para a renegociação "
                                            "posicionando o cursor no registro desejado."));
    SafeCall(&tela, [&tela] { tela.InsereDocumentoDaParcela(); });
    EXPECT_TRUE(tela.QueryDoc->IsEmpty());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    tela.MarcaParcela();
    // The account typed in the instalment's column (the title has none) goes to the document.
    tela.QueryCPRPG->Edit();
    tela.QueryCPRPG->FieldByName(QStringLiteral("cpr_conta_id")).SetAsInteger(1);
    tela.QueryCPRPG->Post();
    tela.InsereDocumentoDaParcela();
    ASSERT_EQ(tela.QueryDoc->RecordCount(), 1);
    TQuery &doc = *tela.QueryDoc;
    EXPECT_EQ(doc.FieldByName(QStringLiteral("docsta")).AsString(), QStringLiteral("LA"));
    EXPECT_EQ(doc.FieldByName(QStringLiteral("docdevparcod")).AsInteger(), 20);
    EXPECT_EQ(doc.FieldByName(QStringLiteral("doctccod")).AsInteger(), 1);
    EXPECT_EQ(doc.FieldByName(QStringLiteral("docfunparcod")).AsInteger(), Usuario);

    // A bank slip without number: the invoice's number.
    Executa({"insert into tc (tccod, tcdes, tctdoc) values (77, 'BOLETO', 'BO') on conflict do "
             "nothing"});
    doc.Edit();
    doc.FieldByName(QStringLiteral("doctccod")).SetAsInteger(77);
    doc.FieldByName(QStringLiteral("docnum")).Clear();
    doc.Post();
    EXPECT_EQ(doc.FieldByName(QStringLiteral("docnum")).AsString(),
              doc.FieldByName(QStringLiteral("doc_notafiscal")).AsString());
    EXPECT_FALSE(doc.FieldByName(QStringLiteral("docnum")).AsString().isEmpty());
    // A due date before 1900 is refused; the previous one stays.
    const QDateTime vencimento = doc.FieldByName(QStringLiteral("docdvenc")).AsDateTime();
    RespondeMensagemContendo(
        dialogs, QStringLiteral("Data de Vencimento não pode ser INFERIOR ao ano de 1900."));
    doc.Edit();
    EXPECT_THROW(doc.FieldByName(QStringLiteral("docdvenc"))
                     .SetAsDateTime(QDateTime(QDate(1899, 12, 31), QTime(0, 0))),
                 EAbort);
    EXPECT_EQ(doc.FieldByName(QStringLiteral("docdvenc")).AsDateTime(), vencimento);
    doc.Cancel();
    // The instalment's descriptions, read by the columns' statements.
    EXPECT_EQ(tela.QueryCPRPG->FieldByName(QStringLiteral("tcdes")).AsString(),
              QStringLiteral("CARTEIRA"));

    const int documentos = RetornaValorSQL(QStringLiteral("select count(*) from doc")).AsInteger();
    RespondeMensagemContendo(
        dialogs, QStringLiteral("Função ainda não disponível: EfetivarComRenegociacao"));
    tela.tbGravarEf->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from doc")).AsInteger(), documentos);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from cprpg where cprpgsta = 'A'"))
                  .AsInteger(),
              1);

    // Without documents.
    doc.Delete();
    tela.EditCxCod->SetText(QStringLiteral("3"));
    RespondeMensagemContendo(dialogs, QStringLiteral("Deseja efetivar estas parcelas?"), mrNo);
    tela.tbGravarEf->Click();
    EXPECT_TRUE(efetivadas_.isEmpty());
    EXPECT_EQ(tela.ParcelasMarcadas, 1);
    RespondeMensagemContendo(dialogs, QStringLiteral("Deseja efetivar estas parcelas?"), mrYes);
    tela.tbGravarEf->Click();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ASSERT_EQ(efetivadas_.size(), 1);
    EXPECT_TRUE(efetivadas_[0].startsWith(QStringLiteral("0:3:0:")));
    EXPECT_TRUE(tela.QueryCPRPG->IsEmpty());
    for (TStatusBar *barra : {tela.StatusBar2, tela.StatusBar3})
        for (int painel : {2, 4})
            EXPECT_EQ(barra->Panels()[painel].Text(), QStringLiteral("00,00"));
    EXPECT_EQ(tela.ParcelasMarcadas, 0);
}

// The instalments' grid types only its code cells: a changed collection type is looked up on
// leaving the cell, an unknown account opens the listing and takes the account chosen there; a
// space elsewhere marks. The page opens on the company's cash register also when it was set
// after "&Novo".
TEST_F(FormPVvarejoEfetivacaoTest, CelulasDeCodigoDasParcelas)
{
    TScriptedDialogs dialogs;
    Executa({"insert into tc (tccod, tcdes, tctdoc) values (77, 'BOLETO', 'BO') on conflict do "
             "nothing",
             "insert into grupo_conta (gc_id, gc_descricao) values (501, 'RECEITAS') on conflict "
             "do nothing",
             "insert into conta (conta_id, conta_descricao, conta_tipo, conta_gc_id) values (501, "
             "'VENDAS A VISTA', 'R', 501) on conflict do nothing",
             "insert into cx (cxcod, cxempparcod, cxdes) values (905, 1, 'CAIXA VAREJO') on "
             "conflict do nothing"});
    TFormPVvarejo &tela = NovoPedido();
    EXPECT_TRUE(tela.EditCxCod->Text().isEmpty());
    Executa({"update conf set conf_cx_pvvarejo = 905"});
    Lanca(tela, 102, "2");
    RespondeMensagemContendo(dialogs, QStringLiteral(" faturado.\r\nNota fiscal: "));
    tela.tbGravar->Click();
    Executa({"update conf set conf_cx_pvvarejo = null"});
    ASSERT_EQ(tela.QueryCPRPG->RecordCount(), 1) << dialogs.LastShown().toStdString();
    EXPECT_EQ(tela.EditCxCod->Text(), QStringLiteral("905"));
    EXPECT_EQ(tela.EditCxDes->Text(), QStringLiteral("CAIXA VAREJO"));

    TDBGrid &grade = *tela.DBGridCPRPG;
    TQuery &parcelas = *tela.QueryCPRPG;
    for (int i = 0; i < grade.Columns().Count(); ++i)
        EXPECT_EQ(grade.Columns()[i]->ReadOnly(), i != 5 && i != 13) << i;
    grade.SetSelectedIndex(5);
    parcelas.Edit();
    parcelas.FieldByName(QStringLiteral("cprpgtccod")).SetAsInteger(77);
    grade.SetSelectedIndex(6);
    EXPECT_EQ(parcelas.FieldByName(QStringLiteral("tcdes")).AsString(), QStringLiteral("BOLETO"));

    grade.SetSelectedIndex(13);
    parcelas.FieldByName(QStringLiteral("cpr_conta_id")).SetAsInteger(999);
    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        TQuery &q = *dynamic_cast<TFormListagem &>(form).Consulta();
        EXPECT_TRUE(q.Locate(q.Fields(0).FieldName(), 501));
        auto &lista = dynamic_cast<TFormL &>(form);
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
    grade.SetSelectedIndex(14);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(grade.SelectedIndex(), 14);
    EXPECT_EQ(parcelas.FieldByName(QStringLiteral("cpr_conta_id")).AsInteger(), 501);
    EXPECT_EQ(parcelas.FieldByName(QStringLiteral("ContaDes")).AsString(),
              QStringLiteral("VENDAS A VISTA"));
    parcelas.Post();

    // A space on another column marks the instalment, Enter leaves the descriptions behind.
    grade.SetSelectedIndex(1);
    QChar espaco(' ');
    tela.DBGridCPRPGKeyPress(&grade, espaco);
    EXPECT_EQ(tela.ParcelasMarcadas, 1);
    grade.SetSelectedIndex(5);
    QChar enter(13);
    tela.DBGridCPRPGKeyPress(&grade, enter);
    EXPECT_EQ(grade.SelectedIndex(), 7);
    // The code went with the instalment to the settlement.
    EXPECT_EQ(parcelas.FieldByName(QStringLiteral("cprpgtccod")).AsInteger(), 77);
}

// The documents' cost centre, which the renegotiation requires: a document takes the title's
// (shown with its description); a title without one leaves it to the grid's own cell, looked up
// among the centres of the company's last level (another level opens the listing).
TEST_F(FormPVvarejoEfetivacaoTest, CentroDeCustoDoDocumento)
{
    TScriptedDialogs dialogs;
    const auto nivel = qScopeGuard(
        [antes = Sessao.NivelMaximoCentroCusto] { Sessao.NivelMaximoCentroCusto = antes; });
    Sessao.NivelMaximoCentroCusto = 3;
    Executa({"insert into centro_custo (cc_id, cc_descricao, cc_nivel) values (601, 'LOJA', 3), "
             "(602, 'COMERCIAL', 2) on conflict do nothing"});
    TFormPVvarejo &tela = Faturado(dialogs, "2");
    ASSERT_EQ(tela.QueryCPRPG->RecordCount(), 1) << dialogs.LastShown().toStdString();
    TQuery &doc = *tela.QueryDoc;
    TDBGrid &grade = *tela.DBGridDoc;
    int coluna = -1;
    for (int i = 0; i < grade.Columns().Count(); ++i)
        if (grade.Columns()[i]->FieldName() == QLatin1String("doc_cc_id"))
            coluna = i;
    ASSERT_GE(coluna, 0);
    EXPECT_EQ(grade.Columns()[coluna]->Title().Caption(), QStringLiteral("Centro de Custo"));
    EXPECT_FALSE(grade.Columns()[coluna]->ReadOnly());

    // The marked instalment, its title given an account (it has none), makes a document.
    const auto documento = [&tela] {
        tela.MarcaParcela();
        tela.QueryCPRPG->Edit();
        tela.QueryCPRPG->FieldByName(QStringLiteral("cpr_conta_id")).SetAsInteger(1);
        tela.QueryCPRPG->Post();
        tela.InsereDocumentoDaParcela();
    };
    documento();
    ASSERT_EQ(doc.RecordCount(), 1);
    EXPECT_TRUE(doc.FieldByName(QStringLiteral("doc_cc_id")).IsNull());
    doc.Edit();
    grade.SetSelectedIndex(coluna);
    doc.FieldByName(QStringLiteral("doc_cc_id")).SetAsInteger(602);
    dialogs.AnswerForm("TFormL", [](TForm &form) -> TModalResult {
        TQuery &q = *dynamic_cast<TFormListagem &>(form).Consulta();
        EXPECT_FALSE(q.Locate(q.Fields(0).FieldName(), 602));
        EXPECT_TRUE(q.Locate(q.Fields(0).FieldName(), 601));
        auto &lista = dynamic_cast<TFormL &>(form);
        lista.DBGridBDblClick(lista.DBGridB);
        return mrNone;
    });
    grade.SetSelectedIndex(coluna + 1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(doc.FieldByName(QStringLiteral("doc_cc_id")).AsInteger(), 601);
    EXPECT_EQ(grade.Columns()[coluna + 1]->Field()->AsString(), QStringLiteral("LOJA"));
    doc.Post();
    doc.Delete();

    // A title with a cost centre gives it to its documents.
    Executa({"update cpr set cpr_cc_id = 601"});
    tela.AbreEfetivacaoPedido();
    documento();
    EXPECT_EQ(doc.FieldByName(QStringLiteral("doc_cc_id")).AsInteger(), 601);
    EXPECT_EQ(grade.Columns()[coluna + 1]->Field()->AsString(), QStringLiteral("LOJA"));
}

// A document typed by hand in its grid: refused while the instalment is unmarked; typed, its
// codes looked up into their descriptions, a cheque number of other than six digits cleared
// with the cursor kept, a use of credit beyond the client's refused at the cell and the credit
// left shown, a due date before today asked (No keeps the cell); posted, the totals and the
// differences follow.
TEST_F(FormPVvarejoEfetivacaoTest, DocumentoDigitadoNaGrade)
{
    TScriptedDialogs dialogs;
    Executa({"insert into tc (tccod, tcdes, tctdoc) values (78, 'CHEQUE', 'CH') on conflict do "
             "nothing",
             "insert into ban (bancod, bandes) values (341, 'BANCO DO TESTE') on conflict do "
             "nothing",
             "insert into conta (conta_id, conta_descricao, conta_tipo) values (502, "
             "'CHEQUES A VISTA', 'R') on conflict do nothing",
             "update cli set clicred = 50 where cliparcod = 20"});
    TFormPVvarejo &tela = Faturado(dialogs, "2");
    ASSERT_EQ(tela.QueryCPRPG->RecordCount(), 1) << dialogs.LastShown().toStdString();
    TQuery &doc = *tela.QueryDoc;
    TDBGrid &grade = *tela.DBGridDoc;
    EXPECT_FALSE(grade.ReadOnly());
    RespondeMensagemContendo(dialogs,
                             QStringLiteral("Indique o Parceiro padrão para a renegociação "
                                            "posicionando o cursor no registro desejado."));
    SafeCall(&tela, [&doc] { doc.Append(); });
    EXPECT_EQ(doc.State(), dsBrowse);
    EXPECT_TRUE(doc.IsEmpty());

    tela.MarcaParcela();
    const double valor = Campo(*tela.QueryCPRPG, "cprpgv");
    grade.SetSelectedIndex(0);
    doc.Append();
    EXPECT_EQ(doc.FieldByName(QStringLiteral("doctipo")).AsString(), QStringLiteral("CRC"));
    EXPECT_EQ(doc.FieldByName(QStringLiteral("docempparcod")).AsInteger(), 1);
    EXPECT_DOUBLE_EQ(Campo(doc, "docv"), valor);
    const auto digita = [&](int coluna, const char *campo, const Variant &v, int proxima) {
        grade.SetSelectedIndex(coluna);
        doc.FieldByName(QString::fromLatin1(campo)).SetValue(v);
        grade.SetSelectedIndex(proxima);
    };
    digita(1, "doctccod", 78, 2);
    digita(8, "docbancod", 341, 9);
    digita(14, "doc_conta_id", 502, 15);
    EXPECT_EQ(doc.FieldByName(QStringLiteral("cobranca")).AsString(), QStringLiteral("CHEQUE"));
    EXPECT_EQ(doc.FieldByName(QStringLiteral("banco")).AsString(),
              QStringLiteral("BANCO DO TESTE"));
    EXPECT_EQ(doc.FieldByName(QStringLiteral("Conta")).AsString(),
              QStringLiteral("CHEQUES A VISTA"));

    // The cheque's number.
    grade.SetSelectedIndex(7);
    doc.FieldByName(QStringLiteral("docnum")).SetAsString(QStringLiteral("12345"));
    RespondeMensagemContendo(dialogs,
                             QStringLiteral("O Número do cheque deve ter um formato de 6 dígitos"));
    EXPECT_THROW(grade.SetSelectedIndex(8), EAbort);
    EXPECT_EQ(grade.SelectedIndex(), 7);
    EXPECT_TRUE(doc.FieldByName(QStringLiteral("docnum")).IsNull());
    doc.FieldByName(QStringLiteral("docnum")).SetAsString(QStringLiteral("123456"));
    grade.SetSelectedIndex(8);
    EXPECT_EQ(doc.FieldByName(QStringLiteral("docnum")).AsString(), QStringLiteral("123456"));

    // The client's credit: 50.
    RespondeMensagemContendo(dialogs, QStringLiteral("Crédito insuficiente para esse cliente. "));
    digita(5, "docbaicredcli", 80.0, 6);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(doc.FieldByName(QStringLiteral("docbaicredcli")).IsNull());
    digita(5, "docbaicredcli", 30.0, 6);
    EXPECT_EQ(tela.StatusBar3->Panels()[6].Text(), QStringLiteral("20,00"));

    // A due date before today.
    const QDate hoje = DataHoraServidor().date();
    const QString pergunta = QStringLiteral("Data de Vencimento INFERIOR a data de hoje (") +
                             hoje.toString(QStringLiteral("dd/MM/yyyy")) +
                             QStringLiteral("). Continuar mesmo assim?");
    grade.SetSelectedIndex(0);
    doc.FieldByName(QStringLiteral("docdvenc"))
        .SetAsDateTime(QDateTime(hoje.addDays(-3), QTime(0, 0)));
    RespondeMensagemContendo(dialogs, pergunta, mrNo);
    EXPECT_THROW(grade.SetSelectedIndex(1), EAbort);
    EXPECT_EQ(grade.SelectedIndex(), 0);
    RespondeMensagemContendo(dialogs, pergunta, mrYes);
    grade.SetSelectedIndex(1);
    EXPECT_EQ(grade.SelectedIndex(), 1);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);

    doc.Post();
    EXPECT_EQ(doc.RecordCount(), 1);
    EXPECT_EQ(tela.StatusBar3->Panels()[2].Text(), QStringLiteral("1"));
    EXPECT_EQ(tela.StatusBar3->Panels()[4].Text(), FormataValor(valor + 30));
    EXPECT_EQ(tela.StatusBar4->Panels()[2].Text(), QStringLiteral("00"));
    EXPECT_EQ(tela.StatusBar4->Panels()[4].Text(), QStringLiteral("-30,00"));
    // Given up, the document leaves the totals.
    doc.Delete();
    EXPECT_EQ(tela.StatusBar3->Panels()[2].Text(), QStringLiteral("0"));
    Executa({"update cli set clicred = null where cliparcod = 20"});
}
