// "&Pedido" of the customer-service screen: the project "Pedido.RAV" drawn from an order of the
// visits' fixture, and the button as the agent meets it.
#include "crm/apoio/ImpressaoPedidoApoio.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/printing/DMImpressao.h"
#include "core/tests/FormsTestSupport.h"
#include "crm/RegistroTelasCRM.h"
#include "crm/apoio/FrmApoio.h"
#include "crm/apoio/tests/FixtureApoio.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"
#include "testsupport/PdfProbe.h"

#include <QTemporaryDir>

namespace {

// Order 720 of client 20 in company 1 (seller 10, plan 1, collection type 1, operation 9002,
// freight 2 and insurance 1, the four order notes) with two items: product 100, 2 at 8, and
// product 101, 1 at 4 (20 in all); the client's delivery and billing addresses, a reference and
// a bank reference; the company's document, address and phones. The server's clock on
// 05/03/2025.
class ImpressaoPedidoApoioTest : public TelaApoioTest
{
protected:
    // Runs once for the whole suite, so both tests share these rows and neither may change them in
    // a way the other would notice.
    static void SetUpTestSuite()
    {
        TelaApoioTest::SetUpTestSuite();
        // Order 720 marks the data as already loaded. Apart from the one into ra, the inserts have
        // no conflict clause, so a second run on the same database must leave here before reaching
        // them.
        if (ExisteRegistroSQL(QStringLiteral("select 1 from pv where pvcod = 720")))
            return;
        // The statements run in order: activity 8801 exists before the client points to it, and
        // the order before its items. The figures agree with each other: 2 x 8 + 1 x 4 = 20, the
        // value in pvvt, and with freight 2 and insurance 1 the page must total 23. The list
        // prices, 10 and 5, differ from the sale prices, so printing the wrong column would show.
        for (const char *sql : {
                 "update par set parcnpjcpf = '11222333000181', parierg = '110042490114', "
                 "parrua = 'RUA DAS FLORES 10', parbai = 'CENTRO', parcep = '01001-000', parfone "
                 "= '1133334444', parfax = '1133335555' where parcod = 1",
                 "insert into ra (racod, rades) values (8801, 'MERCEARIA') on conflict do nothing",
                 "update cli set cliracod = 8801, cliruaent = 'ESTRADA DO SITIO', clibaient = "
                 "'RURAL', climuncodcob = 3304557, cliruacob = 'AV ATLANTICA 5', clibaicob = "
                 "'COPACABANA', clirefent = 'PORTEIRA AZUL', clirefcob = 'PREDIO VERDE', cliobs "
                 "= 'PAGA EM DIA' where cliparcod = 20",
                 "insert into clir (clircliparcod, clircod, clirtipo, clircontato, clirfone) "
                 "values (20, 1, 'C', 'PEDRO', '1120000000')",
                 "insert into pv (pvempparcod, pvcod, pvcliparcod, pvsta, pvvt, pvfrete, "
                 "pv_seguro, pvparcod, pvppcod, pvtccod, pvopnfcod, pvdlanc, pvobs, pvobspv, "
                 "pvobsmap, pvdadoscob) values (1, 720, 20, 'AB', 20, 2, 1, 10, 1, 1, 9002, "
                 "'2025-03-04 10:00', 'NOTA FISCAL', 'LIGAR ANTES', 'SEPARAR CEDO', 'COBRAR NA "
                 "ENTREGA')",
                 "insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvecod, pviuvemult, "
                 "pviqtde, pviqtdeate, pvivltab, pvivlven) values (1, 720, 100, 1001, 1, 2, 2, "
                 "10, 8), (1, 720, 101, 1011, 1, 1, 1, 5, 4)",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void SetUp() override
    {
        TelaApoioTest::SetUp();
        // The order was entered on 04/03/2025 and the clock says 05/03/2025, so the "Data"
        // parameter can only match if it follows the server's clock and not the order's date.
        DefineRelogioServidor([] { return QDateTime(QDate(2025, 3, 5), QTime(10, 0)); });
    }

    // Reads an expected description from the database instead of fixing it in the test. The value
    // is trimmed, so blanks around the stored text do not count. The SQL is read as Latin-1, so
    // keep it to plain ASCII.
    static QString Texto(const char *sql)
    {
        return RetornaValorSQL(QString::fromLatin1(sql)).AsString().trimmed();
    }

    // Belongs to the fixture object, which is created anew for each test, so the folder and the
    // PDF in it are removed when the test ends.
    QTemporaryDir pasta;
};

} // namespace

// The parameters and the pages of "Pedido.RAV": the company header, "Data" with the company's
// city, the client with his three addresses and references, the order's descriptions, its
// items and totals as its rows hold them, the notes, activity and benefit. Page 1 as a PNG.
TEST_F(ImpressaoPedidoApoioTest, ProjetoDoPedido)
{
    // The benefit is handed in by the caller as ready text and must come back unchanged as
    // "Beneficio"; the other values are looked up from the order and company.
    const TParametrosPedidoApoio p =
        ParametrosPedidoApoio(720, F::Empresa, QStringLiteral("7 DIFERIMENTO"));
    const QString cidade = CidadeEmpresa();
    // The city is part of several expected texts. If it were empty they would shrink to fragments
    // such as ", 05 de março de 2025", so the test stops here.
    ASSERT_FALSE(cidade.isEmpty());
    struct Esperado
    {
        const char *Nome;
        QString Valor;
    };
    // UFcob is RJ while UF and UFent are SP: the fixture gives the billing address a municipality
    // of its own, which shows that the three states are resolved separately.
    const Esperado esperados[] = {
        {"Data", cidade + QStringLiteral(", 05 de março de 2025")},
        {"Vendedor", QStringLiteral("VENDEDOR UM")},
        {"FormaPag", Texto("select ppdes from pp where ppcod = 1")},
        {"TipoCob", Texto("select tcdes from tc where tccod = 1")},
        {"Daravovo1", QStringLiteral("EMPRESA UM")},
        {"Daravovo2", QStringLiteral("CNPJ:11.222.333/0001-81  Inscr.Est.:110042490114")},
        {"Daravovo3",
         QStringLiteral("RUA DAS FLORES 10, CENTRO, ") + cidade + QStringLiteral("-SP")},
        {"Daravovo4", QStringLiteral("01001-000 Fone: 1133334444, Fax: 1133335555")},
        {"UF", QStringLiteral("SP")},
        {"UFent", QStringLiteral("SP")},
        {"RefEnt", QStringLiteral("PORTEIRA AZUL")},
        {"UFcob", QStringLiteral("RJ")},
        {"RefCob", QStringLiteral("PREDIO VERDE")},
        {"Operacao", QStringLiteral("9002-VENDA")},
        {"ObsCli", QStringLiteral("PAGA EM DIA")},
        {"ObsPed", QStringLiteral("NOTA FISCAL")},
        {"ObsPedCom", QStringLiteral("LIGAR ANTES")},
        {"ObsPedMap", QStringLiteral("SEPARAR CEDO")},
        {"ObsCob", QStringLiteral("COBRAR NA ENTREGA")},
        {"RamoAtividade", QStringLiteral("MERCEARIA")},
        {"Beneficio", QStringLiteral("7 DIFERIMENTO")},
    };
    for (const Esperado &e : esperados)
        EXPECT_EQ(p.Valor(QString::fromLatin1(e.Nome)), e.Valor) << e.Nome;
    // The table above checks 21 names by value; the size also catches a parameter added or dropped
    // among those it does not list.
    EXPECT_EQ(p.Nomes.size(), 24);

    // Opens a query and passes ownership to the caller. Values are bound by position, so their
    // order must follow :0, :1 in the SQL.
    auto consulta = [](const char *sql, std::initializer_list<Variant> valores) {
        auto q = std::make_unique<TQuery>(&dbvux());
        q->SQL().SetText(QString::fromLatin1(sql));
        int i = 0;
        for (const Variant &v : valores)
            q->Params().Items(i++).SetValue(v);
        q->Open();
        return q;
    };
    auto pv = consulta("select * from pv where pvcod=:0 and pvempparcod=:1", {720, F::Empresa});
    // Built by hand because the helper takes a char literal, while this SQL comes from the
    // production function, so the test prints the same item rows as the screen. Order first, then
    // company.
    auto itens = std::make_unique<TQuery>(&dbvux());
    itens->SQL().SetText(SQLItensPedidoApoio());
    itens->Params().Items(0).SetValue(720);
    itens->Params().Items(1).SetValue(F::Empresa);
    itens->Open();
    auto cli = consulta("select * from cli where cliparcod=:0", {F::Cliente});
    auto par = consulta("select * from par where parcod=:0", {F::Cliente});
    auto clir = consulta("select * from clir where clircliparcod=:0", {F::Cliente});
    auto cliban = consulta("select * from cliban where clibancliparcod=:0", {F::Cliente});
    TDMImpressao impressao;
    // The report receives raw pointers to the open queries; the unique_ptrs above keep ownership
    // and must outlive this call.
    const TReportDocument documento =
        impressao.GeraProjetoRave(ProjetoPedidoApoio, p.Nomes, p.Valores,
                                  {{QStringLiteral("RvQPV"), pv.get()},
                                   {QStringLiteral("RvQPVI"), itens.get()},
                                   {QStringLiteral("RvQCli"), cli.get()},
                                   {QStringLiteral("RvQPar"), par.get()},
                                   {QStringLiteral("RvQCliR"), clir.get()},
                                   {QStringLiteral("RvQCliBan"), cliban.get()}});
    ASSERT_EQ(documento.PageCount(), 1);
    const QString pdf = pasta.filePath(QStringLiteral("pedido.pdf"));
    documento.SaveToPdf(pdf);
    PdfProbe::SaveArtefact(pdf, 1, QStringLiteral("crm-apoio-pedido-rav"));
    // Runs of blanks and line breaks become one space, so the expected texts can be compared
    // whatever the spacing in the PDF.
    const QString texto = PdfProbe::Text(pdf).simplified();
    for (const QString &parte :
         {QStringLiteral("EMPRESA UM"), cidade + QStringLiteral(", 05 de março de 2025"),
          QStringLiteral("CNPJ:11.222.333/0001-81"), QStringLiteral("PEDIDO 720"),
          QStringLiteral("CLIENTE UM"), QStringLiteral("ESTRADA DO SITIO"),
          QStringLiteral("AV ATLANTICA 5"), QStringLiteral("PORTEIRA AZUL"),
          QStringLiteral("PEDRO"), QStringLiteral("9002-VENDA"), QStringLiteral("16,00"),
          QStringLiteral("Produtos: 20,00"), QStringLiteral("Frete: 2,00"),
          QStringLiteral("Total: 23,00"), QStringLiteral("COBRAR NA ENTREGA"),
          QStringLiteral("MERCEARIA"), QStringLiteral("7 DIFERIMENTO")})
        EXPECT_TRUE(texto.contains(parte)) << qPrintable(parte) << "\n" << qPrintable(texto);
    // Each item with its quantity, unit value and total as the order's rows hold them.
    auto linhas = AbreConsultaSQL(QStringLiteral(
        "select pviprocod, pviqtde, pvivvate, pviqtde * pvivvate from pvi where pvipvcod = 720 "
        "order by pviprocod"));
    int n = 0;
    for (; !linhas->Eof(); linhas->Next(), ++n) {
        // The trailing space keeps 100 from matching the start of a longer number such as 1001.
        const QString linha = linhas->Fields(0).AsString() + QLatin1Char(' ');
        EXPECT_TRUE(texto.contains(linha)) << qPrintable(linha);
        // Unit value and total must stand side by side: with a unit value of 8 and quantity 2, the
        // text sought is "8,00 16,00".
        EXPECT_TRUE(
            texto.contains(FormatFloat(QStringLiteral("#,##0.00"), linhas->Fields(2).AsFloat()) +
                           QLatin1Char(' ') +
                           FormatFloat(QStringLiteral("#,##0.00"), linhas->Fields(3).AsFloat())))
            << n;
    }
    // Without this count, a query returning no rows would skip the loop and pass.
    EXPECT_EQ(n, 2);
}

// The button: with no order shown it says so; an order shown goes to the preview; a failure is
// shown by the application's handler; after each the button is enabled again.
TEST_F(ImpressaoPedidoApoioTest, BotaoPedido)
{
    AbreFrmApoio(QStringLiteral("OR"));
    TFrmApoio &f = *FrmApoio;
    EXPECT_TRUE(f.tbImprimir->isEnabled());
    TScriptedDialogs dialogs;
    // The answer is queued before the click, because the message opens while the click is still
    // being handled.
    RespondeMensagem(dialogs, QStringLiteral("Nestas condições não há o que ser impresso."), mrOk);
    Clica(f.tbImprimir);
    EXPECT_TRUE(f.tbImprimir->isEnabled());

    f.AbrePedido(720, F::Empresa);
    f.AbreCliente(F::Cliente);
    int paginas = 0;
    bool desligado = false;
    // Replaces the preview with a probe. The disabled state has to be read in here, since the
    // button is enabled again by the time the click returns.
    TDMImpressao::MostraRelatorio = [&](const TReportDocument &d) {
        paginas = d.PageCount();
        desligado = !f.tbImprimir->isEnabled();
    };
    Clica(f.tbImprimir);
    EXPECT_EQ(paginas, 1);
    EXPECT_TRUE(desligado);
    EXPECT_TRUE(f.tbImprimir->isEnabled());

    TDMImpressao::MostraRelatorio = [](const TReportDocument &) {
        throw Exception(QStringLiteral("Falha na visualização"));
    };
    dialogs.Answer(mrOk, QStringLiteral("Falha na visualização"));
    Clica(f.tbImprimir);
    // Nothing left in the queue proves that both messages, the empty one and the failure, really
    // appeared.
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    EXPECT_TRUE(f.tbImprimir->isEnabled());
}
