// The product, purchase and production request screens as a user drives them: the parameters
// each sends (the registration list's book check, the suggestion's year, the accumulated
// purchases without a presentation, the three production screens), and each report printed from
// its screen to PDF and to a workbook.
#include "reports/tests/CompraTestSupport.h"
#include "reports/tests/TelasRelatorioTestSupport.h"

#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpinEdit.h"
#include "reports/FormRelCompra.h"

namespace {

class FormRelCompraTest : public TelasRelatorioTest<CompraTest>
{
};

// The registration list: without a book (empty, zero, a text) "Busque um livro" and nothing
// requested; with a book and no client "P_CLI" travels empty to the print manager.
TEST_F(FormRelCompraTest, CadastroProdutoPedeLivro)
{
    auto *f =
        static_cast<TFormRelCadastroProduto *>(Abre(QStringLiteral("formrelcadastroproduto")));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Caption(), QStringLiteral("Relação de Cadastro de Produto"));
    for (const char *livro : {"", "0", "abc"}) {
        SCOPED_TRACE(livro);
        f->EditLivro->SetText(QString::fromLatin1(livro));
        EsperaMensagem(QStringLiteral("Busque um livro"), MENS_INFORMACAO);
        f->bbImprimir->Click();
    }
    EXPECT_TRUE(gerenciador.isEmpty());
    f->EditLivro->SetText(QStringLiteral("7590"));
    f->bbImprimir->Click();
    ASSERT_EQ(gerenciador.size(), 1);
    EXPECT_EQ(gerenciador[0].section(QLatin1Char('|'), 0, 0), QStringLiteral("RELACAO_PRODUTO"));
    EXPECT_EQ(Pares(gerenciador[0].section(QLatin1Char('|'), 1)).join(QLatin1Char(' ')),
              QStringLiteral("P_CLI= P_LP=7590 P_FORN=0 P_DEPP=0 P_SECP=0 P_CAT=0 P_SCAT=0 "
                             "P_FAM=0 P_MARCA=0 P_APP=0 P_ESTDISP=N P_GRUPO=0 P_IMAGEM=0 "
                             "P_CODREF=C P_VL=N"));
    Fecha(f);
}

// Every screen blank (and with a few choices), its parameters in the order sent: the
// suggestion's edits as typed and the spinner's year (the server's by default), accumulated
// purchases without a presentation "P_APR" -1, the three production screens alike.
TEST_F(FormRelCompraTest, PedidosDasTelas)
{
    const QString hoje = Hoje().toString(QStringLiteral("yyyy-MM-dd"));
    const QString ano = QString::number(Hoje().year());
    const QString producao = QStringLiteral("P_DTDE=%1 P_DTATE=%1 P_EMP=0 P_FORN=0 P_DEPP=0 "
                                            "P_SECP=0 P_CAT=0 P_SCAT=0 P_MARCA=0 P_FAM=0 "
                                            "P_CLASSIF=0")
                                 .arg(hoje);
    const QList<TCasoPedidoRel> casos = {
        {"formrelcadastroproduto", "Relação de Cadastro de Produto",
         [](TFormRelBase *f) {
             auto *c = static_cast<TFormRelCadastroProduto *>(f);
             c->EditCli->SetText(QStringLiteral("7101"));
             c->EditLivro->SetText(QStringLiteral("7590"));
             c->checkEstDisp->SetChecked(true);
             c->checkSemVl->SetChecked(true);
             c->cbAgrup->SetItemIndex(5);
             c->cbImagem->SetItemIndex(1);
             c->rgCodRefPro->SetItemIndex(1);
         },
         "P_CLI=7101 P_LP=7590 P_FORN=0 P_DEPP=0 P_SECP=0 P_CAT=0 P_SCAT=0 P_FAM=0 P_MARCA=0 "
         "P_APP=0 P_ESTDISP=S P_GRUPO=5 P_IMAGEM=1 P_CODREF=R P_VL=S"},
        {"formrelsugestaocompra", "Relatório Sugestão de Compra", [](TFormRelBase *) {},
         "P_FORN= P_EMP= P_DEPP= P_SECP= P_CAT= P_SCAT= P_MARCA= P_FAM= P_PRO= P_APP= "
         "P_CONDICAO=1 P_EMBALAGEM=1 P_ANO=" +
             ano},
        {"formrelsugestaocompra", "Relatório Sugestão de Compra",
         [](TFormRelBase *f) {
             auto *s = static_cast<TFormRelSugestaoCompra *>(f);
             s->Filtros.EditForn->SetText(QStringLiteral("7550"));
             s->EditPro->SetText(QStringLiteral("75x"));
             s->cbCondicao->SetItemIndex(2);
             s->rgEmbalagem->SetItemIndex(0);
             s->dtAno->SetValue(2024);
         },
         "P_FORN=7550 P_EMP= P_DEPP= P_SECP= P_CAT= P_SCAT= P_MARCA= P_FAM= P_PRO=75x P_APP= "
         "P_CONDICAO=3 P_EMBALAGEM=0 P_ANO=2024"},
        {"formrelcompacum", "Relatório de Compras Acumuladas", [](TFormRelBase *) {},
         QStringLiteral("P_DTDE=%1 P_DTATE=%1 P_EMP=0 P_FORN=0 P_DEPP=0 P_SECP=0 P_CAT=0 "
                        "P_SCAT=0 P_MARCA=0 P_FAM=0 P_PRO=0 P_APP=0 P_APR=-1 P_CLASSIF=0")
             .arg(hoje)},
        {"formrelcompacum", "Relatório de Compras Acumuladas",
         [](TFormRelBase *f) {
             auto *c = static_cast<TFormRelCompAcum *>(f);
             c->cbApresentacao->SetItemIndex(1);
             c->cbOrdem->SetItemIndex(2);
         },
         QStringLiteral("P_DTDE=%1 P_DTATE=%1 P_EMP=0 P_FORN=0 P_DEPP=0 P_SECP=0 P_CAT=0 "
                        "P_SCAT=0 P_MARCA=0 P_FAM=0 P_PRO=0 P_APP=0 P_APR=1 P_CLASSIF=2")
             .arg(hoje)},
        {"formrellistaforn", "Lista de Fornecedor", [](TFormRelBase *) {},
         QStringLiteral("P_EMP=0 P_UF=0 P_MUN=0 P_FORNBLOQ=0 P_AGRUP=0 P_ORDEM=0 P_DTQD=S "
                        "P_DTDE=%1 P_DTATE=%1 P_FORN=0 P_RA=0")
             .arg(hoje)},
        {"formrelrelacaoperdas", "Relatório Relação de Perdas - Produção", [](TFormRelBase *) {},
         producao},
        {"formrelconsumomateriaprima", "Relatório Consumo de Matéria Prima", [](TFormRelBase *) {},
         producao},
        {"formrelentradaproducao", "Relatório Entrada de Produção", [](TFormRelBase *) {},
         producao},
    };
    ConferePedidos(casos);
    // The three production screens ask for their own reports.
    const struct
    {
        const char *Chave, *Relatorio;
    } producoes[] = {{"formrelrelacaoperdas", "ov_relacao_perdas"},
                     {"formrelconsumomateriaprima", "ov_consumo_materia_prima"},
                     {"formrelentradaproducao", "ov_entrada_producao"}};
    for (const auto &p : producoes) {
        TFormRelBase *f = Abre(QString::fromLatin1(p.Chave));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->NomeRelatorio(), QString::fromLatin1(p.Relatorio));
        Fecha(f);
    }
}

