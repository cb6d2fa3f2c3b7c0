// The sales request screens as a user drives them: what each sends (print-manager strings
// through a recording manager, viewer requests through a recording report), the cascading
// product classification, and each report printed from its screen to PDF and to a workbook.
#include "reports/tests/TelasRelatorioTestSupport.h"
#include "reports/tests/VendaTestSupport.h"

#include "core/printing/DMImpressao.h"
#include "core/printing/RelatorioPrograma.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "printing/RegistroImpressao.h"
#include "printing/manager/FormGerImpr.h"
#include "reports/FormRelVenda.h"
#include "reports/RegistroRelatorios.h"
#include "shell/RegistroTelas.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/PlanilhaLida.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QDir>
#include <QJsonArray>
#include <QUrl>

#include <functional>

namespace {

// These tests follow a sales request from the screen's controls to what leaves it, along two
// routes. Two of the screens send a single text to the print manager, read back from gerenciador,
// while the others call a viewer report, which GravaPedidos can replace with a recorder that fills
// pedidos. Both lists are emptied before each case so that a size of one proves a single request.
// The last test skips the recorder and prints every case for real, and the cascade test also
// queries the classification lookups directly, without a screen.
class FormRelVendaTest : public TelasRelatorioTest<VendasTest>
{
protected:
    // Registers one recorder per viewer report, all writing to the same pedidos list, so a test
    // learns from Relatorio() which of them was called. It has to run before the print button is
    // clicked. The accumulated sales and discount reports are absent because they go through the
    // print manager.
    void GravaPedidos()
    {
        for (const char *nome :
             {"ov_mapa_venda", "ov_mapa_venda_filial", "ov_lista_venda_endereco",
              "ov_lista_venda_endereco_analitico", "ov_lista_venda_endereco_produto",
              "ov_evolucao_preco_venda", "ov_produto_sem_venda", "ov_entrega_futura"})
            RegistrarRelatorioJasper(QString::fromLatin1(nome),
                                     std::make_shared<TRelatorioQueAnota>(&pedidos));
    }
};

// The print-manager screens blank: every code "0", the dates as dd/mm/yyyy, the first
// presentation and order counted from 1; the discount edits as typed (empty).
TEST_F(FormRelVendaTest, PedidosAoGerenciador)
{
    const QString hoje = Hoje().toString(QStringLiteral("dd/MM/yyyy"));
    const struct
    {
        const char *Chave, *Titulo, *Operacao;
        // The expected pairs in the order they are sent, joined by single blanks, with %1 where
        // today's date belongs.
        QString Pares;
    } casos[] = {
        {"formrelvenacum", "Relatório de Vendas Acumuladas", "VENDA_ACUMULADA",
         QStringLiteral("P_DTDE=%1 P_DTATE=%1 P_EMP=0 P_SUP=0 P_CATRCA=0 P_RCA=0 P_FORN=0 "
                        "P_CLI=0 P_GRUPOCLI=0 P_AV=0 P_LOC=0 P_DEPP=0 P_SECP=0 P_CAT=0 P_SCAT=0 "
                        "P_MARCA=0 P_FAM=0 P_PRO=0 P_APP=0 P_APR=1 P_CLASSIF=1 P_PDV=0 "
                        "P_PROMOTOR=0")},
        {"formreldesc", "Relatório de Apuração de Desconto", "RELATORIO_DESCONTO",
         QStringLiteral("P_TDT=1 P_DTDE=%1 P_DTATE=%1 P_DTQD=N P_EMP= P_CLI= P_GRUPOCLI= P_NF= "
                        "P_CLASSIF=1")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Chave);
        // Emptied for each screen, otherwise the size check after the click would also count the
        // previous screen's request.
        gerenciador.clear();
        TFormRelBase *f = Abre(QString::fromLatin1(c.Chave));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->Caption(), QString::fromUtf8(c.Titulo));
        f->bbImprimir->Click();
        ASSERT_EQ(gerenciador.size(), 1);
        // The text starts with the operation, and a bar separates it from the parameters: section
        // 0 to 0 is what precedes the first bar, and section 1 onwards is everything after it,
        // which Pares breaks into pairs.
        const QString operacao = gerenciador[0].section(QLatin1Char('|'), 0, 0);
        EXPECT_EQ(operacao, QString::fromLatin1(c.Operacao));
        EXPECT_EQ(Pares(gerenciador[0].section(QLatin1Char('|'), 1)).join(QLatin1Char(' ')),
                  c.Pares.arg(hoje));
        Fecha(f);
    }
    // A presentation, an order and several representatives.
    auto *v = static_cast<TFormRelVenAcum *>(Abre(QStringLiteral("formrelvenacum")));
    // Presentation and order are sent as index + 1, so 23 becomes P_APR=24 and, on the next line,
    // 2 becomes P_CLASSIF=3.
    v->cbApresentacao->SetItemIndex(23);
    v->cbOrdem->SetItemIndex(2);
    // With several representatives the code field holds only the word "VÁRIOS" and the codes sit
    // in the description field. The request must take them from there, giving P_RCA=7110,7111.
    v->EditRCA->SetText(QStringLiteral("VÁRIOS"));
    v->EditRCADes->SetText(QStringLiteral("7110,7111"));
    gerenciador.clear();
    v->bbImprimir->Click();
    // value(0) yields an empty string when nothing was sent, so a missing request fails the
    // expectations below instead of reading past the end of the list.
    const QStringList pares = Pares(gerenciador.value(0).section(QLatin1Char('|'), 1));
    EXPECT_TRUE(pares.contains(QStringLiteral("P_APR=24")));
    EXPECT_TRUE(pares.contains(QStringLiteral("P_CLASSIF=3")));
    EXPECT_TRUE(pares.contains(QStringLiteral("P_RCA=7110,7111")));
    Fecha(v);
}

