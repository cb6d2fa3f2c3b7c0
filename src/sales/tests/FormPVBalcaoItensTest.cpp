// The counter order's items page offscreen against PostgreSQL with the sales fixture: the
// entry (search modes, prices, stores, bands, discount and quantity checks, the pre-authorised
// discount), the line written with the header, the grid's descriptions, the round trips of the
// entry, and the counter product search with its insertion dialog.
#include "FormPVTestSupport.h"
#include "core/printing/AvisosImpressao.h"

#include "core/printing/DMImpressao.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/Timer.h"
#include "sales/DMPVBalcaoBuscaPro.h"
#include "sales/FormAddCesta.h"
#include "sales/FormPVBalcao.h"
#include "sales/FormPVBalcaoBuscaPro.h"
#include "sales/ValidadorItemPV.h"
#include "sales/ValidadorItemPVBalcao.h"

#include <QAbstractItemModel>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Fx = TFixtureVendas;

// Products of these tests: 100,00 with 5 % allowed and 2 % increase, ten in stock (two in the
// accounting store), bands 1 to 9 at 2 % and 10 to 99 at 5 %; 50,00 without an NCM; 40,00 with
// bands 1 to 5 at 1 % and 6 to 20 at 2 %.
constexpr int ProdutoCem = 160;
constexpr int ProdutoSemNCM = 161;
constexpr int ProdutoFaixas = 162;

void ProdutoBalcao(Fx &fixture, int codigo, const char *descricao, double preco, double desconto,
                   double estoque, const char *ncm)
{
    fixture.Produto({codigo,
                     QString::fromLatin1(descricao),
                     QStringLiteral("R%1").arg(codigo),
                     QString::fromLatin1(ncm),
                     preco,
                     desconto,
                     2,
                     estoque,
                     0,
                     {{codigo * 10 + 1, QStringLiteral("UNIDADE"), 1, 0,
                       QStringLiteral("78911%1").arg(codigo)}}});
    fixture.Executa(QStringLiteral("insert into tribpro (tribproprocod, tribproregtribcod, "
                                   "tribprouforig, tribproufdest, tribprogtcod) values "
                                   "(:0, :1, 'SP', 'SP', :2)"),
                    VarArrayOf({codigo, Fx::RegimeTributario, Fx::GrupoST + 1}));
}

void FaixasBalcao(Fx &fixture, int dqcod, int produto,
                  std::initializer_list<std::tuple<int, int, double>> faixas)
{
    fixture.Executa(QStringLiteral("insert into descqtde (dqcod, dqdescricao, dqprocod, dquvecod, "
                                   "dqsta, dqdtini, dqdtfim) values (:0, 'FAIXAS', :1, :2, 'A', "
                                   "current_date - 1, current_date + 1)"),
                    VarArrayOf({dqcod, produto, produto * 10 + 1}));
    for (const auto &[de, ate, taxa] : faixas)
        fixture.Executa(QStringLiteral("insert into descqtdei (dqidqcod, dqiqtde, dqiqtate, "
                                       "dqitaxa, dqivl) values (:0, :1, :2, :3, 0)"),
                        VarArrayOf({dqcod, de, ate, taxa}));
}

// The pictures of the list found in the square at a grabbed cell's left (a picture counts when
// at least ten pixels carry its first solid colour) and the red pixels of the text beside it.
struct TCelulaDebCred
{
    QList<int> figuras;
    int vermelhos = 0;
};

TCelulaDebCred LeCelulaDebCred(const QImage &imagem, const QRect &celula, const TImageList &lista)
{
    TCelulaDebCred r;
    const QRect quadrado(celula.left(), celula.top(), celula.height(), celula.height());
    for (int i = 0; i < lista.Count(); ++i) {
        const QImage figura = lista.Pixmap(i).toImage();
        QColor cor;
        for (int y = 0; y < figura.height() && !cor.isValid(); ++y)
            for (int x = 0; x < figura.width() && !cor.isValid(); ++x)
                if (figura.pixelColor(x, y).alpha() == 255)
                    cor = figura.pixelColor(x, y);
        int n = 0;
        for (int y = quadrado.top(); y <= quadrado.bottom(); ++y)
            for (int x = quadrado.left(); x <= quadrado.right(); ++x)
                n += imagem.pixelColor(x, y).rgb() == cor.rgb();
        if (n >= 10)
            r.figuras << i;
    }
    for (int y = celula.top(); y <= celula.bottom(); ++y)
        for (int x = quadrado.right() + 1; x <= celula.right(); ++x) {
            const QColor c = imagem.pixelColor(x, y);
            r.vermelhos += c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }
    return r;
}

class FormPVBalcaoItensTest : public FormPVTestBase
{
protected:
    static void SetUpTestSuite()
    {
        FormPVTestBase::SetUpTestSuite();
        Fx fixture(dbvux());
        ProdutoBalcao(fixture, ProdutoCem, "PRODUTO CEM BALCAO", 100, 5, 10, "15079011");
        ProdutoBalcao(fixture, ProdutoSemNCM, "PRODUTO SEM NCM BALCAO", 50, 0, 10, "");
        ProdutoBalcao(fixture, ProdutoFaixas, "PRODUTO FAIXAS BALCAO", 40, 5, 100, "15079011");
        FaixasBalcao(fixture, 20, ProdutoCem, {{1, 9, 2}, {10, 99, 5}});
        FaixasBalcao(fixture, 21, ProdutoFaixas, {{1, 5, 1}, {6, 20, 2}});
        ExecutaSQL(QStringLiteral("update est set estqtdecont = 2 where estprocod = :0"),
                   ProdutoCem);
        ExecutaSQL(QStringLiteral("insert into priv (privusulogin, priva, privi, prive, "
                                  "privmenuform) values ('ANA', 'S', 'S', 'S', 'formpvbalcao')"));
    }

    void SetUp() override
    {
        FormPVTestBase::SetUp();
        IniciaModoBuscaProdutoPV();
        Executa({"delete from descontopv", "delete from descqtdei where dqidqcod = 1",
                 "update conf set conf_cli_pvvarejo = 20, conf_rca_pvvarejo = 10, "
                 "conf_opnf_pvvarejo = 1, conf_tc_pvvarejo = 1, conf_pp_pvvarejo = 1, "
                 "conf_usa_cortes = 'N', conftravaprodutosemestoque = 'N', "
                 "conftravaprodutosemestoquecont = 'N', confusasolicitautorizdesc = 'N', "
                 "conf_pv_altera_rca = 'N', conf_altera_pp = 'N'",
                 "update par set parcnpjcpf = '11222333000181' where parcod = 20"});
        if (DMPVBalcaoBuscaPro)
            DMPVBalcaoBuscaPro->QueryPro->Close();
        semDialogos_ = std::make_unique<TScriptedDialogs>();
    }

