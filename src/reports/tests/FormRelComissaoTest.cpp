// The commission-by-representative screen as a user drives it over the commission fixture:
// the summary for each company and supervisor against figures worked out by hand, its totals
// against the sums of its columns, the invoices of the current representative, and what its
// two print buttons send.
#include "reports/tests/ComissaoTestSupport.h"
#include "reports/tests/TelasRelatorioTestSupport.h"

#include "core/data/Sessao.h"
#include "core/printing/ListagemRelatorio.h"
#include "core/printing/RelatorioLeitor.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "reports/FormGerencial.h"
#include "reports/FormRelCliente.h"
#include "reports/FormRelComissao.h"
#include "reports/RelatoriosComissao.h"
#include "shell/Login.h"

#include <QDir>

namespace {

using FormRelComissaoTest = TelasRelatorioTest<ComissaoTest>;

const QStringList kResumo = {"fat_rca_cod",       "fat_rca_fan", "vl_fat",      "perc_com_fat",
                             "vl_com_fat",        "vl_dc",       "perc_com_dc", "vl_com_dc",
                             "fat_penalidade_dc", "vl_vale",     "vl_com_pag"};

TFormRelComissao *Seleciona(TFormRelComissao *f, const QString &empresa, const QString &sup)
{
    f->Periodo.De->SetDate(QDate(2026, 1, 1));
    f->Periodo.Ate->SetDate(QDate(2026, 1, 31));
    f->EditEmp->SetText(empresa);
    f->EditSup->SetText(sup);
    f->bbSelecionar->Click();
    return f;
}

// No company and no supervisor cover all; a return lowers the invoiced value and pays its
// rate plus the penalty back; only open vouchers due in the period count; a cancelled invoice
// never counts; a code that is not a number is no filter.
TEST_F(FormRelComissaoTest, ResumoPorEmpresaESupervisor)
{
    const QStringList um = {"7110.00", "VENDEDOR UM (Cód: 7110)",
                            "800.00",  "3.75",
                            "30.00",   "200.00",
                            "4.00",    "8.00",
                            "1.00",    "5.00",
                            "17.00"};
    const QStringList dois = {"7111.00", "VD2 (Cód: 7111)",
                              "400.00",  "2.50",
                              "10.00",   "0.00",
                              "0.00",    "0.00",
                              "0.00",    "4.00",
                              "6.00"};
    const struct
    {
        const char *Empresa, *Supervisor;
        QList<QStringList> Linhas;
    } casos[] = {
        {"", "", {dois, um}}, {"abc", "", {dois, um}}, {"7100", "", {um}},
        {"", "7121", {dois}}, {"7150", "7120", {}},
    };
    auto *f = static_cast<TFormRelComissao *>(Abre(QStringLiteral("formrelcomissao")));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Caption(), QStringLiteral("Relatório de Comissão por RCA"));
    EXPECT_EQ(f->PageControl1->ActivePage(), f->tsFiltros);
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.Empresa) + "/" + c.Supervisor);
        Seleciona(f, QString::fromLatin1(c.Empresa), QString::fromLatin1(c.Supervisor));
        EXPECT_EQ(f->PageControl1->ActivePage(), f->tsComissao);
        EXPECT_EQ(Tabela(*f->QueryComissao, kResumo), c.Linhas);
    }
    Fecha(f);
}