// A representative without the right to see others' sales finds his own code fixed, named,
// and its button disabled; with the right, nothing is fixed.
TEST_F(FormRelVendaTest, RepresentanteSemPrivilegio)
{
    // Set before the screen is opened, because the fixed code is expected as soon as Abre returns.
    Sessao.CodigoUsuario = VendedorRel;
    auto *v = static_cast<TFormRelVenAcum *>(Abre(QStringLiteral("formrelvenacum")));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->EditRCA->Text(), QStringLiteral("7110"));
    EXPECT_EQ(v->EditRCADes->Text(), QStringLiteral("VENDEDOR UM"));
    EXPECT_TRUE(v->EditRCA->ReadOnly());
    EXPECT_FALSE(v->findChild<TSpeedButton *>(QStringLiteral("bbRCA"))->isEnabled());
    SalvaImagem(*v, QStringLiteral("formrelvenacum.png"));
    Fecha(v);

    // The right is a row in privesp for user 7110. The screen was closed and is opened again, so
    // the second check starts from a fresh form and not from fields already fixed.
    ExecutaSQL(QStringLiteral("insert into privesp (privespusucod, privespacao) values (7110, "
                              "'VISUALIZAR_VENDA_DE_TERCEIROS')"));
    v = static_cast<TFormRelVenAcum *>(Abre(QStringLiteral("formrelvenacum")));
    EXPECT_TRUE(v->EditRCA->Text().isEmpty());
    EXPECT_FALSE(v->EditRCA->ReadOnly());
    Fecha(v);
    // Removes the right again, so that user 7110 is without it for whatever runs next.
    ExecutaSQL(QStringLiteral("delete from privesp where privespusucod = 7110"));
}