    void TearDown() override
    {
        semDialogos_.reset();
        if (FormPVBalcao) {
            FormPVBalcao->QueryPV->Close();
            delete FormPVBalcao.data();
        }
        FormPVTestBase::TearDown();
    }

    std::unique_ptr<TScriptedDialogs> semDialogos_;

    // A new counter order with the counter defaults, on the items page, search by code.
    static TFormPVBalcao &NovoPedido()
    {
        EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpvbalcao")),
                  TResultadoAbertura::Aberta);
        TFormPVBalcao &tela = *FormPVBalcao;
        tela.tbNovo->Click();
        EXPECT_EQ(tela.QueryPV->State(), dsEdit);
        tela.PageControl1->SetActivePageIndex(1);
        tela.bbPro->SetCaption(QStringLiteral("Pro."));
        return tela;
    }

    static int Pedido(TFormPVBalcao &tela)
    {
        return tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
    }

    static void Digita(TFormPVBalcao &tela, const QString &codigo)
    {
        tela.LimpaEntradaItem();
        tela.EditProCod->SetText(codigo);
        tela.EditProCodExit(tela.EditProCod);
    }

    static void Quantidade(TFormPVBalcao &tela, const QString &qtde)
    {
        tela.EditQtde->SetText(qtde);
        int tecla = int('0');
        tela.EditQtdeKeyUp(tela.EditQtde, tecla, {});
    }

    static void Percentual(TFormPVBalcao &tela, const QString &percentual)
    {
        tela.EditPercDescAplicado->SetText(percentual);
        tela.EditPercDescAplicadoExit(tela.EditPercDescAplicado);
    }

    static QString Linhas(int pvcod)
    {
        return Texto(QStringLiteral("select string_agg(pviseq||':'||pviprocod||':'||pviqtde||':'||"
                                    "round(pvivlven,2)||':'||pvicanal, ' ' order by pviseq) from "
                                    "pvi where pvipvcod = :0"),
                     pvcod);
    }
};

} // namespace

// "Ref." with several sellable packagings opens the counter search on "proref" with the typed
// reference; with one packaging the entry is filled at once. Typed quotes, semicolons and "%"
// are searched as text: nothing found, the search opens unfiltered.
TEST_F(FormPVBalcaoItensTest, ProdutoPorReferenciaECodigoDeBarras)
{
    TFormPVBalcao &tela = NovoPedido();
    tela.bbPro->SetCaption(QStringLiteral("Ref."));
    {
        TScriptedDialogs dialogs;
        dialogs.AnswerForm("TFormPVBalcaoBuscaPro", [](TForm &f) {
            auto &busca = static_cast<TFormPVBalcaoBuscaPro &>(f);
            EXPECT_EQ(busca.CampoFiltro, QStringLiteral("proref"));
            EXPECT_EQ(busca.ValorFiltro, QStringLiteral("ARZ5"));
            // The exact value narrows the list to the three packagings of the reference.
            EXPECT_EQ(busca.Consulta()->RecordCount(), 3);
            return mrCancel;
        });
        Digita(tela, QStringLiteral("ARZ5"));
    }
    EXPECT_TRUE(tela.EditProCod->Text().isEmpty());

    struct Caso
    {
        const char *modo;
        const char *digitado;
    };
    for (const Caso &c : {Caso{"Ref.", "OLS9"}, Caso{"C.B.", "7891000102011"}}) {
        SCOPED_TRACE(c.modo);
        tela.bbPro->SetCaption(QString::fromLatin1(c.modo));
        Digita(tela, QString::fromLatin1(c.digitado));
        EXPECT_EQ(tela.EditProCod->Text(), QString::number(Fx::ProdutoIPI));
        EXPECT_EQ(tela.EditUVECod->Text(), QStringLiteral("1021"));
        EXPECT_EQ(tela.EditProDes->Text(), QStringLiteral("OLEO DE SOJA 900ML"));
        EXPECT_EQ(tela.EditVlProduto->Text(), QStringLiteral("7,90"));
        EXPECT_EQ(tela.EditEstoqueGerencial->Text(), QStringLiteral("120"));
        EXPECT_EQ(tela.EditEstoqueContabil->Text(), QStringLiteral("120"));
        EXPECT_EQ(tela.EditQtde->Text(), QStringLiteral("1"));
        EXPECT_EQ(tela.DadosPrecoItem.size(), 16);
    }

    for (const char *modo : {"C.B.", "Ref."})
        for (const char *digitado : {"789'; delete from pro; --", "AB'C;D%", "%"}) {
            SCOPED_TRACE(std::string(modo) + digitado);
            tela.bbPro->SetCaption(QString::fromLatin1(modo));
            TScriptedDialogs dialogs;
            dialogs.AnswerForm("TFormPVBalcaoBuscaPro", [](TForm &f) {
                EXPECT_TRUE(static_cast<TFormPVBalcaoBuscaPro &>(f).ValorFiltro.isEmpty());
                return mrCancel;
            });
            Digita(tela, QString::fromUtf8(digitado));
            EXPECT_TRUE(tela.EditProCod->Text().isEmpty());
        }
    EXPECT_GT(Numero(QStringLiteral("select count(*) from pro")), 5);
}