// Every row carries the totals of all the rows: each the sum of its column, the rates the
// totals' shares; the invoices below are the current representative's only.
TEST_F(FormRelComissaoTest, TotaisEDocumentosDoVendedor)
{
    auto *f = Seleciona(static_cast<TFormRelComissao *>(Abre(QStringLiteral("formrelcomissao"))),
                        QString(), QString());
    TQuery &q = *f->QueryComissao;
    double soma[6] = {};
    const char *const colunas[] = {"vl_fat",    "vl_com_fat", "vl_dc",
                                   "vl_com_dc", "vl_vale",    "vl_com_pag"};
    for (q.First(); !q.Eof(); q.Next())
        for (int i = 0; i < 6; ++i)
            soma[i] += q.FieldByName(QString::fromLatin1(colunas[i])).AsFloat();
    q.First();
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(q.FieldByName(QStringLiteral("t_") + QString::fromLatin1(colunas[i])).AsFloat(),
                    soma[i], 1e-9)
            << colunas[i];
    EXPECT_NEAR(q.FieldByName(QStringLiteral("t_perc_com_fat")).AsFloat(), 3.3333, 1e-9);
    EXPECT_NEAR(q.FieldByName(QStringLiteral("t_perc_com_dc")).AsFloat(), 4.0, 1e-9);
    EXPECT_TRUE(f->LabelTotais->Caption().contains(QStringLiteral("Vl.Com.Pag: 23,00")))
        << f->LabelTotais->Caption().toStdString();

    const QStringList doc = {"fat_nf_num", "dtemi",    "fat_par_cod",       "natureza", "qt_itens",
                             "vl",         "perc_com", "fat_penalidade_dc", "vl_com"};
    // First row: "VD2" (7111), the sale of company 7150 only (February's is out of the period).
    EXPECT_EQ(Tabela(*f->QueryComissaoDoc, doc),
              (QList<QStringList>{{"104.00", "20/01/26", "7102.00", "VE-7401", "1.00", "400.00",
                                   "2.50", "0.00", "10.00"}}));
    // A company typed after the selection does not change what the summary's rows list.
    f->EditEmp->SetText(QStringLiteral("7150"));
    q.Next();
    EXPECT_EQ(Tabela(*f->QueryComissaoDoc, doc),
              (QList<QStringList>{{"101.00", "10/01/26", "7101.00", "VE-7401", "1.00", "1000.00",
                                   "3.00", "0.00", "30.00"},
                                  {"102.00", "15/01/26", "7101.00", "DC-7405", "1.00", "200.00",
                                   "4.00", "1.00", "8.00"}}));
    SalvaImagem(*f, QStringLiteral("formrelcomissao-comissao.png"));
    f->PageControl1->SetActivePage(f->tsFiltros);
    SalvaImagem(*f, QStringLiteral("formrelcomissao-filtros.png"));
    Fecha(f);
}

// "&Imprimir" to the print manager: dates dd/mm/yyyy, integer codes, the user's code.
// "&Imprimir Det." before a selection says so and requests nothing; after one, the current
// representative's invoices. An error on the way to the manager is a warning.
TEST_F(FormRelComissaoTest, BotoesDeImpressao)
{
    RegistrarRelatorioJasper(QStringLiteral("ov_comissao_vendedor_doc"),
                             std::make_shared<TRelatorioQueAnota>(&pedidos));
    const QString usuario = QString::number(RetornaFuncionarioUsuario().AsInteger());
    auto *f = static_cast<TFormRelComissao *>(Abre(QStringLiteral("formrelcomissao")));
    EsperaMensagem(QStringLiteral("Selecione os dados antes de imprimir o detalhe."));
    f->bbImprimirDoc->Click();
    EXPECT_TRUE(pedidos.isEmpty());

    Seleciona(f, QStringLiteral("7100"), QStringLiteral("x"));
    f->bbImprimir->Click();
    ASSERT_EQ(gerenciador.size(), 1);
    EXPECT_EQ(gerenciador[0].section(QLatin1Char('|'), 0, 0),
              QStringLiteral("RELATORIO_COMISSAO_VENDEDOR"));
    EXPECT_EQ(Pares(gerenciador[0].section(QLatin1Char('|'), 1)).join(QLatin1Char(' ')),
              QStringLiteral("P_DTDE=01/01/2026 P_DTATE=31/01/2026 P_EMP=7100 P_SUP=0 P_USU=") +
                  usuario);
    f->bbImprimirDoc->Click();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].Relatorio(), QStringLiteral("ov_comissao_vendedor_doc"));
    QStringList det;
    for (const char *n : {"P_DTDE", "P_DTATE", "P_EMP", "P_RCA", "P_USU"})
        det << QString::fromLatin1(n) + QLatin1Char('=') + pedidos[0].Bruto(QString::fromLatin1(n));
    EXPECT_EQ(det.join(QLatin1Char(' ')),
              QStringLiteral("P_DTDE=2026-01-01 P_DTATE=2026-01-31 P_EMP=7100 P_RCA=7110 P_USU=") +
                  usuario);
    // What goes wrong on the way to the print manager is shown as a warning.
    RegistrarGerenciadorImpressao([](const QString &, const QString &) -> bool {
        throw Exception(QStringLiteral("Falha ao abrir o gerenciador."));
    });
    EsperaMensagem(QStringLiteral("Falha ao abrir o gerenciador."), MENS_ADVERTENCIA);
    f->bbImprimir->Click();
    Fecha(f);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// Each report of the family from its screen as a user prints it, to PDF and to a workbook: the
