// The basket production order screen against PostgreSQL on the sales fixture: basket products
// 600 (2 × rice 610 and 1 × beans 611) and 601 (1 × rice 610 and 3 × oil 612), with rice 100,
// beans 50 and oil 30 in stock; the screen driven as a user drives it (the basket typed and
// looked up, the quantity entered with Enter), the reservation checked against the recount.
#include "sales_queries/basket/FormCestaOP.h"
#include "core/listings/FormL2.h"
#include "core/printing/RelatorioJasper.h"
#include "core/tests/EstacaoTestSupport.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/system/Processes.h"
#include "platform/ui/Application.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "sales_queries/basket/FormCestaEP.h"
#include "sales_queries/basket/FormCestaEPBusca.h"
#include "sales_queries/basket/FormCestaTrocaBusca.h"
#include "sales_queries/tests/ConsultasTestSupport.h"
#include "testsupport/EstacoesConcorrentes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>

#include <memory>

namespace {

constexpr int CestaA = 600;
constexpr int CestaB = 601;
constexpr int Arroz = 610;
constexpr int Feijao = 611;
constexpr int Oleo = 612;
constexpr int BarreiraOrdemCesta = 7161;

QString MensagemIndisponivelTeste()
{
    return QStringLiteral("Esta Ordem de Produção não está mais disponível.");
}

void MontaCestasOrdem()
{
    if (ExisteRegistroSQL(QStringLiteral("select 1 from pro where procod = 600")))
        return;
    TFixtureVendas fixture(dbvux());
    for (const auto &[codigo, nome, estoque] :
         std::initializer_list<std::tuple<int, const char *, double>>{{CestaA, "CESTA ALFA", 0},
                                                                      {CestaB, "CESTA BETA", 0},
                                                                      {Arroz, "ARROZ 5KG", 100},
                                                                      {Feijao, "FEIJAO 1KG", 50},
                                                                      {Oleo, "OLEO 900ML", 30}})
        fixture.Produto({codigo,
                         QString::fromLatin1(nome),
                         QStringLiteral("R%1").arg(codigo),
                         QStringLiteral("10063021"),
                         5,
                         0,
                         0,
                         estoque,
                         0,
                         {{codigo * 10 + 1, QStringLiteral("UNIDADE"), 1, 0, QString(), true}}});
    for (const char *sql :
         {"insert into app (appcod, appdes, appsigla) values (91, 'CESTA BASICA', 'CB') on "
          "conflict do nothing",
          "update est set estappcod = (select appcod from app where appsigla = 'CB' limit 1) "
          "where estprocod in (600, 601)",
          "insert into usu (usulogin, ususenha, usufunparcod) values ('maria', 'x', 10) on "
          "conflict do nothing",
          "insert into cbi (cbicbprocod, cbiitemprocod, cbiqtde) values (600, 610, 2), "
          "(600, 611, 1), (601, 610, 1), (601, 612, 3)"})
        ExecutaSQL(QString::fromLatin1(sql));
}

class FormCestaOPTest : public ConsultasTest
{
protected:
    static void SetUpTestSuite()
    {
        ConsultasTest::SetUpTestSuite();
        MontaCestasOrdem();
    }

    void SetUp() override
    {
        ConsultasTest::SetUp();
        for (const char *sql : {"delete from op", "delete from cbpropi", "delete from cbprop",
                                "update est set estqtde = 100 where estprocod = 610",
                                "update est set estqtde = 50 where estprocod = 611",
                                "update est set estqtde = 30 where estprocod = 612",
                                "update conf set conf_usa_qtde_frac = 'N' where confempparcod = 1",
                                "select f_tratar_reserva(1)"})
            ExecutaSQL(QString::fromLatin1(sql));
        Application().OnException = nullptr;
    }

    std::unique_ptr<TFormCestaOP> Abre()
    {
        auto tela = std::make_unique<TFormCestaOP>();
        tela->PodeIncluir = tela->PodeAlterar = tela->PodeExcluir = true;
        tela->Show();
        return tela;
    }

    // The basket typed in "Produto" and left (its lookup, the question when it is in the order
    // already, its stock and composition).
    static void DigitaCesta(TFormCestaOP &t, int cesta)
    {
        t.EditProCod->SetText(QString::number(cesta));
        t.EditProCodExit(t.EditProCod);
    }

    // The quantity typed in "Quantidade" and Enter.
    static void EntraQuantidade(TFormCestaOP &t, const QString &qtde)
    {
        t.EditQtde->SetText(qtde);
        QChar enter(u'\r');
        t.EditQtde->OnKeyPress(t.EditQtde, enter);
    }

    static void Lanca(TFormCestaOP &t, int cesta, const QString &qtde)
    {
        DigitaCesta(t, cesta);
        EntraQuantidade(t, qtde);
    }

    static double Reserva(int produto)
    {
        return RetornaValorSQL(QStringLiteral("select estqtderes from est where estprocod = :0 "
                                              "and estempparcod = 1"),
                               produto)
            .AsFloat();
    }

    // The reservation as stored equals the recount of the committed orders.
    static bool ReservaEmDia()
    {
        return RetornaValorSQL(QStringLiteral("select count(*) from est e join "
                                              "f_reserva_produtos(1, array[610, 611, 612]) r on "
                                              "r.procod = e.estprocod where e.estempparcod = 1 "
                                              "and e.estqtderes is distinct from r.qtde"))
                   .AsInteger() == 0;
    }

    static QString Itens(int ordem)
    {
        return Texto(QStringLiteral("select string_agg(opimpopiprocod || ':' || opimpprocod || "
                                    "'x' || opimpqtde, ' ' order by opimpopiprocod, opimpprocod) "
                                    "from opimp where opimpopiopcod = :0"),
                     ordem);
    }

    static QString Cestas(int ordem)
    {
        return Texto(QStringLiteral("select string_agg(opiprocod || 'x' || opiqtde, ' ' order by "
                                    "opiprocod) from opi where opiopcod = :0"),
                     ordem);
    }