// The checks of the line against the two stores, the cuts switch, the quotation and the
// whole-unit packaging, each as a user meets them: Enter in "Quantidade".
TEST_F(FormPVBalcaoItensTest, EstoqueDasLojasECortes)
{
    struct Caso
    {
        const char *nome;
        const char *conf; // switches read when the screen is created
        const char *sta;  // the status chosen
        const char *qtde;
        const char *texto; // the refusal shown ('' = written)
        const char *venda; // the line's sale price (the band of the quantity)
    };
    const Caso casos[] = {
        {"regra da Loja I, aprovado", "conftravaprodutosemestoque = 'S'", "AA", "11",
         "Estoque Loja I insuficiente \r\n(REGRA VERIFICAR ESTOQUE ATIVADA).", ""},
        {"regra da Loja I, orçamento", "conftravaprodutosemestoque = 'S'", "AP", "11", "", "95.00"},
        {"sem regra, sem cortes", "conf_usa_cortes = 'N'", "AA", "11", "Estoque insuficiente!", ""},
        {"cortes", "conf_usa_cortes = 'S'", "AA", "11", "", "95.00"},
        {"dentro do estoque", "conftravaprodutosemestoque = 'S'", "AA", "10", "", "95.00"},
        {"fração em embalagem inteira", "conf_usa_cortes = 'S'", "AA", "1,5",
         "Não é permitido inserir valores fracionados!", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaSQL(QStringLiteral("update conf set conf_usa_cortes = 'N', "
                                  "conftravaprodutosemestoque = 'N'"));
        ExecutaSQL(QStringLiteral("update conf set ") + QString::fromLatin1(c.conf));
        TFormPVBalcao &tela = NovoPedido();
        tela.QueryPV->FieldByName(QStringLiteral("pvsta")).SetAsString(QString::fromLatin1(c.sta));
        Digita(tela, QString::number(ProdutoCem));
        EXPECT_EQ(tela.EditEstoqueGerencial->Text(), QStringLiteral("10"));
        EXPECT_EQ(tela.EditEstoqueContabil->Text(), QStringLiteral("2"));
        Quantidade(tela, QString::fromUtf8(c.qtde));
        {
            TScriptedDialogs dialogs;
            if (*c.texto)
                RespondeMensagemContendo(dialogs, QString::fromUtf8(c.texto));
            tela.IncluiItem();
            EXPECT_EQ(dialogs.PendingAnswers(), 0);
        }
        const int pvcod = Pedido(tela);
        EXPECT_EQ(Numero(QStringLiteral("select count(*) from pvi where pvipvcod = :0"), pvcod),
                  *c.texto ? 0 : 1);
        if (!*c.texto) {
            EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:%1:%2:%3:BL")
                                         .arg(ProdutoCem)
                                         .arg(QString::fromLatin1(c.qtde))
                                         .arg(QString::fromLatin1(c.venda)));
            EXPECT_TRUE(tela.EditProCod->Text().isEmpty());
            EXPECT_EQ(tela.QueryPV->State(), dsEdit);
        }
        tela.QueryPV->Cancel();
        delete FormPVBalcao.data();
        Executa({"delete from pvi", "delete from pv"});
    }
}

// The quantity bands follow the quantity typed; the discount above the allowed one asks for
// an authorisation (Yes files the request and writes the line, No refuses with the limits),
// or is refused at once without requests; an available pre-authorised discount allows it and
// one already used does not.
TEST_F(FormPVBalcaoItensTest, FaixasDescontoESolicitacao)
{
    TFormPVBalcao &tela = NovoPedido();
    Digita(tela, QString::number(ProdutoCem));
    EXPECT_TRUE(tela.bbDescQtde->Enabled());
    struct Faixa
    {
        const char *qtde, *perc, *venda, *cod;
    };
    for (const Faixa &f : {Faixa{"12", "5,00", "95,00", "20"}, Faixa{"5", "2,00", "98,00", "20"},
                           Faixa{"100", "0,0000", "100,00", ""}}) {
        SCOPED_TRACE(f.qtde);
        Quantidade(tela, QString::fromLatin1(f.qtde));
        EXPECT_EQ(tela.EditPercDescAplicado->Text(), QString::fromLatin1(f.perc));
        EXPECT_EQ(tela.EditVlVenda->Text(), QString::fromLatin1(f.venda));
        EXPECT_EQ(tela.EditDescQtdeCod->Text(), QString::fromLatin1(f.cod));
    }

    // 8 % on a line without a band (5 % allowed).
    auto oitoPorCento = [&tela](int produto) {
        Digita(tela, QString::number(produto));
        tela.EditDescQtdeCod->Clear();
        tela.EditQtde->SetText(QStringLiteral("1"));
        Percentual(tela, QStringLiteral("8"));
        EXPECT_EQ(tela.EditVlVenda->Text(), QStringLiteral("92,00"));
    };
    const int pvcod = Pedido(tela);
    const QString limites = QStringLiteral("Desconto não permitido.\r\n\r\n%Desc.Permitido: 5,00");
    struct Caso
    {
        const char *nome;
        bool solicita;
        TModalResult resposta;
        const char *especial; // descontopv status ('' none)
        bool gravado;
    };
    const Caso casos[] = {
        {"sem solicitação", false, mrNone, "", false},
        {"solicitação recusada", true, mrNo, "", false},
        {"desconto especial já usado", false, mrNone, "U", false},
        {"solicitação aceita", true, mrYes, "", true},
        {"desconto especial disponível", false, mrNone, "D", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        tela.UsaSolicitacaoDesconto = c.solicita;
        ExecutaSQL(QStringLiteral("update descontopv set descpvsta = 'U'"));
        ExecutaSQL(QStringLiteral("delete from descpv"));
        ExecutaSQL(QStringLiteral("delete from pvi where pvipvcod = :0"), pvcod);
        tela.QueryPVI->Close();
        tela.QueryPVI->Open();
        int especial = 0;
        if (*c.especial)
            especial = int(Numero(QStringLiteral("insert into descontopv (descpvcliparcod, "
                                                 "descpvperc, descpvsta, descpvcadhorario) "
                                                 "values (20, 10, :0, now()) returning "
                                                 "descpvcod"),
                                  QString::fromLatin1(c.especial)));
        oitoPorCento(ProdutoCem);
        {
            TScriptedDialogs dialogs;
            if (c.solicita)
                RespondeMensagemContendo(dialogs, TValidadorItemPV::TextoSolicitaAutorizacao,
                                         c.resposta);
            if (c.resposta == mrYes)
                RespondeMensagemContendo(dialogs, QStringLiteral("Foi envidada uma solicitação"));
            if (!c.gravado)
                RespondeMensagemContendo(dialogs, limites);
            tela.IncluiItem();
            EXPECT_EQ(dialogs.PendingAnswers(), 0);
        }
        EXPECT_EQ(Numero(QStringLiteral("select count(*) from pvi where pvipvcod = :0"), pvcod),
                  c.gravado ? 1 : 0);
        EXPECT_EQ(Numero(QStringLiteral("select count(*) from descpv where descpvtipo = 'I' and "
                                        "descpvpvcod = :0 and descpvpviprocod = :1"),
                         VarArrayOf({pvcod, ProdutoCem})),
                  c.resposta == mrYes ? 1 : 0);
        if (c.especial == std::string("D")) {
            EXPECT_EQ(Numero(QStringLiteral("select pvdescpvcod from pv where pvcod = :0"), pvcod),
                      especial);
        }
    }
}

// The grid's descriptions come once per product and packaging: a 100-line order opens and
// walks its grid in a few round trips. Leaving the code with a known product fills the entry
// in at most 4, each key in "Quantidade" costs one.
TEST_F(FormPVBalcaoItensTest, IdasEVoltasDaEntrada)
{
    TFormPVBalcao &tela = NovoPedido();
    const int pvcod = Pedido(tela);
    tela.EditProCod->SetText(QString::number(ProdutoCem));
    quint64 antes = dbvux().RoundTrips();
    ASSERT_TRUE(tela.BuscaProduto());
    tela.CarregaDadosProduto(tela.EditProCod->Text());
    EXPECT_LE(dbvux().RoundTrips() - antes, 4u);
    EXPECT_EQ(tela.EditVlProduto->Text(), QStringLiteral("100,00"));
    for (const char *qtde : {"1", "12", "12,", "12,5"}) {
        SCOPED_TRACE(qtde);
        antes = dbvux().RoundTrips();
        Quantidade(tela, QString::fromLatin1(qtde));
        EXPECT_EQ(dbvux().RoundTrips() - antes, 1u);
    }
    tela.LimpaEntradaItem();

    ExecutaSQL(
        QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pvicanal, pviseq, pviprocod, "
                       "pviuvecod, pviuvedes, pviuveun, pviuvemult, pviqtde, pviqtdeate, "
                       "pviqtdeatecar, pvivltab, pvivlven, pvivltotal) select 1, :0, 'BL', s, "
                       "case when s % 2 = 0 then cast(:1 as integer) else cast(:2 as integer) end, "
                       "case when s % 2 = 0 then cast(:3 as integer) else cast(:4 as integer) end, "
                       "'UNIDADE', 'UN', 1, 1, 1, 1, 10, 9, 9 from generate_series(1, 100) "
                       "as s"),
        VarArrayOf(
            {pvcod, ProdutoCem, ProdutoFaixas, ProdutoCem * 10 + 1, ProdutoFaixas * 10 + 1}));
    antes = dbvux().RoundTrips();
    tela.QueryPVI->Close();
    tela.QueryPVI->Open();
    int linhas = 0;
    for (tela.QueryPVI->First(); !tela.QueryPVI->Eof(); tela.QueryPVI->Next()) {
        EXPECT_FALSE(tela.QueryPVI->FieldByName(QStringLiteral("prodes")).AsString().isEmpty());
        EXPECT_DOUBLE_EQ(tela.QueryPVI->FieldByName(QStringLiteral("vldebcred")).AsFloat(), 1);
        ++linhas;
    }
    EXPECT_EQ(linhas, 100);
    EXPECT_LE(dbvux().RoundTrips() - antes, 2u);
}