// client list and the commission summary through the real print manager on their seeded
// layouts, the others through their buttons.
TEST_F(FormRelComissaoTest, ImprimeComoUsuario)
{
    const auto janeiro = [](TFormRelBase *f) {
        auto *l = static_cast<TRelComissaoLiquidez *>(f);
        l->Periodo.De->SetDate(QDate(2026, 1, 1));
        l->Periodo.Ate->SetDate(QDate(2026, 1, 31));
    };
    const auto comissao = [](TFormRelBase *f) {
        Seleciona(static_cast<TFormRelComissao *>(f), QString(), QString());
    };
    ImprimeCasos({
        {"formrellistacliente",
         [](TFormRelBase *f) {
             static_cast<TFormRelListaCliente *>(f)->EditRCA->SetText(QStringLiteral("7110"));
         },
         "ov_lista_cliente",
         {"CLIENTE ALFA", "Lista de Clientes", "VENDEDOR UM"},
         true},
        {"formrelcomissao",
         comissao,
         "ov_comissao_vendedor",
         {"VENDEDOR UM (Cód: 7110)", "Comissão por RCA", "17,00", "23,00"},
         true},
        {"formrelcomissao",
         comissao,
         "ov_comissao_vendedor_doc",
         {"CLIENTE BETA", "VE-7401", "400,00"},
         false,
         "bbImprimirDoc"},
        {"formrelrca",
         [](TFormRelBase *f) {
             auto *r = static_cast<TFormRelRCA *>(f);
             r->EditRca->SetText(QStringLiteral("VÁRIOS"));
             r->EditRcaDes->SetText(QStringLiteral("7110,7111"));
         },
         "ov_lista_rca",
         {"VENDEDOR DOIS", "Relação de Vendedor", "SUPERVISOR UM", "CATEGORIA A"}},
        {"relcomissaoliquidez",
         janeiro,
         "ov_comissao_vendedor_doc_quitado_resumo",
         {"VENDEDOR UM", "Comissão por Liquidez", "18,00", "28,25"}},
        {"relcomissaoliquidez",
         janeiro,
         "ov_comissao_vendedor_doc_quitado",
         {"CLIENTE ALFA", "L3", "10,25"},
         false,
         "bbImprimirDoc"},
    });
}

} // namespace