// As a user: the registration list and the suggestion through the real print manager on their
// seeded layouts, every other report from its screen, each to PDF and to a workbook.
TEST_F(FormRelCompraTest, ImprimeComoUsuario)
{
    const QDate hoje = Hoje();
    const auto periodo = [hoje](TGrupoDataRel &g) {
        g.De->SetDate(hoje.addDays(-10));
        g.Ate->SetDate(hoje);
    };
    const auto producao = [periodo](TFormRelBase *f) {
        auto *p = static_cast<TFormRelRelacaoPerdas *>(f);
        periodo(p->Periodo);
        p->EditEmp->SetText(QStringLiteral("7100"));
    };
    const QList<TCasoImpressaoRel> casos = {
        {"formrelcadastroproduto",
         [](TFormRelBase *f) {
             auto *c = static_cast<TFormRelCadastroProduto *>(f);
             c->EditLivro->SetText(QStringLiteral("7590"));
             c->checkEstDisp->SetChecked(true);
             c->Classif.EditDepp->SetText(QStringLiteral("7501"));
         },
         "ov_relacao_produto",
         {"ARROZ E", "Relação de Cadastro de Produto", "5,50"},
         true},
        {"formrelsugestaocompra",
         [](TFormRelBase *f) {
             auto *s = static_cast<TFormRelSugestaoCompra *>(f);
             s->EditEmp->SetText(QStringLiteral("7100"));
             s->Filtros.EditForn->SetText(QStringLiteral("7550"));
             s->rgEmbalagem->SetItemIndex(0);
         },
         "ov_sugestao_compra",
         {"ARROZ E", "Sugestão de Compra"},
         true},
        {"formrelcompacum",
         [periodo](TFormRelBase *f) {
             auto *c = static_cast<TFormRelCompAcum *>(f);
             periodo(c->Periodo);
             c->cbApresentacao->SetItemIndex(10);
         },
         "ov_compra_acumulada",
         {"ARROZ E", "Compras Acumuladas", "100,00"}},
        {"formrellistaforn",
         [](TFormRelBase *f) { static_cast<TFormRelListaForn *>(f)->cbSTAForn->SetItemIndex(2); },
         "ov_lista_fornecedor",
         {"FORNECEDOR INATIVO E", "Lista de Fornecedor"}},
        {"formrelrelacaoperdas",
         producao,
         "ov_relacao_perdas",
         {"MISTURA E", "Relação de Perdas - Produção", "2,50"}},
        {"formrelconsumomateriaprima",
         producao,
         "ov_consumo_materia_prima",
         {"FARINHA E", "Consumo de Matéria Prima", "12,00"}},
        {"formrelentradaproducao",
         producao,
         "ov_entrada_producao",
         {"MISTURA E", "Entrada de Produção", "22,50"}},
    };
    ImprimeCasos(casos);
}

} // namespace