// Three lines typed: written at once with the header, a repeated product asks what to do
// (Alterar brings it back, Excluir removes it with its requests), the totals follow. PNG.
TEST_F(FormPVBalcaoItensTest, TresLinhasEItemRepetido)
{
    TFormPVBalcao &tela = NovoPedido();
    const int pvcod = Pedido(tela);
    for (const auto &[produto, qtde] : std::initializer_list<std::pair<int, const char *>>{
             {ProdutoCem, "2"}, {ProdutoFaixas, "6"}, {Fx::ProdutoIPI, "3"}}) {
        Digita(tela, QString::number(produto));
        Quantidade(tela, QString::fromLatin1(qtde));
        tela.IncluiItem();
    }
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:%1:2:98.00:BL 2:%2:6:39.20:BL 3:%3:3:7.90:BL")
                                 .arg(ProdutoCem)
                                 .arg(ProdutoFaixas)
                                 .arg(Fx::ProdutoIPI));
    EXPECT_EQ(tela.QueryPVI->RecordCount(), 3);
    EXPECT_EQ(tela.EditValorTabela->Text(), QStringLiteral("463,70"));
    EXPECT_EQ(Texto(QStringLiteral("select pvsit from pv where pvcod = :0"), pvcod),
              QStringLiteral("DIGITANDO"));
    tela.QueryPVI->First();
    EXPECT_EQ(tela.QueryPVI->FieldByName(QStringLiteral("prodes")).AsString(),
              QStringLiteral("PRODUTO CEM BALCAO"));
    SalvaImagem(tela, QStringLiteral("FormPVBalcao_itens.png"));

    // Typed again: Alterar brings the stored line into the entry.
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrYes);
        tela.EditProCod->SetText(QString::number(ProdutoCem));
        tela.EditProCodExit(tela.EditProCod);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    EXPECT_EQ(tela.EditQtde->Text(), QStringLiteral("2"));
    {
        TScriptedDialogs dialogs;
        // A minus sign typed on the quantity is refused aloud, never dropped in silence.
        RespondeMensagemContendo(dialogs,
                                 QStringLiteral("Não é permitido informar valor negativo."));
        QChar menos = u'-';
        tela.EditQtde->OnKeyPress(tela.EditQtde, menos);
        EXPECT_TRUE(menos.isNull());
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    EXPECT_EQ(tela.EditVlVenda->Text(), QStringLiteral("98,00"));
    Quantidade(tela, QStringLiteral("4"));
    tela.IncluiItem();
    EXPECT_EQ(
        Texto(QStringLiteral("select pviqtde from pvi where pvipvcod = :0 and pviprocod = :1"),
              VarArrayOf({pvcod, ProdutoCem})),
        QStringLiteral("4"));
    EXPECT_EQ(tela.EditValorTabela->Text(), QStringLiteral("663,70"));

    // Excluir: the line and its discount requests go; the next write deletes the row.
    ExecutaSQL(QStringLiteral("insert into descpv (descpvtipo, descpvpvcod, descpvpviprocod, "
                              "descpvpviseq, descpvcadusuparcod) values ('I', :0, :1, 2, 30)"),
               VarArrayOf({pvcod, ProdutoFaixas}));
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Registro já existente"), mrNo);
        RespondeMensagemContendo(dialogs, QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
        Digita(tela, QString::number(ProdutoFaixas));
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    EXPECT_EQ(tela.QueryPVI->RecordCount(), 2);
    EXPECT_EQ(tela.EditValorTabela->Text(), QStringLiteral("423,70"));
    EXPECT_TRUE(tela.EditProCod->Text().isEmpty());
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from descpv where descpvpvcod = :0"), pvcod),
              0);
    tela.GravaCabecalhoParcial();
    EXPECT_EQ(Linhas(pvcod),
              QStringLiteral("1:%1:4:98.00:BL 3:%2:3:7.90:BL").arg(ProdutoCem).arg(Fx::ProdutoIPI));
}

