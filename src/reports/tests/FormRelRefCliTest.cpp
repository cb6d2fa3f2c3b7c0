// The clients' references screen driven as a user: the selection by each filter on a small
// fixture of clients (one lacking a line of business, one lacking a locality and a delivery
// municipality), the references that follow the client, the printout as PDF and the export
// compared with its golden file.
#include "reports/FormRelRefCli.h"
#include "core/data/ConsultaSQL.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "reports/FormRelCliCompPro.h"
#include "reports/FormRelCliQtdeAnimais.h"
#include "reports/RegistroRelatorios.h"
#include "reports/tests/ProjetoPlanoTestSupport.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/ImagemTela.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

constexpr int CidadeUm = 760001, CidadeDois = 760002, CidadeTres = 760003;

class FormRelRefCliTest : public ProjetoPlanoTest
{
protected:
    static void SetUpTestSuite()
    {
        ProjetoPlanoTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from cli where cliparcod = 7601")))
            return;
        for (const char *sql : {
                 "insert into mun (muncod, mundes, munufsigla) values (760001, 'CIDADE UM', "
                 "'TO'), (760002, 'CIDADE DOIS', 'TO'), (760003, 'CIDADE TRES', 'AC')",
                 "insert into rota (rotacod, rotades) values (7601, 'ROTA REF UM'), (7602, "
                 "'ROTA REF DOIS')",
                 "insert into loc (loccod, locdes, loclpcod, locmuncod, locpraccod, locrotacod) "
                 "values (7601, 'LOC REF UM', 7171, 760001, 7171, 7601), (7602, 'LOC REF DOIS', "
                 "7171, 760003, 7171, 7602)",
                 "insert into ra (racod, rades) values (7601, 'RAMO REF'), (7602, 'RAMO OUTRO')",
                 "insert into area_venda (av_codigo, av_descricao) values (7601, 'AREA REF')",
                 "insert into ban (bancod, bandes) values (7601, 'BANCO REF'), (7602, 'BANCO "
                 "DOIS')",
                 "insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parfone, "
                 "parcel, parmuncod) values "
                 "(7601, 'REF ANA', 'ANA LTDA', '11444777000161', '123', '6332220000', "
                 "'63999990000', 760001), "
                 "(7602, 'REF BRUNO', 'BRUNO ME', '52998224725', null, '6833330000', null, "
                 "760003), "
                 "(7603, 'REF CARLA', null, '15350946056', null, null, null, 760002), "
                 "(7604, 'REF DIEGO', null, null, null, null, null, 760001), "
                 "(7605, 'REF EVA', null, null, null, null, null, 760001)",
                 // Diego has no line of business, Eva neither locality nor delivery town.
                 "insert into cli (cliparcod, clircaparcod, cli_av_codigo, cliloccod, cliracod, "
                 "climuncodent, cliruaent, clibaient, clicepent, cliducomp, clilimdvenc, clilim, "
                 "clibloq, clipz) values "
                 "(7601, 7110, 7601, 7601, 7601, 760001, 'RUA A, 1', 'CENTRO', '77000000', "
                 "'2025-03-05', '2025-12-31', 1500.5, 'N', 28), "
                 "(7602, null, null, 7602, 7601, 760002, 'RUA B, 2', 'NORTE', '77001000', null, "
                 "null, null, 'N', null), "
                 "(7603, null, null, 7601, 7601, 760003, 'RUA C, 3', 'SUL', '69900000', null, "
                 "null, 200, 'S', 7), "
                 "(7604, null, null, 7601, null, 760001, null, null, null, null, null, null, "
                 "null, null), "
                 "(7605, null, null, null, 7601, null, null, null, null, null, null, null, null, "
                 "null)",
                 "update cli set clibloqd = '2025-02-10 15:30' where cliparcod = 7603",
                 "insert into clitc (clitccliparcod, clitctccod, clitcseq) values (7601, 7191, "
                 "1), (7601, 7192, 2), (7602, 7192, 1), (7602, 7191, 2)",
                 // Ana: six references (shown five) and three bank references (shown two).
                 "insert into clir (clircliparcod, clircod, clirtipo, clircontato, clirfone, "
                 "clircel) select 7601, n, case when n % 2 = 0 then 'P' else 'C' end, 'CONTATO "
                 "ANA ' || n, '6330' || n, null from generate_series(1, 6) n",
                 "insert into clir (clircliparcod, clircod, clirtipo, clircontato, clirfone, "
                 "clircel) values (7602, 1, 'C', 'CONTATO BRUNO', null, '68988887777')",
                 "insert into cliban (clibanid, clibancliparcod, clibanbancod, clibanag, "
                 "clibancc, clibanfone, clibancontato) values (760001, 7601, 7601, '0001', "
                 "'12345-6', '6332001111', 'GERENTE UM'), (760002, 7601, 7602, '0002', "
                 "'22222-2', null, 'GERENTE DOIS'), (760003, 7601, 7601, '0003', '33333-3', "
                 "null, 'GERENTE TRES')",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void SetUp() override
    {
        ProjetoPlanoTest::SetUp();
        RegistrarProjetoRelCliRef();
        tela = new TFrmRelRefCli;
    }
    void TearDown() override
    {
        delete tela.data();
        ProjetoPlanoTest::TearDown();
    }

    // The names listed by the last selection, in their order.
    QStringList Clientes()
    {
        QStringList nomes;
        for (tela->QCli->First(); !tela->QCli->Eof(); tela->QCli->Next())
            nomes << tela->QCli->FieldByName(QStringLiteral("pardes")).AsString();
        return nomes;
    }
    // The rows of a reference query: the first two columns of each.
    static QStringList Linhas(TQuery *q)
    {
        QStringList linhas;
        for (q->First(); !q->Eof(); q->Next())
            linhas << q->Fields(0).AsString() + u'|' + q->Fields(1).AsString();
        return linhas;
    }

    QPointer<TFrmRelRefCli> tela;
};

// Each filter narrows the clients; a client without a line of business, a locality or a delivery
// municipality is never listed; the state is the delivery one, the municipality the one ComboEnd
// names; the collection type is the client's first.
TEST_F(FormRelRefCliTest, SelecionaPorCadaFiltro)
{
    struct Caso
    {
        const char *Nome;
        std::function<void(TFrmRelRefCli *)> Faz;
        QStringList Clientes;
    };
    const QString ana = QStringLiteral("REF ANA"), bruno = QStringLiteral("REF BRUNO"),
                  carla = QStringLiteral("REF CARLA");
    const auto ramo = [](TFrmRelRefCli *t) { t->EditRaCod->SetText(QStringLiteral("7601")); };
    const Caso casos[] = {
        {"ramo", ramo, {ana, bruno, carla}},
        {"vendedor",
         [&](TFrmRelRefCli *t) {
             ramo(t);
             t->EditVen2->SetText(QStringLiteral("7110"));
         },
         {ana}},
        {"área", [](TFrmRelRefCli *t) { t->EditRelAv->SetText(QStringLiteral("7601")); }, {ana}},
        {"localidade",
         [](TFrmRelRefCli *t) { t->EditLocCod->SetText(QStringLiteral("7602")); },
         {bruno}},
        {"rota",
         [&](TFrmRelRefCli *t) {
             ramo(t);
             t->EditRotaCod->SetText(QStringLiteral("7601"));
         },
         {ana, carla}},
        {"cobrança 7191",
         [&](TFrmRelRefCli *t) {
             ramo(t);
             t->EditTcCod->SetText(QStringLiteral("7191"));
         },
         {ana}},
        {"cobrança 7192",
         [&](TFrmRelRefCli *t) {
             ramo(t);
             t->EditTcCod->SetText(QStringLiteral("7192"));
         },
         {bruno}},
        {"UF de entrega sem município",
         [&](TFrmRelRefCli *t) {
             ramo(t);
             t->EditFUF->SetText(QStringLiteral("TO"));
         },
         {ana, bruno}},
        {"município de cadastro",
         [](TFrmRelRefCli *t) { t->EditFMunCod->SetText(QString::number(CidadeTres)); },
         {bruno}},
        {"município de entrega",
         [](TFrmRelRefCli *t) {
             t->EditFMunCod->SetText(QString::number(CidadeTres));
             t->ComboEnd->SetItemIndex(1);
         },
         {carla}},
        {"UF de entrega e município de cadastro",
         [](TFrmRelRefCli *t) {
             t->EditFUF->SetText(QStringLiteral("AC"));
             t->EditFMunCod->SetText(QString::number(CidadeDois));
         },
         {carla}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nome);
        delete tela.data();
        tela = new TFrmRelRefCli;
        c.Faz(tela);
        tela->bbSelecionar->Click();
        EXPECT_EQ(Clientes(), c.Clientes);
        EXPECT_EQ(tela->StBar->Panels()[2].Text(),
                  QStringLiteral("Qtde de Clientes: %1").arg(c.Clientes.size()));
    }

    // No filter: each client of the fixture that has all three once, the others never.
    delete tela.data();
    tela = new TFrmRelRefCli;
    tela->bbSelecionar->Click();
    const QStringList todos = Clientes();
    for (const QString &nome : {ana, bruno, carla})
        EXPECT_EQ(todos.count(nome), 1) << nome.toStdString();
    for (const char *nome : {"REF DIEGO", "REF EVA"})
        EXPECT_FALSE(todos.contains(QLatin1String(nome))) << nome;

    // A code that is not a whole number refuses the selection.
    tela->EditRotaCod->SetText(QStringLiteral("1 or 1=1"));
    dialogs.Answer(mrOk, QStringLiteral("Código inválido: 1 or 1=1."));
    SafeCall(tela->bbSelecionar, [this] { tela->bbSelecionar->Click(); });
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The references follow the client under the cursor: at most five commercial or personal
// references, at most two bank references with the bank's name, in their numbers' order.
TEST_F(FormRelRefCliTest, ReferenciasDoCliente)
{
    tela->EditRaCod->SetText(QStringLiteral("7601"));
    tela->bbSelecionar->Click();
    tela->QCli->First();
    EXPECT_EQ(Linhas(tela->QRef),
              QStringList({"CONTATO ANA 1|63301", "CONTATO ANA 2|63302", "CONTATO ANA 3|63303",
                           "CONTATO ANA 4|63304", "CONTATO ANA 5|63305"}));
    EXPECT_EQ(Linhas(tela->QRefBanc), QStringList({"GERENTE UM|6332001111", "GERENTE DOIS|"}));
    EXPECT_EQ(tela->QRefBanc->FieldByName(QStringLiteral("bandes")).DisplayLabel(),
              QStringLiteral("."));
    EXPECT_EQ(tela->QRef->FieldByName(QStringLiteral("clirfone")).DisplayLabel(),
              QStringLiteral("Fone "));
    tela->QCli->Next();
    EXPECT_EQ(Linhas(tela->QRef), QStringList({"CONTATO BRUNO|"}));
    EXPECT_TRUE(tela->QRefBanc->IsEmpty());
    GuardaImagemTela(*tela, QStringLiteral("FrmRelRefCli"));
}

// The municipality lookup keeps to the state typed; the state is quoted into the statement.
TEST_F(FormRelRefCliTest, MunicipioDoEstadoDigitado)
{
    const auto busca = [this](const char *uf) {
        tela->EditFUF->SetText(QString::fromUtf8(uf));
        QString sql;
        tela->RetornaSQL(tela->EditFMunCod, 1, sql);
        return VarToStr(RetornaValorSQL(sql, Variant(CidadeUm)));
    };
    EXPECT_EQ(busca(""), QStringLiteral("CIDADE UM"));
    EXPECT_EQ(busca("TO"), QStringLiteral("CIDADE UM"));
    EXPECT_EQ(busca("AC"), QString());
    EXPECT_EQ(busca("T'"), QString());
}

// "RelCliRef.RAV": each client with its references under their headings and "Data"; an empty
// or unselected list prints and exports nothing, with its message.
TEST_F(FormRelRefCliTest, ImprimeEExporta)
{
    EsperaMensagem(QStringLiteral("Nestas condições não há o que ser impresso."), MENS_INFORMACAO);
    Clica(tela->tbImprimir);
    EsperaMensagem(QStringLiteral("Não há o que ser exportado."), MENS_ADVERTENCIA);
    Clica(tela->ToolButton1);
    tela->EditRaCod->SetText(QStringLiteral("7602"));
    tela->bbSelecionar->Click();
    EsperaMensagem(QStringLiteral("Nestas condições não há o que ser impresso."), MENS_INFORMACAO);
    Clica(tela->tbImprimir);
    EXPECT_EQ(impressos_, 0);

    tela->EditRaCod->SetText(QStringLiteral("7601"));
    tela->bbSelecionar->Click();
    Clica(tela->tbImprimir);
    ASSERT_EQ(impressos_, 1);
    const QString texto = TextoImpresso(QStringLiteral("RelCliRef"));
    for (const char *s :
         {"RELAÇÃO DE REFERÊNCIAS DE CLIENTES", "7601 - REF ANA", "ANA LTDA",
          "RUA A, 1 - CENTRO - CEP 77000000 - CIDADE UM/TO", "Referências Comerciais/Pessoais",
          "CONTATO ANA 5", "Referências Bancárias", "7601 - BANCO REF", "GERENTE DOIS",
          "7602 - REF BRUNO", "CONTATO BRUNO", "7603 - REF CARLA"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(s))) << s << "\n" << texto.toStdString();
    EXPECT_TRUE(texto.contains(DataExtensoEmpresaRave()));
    for (const char *s : {"CONTATO ANA 6", "GERENTE TRES"})
        EXPECT_FALSE(texto.contains(QLatin1String(s))) << s;
    // Ana's bank references come after her references and before Bruno.
    const int bancos = texto.indexOf(QStringLiteral("Referências Bancárias"));
    EXPECT_LT(texto.indexOf(QStringLiteral("CONTATO ANA 5")), bancos);
    EXPECT_LT(bancos, texto.indexOf(QStringLiteral("REF BRUNO")));
    // Carla has no reference: no heading under her.
    EXPECT_FALSE(texto.mid(texto.indexOf(QStringLiteral("REF CARLA")))
                     .contains(QStringLiteral("Referências")));
}

// The export, byte for byte: each client's labels and values, then its references and bank
// references with their labels; the list is left on its last client.
TEST_F(FormRelRefCliTest, ExportaComReferencias)
{
    TAreaDeTrabalhoTeste desktop;
    TRelogioServidorFixo relogio(QDateTime(QDate(2025, 4, 3), QTime(14, 5, 9)));
    tela->EditRaCod->SetText(QStringLiteral("7601"));
    tela->bbSelecionar->Click();
    const QString arquivo =
        desktop.Arquivo(QStringLiteral("Relacao_de_Referencias_clientes 03-04-2025 140509.txt"));
    EXPECT_EQ(tela->ArquivoExportacao(), arquivo);
    Clica(tela->ToolButton1);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
    const QString diferenca = ComparaComGoldenTexto(
        f.readAll(),
        ArquivoGoldenTexto(QStringLiteral("src/reports/tests"),
                           QStringLiteral("referencias-clientes"), QStringLiteral("ramo")));
    EXPECT_TRUE(diferenca.isEmpty()) << diferenca.toStdString();
    EXPECT_EQ(tela->QCli->FieldByName(QStringLiteral("pardes")).AsString(),
              QStringLiteral("REF CARLA"));
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace

namespace {

// The menu keys open the plain report screens through their classic items; a second call
// brings the same screen back instead of another; closing frees it.
TEST_F(FormRelRefCliTest, ChavesDoMenuAbremAsTelas)
{
    VerificaTelasPeloMenu({
        {"frmrelclicomppro", [] { return FrmRelCliCompPro.data(); }, "TFrmRelCliCompPro"},
        {"frmrelcliqtdeanimais", [] { return FrmRelCliQtdeAnimais.data(); },
         "TFrmRelCliQtdeAnimais"},
        {"frmrelrefcli", [] { return FrmRelRefCli.data(); }, "TFrmRelRefCli"},
    });
}

} // namespace