// What the viewer reports receive from their screens.
TEST_F(FormRelVendaTest, PedidosDasTelas)
{
    GravaPedidos();
    using Ajuste = std::function<void(TFormRelBase *)>;
    // Shared by the address list cases. The cast is unchecked, so it may be used only with the
    // formrellistavendaendereco key.
    const auto lista = [](TFormRelBase *f) { return static_cast<TFormRelListaVendaEndereco *>(f); };
    const struct
    {
        const char *Chave;
        // Runs after the screen is open and before the print button is clicked, so it works on top
        // of the screen's defaults.
        Ajuste Faz;
        const char *Relatorio;
        // Only the parameters named here are compared. Others in the same request may change
        // without failing the case, unlike in the print-manager test above, which compares the
        // whole text.
        QStringList Esperado;
    } casos[] = {
        {"formrelmapavenda",
         [](TFormRelBase *) {},
         "ov_mapa_venda",
         {"P_TPDT=1", "P_STA=3", "P_TIPOFROTA=0", "P_CLASSIF=0", "P_PLACA=0"}},
        {"formrelmapavendafilial",
         [](TFormRelBase *f) {
             // The branch map is handled through the same class as the plain map; only the key and
             // the report differ.
             auto *m = static_cast<TFormRelMapaVenda *>(f);
             m->Periodo.Tipo->SetItemIndex(1);
             // The fleet type is not sent as an index: choice 2 goes out as the letter T, while
             // the untouched screen sends 0.
             m->cbTipoFrota->SetItemIndex(2);
             m->EditVei->SetText(QStringLiteral("ABC1D23"));
         },
         "ov_mapa_venda_filial",
         {"P_TPDT=2", "P_TIPOFROTA=T", "P_PLACA=ABC1D23"}},
        {"formrellistavendaendereco",
         [](TFormRelBase *) {},
         "ov_lista_venda_endereco",
         {"P_OPNF='VE','BO','TR','DC'", "P_INSTITUICAO=Todos", "P_INVESTIDOR=Todos", "P_STA=1",
          "P_AGRUP=0", "P_CLASSIF=1"}},
        {"formrellistavendaendereco",
         [&](TFormRelBase *f) {
             auto *l = lista(f);
             // With no operation checked the list would be empty, so the request carries a plain
             // 0, without quotes.
             for (TCheckBox *c : {l->chkVenda, l->chkBonificacao, l->chkTroca, l->chkDevolucao})
                 c->SetChecked(false);
             // The view picks the report: 0 is the plain address list, 1 the analytic one and 2
             // the one by product.
             l->cbVisao->SetItemIndex(2);
             // The blank in the chosen name is expected as an underscore, so "SÃO JOSÉ" is sent as
             // SÃO_JOSÉ.
             l->cbInstituicao->SetItemIndex(
                 l->cbInstituicao->Items().IndexOf(QStringLiteral("SÃO JOSÉ")));
         },
         "ov_lista_venda_endereco_produto",
         {"P_OPNF=0", "P_INSTITUICAO=SÃO_JOSÉ"}},
        {"formrellistavendaendereco",
         [&](TFormRelBase *f) {
             auto *l = lista(f);
             // Unchecking one operation removes just its code, and the rest keep their order:
             // 'VE','TR','DC'.
             l->chkBonificacao->SetChecked(false);
             l->cbVisao->SetItemIndex(1);
         },
         "ov_lista_venda_endereco_analitico",
         {"P_OPNF='VE','TR','DC'"}},
        {"formrelevolprvenda",
         [](TFormRelBase *f) {
             auto *e = static_cast<TFormRelEvolPrVenda *>(f);
             e->EditPro->SetText(QStringLiteral("7401"));
             // Only the year of this date counts. A day in the middle of the year, 9 July 2025,
             // must still give P_ANO=2025.
             e->Dti->SetDate(QDate(2025, 7, 9));
         },
         "ov_evolucao_preco_venda",
         {"P_ANO=2025", "P_PRO=7401", "P_VISAO=1", "P_APR=2", "P_CLASSIF=0"}},
        {"formrelprodutosemvenda",
         [](TFormRelBase *f) {
             auto *s = static_cast<TFormRelProdutoSemVenda *>(f);
             s->EditDia->SetText(QStringLiteral("30"));
         },
         "ov_produto_sem_venda",
         {"P_DIA=30", "P_AGRUP=0", "P_EST=1"}},
        {"formrelentrfut",
         [](TFormRelBase *f) {
             // Only the customer is filled in, which shows that the other codes go out as 0 when
             // left blank.
             static_cast<TFormRelEntrFut *>(f)->EditCli->SetText(QStringLiteral("7101"));
         },
         "ov_entrega_futura",
         {"P_CLI=7101", "P_PRO=0", "P_DEPP=0", "P_FAM=0", "P_MARCA=0"}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.Chave) + " " + c.Esperado.join(' ').toStdString());
        pedidos.clear();
        TFormRelBase *f = Abre(QString::fromLatin1(c.Chave));
        ASSERT_TRUE(f);
        c.Faz(f);
        f->bbImprimir->Click();
        ASSERT_EQ(pedidos.size(), 1);
        EXPECT_EQ(pedidos[0].Relatorio(), QString::fromLatin1(c.Relatorio));
        for (const QString &par : c.Esperado) {
            // Splits at the first equals sign, so P_DIA=30 gives the name P_DIA and the value 30,
            // and a value could itself contain an equals sign.
            const qsizetype igual = par.indexOf(QLatin1Char('='));
            EXPECT_EQ(pedidos[0].Bruto(par.left(igual)), par.mid(igual + 1)) << par.toStdString();
        }
        Fecha(f);
    }
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The price evolution asks for its product first; products without sales shows its first
// grouping only once shown.
TEST_F(FormRelVendaTest, ChecagensDasTelas)
{
    GravaPedidos();
    auto *e = static_cast<TFormRelEvolPrVenda *>(Abre(QStringLiteral("formrelevolprvenda")));
    // Empty, zero and negative codes must all be refused, so the screen has to test for a positive
    // number and not merely for a filled field.
    for (const char *produto : {"", "0", "-3"}) {
        e->EditPro->SetText(QString::fromLatin1(produto));
        EsperaMensagem(QStringLiteral("É necessário informar o produto para emissão do relatório."),
                       MENS_INFORMACAO);
        e->bbImprimir->Click();
    }
    // Checked once after the three clicks: a single refusal that still sent a request would leave
    // an entry here.
    EXPECT_TRUE(pedidos.isEmpty());
    Fecha(e);

    // Built directly and never shown, so its grouping has no selection yet (-1). The second
    // instance comes from Abre and must already stand on the first grouping, index 0.
    TFormRelProdutoSemVenda antes;
    EXPECT_EQ(antes.cbAgrup->ItemIndex(), -1);
    auto *s =
        static_cast<TFormRelProdutoSemVenda *>(Abre(QStringLiteral("formrelprodutosemvenda")));
    EXPECT_EQ(s->cbAgrup->ItemIndex(), 0);
    EXPECT_EQ(s->DtAte->Date(), Hoje());
    Fecha(s);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

// The classification follows the levels above: changing the department clears the levels
// below; form "Pai" lists only the typed parent's children, form "Arvore" narrows through the
// tree; a code with a quote finds nothing, without an error.
TEST_F(FormRelVendaTest, ClassificacaoEmCascata)
{
    // The levels are filled from the top down. In the opposite order, each change above would
    // clear what had just been typed below.
    auto *v = static_cast<TFormRelVenAcum *>(Abre(QStringLiteral("formrelvenacum")));
    v->Classif.EditDepp->SetText(QStringLiteral("7401"));
    v->Classif.EditSecp->SetText(QStringLiteral("7411"));
    v->Classif.EditCat->SetText(QStringLiteral("7421"));
    v->Classif.EditScat->SetText(QStringLiteral("7431"));
    // Replaces 7401 with 7402 and touches nothing else, so the three empty fields checked next can
    // only come from the change of department.
    v->Classif.EditDepp->SetText(QStringLiteral("7402"));
    EXPECT_TRUE(v->Classif.EditSecp->Text().isEmpty());
    EXPECT_TRUE(v->Classif.EditCat->Text().isEmpty());
    EXPECT_TRUE(v->Classif.EditScat->Text().isEmpty());
    Fecha(v);

    // Loose edits stand in for the fields of a screen. The two helpers below hold them by
    // reference, so each SetText changes what the next lookup finds.
    TEdit depp, secp, cat;
    // ConsultaNivelProduto returns a function that writes its SQL into the last argument. Called
    // with 2 it gives the list query, which is run here with %V as its parameter and reduced to
    // the first column.
    const auto codigos = [&](TNivelProduto nivel, TFormaCascata forma) {
        QString sql;
        ConsultaNivelProduto(nivel, {&depp, &secp, &cat}, forma)(nullptr, 2, sql);
        QStringList r;
        const auto q = AbreConsultaSQL(sql, Variant(QStringLiteral("%V")));
        for (q->First(); !q->Eof(); q->Next())
            r << q->Fields(0).AsString();
        // Sorted so that the comparison does not depend on the order in which the rows arrive.
        r.sort();
        return r;
    };
    // The same lookup called with 1, which gives the query that finds one row by its code. The
    // result is empty when the levels above rule that code out.
    const auto descricao = [&](TNivelProduto nivel, TFormaCascata forma, int codigo) {
        QString sql;
        ConsultaNivelProduto(nivel, {&depp, &secp, &cat}, forma)(nullptr, 1, sql);
        return RetornaValorSQL(sql, codigo).AsString();
    };
    depp.SetText(QStringLiteral("7401"));
    EXPECT_EQ(codigos(TNivelProduto::Secao, TFormaCascata::Pai), (QStringList{"7411", "7413"}));
    // The section is still blank, yet the tree form reaches past it to department 7401 and so
    // leaves out 7422.
    EXPECT_EQ(codigos(TNivelProduto::Categoria, TFormaCascata::Arvore), QStringList{"7421"});
    // Form "Pai" looks at the level right above only: no section, every category.
    EXPECT_EQ(codigos(TNivelProduto::Categoria, TFormaCascata::Pai), (QStringList{"7421", "7422"}));
    // Section 7412 is not among those of department 7401, which are 7411 and 7413. The parent form
    // looks at the section alone and finds 7422, while the tree form also requires the department
    // and finds nothing.
    secp.SetText(QStringLiteral("7412"));
    EXPECT_EQ(codigos(TNivelProduto::Categoria, TFormaCascata::Pai), QStringList{"7422"});
    EXPECT_TRUE(codigos(TNivelProduto::Categoria, TFormaCascata::Arvore).isEmpty());
    EXPECT_EQ(descricao(TNivelProduto::Secao, TFormaCascata::Pai, 7411),
              QStringLiteral("REFRIGERANTES V"));
    // In the parent form the whole text is compared as a value and matches no department, so both
    // the list and the description come back empty. The second text would bring back rows if it
    // were read as part of the condition.
    for (const char *texto : {"7401'", "' or 1=1 --"}) {
        depp.SetText(QString::fromLatin1(texto));
        EXPECT_TRUE(codigos(TNivelProduto::Secao, TFormaCascata::Pai).isEmpty()) << texto;
        EXPECT_TRUE(descricao(TNivelProduto::Secao, TFormaCascata::Pai, 7411).isEmpty()) << texto;
        // Tree form: a code that is not a positive number is left out.
        EXPECT_EQ(descricao(TNivelProduto::Secao, TFormaCascata::Arvore, 7411),
                  QStringLiteral("REFRIGERANTES V"));
    }
}

// As a user: accumulated sales and discounts through the real print manager on their seeded
// layouts, every other report from its screen; each as PDF on the test Desktop (rows and totals
// read back, page 1 kept as a picture) and as a workbook read back by openpyxl. PNGs of the
// screens.
TEST_F(FormRelVendaTest, ImprimeComoUsuario)
{
    // Every period starts on 1 March 2025. The callers pass 3 or 5 as the last month, which gives
    // 31 March or 31 May.
    const auto marco = [](TGrupoDataRel &g, int ultimoMes) {
        g.De->SetDate(QDate(2025, 3, 1));
        g.Ate->SetDate(QDate(2025, ultimoMes, ultimoMes == 3 ? 31 : 31));
    };
    using Ajuste = std::function<void(TFormRelBase *)>;
    // Used by both map cases, so the plain and the branch report are printed from the same period
    // and company.
    const auto mapa = [&](TFormRelBase *f) {
        auto *m = static_cast<TFormRelMapaVenda *>(f);
        marco(m->Periodo, 3);
        m->EditEmp->SetText(QStringLiteral("7100"));
    };
    // Returns the adjustment for one view. visao is captured by value because the parameter is
    // gone by the time the case runs, whereas marco can be held by reference, since it lives until
    // the test ends.
    const auto lista = [&](int visao) {
        return [&, visao](TFormRelBase *f) {
            auto *l = static_cast<TFormRelListaVendaEndereco *>(f);
            marco(l->Periodo, 3);
            l->cbVisao->SetItemIndex(visao);
        };
    };
    const struct
    {
        const char *Chave;
        Ajuste Faz;
        const char *Arquivo;
        QStringList Textos; // in the PDF; the first also in the workbook
    } casos[] = {
        {"formrelvenacum",
         [&](TFormRelBase *f) {
             auto *v = static_cast<TFormRelVenAcum *>(f);
             // Accumulated sales run to the end of May; the other cases that use marco stop at the
             // end of March.
             marco(v->Periodo, 5);
             v->EditEmp->SetText(QStringLiteral("7100"));
             // Index 1 is the second presentation, sent as P_APR=2.
             v->cbApresentacao->SetItemIndex(1);
         },
         "ov_venda_acumulada",
         {"CLIENTE ALFA", "Vendas Acumuladas", "112,00", "100,00"}},
        {"formreldesc",
         [&](TFormRelBase *f) {
             auto *d = static_cast<TFormRelDesc *>(f);
             marco(d->Periodo, 3);
             d->EditEmp->SetText(QStringLiteral("7100"));
         },
         "ov_apuracao_desconto",
         {"CLIENTE ALFA", "Apuração de Desconto", "7,14", "85,00"}},
        {"formrelmapavenda", mapa, "ov_mapa_venda", {"BEBIDAS V", "Mapa de Vendas", "115,00"}},
        {"formrelmapavendafilial",
         mapa,
         "ov_mapa_venda_filial",
         {"LIMPEZA V", "Mapa de Vendas Por Filial", "EMPRESA RELATORIO"}},
        {"formrellistavendaendereco",
         lista(0),
         "ov_lista_venda_endereco",
         {"CLIENTE ALFA", "RUA A, 10", "SÃO JOSÉ", "95,00"}},
        {"formrellistavendaendereco",
         lista(1),
         "ov_lista_venda_endereco_analitico",
         {"SABAO PO V", "GUARANA 2L V"}},
        {"formrellistavendaendereco",
         lista(2),
         "ov_lista_venda_endereco_produto",
         {"GUARANA 2L V", "95,00"}},
        {"formrelevolprvenda",
         [](TFormRelBase *f) {
             auto *e = static_cast<TFormRelEvolPrVenda *>(f);
             // The report takes only the year, so the first day of 2025 selects the same data as
             // any other day of that year.
             e->Dti->SetDate(QDate(2025, 1, 1));
             e->EditPro->SetText(QStringLiteral("7401"));
         },
         "ov_evolucao_preco_venda",
         {"CLIENTE ALFA", "Evolução de Preço de Venda", "4,50", "4,69"}},
        {"formrelprodutosemvenda",
         [](TFormRelBase *f) {
             auto *s = static_cast<TFormRelProdutoSemVenda *>(f);
             s->EditDia->SetText(QStringLiteral("30"));
             s->EditEmp->SetText(QStringLiteral("7100"));
             s->cbAgrup->SetItemIndex(2);
             s->cbEstoque->SetChecked(true);
         },
         "ov_produto_sem_venda",
         {"AGUA 500ML V", "Produtos Sem Venda", "SABAO PO V"}},
        {"formrelentrfut",
         [](TFormRelBase *) {},
         "ov_entrega_futura",
         {"GUARANA 2L V", "Entrega Futura", "CLIENTE ALFA", "5,000"}},
    };
    QList<TCasoImpressaoRel> impressoes;
    for (const auto &c : casos) {
        // Tells ImprimeCasos which cases go through the print manager: the accumulated sales and
        // the discounts. Inside the loop this name hides the fixture's list of recorded requests.
        // A new screen that prints through the manager must be added to this condition.
        const bool gerenciador = QString::fromLatin1(c.Chave) == QLatin1String("formrelvenacum") ||
                                 QString::fromLatin1(c.Chave) == QLatin1String("formreldesc");
        impressoes.append({c.Chave, c.Faz, c.Arquivo, c.Textos, gerenciador});
    }
    // Called while the local helpers still exist, because several of the stored adjustments hold
    // references to them.
    ImprimeCasos(impressoes);
}

} // namespace