// The counter search: four digits in "Cod. Barras" run nothing and the fifth runs the search;
// the typed text erased lists everything again; Enter on an empty list does nothing; typed
// quotes and semicolons are searched as text.
TEST_F(FormPVBalcaoItensTest, BuscaBalcaoDigitacao)
{
    TFormPVBalcao &tela = NovoPedido();
    TScriptedDialogs dialogs;
    dialogs.AnswerForm("TFormPVBalcaoBuscaPro", [](TForm &f) {
        auto &busca = static_cast<TFormPVBalcaoBuscaPro &>(f);
        TQuery *q = busca.Consulta();
        EXPECT_EQ(busca.Caption(), QStringLiteral("Busca Produto Balcão [v23.03.23.01]"));
        EXPECT_EQ(busca.StatusBar1->Panels()[2].Text(),
                  QStringLiteral("F5 para recarregar busca."));
        const int todos = q->RecordCount();
        EXPECT_GE(todos, 5);
        auto tecla = [&busca](QChar c) {
            QChar k = c;
            busca.DBGridBKeyPress(busca.DBGridB, k);
        };
        // The bar code column: four digits read nothing, the fifth searches.
        busca.DBGridB->SetSelectedIndex(2);
        busca.DBGridBColEnter(busca.DBGridB);
        for (QChar c : QStringLiteral("7891")) {
            const quint64 antes = dbvux().RoundTrips();
            tecla(c);
            EXPECT_EQ(dbvux().RoundTrips(), antes);
        }
        tecla(u'1');
        EXPECT_EQ(q->RecordCount(), 3); // 78911160, 78911161, 78911162
        // Erased: everything again.
        for (int i = 0; i < 5; ++i)
            tecla(QChar(8));
        EXPECT_EQ(q->RecordCount(), todos);
        // The description: nothing matches; Enter on the empty list opens nothing.
        busca.DBGridB->SetSelectedIndex(3);
        busca.DBGridBColEnter(busca.DBGridB);
        for (QChar c : QStringLiteral("ZZ'; DELETE"))
            tecla(c);
        EXPECT_EQ(q->RecordCount(), 0);
        tecla(QChar(13));
        return mrCancel;
    });
    tela.bbProClick(tela.bbPro);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_GT(Numero(QStringLiteral("select count(*) from pro")), 5);
    EXPECT_TRUE(tela.EditProCod->Text().isEmpty());
}

// The insertion dialog of a picked line: bands by quantity (10 → the 6-to-20 band at 2 %, 0 →
// none), the default picture for a missing file, "Incluir" writing the line through the
// screen; a product without NCM warns and keeps the band button as it was. PNG.
TEST_F(FormPVBalcaoItensTest, InsercaoPelaBusca)
{
    ExecutaSQL(QStringLiteral("update pro set proarqfoto = '/nao/existe/foto.jpg' where procod = "
                              ":0"),
               ProdutoFaixas);
    TFormPVBalcao &tela = NovoPedido();
    const int pvcod = Pedido(tela);
    TScriptedDialogs dialogs;
    dialogs.AnswerForm("TFormPVBalcaoBuscaPro", [&](TForm &f) {
        auto &busca = static_cast<TFormPVBalcaoBuscaPro &>(f);
        TQuery *q = busca.Consulta();
        EXPECT_TRUE(q->Locate(QStringLiteral("procod"), ProdutoFaixas));
        dialogs.AnswerForm("TFormPVBalcaoBuscaProInsert", [&](TForm &fi) {
            auto &ins = static_cast<TFormPVBalcaoBuscaProInsert &>(fi);
            EXPECT_EQ(ins.EditVlProduto->Text(), QStringLiteral("40,0000"));
            EXPECT_EQ(ins.EditEstoqueGerencial->Text(), QStringLiteral("100"));
            EXPECT_TRUE(ins.bbDescQtde->Enabled());
            EXPECT_EQ(ins.ImagemProduto->Picture(), TFormPVBalcaoBuscaProInsert::ImagemPadrao());
            auto qtde = [&ins](const char *t) {
                ins.EditQtde->SetText(QString::fromLatin1(t));
                int k = int('0');
                ins.EditQtde->OnKeyUp(ins.EditQtde, k, {});
            };
            qtde("10");
            EXPECT_EQ(ins.EditPercDescAplicado->Text(), QStringLiteral("2,0000"));
            EXPECT_EQ(ins.EditVlVenda->Text(), QStringLiteral("39,2000"));
            EXPECT_EQ(ins.EditDescQtdeCod->Text(), QStringLiteral("21"));
            qtde("0");
            EXPECT_EQ(ins.EditPercDescAplicado->Text(), QStringLiteral("0,00"));
            EXPECT_EQ(ins.EditVlVenda->Text(), ins.EditVlProduto->Text());
            qtde("10");
            SalvaImagem(busca, QStringLiteral("FormPVBalcao_busca.png"));
            SalvaImagem(ins, QStringLiteral("FormPVBalcao_busca_insercao.png"));
            ins.bbIncluirClick(ins.bbIncluir);
            return mrNone;
        });
        busca.InsereItem();
        // The line without NCM: a warning, the band button stays disabled.
        EXPECT_TRUE(q->Locate(QStringLiteral("procod"), ProdutoSemNCM));
        dialogs.AnswerForm("TFormPVBalcaoBuscaProInsert", [&](TForm &fi) {
            auto &ins = static_cast<TFormPVBalcaoBuscaProInsert &>(fi);
            EXPECT_FALSE(ins.bbDescQtde->Enabled());
            return mrCancel;
        });
        RespondeMensagemContendo(dialogs, QStringLiteral("Produto sem NCM."));
        busca.InsereItem();
        return mrCancel;
    });
    tela.bbProClick(tela.bbPro);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:%1:10:39.20:BL").arg(ProdutoFaixas));
}