namespace {

using RelatoriosComissaoTest = ComissaoTest;

TParametrosRelatorio Pedido(const char *relatorio, const QStringList &pecas)
{
    return TParametrosRelatorio(
        QString::fromLatin1(relatorio),
        QStringList{QStringLiteral("P_DTDE=2026-01-01"), QStringLiteral("P_DTATE=2026-01-31")} +
            pecas);
}

// The detail rows of a listing, each cell as printed.
QList<QStringList> Detalhes(const TListagemRelatorio &l, const TParametrosRelatorio &p)
{
    QList<QStringList> r;
    for (const TLinhaListagem &linha : l.Linhas(p))
        if (linha.Tipo == TLinhaListagem::Detalhe)
            r << linha.Celulas;
    return r;
}

// The rows of a screen's query as the listing prints them: its columns, its formats.
QList<QStringList> ComoImpresso(TQuery &q, const TListagemRelatorio &l)
{
    QList<QStringList> tela;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList linha;
        for (const TColunaRelatorio &c : l.Colunas)
            linha << TListagemRelatorio::TextoCelula(q.FieldByName(c.Campo).Value(), c.Formato);
        tela << linha;
    }
    return tela;
}

// "ov_comissao_vendedor" prints the screen's summary for the same filters, cell by cell.
TEST_F(RelatoriosComissaoTest, ResumoComoATela)
{
    const auto l = ListagemComissaoVendedor();
    auto f = std::make_unique<TFormRelComissao>();
    f->FormCreate(f.get());
    for (const auto &[empresa, sup] : {std::pair{"", ""}, {"7100", ""}, {"", "7121"}}) {
        SCOPED_TRACE(std::string(empresa) + "/" + sup);
        Seleciona(f.get(), QString::fromLatin1(empresa), QString::fromLatin1(sup));
        const QList<QStringList> tela = ComoImpresso(*f->QueryComissao, *l);
        ASSERT_FALSE(tela.isEmpty());
        EXPECT_EQ(Detalhes(*l, Pedido("ov_comissao_vendedor",
                                      {QStringLiteral("P_EMP=") + QString::fromLatin1(empresa),
                                       QStringLiteral("P_SUP=") + QString::fromLatin1(sup)})),
                  tela);
    }
}

