// The client, loan-contract and representative lists and the commission by liquidity as a user
// drives them: what each screen sends (print-manager strings through a recording manager, the
// viewer's pairs through the request itself or a recording report).
#include "reports/tests/TelasRelatorioTestSupport.h"
#include "reports/tests/VendaTestSupport.h"

#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "reports/FormRelCliente.h"

namespace {

using FormRelClienteTest = TelasRelatorioTest<VendasTest>;

// The client list to the print manager: integer codes (empty or not a number give 0), the
// state as typed, both "Qualquer Data" boxes checked at start, each end date from its own box.
TEST_F(FormRelClienteTest, ListaClienteAoGerenciador)
{
    const QString hoje = Hoje().toString(QStringLiteral("dd/MM/yyyy"));
    using Ajuste = std::function<void(TFormRelListaCliente *)>;
    const struct
    {
        const char *Caso;
        Ajuste Faz;
        QString Pares;
    } casos[] = {
        {"em branco", [](TFormRelListaCliente *) {},
         QStringLiteral("P_RCA=0 P_LOC=0 P_UF=0 P_MUN=0 P_ROTA=0 P_RA=0 P_GRUPOCLI=0 P_AV=0 "
                        "P_CLIBLOQ=0 P_AGRUP=1 P_ORDEM=1 P_DTCAD=S P_DTCADDE=%1 P_DTCADATE=%1 "
                        "P_DTCOMP=S P_DTCOMPDE=%1 P_DTCOMPATE=%1 P_FORN=0 P_PRO=0")
             .arg(hoje)},
        {"preenchida",
         [](TFormRelListaCliente *l) {
             l->EditRCA->SetText(QStringLiteral("7110"));
             l->EditLoc->SetText(QStringLiteral("abc"));
             l->EditUF->SetText(QStringLiteral("sp"));
             l->EditMun->SetText(QStringLiteral("3550308"));
             l->EditForn->SetText(QStringLiteral("12x"));
             l->EditPro->SetText(QStringLiteral("007401"));
             l->cbSTACli->SetItemIndex(2);
             l->cbGrupo->SetItemIndex(3);
             l->cbOrdem->SetItemIndex(1);
             l->cbCad->SetChecked(false);
             l->Cadastro.De->SetDate(QDate(2025, 1, 2));
             l->Cadastro.Ate->SetDate(QDate(2025, 3, 31));
             l->Compra.De->SetDate(QDate(2025, 4, 1));
             l->Compra.Ate->SetDate(QDate(2025, 4, 30));
         },
         QStringLiteral("P_RCA=7110 P_LOC=0 P_UF=sp P_MUN=3550308 P_ROTA=0 P_RA=0 P_GRUPOCLI=0 "
                        "P_AV=0 P_CLIBLOQ=2 P_AGRUP=4 P_ORDEM=2 P_DTCAD=N P_DTCADDE=02/01/2025 "
                        "P_DTCADATE=31/03/2025 P_DTCOMP=S P_DTCOMPDE=01/04/2025 "
                        "P_DTCOMPATE=30/04/2025 P_FORN=0 P_PRO=7401")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Caso);
        gerenciador.clear();
        auto *l = static_cast<TFormRelListaCliente *>(Abre(QStringLiteral("formrellistacliente")));
        ASSERT_TRUE(l);
        EXPECT_EQ(l->Caption(), QStringLiteral("Relatório Lista de Clientes"));
        EXPECT_TRUE(l->cbCad->Checked());
        EXPECT_TRUE(l->cbComp->Checked());
        c.Faz(l);
        l->bbImprimir->Click();
        ASSERT_EQ(gerenciador.size(), 1);
        EXPECT_EQ(gerenciador[0].section(QLatin1Char('|'), 0, 0),
                  QStringLiteral("RELATORIO_CLIENTE"));
        EXPECT_EQ(Pares(gerenciador[0].section(QLatin1Char('|'), 1)).join(QLatin1Char(' ')),
                  c.Pares);
        Fecha(l);
    }
}

// The viewer screens' pairs: the loan contracts, the representatives list ("Todas" sent
// literally, several chosen representatives as their codes, a typed code as an integer) and
// the commission by liquidity.
TEST_F(FormRelClienteTest, PedidosDasTelas)
{
    const QString hoje = Hoje().toString(Qt::ISODate);
    const auto rca = [](TFormRelBase *f) { return static_cast<TFormRelRCA *>(f); };
    ConferePedidos({
        {"formrellistaclientecomodato", "Relatório Relação de Contratos",
         [](TFormRelBase *f) {
             auto *c = static_cast<TFormRelListaClienteComodato *>(f);
             c->EditComodCod->SetText(QStringLiteral("15"));
             c->EditUF->SetText(QStringLiteral("MG"));
             c->cbComodSit->SetItemIndex(1);
         },
         QStringLiteral("P_DTQD=N P_DTDE=%1 P_DTATE=%1 P_COMODCOD=15 P_CLI=0 P_PROCOMODCOD=0 "
                        "P_RCA=0 P_LOC=0 P_UF=MG P_MUN=0 P_ROTA=0 P_RA=0 P_GRUPOCLI=0 P_AV=0 "
                        "P_COMODSIT=1 P_ORDEM=1")
             .arg(hoje)},
        {"formrelrca", "Relação de Vendedor", [](TFormRelBase *) {},
         QStringLiteral("P_SUP=0 P_RCA=0 P_CATRCA=0 P_UF=Todas P_RCABLOQ=0")},
        {"formrelrca", "Relação de Vendedor",
         [&](TFormRelBase *f) {
             rca(f)->EditRca->SetText(QStringLiteral("VÁRIOS"));
             rca(f)->EditRcaDes->SetText(QStringLiteral("3,7,12"));
             rca(f)->EditSup->SetText(QStringLiteral("x9"));
             rca(f)->EditCR->SetText(QStringLiteral("4"));
             rca(f)->cbUF->SetItemIndex(rca(f)->cbUF->Items().IndexOf(QStringLiteral("TO")));
             rca(f)->rgSituacao->SetItemIndex(2);
         },
         QStringLiteral("P_SUP=0 P_RCA=3,7,12 P_CATRCA=4 P_UF=TO P_RCABLOQ=2")},
        {"relcomissaoliquidez", "Relatório de Comissão por Liquidez",
         [](TFormRelBase *f) {
             static_cast<TRelComissaoLiquidez *>(f)->EditRca->SetText(QStringLiteral("7110"));
         },
         QStringLiteral("P_DTDE=%1 P_DTATE=%1 P_EMP=0 P_RCA=7110").arg(hoje)},
    });
    auto *r = rca(Abre(QStringLiteral("formrelrca")));
    EXPECT_EQ(r->cbUF->Items().Count(), 28);
    Fecha(r);
}

// The loan contracts say their report is not available and request nothing; the liquidity
// screen's two buttons request the summary and the detail.
TEST_F(FormRelClienteTest, BotoesDasTelas)
{
    for (const char *nome :
         {"ov_lista_contrato_comodato", "ov_comissao_vendedor_doc_quitado_resumo",
          "ov_comissao_vendedor_doc_quitado"})
        RegistrarRelatorioJasper(QString::fromLatin1(nome),
                                 std::make_shared<TRelatorioQueAnota>(&pedidos));
    TFormRelBase *c = Abre(QStringLiteral("formrellistaclientecomodato"));
    EsperaMensagem(
        QStringLiteral("Relatório ainda não disponível nesta versão: ov_lista_contrato_comodato"),
        MENS_INFORMACAO);
    c->bbImprimir->Click();
    EXPECT_TRUE(pedidos.isEmpty());
    Fecha(c);

    auto *l = static_cast<TRelComissaoLiquidez *>(Abre(QStringLiteral("relcomissaoliquidez")));
    l->bbImprimir->Click();
    l->bbImprimirDoc->Click();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].Relatorio(), QStringLiteral("ov_comissao_vendedor_doc_quitado_resumo"));
    EXPECT_EQ(pedidos[1].Relatorio(), QStringLiteral("ov_comissao_vendedor_doc_quitado"));
    Fecha(l);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
}

} // namespace