// The debit/credit cell of the item grid as drawn: the first picture for a positive value (the
// line takes from the seller), the second for a negative one, none for zero; a cut line keeps
// its red text beside the picture.
TEST_F(FormPVBalcaoItensTest, FigurasDebitoCreditoNaGrade)
{
    TFormPVBalcao &tela = NovoPedido();
    const int pvcod = Pedido(tela);
    // Sequence, product, quantity, attended quantity, table price, sale price.
    ExecutaSQL(
        QStringLiteral("insert into pvi (pvipvempparcod, pvipvcod, pvicanal, pviseq, pviprocod, "
                       "pviuvecod, pviuvedes, pviuveun, pviuvemult, pviqtde, pviqtdeate, "
                       "pviqtdeatecar, pvivltab, pvivlven, pvivltotal) values "
                       "(1, :0, 'BL', 1, :1, :2, 'UNIDADE', 'UN', 1, 1, 1, 1, 10, 9, 9), "
                       "(1, :0, 'BL', 2, :3, :4, 'UNIDADE', 'UN', 1, 2, 1, 1, 10, 11, 22), "
                       "(1, :0, 'BL', 3, :5, 1021, 'UNIDADE', 'UN', 1, 1, 1, 1, 10, 10, 10)"),
        VarArrayOf({pvcod, ProdutoCem, ProdutoCem * 10 + 1, ProdutoFaixas, ProdutoFaixas * 10 + 1,
                    Fx::ProdutoIPI}));
    tela.QueryPVI->Close();
    tela.QueryPVI->Open();
    ASSERT_EQ(tela.ImageList1->Count(), 2);
    tela.resize(2400, 900);
    QApplication::processEvents();
    int coluna = -1;
    for (int i = 0; i < tela.DBGrid2->Columns().Count(); ++i)
        if (tela.DBGrid2->Columns()[i]->FieldName() == QLatin1String("vldebcred"))
            coluna = i;
    ASSERT_GE(coluna, 0);
    const QImage grade = tela.DBGrid2->viewport()->grab().toImage();
    struct Caso
    {
        int linha;
        QList<int> figuras;
        bool vermelho;
    };
    for (const Caso &c : {Caso{0, {0}, false}, Caso{1, {1}, true}, Caso{2, {}, false}}) {
        SCOPED_TRACE(c.linha);
        const QRect r = tela.DBGrid2->CellRect(c.linha, coluna);
        ASSERT_TRUE(tela.DBGrid2->viewport()->rect().contains(r));
        const TCelulaDebCred p = LeCelulaDebCred(grade, r, *tela.ImageList1);
        EXPECT_EQ(p.figuras, c.figuras);
        EXPECT_EQ(p.vermelhos > 5, c.vermelho) << p.vermelhos;
    }
    SalvaImagem(tela, QStringLiteral("FormPVBalcao_debito_credito.png"));
}

// F11 shows the typed product's picture, else the picture of the grid's line, else asks for a
// product; "?" checks the header and the entry before showing where the price came from; "%"
// lists the product's quantity bands.
TEST_F(FormPVBalcaoItensTest, ImagemOrigemPrecoEFaixas)
{
    TFormPVBalcao &tela = NovoPedido();
    auto f11 = [&tela] {
        int k = VK_F11;
        tela.FormKeyDown(&tela, k, {});
    };
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs,
                                 QStringLiteral("Selecione um produto na busca de produto ou no "
                                                "grid de Itens do Pedido"));
        f11();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    Digita(tela, QString::number(ProdutoCem));
    tela.IncluiItem();
    ASSERT_EQ(tela.QueryPVI->RecordCount(), 1);
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs,
            QStringLiteral("O produto %1 não arquivo de imagem cadastrado").arg(ProdutoCem));
        f11();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    QTemporaryDir pasta;
    const QString foto = pasta.filePath(QStringLiteral("faixas.png"));
    QImage imagem(40, 30, QImage::Format_RGB32);
    imagem.fill(Qt::blue);
    ASSERT_TRUE(imagem.save(foto));
    ExecutaSQL(QStringLiteral("update pro set proarqfoto = :0 where procod = :1"),
               VarArrayOf({foto, ProdutoFaixas}));
    Digita(tela, QString::number(ProdutoFaixas));
    {
        TScriptedDialogs dialogs;
        dialogs.AnswerForm("TFormPVImgPro", [](TForm &f) {
            EXPECT_EQ(f.Caption(), QStringLiteral("Produto"));
            return mrCancel;
        });
        f11();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }

    // "?": the price row's origin text once the header and the entry are filled.
    const QString origem = tela.DadosPrecoItem[6].AsString();
    EXPECT_FALSE(origem.isEmpty());
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, origem);
        tela.bbOrigemPreco->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    struct Caso
    {
        const char *falta; // what is taken away, in addition to the cases before
        const char *texto;
    };
    for (const Caso &c :
         {Caso{"embalagem", "Selecione a Embalagem."}, Caso{"produto", "Selecione o Produto."},
          Caso{"pvrcaparcod", "Selecione o RCA."}}) {
        SCOPED_TRACE(c.falta);
        if (c.falta == std::string("embalagem"))
            tela.EditUVECod->Clear();
        else if (c.falta == std::string("produto"))
            tela.EditProCod->Clear();
        else
            tela.QueryPV->FieldByName(QString::fromLatin1(c.falta)).Clear();
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QString::fromUtf8(c.texto));
        tela.bbOrigemPrecoClick(tela.bbOrigemPreco);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_EQ(dialogs.Shown().size(), 1);
    }
    tela.QueryPV->Cancel();
    tela.QueryPV->Edit();

    // "%": the bands of the product, in order; a product without bands has the button disabled.
    Digita(tela, QString::number(ProdutoFaixas));
    ASSERT_TRUE(tela.bbDescQtde->Enabled());
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs,
                                 QStringLiteral("\r\n de 1 à 5 quantidades => 1,00% de desconto "
                                                "\r\n de 6 à 20 quantidades => 2,00% de "
                                                "desconto "));
        tela.bbDescQtde->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    Digita(tela, QString::number(Fx::ProdutoIPI));
    EXPECT_FALSE(tela.bbDescQtde->Enabled());
}