    // A new order saved through the screen with the baskets given; its code.
    int NovaOrdem(TFormCestaOP &t, std::initializer_list<std::pair<int, const char *>> cestas)
    {
        t.tbNovoClick(nullptr);
        for (const auto &[cesta, qtde] : cestas)
            Lanca(t, cesta, QString::fromLatin1(qtde));
        t.tbGravarClick(nullptr);
        EXPECT_FALSE(t.QueryOP->EmEdicao()) << dialogs.LastShown().toStdString();
        return t.QueryOP->FieldByName(QStringLiteral("opcod")).AsInteger();
    }

    static int OrdemComProposta(int cesta, double qtde)
    {
        const int proposta =
            RetornaValorSQL(QStringLiteral("select nextval('cbprop_cbpropcod_seq')")).AsInteger();
        ExecutaSQL(QStringLiteral("insert into cbprop (cbpropcod, cbpropdes, cbpropcadusuparcod, "
                                  "cbpropcadhorario, cbpropsta, cbpropcbprocod) values (:0, "
                                  "'PROPOSTA', 10, now(), 'A', :1)"),
                   VarArrayOf({proposta, cesta}));
        const int ordem =
            RetornaValorSQL(QStringLiteral("select nextval('op_opcod_seq')")).AsInteger();
        ExecutaSQL(QStringLiteral("insert into op (opcod, opempparcod, opcadusuparcod, "
                                  "opcadhorario, opsta, opcbpropcod) values (:0, 1, 10, now(), "
                                  "'AA', :1)"),
                   VarArrayOf({ordem, proposta}));
        ExecutaSQL(QStringLiteral("insert into opi (opiopcod, opiprocod, opiqtde) values (:0, :1, "
                                  ":2)"),
                   VarArrayOf({ordem, cesta, qtde}));
        ExecutaSQL(QStringLiteral("insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, "
                                  "opimpqtde) select :0, :1, cbiitemprocod, cbiqtde from cbi "
                                  "where cbicbprocod = :1"),
                   VarArrayOf({ordem, cesta}));
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(1)"));
        return ordem;
    }
};

} // namespace

