// The visit sheet's "Cliente" and "Pedido" pages, and the client-history panel they share with
// the customer-service screen.
#include "core/data/ConsultaSQL.h"
#include "crm/visitas/FrmManVisitasVisu.h"
#include "crm/visitas/PainelHistoricoCliente.h"
#include "crm/visitas/tests/FixtureVisitas.h"
#include "platform/db/TDataSource.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StatusBar.h"
#include "testsupport/ImagemTela.h"

namespace {

// Client 20's history beside the visit fixture (company 1 charging 3 % a month and a 2 % fee):
// a credit limit and a fiscal benefit, an overdue
// and a future open title, a cancelled title, a pending order 702 with one line (list 10, sold
// 8, 5 of them 1 as a bonus) and a quotation 703, the performed visits 2 and 3 with their text;
// visit 91 of client 20, performed, with order 702.
class FolhaClienteTest : public ConsultaVisitasTest
{
protected:
    static void SetUpTestSuite()
    {
        ConsultaVisitasTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from visitas where visitas_cod = 91")))
            return;
        for (const char *sql : {
                 "insert into beneficios (ben_id, ben_des) values (7, 'DIFERIMENTO')",
                 "insert into conf (confempparcod, conf_tx_juros, conf_mora) values (1, 3, 2) "
                 "on conflict (confempparcod) do update set conf_tx_juros = 3, conf_mora = 2",
                 "update cli set clilim = 1000, clilimd = date '2026-01-02', clilimdvenc = date "
                 "'2026-12-31', clibeneficio = 7, clirefent = 'PORTEIRA AZUL', cliobs = 'PAGA "
                 "EM DIA' where cliparcod = 20",
                 "insert into doc (docempparcod, docdevparcod, doctipo, docsta, docdvenc, docv, "
                 "doctccod) values (1, 20, 'CRC', 'LA', current_date - 10, 100, 1), "
                 "(1, 20, 'CRO', 'DD', current_date + 5, 50, 1), "
                 "(1, 20, 'CRC', 'EX', current_date - 3, 70, 1)",
                 "insert into pv (pvempparcod, pvcod, pvcliparcod, pvsta, pvvt, pvfrete, "
                 "pvdlanc, pvobs) values (1, 702, 20, 'AB', 40, 5, '2026-04-02 10:00', 'ENTREGAR "
                 "CEDO'), (1, 703, 20, 'NC', 12, 0, '2026-04-03 10:00', null)",
                 "insert into pvi (pvipvempparcod, pvipvcod, pviprocod, pviuvecod, pviuvemult, "
                 "pviqtde, pviqtdeate, pvivltab, pvivlven) values (1, 702, 100, 1001, 1, 5, 5, "
                 "10, 8)",
                 "update pvi set pvi_qtde_bon = 1, pvivv = 10 where pvipvcod = 702",
                 "update nf set nfdemi = cast(nfdlan as date) where nfparcod = 20",
                 "update uve_base set uvepesobruto = 2.5 where uvecod = 1001",
                 "update visitas set visitas_obs = 'VISITA TRES' where visitas_cod = 3",
                 "insert into visitas (visitas_cod, visitas_cliparcod, visitas_data_agendamento, "
                 "visitas_data_realizacao, visitas_cod_vendedor, visitas_cod_vendedor_realizou, "
                 "visitas_cod_pedido) values (91, 20, '2026-04-02 09:00', '2026-04-02 09:30', "
                 "10, 10, 702)",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    static double Valor(const char *sql)
    {
        return RetornaValorSQL(QString::fromLatin1(sql)).AsFloat();
    }
};

} // namespace

// The panel by itself: each page reads its rows by the client, the items follow the order
// scrolled to, the figures are the database's own ("Disponível" is f_calc_clilimdisp, each open
// title's interest and amount f_calc_juros), and "Acumulado" is every company's or the given
// company's as the screen's conditions say.
TEST_F(FolhaClienteTest, PainelHistoricoDoCliente)
{
    TPageControl paginas;
    TPainelHistoricoCliente painel(TCondicoesHistoricoCliente(), &paginas, nullptr);
    painel.Carrega(F::Cliente, F::Empresa);

    EXPECT_EQ(Codigos(*painel.QueryNF, "nfnum"), QStringLiteral("802 803 801"));
    EXPECT_EQ(Codigos(*painel.QHistPV, "pvcod"), QStringLiteral("700"));
    EXPECT_EQ(Codigos(*painel.QiPV, "pvcod"), QStringLiteral("703 702")); // a quotation is pending
    painel.QiPV->Locate(QStringLiteral("pvcod"), Variant(702));
    EXPECT_EQ(painel.QiPV->FieldByName(QStringLiteral("total")).AsFloat(), 45);
    ASSERT_EQ(painel.QiPVI->RecordCount(), 1);
    EXPECT_EQ(painel.QiPVI->FieldByName(QStringLiteral("desconto")).AsFloat(), 20);
    EXPECT_EQ(painel.QiPVI->FieldByName(QStringLiteral("qtde_vend")).AsFloat(), 4);
    EXPECT_EQ(painel.QiPVI->FieldByName(QStringLiteral("valor_total")).AsFloat(), 40);
    EXPECT_EQ(Codigos(*painel.QVisitasCli, "visitas_cod"), QStringLiteral("91 3 2"));
    painel.QVisitasCli->Locate(QStringLiteral("visitas_cod"), Variant(3));
    EXPECT_EQ(painel.MemoVisita->Text(), QStringLiteral("VISITA TRES"));
    EXPECT_EQ(Codigos(*painel.QueryCliTC, "tcdes"), QStringLiteral("CARTEIRA"));

    const double disponivel = Valor("select f_calc_clilimdisp(1, 20)");
    EXPECT_EQ(painel.QDados->FieldByName(QStringLiteral("disponivel")).AsFloat(), disponivel);
    EXPECT_EQ(painel.DBEditDisponivel->Text(), FormatFloat(QStringLiteral("#,##0.00"), disponivel));
    EXPECT_EQ(painel.QDados->FieldByName(QStringLiteral("acumulado")).AsFloat(), 150);
    EXPECT_EQ(painel.QDados->FieldByName(QStringLiteral("vencido")).AsFloat(), 100);
    EXPECT_EQ(painel.DBEditMaiorCompra->Text(), QStringLiteral("100,00"));

    // The open titles, by due date, the cancelled one left out; the interest from the function.
    EXPECT_EQ(Codigos(*painel.QueryExt, "docv"), QStringLiteral("100 50"));
    for (painel.QueryExt->First(); !painel.QueryExt->Eof(); painel.QueryExt->Next()) {
        const TQuery &t = *painel.QueryExt;
        const Variant p = VarArrayOf({1, t.FieldByName(QStringLiteral("docdvenc")).Value(),
                                      t.FieldByName(QStringLiteral("docv")).Value()});
        EXPECT_EQ(
            t.FieldByName(QStringLiteral("juros")).AsFloat(),
            RetornaValorSQL(QStringLiteral("select f_calc_juros(:0,:1,:2,'J')"), p).AsFloat());
        EXPECT_EQ(
            t.FieldByName(QStringLiteral("montante")).AsFloat(),
            RetornaValorSQL(QStringLiteral("select f_calc_juros(:0,:1,:2,'M')"), p).AsFloat());
    }
    painel.QueryExt->First();
    EXPECT_EQ(painel.QueryExt->FieldByName(QStringLiteral("atraso")).AsInteger(), 10);
    EXPECT_GT(painel.QueryExt->FieldByName(QStringLiteral("juros")).AsFloat(), 0);

    // Another screen's conditions: the company's sales only.
    TCondicoesHistoricoCliente daEmpresa;
    daEmpresa.AcumuladoDaEmpresa = true;
    TPainelHistoricoCliente outro(daEmpresa, &paginas, nullptr);
    outro.Carrega(F::Cliente, F::Empresa2);
    EXPECT_TRUE(outro.QDados->FieldByName(QStringLiteral("acumulado")).IsNull());
    outro.Carrega(F::Cliente, F::Empresa);
    EXPECT_EQ(outro.QDados->FieldByName(QStringLiteral("acumulado")).AsFloat(), 150);

    painel.Carrega(0, F::Empresa);
    EXPECT_FALSE(painel.QueryNF->Active());
    EXPECT_TRUE(painel.MemoVisita->Text().isEmpty());
}

// Visit 91 as the manager sees it: the client's pages read-only with their descriptions, the
// credit limit and the fiscal benefit in "Dados da Carteira", the history below; the order
// taken in the visit with its line and "PESO TOTAL: " of its gross weight.
TEST_F(FolhaClienteTest, PaginasClienteEPedidoDaFolha)
{
    TFrmManVisitasVisu f;
    f.Carrega(91, QStringLiteral("G"));
    EXPECT_EQ(f.LabelCodCli->Caption(), QStringLiteral(" Código => 00000020"));
    EXPECT_EQ(f.EditMunDes->Text(),
              RetornaValorSQL(QStringLiteral("select mundes from mun where muncod = 3550308"))
                  .AsString());
    EXPECT_EQ(f.EditVendDes->Text(), QStringLiteral("VENDEDOR UM"));
    EXPECT_EQ(f.MemoRefEnt->Text(), QStringLiteral("PORTEIRA AZUL"));
    EXPECT_EQ(f.MemoCliObs->Text(), QStringLiteral("PAGA EM DIA"));
    EXPECT_TRUE(f.ComboBen->Text().contains(QStringLiteral("DIFERIMENTO")));
    EXPECT_FALSE(f.ComboBen->isEnabled());
    EXPECT_EQ(f.PainelHistorico->GroupBoxLimite->parentWidget(), f.TabSheetCarteira);
    EXPECT_EQ(f.PainelHistorico->Cliente(), F::Cliente);
    for (const char *nome : {"DBEditPardes", "DBEditruaEnt", "DBEditVend"}) {
        auto *e = f.findChild<TDBEdit *>(QString::fromLatin1(nome));
        ASSERT_NE(e, nullptr) << nome;
        EXPECT_TRUE(e->ReadOnly()) << nome;
    }
    QStringList paginas;
    for (int i = 0; i < f.PageControlCli->PageCount(); ++i)
        paginas << f.PageControlCli->Pages(i)->Caption();
    EXPECT_EQ(paginas.join(QLatin1Char('|')),
              QStringLiteral("Cadastro|Endereços|Referências|Dados da Carteira|Extrato|Gerencial|"
                             "Visitas"));

    EXPECT_EQ(f.LabelCodPedido->Caption(), QStringLiteral(" Código => 702"));
    EXPECT_EQ(f.MemoObsNF->Text(), QStringLiteral("ENTREGAR CEDO"));
    ASSERT_EQ(f.QItens->RecordCount(), 1);
    EXPECT_EQ(f.StatusBar1->Panels()[2].Text(), QStringLiteral("PESO TOTAL: 12,50"));
    f.PageControl1->SetActivePage(f.TabSheetCliente);
    GuardaImagemTela(f, QStringLiteral("crm-folha-visita-cliente"));
    f.PageControlCli->SetActivePage(f.PainelHistorico->TabSheetExtrato);
    f.PainelHistorico->PageControlExtrato->SetActivePage(f.PainelHistorico->TabSheetFinanceiro);
    EXPECT_EQ(f.PainelHistorico->QueryExt->RecordCount(), 2);
    GuardaImagemTela(f, QStringLiteral("crm-folha-visita-extrato"));
    f.PageControl1->SetActivePage(f.TabSheetPedido);
    GuardaImagemTela(f, QStringLiteral("crm-folha-visita-pedido"));
}