// The insertion dialog as typed: the quantity keyed in (a letter refused, the band following
// each key) and Enter writes the line. The search flashes its window every 300 ms while it is
// open and stops when it closes.
TEST_F(FormPVBalcaoItensTest, InsercaoDigitadaEPiscaDaBusca)
{
    TFormPVBalcao &tela = NovoPedido();
    const int pvcod = Pedido(tela);
    QPointer<TFormPVBalcaoBuscaPro> aberta;
    TScriptedDialogs dialogs;
    dialogs.AnswerForm("TFormPVBalcaoBuscaPro", [&](TForm &f) {
        auto &busca = static_cast<TFormPVBalcaoBuscaPro &>(f);
        aberta = &busca;
        EXPECT_TRUE(busca.Timer1->Enabled());
        EXPECT_EQ(busca.Timer1->Interval(), 300);
        const TNotifyEvent pisca = busca.Timer1->OnTimer;
        int piscadas = 0;
        busca.Timer1->OnTimer = [&piscadas, pisca](QObject *s) {
            ++piscadas;
            pisca(s);
        };
        QTest::qWait(1000);
        EXPECT_GE(piscadas, 1);
        EXPECT_LE(piscadas, 4);

        EXPECT_TRUE(busca.Consulta()->Locate(QStringLiteral("procod"), ProdutoFaixas));
        dialogs.AnswerForm("TFormPVBalcaoBuscaProInsert", [&](TForm &fi) {
            auto &ins = static_cast<TFormPVBalcaoBuscaProInsert &>(fi);
            ins.EditQtde->SetFocus();
            QApplication::processEvents();
            QTest::keyClick(ins.EditQtde, Qt::Key_End);
            QTest::keyClick(ins.EditQtde, Qt::Key_Backspace);
            QTest::keyClicks(ins.EditQtde, QStringLiteral("1x0"));
            EXPECT_EQ(ins.EditQtde->Text(), QStringLiteral("10"));
            EXPECT_EQ(ins.EditPercDescAplicado->Text(), QStringLiteral("2,0000"));
            EXPECT_EQ(ins.EditVlVenda->Text(), QStringLiteral("39,2000"));
            QTest::keyClick(ins.EditQtde, Qt::Key_Return);
            return mrNone;
        });
        busca.InsereItem();
        return mrCancel;
    });
    tela.bbProClick(tela.bbPro);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(Linhas(pvcod), QStringLiteral("1:%1:10:39.20:BL").arg(ProdutoFaixas));
    ASSERT_TRUE(aberta);
    EXPECT_FALSE(aberta->Timer1->Enabled());
}

// "Incluir Cesta" on the counter order: the basket's products priced by the client's book and
// written at once with the header, as typed lines are.
TEST_F(FormPVBalcaoItensTest, CestaNoPedidoBalcao)
{
    Executa({"delete from cesta_item", "delete from cesta",
             "insert into cesta (cesta_id, cesta_descricao) values (7, 'CESTA BALCAO')"});
    ExecutaSQL(QStringLiteral("insert into cesta_item (ci_cesta_id, ci_pro_id, ci_sseg_id, "
                              "ci_qtde) values (7, :0, :1, 2), (7, :2, 1021, 1)"),
               VarArrayOf({ProdutoFaixas, ProdutoFaixas * 10 + 1, Fx::ProdutoIPI}));
    TFormPVBalcao &tela = NovoPedido();
    const int pvcod = Pedido(tela);
    TScriptedDialogs dialogs;
    dialogs.AnswerForm("TFrmAddCesta", [](TForm &f) {
        auto &d = dynamic_cast<TFrmAddCesta &>(f);
        d.EditCestaCod->SetText(QStringLiteral("7"));
        d.EditCestaCod->OnExit(d.EditCestaCod);
        d.EditQtde->SetText(QStringLiteral("3"));
        d.bbIncluir->Click();
        return d.ModalResult() == mrNone ? mrCancel : mrNone;
    });
    tela.sbCestaClick(tela.sbCesta);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_EQ(
        Linhas(pvcod),
        QStringLiteral("1:%1:3:7.90:BL 2:%2:6:40.00:BL").arg(Fx::ProdutoIPI).arg(ProdutoFaixas));
    EXPECT_EQ(tela.EditValorTabela->Text(), QStringLiteral("263,70"));
    EXPECT_TRUE(tela.Editando());
}

// "Impr.Pedido" and "Impr.Mapear" hand the order to the print manager (its stand-in says it is
// not there yet), none without an order; "Caixa Balcão" opens the counter cash register by its
// key, not available in this version.
TEST_F(FormPVBalcaoItensTest, ImpressoesECaixaBalcao)
{
    EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpvbalcao")), TResultadoAbertura::Aberta);
    TFormPVBalcao &tela = *FormPVBalcao;
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs, QStringLiteral("Selecione pelo menos um pedido"));
        tela.tbImprPedidoClick(tela.tbImprPedido);
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    tela.tbNovo->Click();
    const int pvcod = Pedido(tela);
    QStringList pedidos;
    RegistrarGerenciadorImpressao([&pedidos](const QString &operacao, const QString &parametros) {
        pedidos << operacao + u' ' + parametros;
        return true;
    });
    tela.tbImprPedidoClick(tela.tbImprPedido);
    tela.tbMapearPedidoClick(tela.tbMapearPedido);
    EXPECT_EQ(pedidos, QStringList({QStringLiteral("PEDIDO_BALCAO P_PVCOD=%1").arg(pvcod),
                                    QStringLiteral("MAPA_SEP_PED P_PVCOD=%1").arg(pvcod)}));
    RegistrarGerenciadorImpressao({});
    TScriptedDialogs dialogs;
    RespondeMensagemContendo(dialogs, QStringLiteral("Tela ainda não disponível nesta versão."));
    tela.tbMapearPedidoClick(tela.tbMapearPedido);
    RespondeMensagemContendo(dialogs, QStringLiteral("Tela ainda não disponível nesta versão."));
    tela.tbCaixaBalcaoClick(tela.tbCaixaBalcao);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// "&Gravar": No does nothing; without lines the save refuses and writes nothing; with two lines