// A new order of two baskets sharing rice: the second basket's "Qtde Disp." of rice is what
// the first took less; the save writes the order "AA" of the company by the user, its baskets,
// their items from the compositions, and reserves 10 × 2 + 4 × 1 rice, 10 beans and 12 oil.
TEST_F(FormCestaOPTest, NovaOrdemComDuasCestasReservaOsItens)
{
    auto t = Abre();
    t->tbNovoClick(nullptr);
    ASSERT_TRUE(t->QueryOP->EmEdicao());
    Lanca(*t, CestaA, QStringLiteral("10"));
    DigitaCesta(*t, CestaB);
    t->PageControl2->SetActivePage(t->tsInsercao);
    t->EditQtde->SetText(QStringLiteral("4"));
    t->CalculaComposicao();
    t->grab().save(QDir(QCoreApplication::applicationDirPath())
                       .filePath(QStringLiteral("FormCestaOP-composicao.png")));
    EXPECT_EQ(t->EditProDes->Text(), QStringLiteral("CESTA BETA"));
    ASSERT_TRUE(t->QueryCBI->Locate(QStringLiteral("cbiitemprocod"), Arroz));
    EXPECT_DOUBLE_EQ(t->QueryCBI->FieldByName(QStringLiteral("qtdedisp")).AsFloat(), 80);
    ASSERT_TRUE(t->QueryCBI->Locate(QStringLiteral("cbiitemprocod"), Oleo));
    EXPECT_DOUBLE_EQ(t->QueryCBI->FieldByName(QStringLiteral("qtdedisp")).AsFloat(), 30);
    // More oil than there is: refused with the item named, the basket not entered.
    Responde(QStringLiteral("Ítem da Cesta: OLEO 900ML\r\nQtde Disp: 30\r\nQtde Final:33"));
    EntraQuantidade(*t, QStringLiteral("11"));
    EXPECT_EQ(t->QueryOPI->RecordCount(), 1);
    EntraQuantidade(*t, QStringLiteral("4"));
    EXPECT_EQ(t->QueryOPI->RecordCount(), 2);
    EXPECT_EQ(t->PageControl2->ActivePage(), t->tsCesta);
    t->MemoObs->SetText(QStringLiteral("URGENTE"));
    t->tbGravarClick(nullptr);
    ASSERT_FALSE(t->QueryOP->EmEdicao()) << dialogs.LastShown().toStdString();
    const int ordem = t->QueryOP->FieldByName(QStringLiteral("opcod")).AsInteger();
    ASSERT_GT(ordem, 0);
    EXPECT_EQ(Texto(QStringLiteral("select opsta || opempparcod || ':' || opcadusuparcod || ':' "
                                   "|| coalesce(opcbpropcod, 0) || ':' || opobs from op where "
                                   "opcod = :0"),
                    ordem),
              QStringLiteral("AA1:10:0:URGENTE"));
    EXPECT_EQ(Cestas(ordem), QStringLiteral("600x10 601x4"));
    EXPECT_EQ(Itens(ordem), QStringLiteral("600:610x2 600:611x1 601:610x1 601:612x3"));
    EXPECT_DOUBLE_EQ(Reserva(Arroz), 24);
    EXPECT_DOUBLE_EQ(Reserva(Feijao), 10);
    EXPECT_DOUBLE_EQ(Reserva(Oleo), 12);
    EXPECT_TRUE(ReservaEmDia());
    EXPECT_TRUE(t->AlocacoesCesta.empty());
    t->PageControl2->SetActivePage(t->tsCesta);
    ASSERT_TRUE(t->QueryOPI->Locate(QStringLiteral("opiprocod"), CestaB));
    EXPECT_EQ(t->QueryOPIMP->RecordCount(), 2);
    t->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("FormCestaOP.png")));
    EXPECT_EQ(t->MemoObs->Text(), QStringLiteral("URGENTE"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The entry's checks in order: no product, an empty or zero quantity; and a save without any
// basket, which leaves the order in insert with nothing written.
TEST_F(FormCestaOPTest, ChecagensDaEntradaEDaGravacao)
{
    auto t = Abre();
    t->tbNovoClick(nullptr);
    EsperaMensagem(QStringLiteral("Informe o produto."));
    EntraQuantidade(*t, QStringLiteral("5"));
    DigitaCesta(*t, CestaA);
    for (const char *qtde : {"", "0"}) {
        Responde(QStringLiteral("A quantidade deve ser maior que zero!"));
        EntraQuantidade(*t, QString::fromLatin1(qtde));
    }
    EXPECT_EQ(t->QueryOPI->RecordCount(), 0);
    Responde(QStringLiteral("Uma Ordem de Produção deve ter ao menos um Item lançado."));
    t->tbGravarClick(nullptr);
    EXPECT_TRUE(t->QueryOP->EmEdicao());
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from op")), QStringLiteral("0"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Altering: the same basket again asks alter or delete; "Alterar" puts its quantity in
// "Quantidade" and the new one replaces it (10 → 12 moves the reservation from 20 to 24 rice
// and 10 to 12 beans); deleting a basket releases what it held and drops its items; an order
// altered on screen and deleted by another station meanwhile is refused at the save with
// nothing written.
TEST_F(FormCestaOPTest, AlteracaoSubstituiRemoveERecusaOrdemExcluida)
{
    auto t = Abre();
    const int ordem = NovaOrdem(*t, {{CestaA, "10"}, {CestaB, "2"}});
    EXPECT_DOUBLE_EQ(Reserva(Arroz), 22);
    t->tbAlterarClick(nullptr);
    ASSERT_TRUE(t->QueryOP->EmEdicao());
    EXPECT_EQ(t->ComposicaoAnterior.size(), 4u);
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    DigitaCesta(*t, CestaA);
    EXPECT_EQ(t->EditQtde->Text(), QStringLiteral("10"));
    EntraQuantidade(*t, QStringLiteral("12"));
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrNo);
    Responde(QStringLiteral("Tem certeza que deseja excluir?"), mrYes);
    DigitaCesta(*t, CestaB);
    EXPECT_TRUE(t->EditProCod->Text().isEmpty());
    t->tbGravarClick(nullptr);
    ASSERT_FALSE(t->QueryOP->EmEdicao()) << dialogs.LastShown().toStdString();
    EXPECT_EQ(Cestas(ordem), QStringLiteral("600x12"));
    EXPECT_EQ(Itens(ordem), QStringLiteral("600:610x2 600:611x1"));
    EXPECT_DOUBLE_EQ(Reserva(Arroz), 24);
    EXPECT_DOUBLE_EQ(Reserva(Feijao), 12);
    EXPECT_DOUBLE_EQ(Reserva(Oleo), 0);
    EXPECT_TRUE(ReservaEmDia());

    // Another station deletes the order while this one alters it.
    t->tbAlterarClick(nullptr);
    ASSERT_TRUE(t->QueryOP->EmEdicao());
    Responde(QStringLiteral("Registro já existente. O que deseja fazer?"), mrYes);
    DigitaCesta(*t, CestaA);
    EntraQuantidade(*t, QStringLiteral("5"));
    TestDatabase::OutraEstacao().Execute(
        QStringLiteral("update op set opsta = 'EX' where opcod = :0"), Variant(ordem));
    ExecutaSQL(QStringLiteral("select f_tratar_reserva(1)"));
    Responde(QStringLiteral("Problema na gravação!\r\nEsta Ordem de Produção já não está mais "
                            "diponivel para alteração."));
    t->tbGravarClick(nullptr);
    EXPECT_TRUE(t->QueryOP->EmEdicao());
    EXPECT_EQ(Cestas(ordem), QStringLiteral("600x12"));
    EXPECT_DOUBLE_EQ(Reserva(Arroz), 0);
    EXPECT_TRUE(ReservaEmDia());
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(t.get(), &esc);
    EXPECT_FALSE(t->QueryOP->EmEdicao());
    // Altering it now is refused at once.
    Responde(QStringLiteral("Esta Ordem de Produção já não está mais diponivel para alteração."));
    t->tbAlterarClick(nullptr);
    EXPECT_FALSE(t->QueryOP->EmEdicao());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Fractional quantities on: 2,5 baskets reserve exactly 2,5 × each item, and deleting releases
// exactly that.
TEST_F(FormCestaOPTest, QuantidadesFracionadas)
{
    ExecutaSQL(QStringLiteral("update conf set conf_usa_qtde_frac = 'S' where confempparcod = 1"));
    auto t = Abre();
    const int ordem = NovaOrdem(*t, {{CestaA, "2,5"}});
    EXPECT_EQ(Cestas(ordem), QStringLiteral("600x2.5"));
    EXPECT_DOUBLE_EQ(Reserva(Arroz), 5);
    EXPECT_DOUBLE_EQ(Reserva(Feijao), 2.5);
    EXPECT_TRUE(ReservaEmDia());
    Responde(QStringLiteral("Tem certeza que deseja excluir essa Ordem de Produção?"), mrYes);
    Responde(QStringLiteral("Ordem de produção excluída com sucesso!"));
    t->tbExcluirClick(nullptr);
    EXPECT_DOUBLE_EQ(Reserva(Arroz), 0);
    EXPECT_DOUBLE_EQ(Reserva(Feijao), 0);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Deleting orders with and without a proposal ends in "EX" with the reservation released and
// the rows kept; a deleted or produced order is refused; No deletes nothing. "&Buscar" offers
// the open orders of the company with a proposal only; the list page finds the others.
TEST_F(FormCestaOPTest, ExclusaoBuscaERelacao)
{
    auto t = Abre();
    const int propria = NovaOrdem(*t, {{CestaA, "3"}});
    const int daProposta = OrdemComProposta(CestaB, 2);
    EXPECT_DOUBLE_EQ(Reserva(Arroz), 8);

    dialogs.AnswerForm(QStringLiteral("TFormL2"), [&](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormL2 &>(form);
        EXPECT_EQ(d.Consulta()->RecordCount(), 1);
        EXPECT_FALSE(d.Consulta()->Locate(QStringLiteral("opcod"), propria));
        EXPECT_TRUE(d.Consulta()->Locate(QStringLiteral("opcod"), daProposta));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(d.DBGridB, &enter);
        return mrNone;
    });
    t->tbBuscarClick(nullptr);
    ASSERT_EQ(t->QueryOP->FieldByName(QStringLiteral("opcod")).AsInteger(), daProposta);
    EXPECT_EQ(t->QueryOPI->RecordCount(), 1);

    Responde(QStringLiteral("Tem certeza que deseja excluir essa Ordem de Produção?"), mrNo);
    t->tbExcluirClick(nullptr);
    EXPECT_EQ(Texto(QStringLiteral("select opsta from op where opcod = :0"), daProposta),
              QStringLiteral("AA"));
    Responde(QStringLiteral("Tem certeza que deseja excluir essa Ordem de Produção?"), mrYes);
    Responde(QStringLiteral("Ordem de produção excluída com sucesso!"));
    t->tbExcluirClick(nullptr);
    EXPECT_DOUBLE_EQ(Reserva(Oleo), 0);
    EXPECT_DOUBLE_EQ(Reserva(Arroz), 6);
    EsperaMensagem(QStringLiteral("não pode mais ser excluída pois já está excluída."));
    t->tbExcluirClick(nullptr);

    t->AbrirOrdem(propria);
    Responde(QStringLiteral("Tem certeza que deseja excluir essa Ordem de Produção?"), mrYes);
    Responde(QStringLiteral("Ordem de produção excluída com sucesso!"));
    t->tbExcluirClick(nullptr);
    for (int ordem : {propria, daProposta})
        EXPECT_EQ(Texto(QStringLiteral("select opsta || count(opiprocod) from op join opi on "
                                       "opiopcod = opcod where opcod = :0 group by opsta"),
                        ordem),
                  QStringLiteral("EX1"));
    EXPECT_DOUBLE_EQ(Reserva(Arroz), 0);
    EXPECT_TRUE(ReservaEmDia());
    ExecutaSQL(QStringLiteral("update op set opsta = 'PD' where opcod = :0"), propria);
    EsperaMensagem(QStringLiteral("não pode mais ser excluída pois já foi produzida."));
    t->tbExcluirClick(nullptr);

    // The list page: every order of the company, filtered by status, code and proposal.
    t->PageControl1->SetActivePage(t->tsRelacao);
    const auto lista = [&t] {
        t->bbSelecionarClick(nullptr);
        QStringList l;
        for (t->QueryOPAux->First(); !t->QueryOPAux->Eof(); t->QueryOPAux->Next())
            l << t->QueryOPAux->FieldByName(QStringLiteral("opcod")).AsString();
        return l.join(u' ');
    };
    EXPECT_EQ(lista(), QStringLiteral("%1 %2").arg(daProposta).arg(propria));
    t->cbCrescente->SetChecked(true);
    t->cbOrdenar->SetItemIndex(1);
    EXPECT_EQ(lista(), QStringLiteral("%1 %2").arg(propria).arg(daProposta));
    t->cbStatus->SetItemIndex(2); // PD
    EXPECT_EQ(lista(), QString::number(propria));
    t->cbStatus->SetItemIndex(0);
    t->EditRelProposta->SetText(
        Texto(QStringLiteral("select opcbpropcod from op where opcod = :0"), daProposta));
    EXPECT_EQ(lista(), QString::number(daProposta));
    EXPECT_EQ(t->QueryOPIAux->FieldByName(QStringLiteral("opiprocod")).AsInteger(), CestaB);
    EXPECT_EQ(t->QueryOPIMPAux->RecordCount(), 2);
    t->EditRelProposta->SetText(QStringLiteral("1'"));
    EsperaMensagem(QStringLiteral("Código inválido: 1'"));
    t->bbSelecionarClick(nullptr);
    t->EditRelProposta->Clear();
    t->DateDe->SetDate(QDate::currentDate().addDays(1));
    t->DateAte->SetDate(QDate::currentDate().addDays(1));
    EXPECT_EQ(lista(), QString());
    t->cbQualquerData->SetChecked(true);
    EXPECT_EQ(lista(), QStringLiteral("%1 %2").arg(propria).arg(daProposta));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The maps: refused while editing and without an order; with one, the address the server
// builds for "kq_cb_mapa_separacao" and "kq_cb_mapa_producao" with P_OPCOD reaches the report
// reader; no report server is said so.
TEST_F(FormCestaOPTest, MapasPeloLeitorDeRelatorios)
{
    auto t = Abre();
    Responde(QStringLiteral("Busque uma ordem produção."));
    t->tbImprSepClick(nullptr);
    Responde(QStringLiteral("Busque uma ordem de produção."));
    t->tbImprProdClick(nullptr);
    const int ordem = NovaOrdem(*t, {{CestaA, "1"}});
    QStringList abertos;
    const TUrlOpener anterior = SetUrlOpener([&abertos](const QUrl &url) {
        abertos << url.toString();
        return true;
    });
    ExecutaSQL(QStringLiteral("update conf set conf_jasper_ip = '10.0.0.5', conf_jasper_porta = "
                              "'8080', conf_jasper_caminho = 'leitor' where confempparcod = 1"));
    t->tbImprSepClick(nullptr);
    t->tbImprProdClick(nullptr);
    EXPECT_EQ(abertos, QStringList({QStringLiteral("http://10.0.0.5:8080/leitor?relatorio="
                                                   "kq_cb_mapa_separacao&P_OPCOD=%1")
                                        .arg(ordem),
                                    QStringLiteral("http://10.0.0.5:8080/leitor?relatorio="
                                                   "kq_cb_mapa_producao&P_OPCOD=%1")
                                        .arg(ordem)}));
    t->tbAlterarClick(nullptr);
    Responde(QStringLiteral("É necessário gravar os dados antes de imprimir o mapa de "
                            "separação."));
    t->tbImprSepClick(nullptr);
    t->QueryOP->Cancel();
    ExecutaSQL(QStringLiteral("update conf set conf_jasper_ip = null where confempparcod = 1"));
    Responde(QStringLiteral("Servidor de relatórios não configurado para a empresa."));
    t->tbImprSepClick(nullptr);
    SetUrlOpener([](const QUrl &) { return false; });
    EsperaMensagem(QStringLiteral("Não foi possível abrir o relatório: http://x/y"));
    EXPECT_FALSE(AbreLeitorRelatorio(QStringLiteral("http://x/y")));
    SetUrlOpener(anterior);
    EXPECT_EQ(abertos.size(), 2);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// One workstation of the two-station test, run by it as a child process: the screen on the
// parent's database with a new order of ORVALEK_ESTACAO_CESTAS baskets 601 entered, then, after
// the barrier, its save; prints "RESULTADO:" with the order's status or the message shown.
TEST(FormCestaOPEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do teste de duas estações, executada por ele";
    estacoes_teste::ConectaEstacao(banco);
    DefineEmpresaSessao(TFixtureVendas::Empresa);
    Sessao.CodigoUsuario = TFixtureVendas::Vendedor;
    Sessao.Login = QStringLiteral("maria");
    TScriptedDialogs dialogs;
    QString mensagem;
    auto t = std::make_unique<TFormCestaOP>();
    t->PodeIncluir = t->PodeAlterar = t->PodeExcluir = true;
    t->Show();
    t->tbNovoClick(nullptr);
    t->EditProCod->SetText(QString::number(CestaB));
    t->EditProCodExit(t->EditProCod);
    t->EditQtde->SetText(qEnvironmentVariable("ORVALEK_ESTACAO_CESTAS"));
    QChar enter(u'\r');
    t->EditQtde->OnKeyPress(t->EditQtde, enter);
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraOrdemCesta);
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [&mensagem](TForm &mens) {
        mensagem = mens.DialogText();
        return mrOk;
    });
    t->tbGravarClick(nullptr);
    estacoes_teste::InformaResultado(t->QueryOP->EmEdicao() ? mensagem : QStringLiteral("gravada"));
}

// Two workstations save orders taking the last units of oil at the same moment: both saves
// pass (the stock rows are locked in one order and the reservation is the recount), and the
// reservation is the sum of both.
TEST_F(FormCestaOPTest, DuasEstacoesReservandoAsUltimasUnidades)
{
    const auto cestas = [](int n) {
        return QMap<QString, QString>{
            {QStringLiteral("ORVALEK_ESTACAO_CESTAS"), QString::number(n)}};
    };
    EXPECT_EQ(estacoes_teste::RodaEstacoes(QStringLiteral("FormCestaOPEstacao.Estacao"),
                                           BarreiraOrdemCesta, {cestas(4), cestas(6)}),
              QStringList({QStringLiteral("gravada"), QStringLiteral("gravada")}));
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from op where opsta = 'AA'")),
              QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(Reserva(Oleo), 30);
    EXPECT_DOUBLE_EQ(Reserva(Arroz), 10);
    EXPECT_TRUE(ReservaEmDia());
}

namespace {

class BuscaOrdemCestaTest : public FormCestaOPTest
{
protected:
    // An open order of `empresa` with a proposal of basket `cesta` by `criador`, `minutos`
    // old, for the fixture's client; the order's code.
    static int Ordem(int cesta, int criador, int minutos, const char *descricao,
                     int empresa = Empresa)
    {
        const int proposta =
            RetornaValorSQL(QStringLiteral("select nextval('cbprop_cbpropcod_seq')")).AsInteger();
        ExecutaSQL(QStringLiteral("insert into cbprop (cbpropcod, cbpropdes, cbpropcadusuparcod, "
                                  "cbpropcadhorario, cbpropsta, cbpropcbprocod, cbpropcliparcod, "
                                  "cbpropvl, cbpropvlven) values (:0, :1, :2, now() - "
                                  "cast(:3 || ' minutes' as interval), 'A', :4, :5, 100, 90)"),
                   VarArrayOf({proposta, QString::fromLatin1(descricao), criador,
                               QString::number(minutos), cesta, Cliente}));
        return OrdemSemProposta(Variant(proposta), empresa);
    }

    static int OrdemSemProposta(const Variant &proposta = Variant::Null(), int empresa = Empresa,
                                const char *sta = "AA")
    {
        const int ordem =
            RetornaValorSQL(QStringLiteral("select nextval('op_opcod_seq')")).AsInteger();
        ExecutaSQL(QStringLiteral("insert into op (opcod, opempparcod, opcadusuparcod, "
                                  "opcadhorario, opsta, opcbpropcod) values (:0, :1, 10, now(), "
                                  ":2, :3)"),
                   VarArrayOf({ordem, empresa, QString::fromLatin1(sta), proposta}));
        return ordem;
    }

    static QStringList Ordens(TQuery &q)
    {
        QStringList r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(QStringLiteral("opcod")).AsString();
        q.First();
        return r;
    }
};

} // namespace

// The production entry's search: at most 50 open orders of the company with a proposal, newest
// proposal first, the user's own while "Minhas propostas" is ticked; "12" typed in "OP" finds
// the orders whose code begins with 12; unticking "Possui proposta" lists the orders without a
// proposal too, unticks and disables "Minhas propostas"; the basket and client filters; the
// choice returns the order's code.
TEST_F(BuscaOrdemCestaTest, BuscaDaEntradaDeProducao)
{
    ExecutaSQL(QStringLiteral("select setval('op_opcod_seq', 1100)"));
    for (int i = 1; i <= 53; ++i)
        Ordem(i % 2 ? CestaA : CestaB, Usuario, 100 - i, "CESTA ESCOLA");
    const int alheia = Ordem(CestaA, Cliente, 0, "CESTA ALHEIA");
    const int outraEmpresa = Ordem(CestaA, Usuario, 0, "CESTA FILIAL", TFixtureVendas::Empresa2);
    const int produzida = Ordem(CestaA, Usuario, 0, "CESTA PRONTA");
    ExecutaSQL(QStringLiteral("update op set opsta = 'PD' where opcod = :0"), produzida);
    const int semProposta = OrdemSemProposta();
    ExecutaSQL(QStringLiteral("select setval('op_opcod_seq', 1200)"));
    const int doze = Ordem(CestaB, Usuario, 200, "CESTA DOZE");

    TFormCestaEPBusca f;
    f.Show();
    TQuery &q = *f.QueryLoc;
    EXPECT_EQ(f.Caption(), QStringLiteral("Busca Ordem de Produção"));
    ASSERT_EQ(q.RecordCount(), 50);
    QStringList ordens = Ordens(q);
    EXPECT_EQ(ordens.first(), QString::number(1153)); // the newest proposal
    for (int fora : {alheia, outraEmpresa, produzida, semProposta, doze})
        EXPECT_FALSE(ordens.contains(QString::number(fora))) << fora;

    ColunaDaBusca(f, "opcod");
    DigitaNaBusca(f, QStringLiteral("12"));
    EXPECT_EQ(Ordens(q), QStringList{QString::number(doze)});
    DigitaNaBusca(f, QStringLiteral("\b\b"));
    ColunaDaBusca(f, "cbpropcod");
    DigitaNaBusca(f, QStringLiteral("\b"));

    // Without "Possui proposta": the orders without a proposal too, whoever made them.
    f.cbPossuiProposta->SetChecked(false);
    f.cbPossuiProposta->OnClick(f.cbPossuiProposta);
    EXPECT_FALSE(f.cbMinhasPropostas->Checked());
    EXPECT_FALSE(f.cbMinhasPropostas->Enabled());
    EXPECT_EQ(q.RecordCount(), 50);
    f.EditProCod->SetText(QString::number(CestaB));
    f.EditProCod->OnExit(f.EditProCod);
    EXPECT_EQ(f.EditProDes->Text(), QStringLiteral("CESTA BETA"));
    ordens = Ordens(q);
    EXPECT_EQ(ordens.size(), 27); // 26 of the 53, and the one beginning with 12
    EXPECT_TRUE(ordens.contains(QString::number(doze)));
    f.EditProCod->SetText(QString());
    f.EditProCod->OnExit(f.EditProCod);
    ColunaDaBusca(f, "opcod");
    DigitaNaBusca(f, QString::number(semProposta));
    EXPECT_EQ(Ordens(q), QStringList{QString::number(semProposta)});
    QChar enter(13);
    f.DBGridBKeyPress(f.DBGridB, enter);
    EXPECT_TRUE(f.Selecionado);
    EXPECT_EQ(f.OrdemEscolhida(), semProposta);
    f.grab().save(QDir(QCoreApplication::applicationDirPath())
                      .filePath(QStringLiteral("FormCestaEPBusca.png")));
}

// The item exchange's search: the typed text always searches the basket's description,
// whatever the grid's column; the client filter; Esc leaves nothing chosen.
TEST_F(BuscaOrdemCestaTest, BuscaDaTrocaFiltraPelaDescricao)
{
    const int escola = Ordem(CestaA, Usuario, 5, "CESTA ESCOLA");
    const int natal = Ordem(CestaB, Usuario, 1, "CESTA NATAL");
    OrdemSemProposta();

    TFormCestaTrocaBusca f;
    f.Show();
    TQuery &q = *f.QueryLoc;
    EXPECT_EQ(Ordens(q), QStringList({QString::number(natal), QString::number(escola)}));
    for (const char *coluna : {"cbpropcod", "opcod", "cliente"}) {
        ColunaDaBusca(f, coluna);
        DigitaNaBusca(f, QStringLiteral("NAT"));
        EXPECT_EQ(Ordens(q), QStringList{QString::number(natal)}) << coluna;
        EXPECT_EQ(q.Params().FindParam(QStringLiteral("0"))->AsString(), QStringLiteral("%NAT%"));
        DigitaNaBusca(f, QStringLiteral("\b\b\b"));
        EXPECT_EQ(q.RecordCount(), 2);
    }
    f.EditCliCod->SetText(QString::number(Cliente));
    f.EditCliCod->OnExit(f.EditCliCod);
    EXPECT_EQ(q.RecordCount(), 2);
    QChar esc(27);
    f.DBGridBKeyPress(f.DBGridB, esc);
    EXPECT_FALSE(f.Selecionado);
}

namespace {

// The production entry on an open order of 10 baskets 600 (2 rice at 3,00 and 1 beans at 4,50
// each) from a proposal of the user.
class FormCestaEPTest : public FormCestaOPTest
{
protected:
    void SetUp() override
    {
        FormCestaOPTest::SetUp();
        for (const char *sql :
             {"delete from estmv where estmvprocod between 600 and 612",
              "update est set estqtde = 0, estcustoreal = null where estprocod in (600, 601)",
              "update est set estcustoreal = 3 where estprocod = 610",
              "update est set estcustoreal = 4.5 where estprocod = 611",
              "update pv set pvcbopcod = null"})
            ExecutaSQL(QString::fromLatin1(sql));
        ordem = OrdemComProposta(CestaA, 10);
    }

    std::unique_ptr<TFormCestaEP> AbreEntrada()
    {
        auto tela = std::make_unique<TFormCestaEP>();
        tela->Show();
        return tela;
    }

    // "&Novo" with the order chosen in the search.
    void Inicia(TFormCestaEP &t)
    {
        const int escolhida = ordem;
        dialogs.AnswerForm(QStringLiteral("TFormCestaEPBusca"),
                           [escolhida](TForm &f) -> TModalResult {
                               auto &b = dynamic_cast<TFormCestaEPBusca &>(f);
                               EXPECT_TRUE(b.QueryLoc->Locate(QStringLiteral("opcod"), escolhida));
                               b.Selecionado = true;
                               return mrOk;
                           });
        t.tbNovoClick(nullptr);
        ASSERT_TRUE(t.EmEntrada());
    }

    static void Produzido(TFormCestaEP &t, double qtde)
    {
        t.QueryOPI->First();
        t.QueryOPI->Edit();
        t.QueryOPI->FieldByName(QStringLiteral("opiqtdeate")).SetAsFloat(qtde);
    }

    static double Estoque(int produto)
    {
        return RetornaValorSQL(QStringLiteral("select estqtde from est where estprocod = :0 and "
                                              "estempparcod = 1"),
                               produto)
            .AsFloat();
    }

    static QString Movimentos()
    {
        return Texto(QStringLiteral(
            "select string_agg(estmvprocod || estmvnatcod || estmvqtde || ':' || estmvtipo, ' ' "
            "order by estmvcod) from estmv where estmvprocod between 600 and 612"));
    }

    int ordem = 0;
};

} // namespace

// The entry: a basket without "Qtde Atendida" blocks the save naming it and its packaging; more
// than planned is refused; Esc answered No keeps what was typed; 8 of 10 produced: rice leaves
// by 20, beans by 10, the basket enters by 8, its real cost is 2 × 3,00 + 4,50, the order is
// "PD" and holds no reservation. Then the cancellation: refused with 7 baskets in stock; with 8,
// the baskets leave, the items come back, the order is "AA" again and reserves its items.
TEST_F(FormCestaEPTest, EntradaECancelamento)
{
    EXPECT_DOUBLE_EQ(Reserva(Arroz), 20);
    auto t = AbreEntrada();
    EXPECT_FALSE(t->tbExcluir->Enabled());
    Inicia(*t);
    EXPECT_FALSE(t->tbNovo->Enabled());
    EXPECT_EQ(t->QueryOPI->RecordCount(), 1);
    EsperaMensagem(QStringLiteral(
        "Não foi informada nenhuma quantidade produzida para o produto: CESTA ALFA - UNIDADE!"));
    t->tbGravarClick(nullptr);
    Produzido(*t, 12);
    Responde(QStringLiteral("A quantidade produzida não pode ser maior que a quantidade que se "
                            "planejava produzir"));
    EXPECT_THROW(t->QueryOPI->Post(), EAbort);
    t->QueryOPI->FieldByName(QStringLiteral("opiqtdeate")).SetAsFloat(8);
    t->QueryOPI->Post();
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrNo);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(t.get(), &esc);
    EXPECT_TRUE(t->EmEntrada());
    EXPECT_DOUBLE_EQ(t->QueryOPI->FieldByName(QStringLiteral("opiqtdeate")).AsFloat(), 8);
    EXPECT_DOUBLE_EQ(t->QueryOPI->FieldByName(QStringLiteral("custo")).AsFloat(), 10.5);
    t->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("FormCestaEP.png")));
    Responde(QStringLiteral("Tem certeza que deseja efetivar essa ordem de produção?"), mrYes);
    Responde(QStringLiteral("Entrada de produção gravada com sucesso!"));
    t->tbGravarClick(nullptr);
    EXPECT_FALSE(t->EmEntrada());
    EXPECT_TRUE(t->tbExcluir->Enabled());
    EXPECT_EQ(Texto(QStringLiteral("select opsta || ' ' || opiqtdeate from op join opi on "
                                   "opiopcod = opcod where opcod = :0"),
                    ordem),
              QStringLiteral("PD 8"));
    EXPECT_EQ(Movimentos(), QStringLiteral("610S20:ENTRADA PRODUCAO 611S10:ENTRADA PRODUCAO "
                                           "600E8:ENTRADA PRODUCAO"));
    EXPECT_DOUBLE_EQ(Estoque(Arroz), 80);
    EXPECT_DOUBLE_EQ(Estoque(Feijao), 40);
    EXPECT_DOUBLE_EQ(Estoque(CestaA), 8);
    EXPECT_EQ(Texto(QStringLiteral("select estcustoreal from est where estprocod = 600 and "
                                   "estempparcod = 1")),
              QStringLiteral("10,5"));
    EXPECT_DOUBLE_EQ(Reserva(Arroz), 0);
    EXPECT_TRUE(ReservaEmDia());

    ExecutaSQL(QStringLiteral("update est set estqtde = 7 where estprocod = 600"));
    EsperaMensagem(QStringLiteral("A Cesta não pode ser excluída pois não há quantidade em "
                                  "estoque para o produto: CESTA ALFA"));
    t->tbExcluirClick(nullptr);
    ExecutaSQL(QStringLiteral("update est set estqtde = 8 where estprocod = 600"));
    Responde(QStringLiteral("Deseja realmente cancelar esta entrada de produção?"), mrYes);
    Responde(QStringLiteral("Entrada de Produção cancelada."));
    t->tbExcluirClick(nullptr);
    EXPECT_FALSE(t->tbExcluir->Enabled());
    EXPECT_EQ(Texto(QStringLiteral("select opsta from op where opcod = :0"), ordem),
              QStringLiteral("AA"));
    EXPECT_TRUE(Movimentos().endsWith(QStringLiteral("600S8:CANCELAMENTO 610E20:CANCELAMENTO "
                                                     "611E10:CANCELAMENTO")))
        << Movimentos().toStdString();
    EXPECT_DOUBLE_EQ(Estoque(Arroz), 100);
    EXPECT_DOUBLE_EQ(Estoque(CestaA), 0);
    EXPECT_DOUBLE_EQ(Reserva(Arroz), 20);
    EXPECT_DOUBLE_EQ(Reserva(Feijao), 10);
    EXPECT_TRUE(ReservaEmDia());
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Two stations: an order posted by another station while this one types its entry is refused
// at the save with nothing moved; a cancellation done meanwhile by another station refuses this
// one's. "&Buscar" offers produced orders that no basket sales order names.
TEST_F(FormCestaEPTest, OutraEstacaoEBusca)
{
    auto t = AbreEntrada();
    Inicia(*t);
    Produzido(*t, 10);
    t->QueryOPI->Post();
    TestDatabase::OutraEstacao().Execute(
        QStringLiteral("update op set opsta = 'PD' where opcod = :0"), Variant(ordem));
    Responde(QStringLiteral("Tem certeza que deseja efetivar essa ordem de produção?"), mrYes);
    Responde(QStringLiteral("Ocorreu um erro na gravação dessa Entrada de produção!\r\nEsta "
                            "Ordem de Produção não está mais disponível."));
    t->tbGravarClick(nullptr);
    EXPECT_TRUE(t->EmEntrada());
    EXPECT_EQ(Movimentos(), QString());
    EXPECT_DOUBLE_EQ(Estoque(Arroz), 100);

    // The order is produced: "&Buscar" finds it until a basket sales order names it.
    Responde(QStringLiteral("Deseja realmente desistir da operação?"), mrYes);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(t.get(), &esc);
    EXPECT_FALSE(t->EmEntrada());
    const auto busca = [this, &t](bool achar) {
        const int procurada = ordem;
        dialogs.AnswerForm(QStringLiteral("TFormL2"), [procurada, achar](TForm &form) {
            auto &d = dynamic_cast<TFormL2 &>(form);
            EXPECT_EQ(d.Consulta()->Locate(QStringLiteral("opcod"), procurada), achar);
            if (!achar)
                return mrCancel;
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d.DBGridB, &enter);
            return mrNone;
        });
        t->tbBuscarClick(nullptr);
    };
    Pedido(9161, OpnfVendaC, Variant::Null(), Empresa, QStringLiteral("AA"));
    ExecutaSQL(QStringLiteral("update pv set pvcbopcod = :0 where pvcod = 9161"), ordem);
    busca(false);
    EXPECT_FALSE(t->tbExcluir->Enabled());
    ExecutaSQL(QStringLiteral("update pv set pvcbopcod = null where pvcod = 9161"));
    busca(true);
    ASSERT_EQ(t->QueryOP->FieldByName(QStringLiteral("opcod")).AsInteger(), ordem);
    EXPECT_TRUE(t->tbExcluir->Enabled());
    ExecutaSQL(QStringLiteral("update opi set opiqtdeate = 10 where opiopcod = :0"), ordem);
    ExecutaSQL(QStringLiteral("update est set estqtde = 10 where estprocod = 600"));
    t->AbrirOrdem(ordem);
    // Another station cancels it first.
    TestDatabase::OutraEstacao().Execute(
        QStringLiteral("update op set opsta = 'AA' where opcod = :0"), Variant(ordem));
    Responde(QStringLiteral("Deseja realmente cancelar esta entrada de produção?"), mrYes);
    Responde(QStringLiteral("Ocorreu um erro no cancelamento dessa Entrada de produção!\r\nEsta "
                            "Ordem de Produção não está mais disponível."));
    t->tbExcluirClick(nullptr);
    EXPECT_EQ(Movimentos(), QString());
    EXPECT_DOUBLE_EQ(Estoque(CestaA), 10);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// One workstation of the production entry's two-station test, run by it as a child process:
// the entry screen on the parent's database with the order ORVALEK_ESTACAO_ORDEM, all of it
// produced ("entrada") or loaded for cancellation ("cancela", ORVALEK_ESTACAO_MODO); after the
// barrier, the save or the cancellation; prints "RESULTADO:" with the messages shown (every
// one answered Sim).
TEST(FormCestaEPEstacao, Estacao)
{
    const QByteArray banco = estacoes_teste::BancoEstacao();
    if (banco.isEmpty())
        GTEST_SKIP() << "uma estação do teste de duas estações, executada por ele";
    estacoes_teste::ConectaEstacao(banco);
    DefineEmpresaSessao(TFixtureVendas::Empresa);
    Sessao.CodigoUsuario = TFixtureVendas::Vendedor;
    Sessao.Login = QStringLiteral("maria");
    const int ordem = qEnvironmentVariableIntValue("ORVALEK_ESTACAO_ORDEM");
    const bool cancela = qEnvironmentVariable("ORVALEK_ESTACAO_MODO") == QLatin1String("cancela");
    TScriptedDialogs dialogs;
    auto t = std::make_unique<TFormCestaEP>();
    t->Show();
    if (cancela) {
        t->AbrirOrdem(ordem);
    } else {
        dialogs.AnswerForm(QStringLiteral("TFormCestaEPBusca"), [ordem](TForm &f) -> TModalResult {
            auto &b = dynamic_cast<TFormCestaEPBusca &>(f);
            b.QueryLoc->Locate(QStringLiteral("opcod"), ordem);
            b.Selecionado = true;
            return mrOk;
        });
        t->tbNovoClick(nullptr);
        t->QueryOPI->Edit();
        t->QueryOPI->FieldByName(QStringLiteral("opiqtdeate"))
            .SetValue(t->QueryOPI->FieldByName(QStringLiteral("opiqtde")).Value());
        t->QueryOPI->Post();
    }
    // Every message is answered Sim and kept.
    QString mensagem;
    for (int i = 0; i < 3; ++i)
        dialogs.AnswerForm(QStringLiteral("TFormMens"), [&mensagem](TForm &mens) {
            mensagem += mens.DialogText() + u' ';
            return mrYes;
        });
    estacoes_teste::EsperaBarreira(dbvux(), BarreiraOrdemCesta + 1);
    if (cancela)
        t->tbExcluirClick(nullptr);
    else
        t->tbGravarClick(nullptr);
    estacoes_teste::InformaResultado(mensagem);
}

// Two workstations enter the same order at the same moment: one posts, the other is refused
// and moves nothing; then two cancel it at once: one cancels, the other is refused. The stock
// moved once each way and the reservation is the recount.
TEST_F(FormCestaEPTest, DuasEstacoesNaMesmaOrdem)
{
    const auto modo = [this](const char *m) {
        return QMap<QString, QString>{
            {QStringLiteral("ORVALEK_ESTACAO_ORDEM"), QString::number(ordem)},
            {QStringLiteral("ORVALEK_ESTACAO_MODO"), QString::fromLatin1(m)}};
    };
    const auto conta = [](const QStringList &r, const QString &texto) {
        int n = 0;
        for (const QString &s : r)
            n += s.contains(texto) ? 1 : 0;
        return n;
    };
    QStringList r =
        estacoes_teste::RodaEstacoes(QStringLiteral("FormCestaEPEstacao.Estacao"),
                                     BarreiraOrdemCesta + 1, {modo("entrada"), modo("entrada")});
    EXPECT_EQ(conta(r, QStringLiteral("Entrada de produção gravada com sucesso!")), 1)
        << r.join(u'|').toStdString();
    EXPECT_EQ(conta(r, MensagemIndisponivelTeste()), 1) << r.join(u'|').toStdString();
    EXPECT_EQ(Movimentos(), QStringLiteral("610S20:ENTRADA PRODUCAO 611S10:ENTRADA PRODUCAO "
                                           "600E10:ENTRADA PRODUCAO"));
    EXPECT_DOUBLE_EQ(Reserva(Arroz), 0);

    r = estacoes_teste::RodaEstacoes(QStringLiteral("FormCestaEPEstacao.Estacao"),
                                     BarreiraOrdemCesta + 1, {modo("cancela"), modo("cancela")});
    // The other is refused under the lock, or before it when the first has already taken
    // the baskets out.
    EXPECT_EQ(conta(r, QStringLiteral("Entrada de Produção cancelada.")), 1)
        << r.join(u'|').toStdString();
    EXPECT_EQ(conta(r, MensagemIndisponivelTeste()) +
                  conta(r, QStringLiteral("não há quantidade em estoque")),
              1)
        << r.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(Estoque(Arroz), 100);
    EXPECT_DOUBLE_EQ(Estoque(CestaA), 0);
    EXPECT_DOUBLE_EQ(Reserva(Arroz), 20);
    EXPECT_TRUE(ReservaEmDia());
}