// The liquidity reports pay the documents settled in the period only, at the invoice's copied
// rate on the settled value (interest included), by representative; an open document, one
// settled outside the period or a cancelled invoice's never counts.
TEST_F(RelatoriosComissaoTest, LiquidezPagaOQuitado)
{
    const auto detalhe = ListagemComissaoQuitado(false);
    EXPECT_EQ(Detalhes(*detalhe, Pedido("ov_comissao_vendedor_doc_quitado", {})),
              (QList<QStringList>{
                  {"104", "CLIENTE BETA", "L3", "28/01/2026", "410,00", "2,50", "10,25"},
                  {"101", "CLIENTE ALFA", "L1", "18/01/2026", "600,00", "3,00", "18,00"}}));
    const auto resumo = ListagemComissaoQuitado(true);
    const struct
    {
        QStringList Pecas;
        QList<QStringList> Linhas;
    } casos[] = {
        {{},
         {{"7.111", "VD2", "1", "410,00", "10,25"},
          {"7.110", "VENDEDOR UM", "1", "600,00", "18,00"}}},
        {{QStringLiteral("P_EMP=7100"), QStringLiteral("P_RCA=0")},
         {{"7.110", "VENDEDOR UM", "1", "600,00", "18,00"}}},
        {{QStringLiteral("P_EMP=0"), QStringLiteral("P_RCA=7111")},
         {{"7.111", "VD2", "1", "410,00", "10,25"}}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Pecas.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(Detalhes(*resumo, Pedido("ov_comissao_vendedor_doc_quitado_resumo", c.Pecas)),
                  c.Linhas);
    }
}

// A report drawn as registered, its requests kept.
class TDesenhoQueAnota : public TRelatorioPrograma
{
public:
    TDesenhoQueAnota(std::shared_ptr<const TRelatorioPrograma> real,
                     QList<TParametrosRelatorio> *pedidos)
        : real_(std::move(real)), pedidos_(pedidos)
    {
    }
    TReportDocument Documento(const TParametrosRelatorio &p) const override
    {
        *pedidos_ << p;
        return real_->Documento(p);
    }
    void Planilha(const TParametrosRelatorio &p, const QString &arquivo) const override
    {
        real_->Planilha(p, arquivo);
    }

private:
    std::shared_ptr<const TRelatorioPrograma> real_;
    QList<TParametrosRelatorio> *pedidos_;
};

// The management hub's commission requests, from the address the server builds to the report the
// reader draws, give the commission screen's figures for the same company and period: the
// summary with its "P_RCA=0", the invoices of one representative; dates as the hub writes them.
TEST_F(FormRelComissaoTest, GerencialComoATela)
{
    ExecutaSQL(QStringLiteral("update conf set conf_jasper_ip = 'relatorios.local' where "
                              "confempparcod = 7100"));
    DefineEmpresaSessao(EmpresaRel);
    QList<TReportDocument> mostrados;
    TDMImpressao::MostraRelatorio = [&mostrados](const TReportDocument &d) { mostrados << d; };
    const auto resumo = ListagemComissaoVendedor();
    const auto doc = ListagemComissaoVendedorDoc();
    RegistrarRelatorioLeitor(QStringLiteral("ov_comissao_vendedor"),
                             std::make_shared<TDesenhoQueAnota>(resumo, &pedidos));
    RegistrarRelatorioLeitor(QStringLiteral("ov_comissao_vendedor_doc"),
                             std::make_shared<TDesenhoQueAnota>(doc, &pedidos));
    const struct
    {
        const char *Empresa, *Vendedor;
    } casos[] = {{"7100", ""}, {"7150", ""}, {"7100", "7110"}, {"7150", "7111"}};
    QPointer<TFormGerencial> &hub = FormGerencial;
    ASSERT_NE(MostrarForm(hub), nullptr);
    auto *tela = static_cast<TFormRelComissao *>(Abre(QStringLiteral("formrelcomissao")));
    ASSERT_TRUE(tela);
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.Empresa) + "/" + c.Vendedor);
        const bool detalhado = *c.Vendedor != 0;
        pedidos.clear();
        mostrados.clear();
        TAbridorGravado abridor;
        hub->D1Comiss->SetDate(QDate(2026, 1, 1));
        hub->D2Comiss->SetDate(QDate(2026, 1, 31));
        hub->EditEmpComiss->SetText(QString::fromLatin1(c.Empresa));
        hub->EditRCAComiss->SetText(QString::fromLatin1(c.Vendedor));
        hub->CBAprComiss->SetItemIndex(detalhado ? 1 : 0);
        hub->bbImprComiss->Click();
        EXPECT_TRUE(abridor.Abertos.isEmpty()) << abridor.Abertos.join(' ').toStdString();
        ASSERT_EQ(pedidos.size(), 1);
        ASSERT_EQ(mostrados.size(), 1);

        Seleciona(tela, QString::fromLatin1(c.Empresa), QString());
        QList<QStringList> esperado;
        if (detalhado) {
            TQuery &q = *tela->QueryComissao;
            ASSERT_TRUE(q.Locate(QStringLiteral("fat_rca_cod"),
                                 Variant(QString::fromLatin1(c.Vendedor).toInt())));
            esperado = ComoImpresso(*tela->QueryComissaoDoc, *doc);
        } else {
            esperado = ComoImpresso(*tela->QueryComissao, *resumo);
        }
        ASSERT_FALSE(esperado.isEmpty());
        EXPECT_EQ(Detalhes(detalhado ? *doc : *resumo, pedidos[0]), esperado);
        // What the preview shows carries the figures.
        const QString pdf = QDir::current().filePath(QStringLiteral("gerencial-comissao.pdf"));
        mostrados[0].SaveToPdf(pdf);
        const QString texto = PdfProbe::Text(pdf);
        for (const QString &celula : esperado.last())
            EXPECT_TRUE(texto.contains(celula)) << celula.toStdString();
    }
    Fecha(tela);
    delete hub.data();
    RegistrarRelatoriosPrograma();
}

} // namespace