// Yes saves the order, gives it its counter loading, moves it to "MP" and asks the print
// manager for its separation map; the screen shows the stored order.
TEST_F(FormPVBalcaoItensTest, GravarPedidoBalcao)
{
    Executa({"delete from car"});
    TFormPVBalcao &tela = NovoPedido();
    const int pvcod = Pedido(tela);
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs, QStringLiteral("Tem certeza que deseja gravar este pedido?"), mrNo);
        tela.tbGravar->Click();
        RespondeMensagemContendo(
            dialogs, QStringLiteral("Tem certeza que deseja gravar este pedido?"), mrYes);
        RespondeMensagemContendo(dialogs,
                                 QStringLiteral("Um Pedido deve ter ao menos um Item lançado."));
        tela.tbGravar->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    EXPECT_EQ(Texto(QStringLiteral("select pvsit from pv where pvcod = :0"), pvcod),
              QStringLiteral("DIGITANDO"));
    EXPECT_TRUE(tela.Editando());

    for (const auto &[produto, qtde] : std::initializer_list<std::pair<int, const char *>>{
             {ProdutoCem, "2"}, {Fx::ProdutoIPI, "3"}}) {
        Digita(tela, QString::number(produto));
        Quantidade(tela, QString::fromLatin1(qtde));
        tela.IncluiItem();
    }
    QStringList impressoes;
    RegistrarGerenciadorImpressao([&impressoes](const QString &operacao, const QString &param) {
        impressoes << operacao + u' ' + param;
        return true;
    });
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs, QStringLiteral("Tem certeza que deseja gravar este pedido?"), mrYes);
        tela.tbGravar->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    RegistrarGerenciadorImpressao({});
    EXPECT_EQ(impressoes, QStringList{QStringLiteral("MAPA_SEP_PED P_PVCOD=%1").arg(pvcod)});
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(' ', pvsta, pvsit, pvbloq, pvvltotalate, "
                                   "carsta, carobs, pvusuparcodalterando) from pv join car on "
                                   "carcod = pvcarcod and carempparcod = pvempparcod where pvcod "
                                   "= :0"),
                    pvcod),
              QStringLiteral("MP APROVADO N 219.70 MT Carregamento Balcão 0"));
    EXPECT_FALSE(tela.Editando());
    EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvsta")).AsString(), QStringLiteral("MP"));
    EXPECT_EQ(tela.QueryPVI->RecordCount(), 2);

    // Without a print manager the separation map is told plainly as not available in this
    // version, once: the next save says nothing of it.
    ReiniciaAvisosImpressaoIndisponivel();
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        tela.tbNovo->Click();
        tela.PageControl1->SetActivePageIndex(1);
        Digita(tela, QString::number(ProdutoCem));
        Quantidade(tela, QStringLiteral("1"));
        tela.IncluiItem();
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs, QStringLiteral("Tem certeza que deseja gravar este pedido?"), mrYes);
        if (vez == 0)
            RespondeMensagemContendo(dialogs,
                                     QStringLiteral("A impressão do mapa de separação não está "
                                                    "disponível nesta versão."));
        tela.tbGravar->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        EXPECT_FALSE(tela.Editando());
        EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvsta")).AsString(),
                  QStringLiteral("MP"));
    }
}

// The money columns of the item grid show "#,##0.00" ("40" and "1200" were shown): as typed and
// with the order loaded again; the cells the screen draws itself (cut lines, refused requests)
// write the same text.
TEST_F(FormPVBalcaoItensTest, ValoresDaGradeFormatados)
{
    TFormPVBalcao &tela = NovoPedido();
    Digita(tela, QString::number(ProdutoFaixas));
    Quantidade(tela, QStringLiteral("30"));
    tela.IncluiItem();
    ASSERT_EQ(tela.QueryPVI->RecordCount(), 1);
    const auto linha = [&tela] {
        QAbstractItemModel *modelo = tela.DBGrid2->model();
        QStringList celulas;
        for (const char *titulo : {"Vl.Tab", "Vl.Venda", "Vl.Total"})
            for (int c = 0; c < modelo->columnCount(); ++c)
                if (modelo->headerData(c, Qt::Horizontal).toString() == QLatin1String(titulo))
                    celulas << modelo->data(modelo->index(0, c)).toString();
        return celulas.join(u' ');
    };
    EXPECT_EQ(linha(), QStringLiteral("40,00 40,00 1.200,00"));
    tela.QueryPVAfterScroll(*tela.QueryPV);
    ASSERT_EQ(tela.QueryPVI->RecordCount(), 1);
    EXPECT_EQ(linha(), QStringLiteral("40,00 40,00 1.200,00"));
    EXPECT_EQ(tela.QueryPVI->FieldByName(QStringLiteral("pvivltotal")).Text(),
              QStringLiteral("1.200,00"));
}

// A typed line has no share of the freight yet: written as 0, never NULL, so the save of an
// order without freight writes none of its lines again.
TEST_F(FormPVBalcaoItensTest, LinhaDigitadaSemFreteNaoRegravada)
{
    TFormPVBalcao &tela = NovoPedido();
    const int pvcod = Pedido(tela);
    for (const auto &[produto, qtde] : std::initializer_list<std::pair<int, const char *>>{
             {ProdutoCem, "2"}, {Fx::ProdutoIPI, "3"}}) {
        Digita(tela, QString::number(produto));
        Quantidade(tela, QString::fromLatin1(qtde));
        tela.IncluiItem();
    }
    const QString versoes =
        QStringLiteral("select string_agg(coalesce(pvivlfrete::text, 'NULL')||'@'||xmin::text, "
                       "' ' order by pviseq) from pvi where pvipvcod = :0");
    const QString antes = Texto(versoes, pvcod);
    EXPECT_EQ(Numero(QStringLiteral("select count(*) from pvi where pvipvcod = :0 and "
                                    "pvivlfrete = 0"),
                     pvcod),
              2)
        << antes.toStdString();

    RegistrarGerenciadorImpressao([](const QString &, const QString &) { return true; });
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs, QStringLiteral("Tem certeza que deseja gravar este pedido?"), mrYes);
        tela.tbGravar->Click();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    RegistrarGerenciadorImpressao({});
    EXPECT_EQ(Texto(QStringLiteral("select pvsta||' '||pvsit from pv where pvcod = :0"), pvcod),
              QStringLiteral("MP APROVADO"));
    EXPECT_EQ(Texto(versoes, pvcod), antes);
}
