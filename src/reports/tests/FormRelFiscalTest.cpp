// The fiscal, transport and other request screens as a user drives them: the parameters each
// sends (a table of cases), the service-invoice string to the print manager, the PIS/COFINS plain
// form, the consolidated separation map's marks, and each report printed from its screen to PDF
// and to a workbook.
#include "reports/tests/FiscalTestSupport.h"
#include "reports/tests/TelasRelatorioTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/cash/FormContratoVerba.h"
#include "finance/cash/RegistroTelasCaixa.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ToolBar.h"
#include "reports/FormRelFiscal.h"

namespace {

class FormRelFiscalTest : public TelasRelatorioTest<FiscalTest>
{
protected:
    // A report registered under `nome` that keeps the requests it gets.
    void Anota(const char *nome)
    {
        RegistrarRelatorioJasper(QString::fromLatin1(nome),
                                 std::make_shared<TRelatorioQueAnota>(&pedidos));
    }

    static QString Pedido(const TParametrosRelatorio &p, const QStringList &nomes)
    {
        QStringList r;
        for (const QString &n : nomes)
            r << n + QLatin1Char('=') + p.Bruto(n);
        return r.join(QLatin1Char(' '));
    }

    // The consolidated map's loadings of the fixture listed, 15 and 18 marked.
    static void SelecionaEMarca(TFormRelMapaSepConsolidado *m)
    {
        m->EditEmp->SetText(QStringLiteral("7600"));
        m->Periodo.Qualquer->SetChecked(true);
        m->bbSelecionar->Click();
        for (m->QueryMP->First(); !m->QueryMP->Eof(); m->QueryMP->Next()) {
            const int carga = m->QueryMP->FieldByName(QStringLiteral("carcod")).AsInteger();
            if (carga == 15 || carga == 18)
                m->DbGridDblClick(m->DbGrid);
        }
    }

    // The marks of the grid's rows in grid order ("15X 18X 21 ").
    static QString Marcas(TFormRelMapaSepConsolidado *m)
    {
        QStringList r;
        for (m->QueryMP->First(); !m->QueryMP->Eof(); m->QueryMP->Next())
            r << m->QueryMP->FieldByName(QStringLiteral("carcod")).AsString() +
                     m->QueryMP->FieldByName(QStringLiteral("check")).AsString().leftJustified(1);
        return r.join(QLatin1Char(' '));
    }
};

// Every screen opened with its defaults, and the cases the choices change, its parameters in the
// order sent: the CT-e list sends no "P_STA" for "Todos"; the loading position only the statuses
// checked; the funding contracts their dates as dd/mm/yyyy and the supplier as a number.
TEST_F(FormRelFiscalTest, PedidosDasTelas)
{
    const QString h = Hoje().toString(QStringLiteral("yyyy-MM-dd"));
    const QString curta = Hoje().toString(QStringLiteral("dd/MM/yyyy"));
    const QString periodo = QStringLiteral("P_DTDE=%1 P_DTATE=%1").arg(h);
    const auto sta = [](int i) {
        return [i](TFormRelBase *f) { static_cast<TFormRelCTeSaida *>(f)->cbSta->SetItemIndex(i); };
    };
    const QList<TCasoPedidoRel> casos = {
        {"formrelapuracaoicmsanalitico", "Relatório Apuração de ICMS Analítico",
         [](TFormRelBase *) {},
         QStringLiteral("P_DTQD=N P_TPDT=1 %1 P_EMP=0 P_APR=1").arg(periodo)},
        {"formrelapuracaoicmsanalitico", "Relatório Apuração de ICMS Analítico",
         [](TFormRelBase *f) {
             auto *i = static_cast<TFormRelApuracaoICMSAnalitico *>(f);
             i->Periodo.Tipo->SetItemIndex(1);
             i->Periodo.Qualquer->SetChecked(true);
             i->cbApresentacao->SetItemIndex(2);
         },
         QStringLiteral("P_DTQD=S P_TPDT=2 %1 P_EMP=0 P_APR=3").arg(periodo)},
        {"formrelapuracaoipi", "Relatório Apuração de IPI", [](TFormRelBase *) {},
         QStringLiteral("P_DTINI=%1 P_DTFIM=%1 P_EMP=0").arg(h)},
        {"formrelentrsaiproduto", "Relatório Entrada/Saida por Produto",
         [](TFormRelBase *f) {
             static_cast<TFormRelEntrSaiProduto *>(f)->cbApresentacao->SetItemIndex(4);
         },
         QStringLiteral("%1 P_EMP=0 P_APR=5").arg(periodo)},
        {"formrelnfserv", "Relação de Nota Fiscal de Serviço", [](TFormRelBase *) {},
         QStringLiteral("P_DTQD=N P_TPDT=0 %1 P_EMP=0 P_CLI=0 P_PREST=0 P_PROSERV=0 P_OPNF=0 "
                        "P_AGRUP=0 P_STA=FT P_TPFRETE=4")
             .arg(periodo)},
        {"formrelctesaida", "Relatório - Listagem de CTe de Saída", sta(0),
         QStringLiteral("P_DTQD=N P_TPDT=1 %1 P_EMP=0 P_CLI=0 P_ORDEM=1").arg(periodo)},
        {"formrelctesaida", "Relatório - Listagem de CTe de Saída", sta(4),
         QStringLiteral("P_DTQD=N P_TPDT=1 %1 P_EMP=0 P_CLI=0 P_ORDEM=1 P_STA=DENEGADO")
             .arg(periodo)},
        {"formrelfrete", "Relatório de Frete",
         [](TFormRelBase *f) {
             auto *r = static_cast<TFormRelFrete *>(f);
             r->Periodo.Tipo->SetItemIndex(1);
             r->RGFrete->SetItemIndex(2);
         },
         QStringLiteral("P_DTQD=N P_TPDT=1 %1 P_EMP=0 P_FORN=0 P_COB=0 P_OPNF=0 P_TFRETE=2")
             .arg(periodo)},
        {"formrelposicaocarreg", "Relatório Posição de Carregamento", [](TFormRelBase *) {},
         QStringLiteral("%1 P_EMP=0 P_MOT=0 P_SIT_MT=1 P_SIT_MP=1 P_SIT_PEND=1 P_SIT_EFET=1 "
                        "P_SIT_EX=1 P_CLASSIF=0")
             .arg(periodo)},
        {"formrelposicaocarreg", "Relatório Posição de Carregamento",
         [](TFormRelBase *f) {
             auto *p = static_cast<TFormRelPosicaoCarreg *>(f);
             for (TCheckBox *s : p->Status)
                 s->SetChecked(s->Caption() == QStringLiteral("Pendente"));
             p->cbOrdem->SetItemIndex(2);
         },
         QStringLiteral("%1 P_EMP=0 P_MOT=0 P_SIT_PEND=1 P_CLASSIF=2").arg(periodo)},
        {"formrelmapasepconsolidado", "Relatório Mapa de Separação - Consolidado",
         [](TFormRelBase *) {}, QStringLiteral("P_CARCODS=0")},
        {"formrelcontroleacesso", "Relatório Controle de Acesso",
         [](TFormRelBase *f) {
             static_cast<TFormRelControleAcesso *>(f)->cbGrupo->SetItemIndex(1);
         },
         QStringLiteral("P_EMP=0 P_FUNCOD=0 P_AMB=0 P_ROT=0 P_GRUPO=2")},
        {"formrelanuallavra", "RELATÓRIO ANUAL DE LAVRA (RAL)", [](TFormRelBase *) {},
         QStringLiteral("%1 P_CLI=0 P_EMP=0").arg(periodo)},
        {"formrelcontratoverba", "", [](TFormRelBase *) {},
         QStringLiteral("P_DTDE=%1 P_DTATE=%1 P_FORN=0 P_STA=0 P_ORDEM=1").arg(curta)},
        {"formrelcontratoverba", "",
         [](TFormRelBase *f) {
             auto *v = static_cast<TFormRelContratoVerba *>(f);
             v->EditForn->SetText(QStringLiteral("7130"));
             v->RGEx->SetItemIndex(2);
             v->cbOrdem->SetItemIndex(2);
         },
         QStringLiteral("P_DTDE=%1 P_DTATE=%1 P_FORN=7130 P_STA=2 P_ORDEM=3").arg(curta)},
        {"formrelcontratoverba", "",
         [](TFormRelBase *f) {
             static_cast<TFormRelContratoVerba *>(f)->EditForn->SetText(QStringLiteral("7l30"));
         },
         QStringLiteral("P_DTDE=%1 P_DTATE=%1 P_FORN=0 P_STA=0 P_ORDEM=1").arg(curta)},
    };
    ConferePedidos(casos);
}

// The service-invoice list goes to the print manager without a format choice: with the defaults
// the situation and freight pairs end the string as "P_STA=FT" and "P_TPFRETE=4"; "Todos" sends
// "P_STA='0'", "Sem Frete" travels whole.
TEST_F(FormRelFiscalTest, NotasDeServicoAoGerenciador)
{
    auto *f = static_cast<TFormRelNFServ *>(Abre(QStringLiteral("formrelnfserv")));
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->rgFormato->isHidden());
    EXPECT_EQ(f->cbTipoFrete->Text(), QStringLiteral("Não se aplica"));
    f->bbImprimir->Click();
    f->rgSta->SetItemIndex(2);
    f->cbTipoFrete->SetItemIndex(3);
    f->bbImprimir->Click();
    ASSERT_EQ(gerenciador.size(), 2);
    const QString d = Hoje().toString(QStringLiteral("dd/MM/yyyy"));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(gerenciador[i].section(QLatin1Char('|'), 0, 0), QStringLiteral("REL_NF_SERV"));
    EXPECT_EQ(Pares(gerenciador[0].section(QLatin1Char('|'), 1)).join(QLatin1Char(' ')),
              QStringLiteral("P_DTQD=N P_TPDT=0 P_DTDE=%1 P_DTATE=%1 P_EMP=0 P_CLI=0 P_PREST=0 "
                             "P_PROSERV=0 P_OPNF=0 P_AGRUP=0 P_STA=FT P_TPFRETE=4")
                  .arg(d));
    EXPECT_TRUE(Pares(gerenciador[1].section(QLatin1Char('|'), 1))
                    .join(QLatin1Char(' '))
                    .endsWith(QStringLiteral("P_STA='0' P_TPFRETE=Sem Frete")));
    // The blank travels encoded: split at blanks, the string stays whole.
    EXPECT_FALSE(gerenciador[1].contains(QLatin1Char(' ')));
    Fecha(f);
}

// The PIS/COFINS plain form opens with both dates at the server's date and always shows the
// report in the preview, for the session's company; "&Sair" closes and frees it.
TEST_F(FormRelFiscalTest, ApuracaoPISCOFINS)
{
    DefineEmpresaSessao(EmpresaFiscal);
    Anota("ov_apura_piscofins_resumo");
    AberturaTela(QStringLiteral("formlfappiscofins"))();
    ASSERT_TRUE(FormLFApPISCOFINS);
    TFormLFApPISCOFINS *f = FormLFApPISCOFINS;
    // The caption with the login's suffix, as the base form gives it.
    EXPECT_TRUE(f->Caption().startsWith(QStringLiteral("Apuração de PIS/COFINS - [")));
    EXPECT_EQ(f->Dti->Date(), Hoje());
    EXPECT_EQ(f->Dtf->Date(), Hoje());
    SalvaImagem(*f, QStringLiteral("FormLFApPISCOFINS.png"));
    f->Dti->SetDate(QDate(2025, 4, 1));
    f->Dtf->SetDate(QDate(2025, 4, 30));
    int previas = 0;
    TDMImpressao::MostraRelatorio = [&previas](const TReportDocument &) { ++previas; };
    f->tbGerar->Click();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(previas, 1);
    EXPECT_EQ(Pedido(pedidos[0], {"P_DTINI", "P_DTFIM", "P_EMP"}),
              QStringLiteral("P_DTINI=2025-04-01 P_DTFIM=2025-04-30 P_EMP=7600"));
    EXPECT_TRUE(pedidos[0].Presente(QStringLiteral("P_USU")));
    f->tbSair->Click();
    ProcessaLiberacoes();
    EXPECT_FALSE(FormLFApPISCOFINS);
}

// The consolidated map lists nothing until "&Selecionar"; "&Imprimir" before that, or without a
// mark, says "Selecione ao menos um Carregamento."; a company that is not a number is refused
// as its lookup refuses it; 15 and 18 marked send "0,15,18" and stay marked after printing.
TEST_F(FormRelFiscalTest, MapaConsolidadoMarcas)
{
    Anota("ov_mapa_sep_consolidado");
    auto *m = static_cast<TFormRelMapaSepConsolidado *>(
        Abre(QStringLiteral("formrelmapasepconsolidado")));
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->QueryMP->Active());
    EsperaMensagem(QStringLiteral("Selecione ao menos um Carregamento."), MENS_INFORMACAO);
    m->bbImprimir->Click();
    m->EditEmp->SetText(QStringLiteral("76x"));
    EsperaMensagem(QStringLiteral("Valor inválido para o campo."));
    m->bbSelecionar->Click();
    EXPECT_FALSE(m->QueryMP->Active());

    SelecionaEMarca(m);
    EXPECT_EQ(Marcas(m), QStringLiteral("15X 18X 21 "));
    // A second double click takes the mark off; a third puts it back.
    m->QueryMP->First();
    m->DbGridDblClick(m->DbGrid);
    EXPECT_EQ(Marcas(m), QStringLiteral("15  18X 21 "));
    m->QueryMP->First();
    m->DbGridDblClick(m->DbGrid);
    m->bbImprimir->Click();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].Bruto(QStringLiteral("P_CARCODS")), QStringLiteral("0,15,18"));
    EXPECT_FALSE(m->QueryMP->Filtered());
    EXPECT_EQ(Marcas(m), QStringLiteral("15X 18X 21 "));
    // Nothing is written: the loadings' rows stand as they were.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from car where carempparcod = 7600"))
                  .AsInteger(),
              3);
    SalvaImagem(*m, QStringLiteral("FormRelMapaSepConsolidado.png"));

    // No mark left: the message, nothing printed, the rows still listed.
    for (m->QueryMP->First(); !m->QueryMP->Eof(); m->QueryMP->Next())
        if (m->QueryMP->FieldByName(QStringLiteral("check")).AsString() == QStringLiteral("X"))
            m->DbGridDblClick(m->DbGrid);
    EsperaMensagem(QStringLiteral("Selecione ao menos um Carregamento."), MENS_INFORMACAO);
    m->bbImprimir->Click();
    EXPECT_EQ(pedidos.size(), 1);
    EXPECT_EQ(Marcas(m), QStringLiteral("15  18  21 "));
    Fecha(m);
}

// The annual mining report builds its request and says it is not available yet.
TEST_F(FormRelFiscalTest, AnualLavraIndisponivel)
{
    TFormRelBase *f = Abre(QStringLiteral("formrelanuallavra"));
    ASSERT_TRUE(f);
    f->rgFormato->SetItemIndex(1);
    EsperaMensagem(QStringLiteral("Relatório ainda não disponível nesta versão: ov_anual_lavra"));
    f->bbImprimir->Click();
    Fecha(f);
}

// Finance's contract screen asks for the one contract it shows: the preview from "Imprimir", and
// the same request as PDF holds that contract's balance alone.
TEST_F(FormRelFiscalTest, ContratoDaTelaDeFinancas)
{
    TAreaDeTrabalhoTeste desktop;
    RegistrarTelasCaixa();
    AberturaTela(QStringLiteral("formcontratoverba"))();
    ASSERT_TRUE(FormContratoVerba);
    TFormContratoVerba *f = FormContratoVerba;
    f->AbreContrato(760501);
    int previas = 0;
    TDMImpressao::MostraRelatorio = [&previas](const TReportDocument &) { ++previas; };
    f->tbImprimir->Click();
    EXPECT_EQ(previas, 1);
    EsperaMensagem(QStringLiteral("Arquivo gerado com sucesso na sua Área de trabalho."),
                   MENS_INFORMACAO);
    f->Relatorio().Gerar(frPDF);
    const QString texto = PdfProbe::Text(UltimoArquivoRelatorioPrograma());
    for (const char *t :
         {"Relação de Contrato Verba", "Deposito em conta", "1.000,00", "120,00", "880,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("Bonificacao")));
    f->Close();
    ProcessaLiberacoes();
}

// As a user: the service-invoice list through the real print manager on its seeded layout with
// "Sem Frete", every other report from its screen, each to PDF and to a workbook.
TEST_F(FormRelFiscalTest, ImprimeComoUsuario)
{
    const auto abril = [](TGrupoDataRel &g) {
        g.De->SetDate(QDate(2025, 4, 1));
        g.Ate->SetDate(QDate(2025, 4, 30));
    };
    const auto fiscal = [abril](TFormRelBase *f) {
        auto *r = static_cast<TFormRelFiscalBase *>(f);
        abril(r->Periodo);
        r->EditEmp->SetText(QStringLiteral("7600"));
    };
    const QList<TCasoImpressaoRel> casos = {
        {"formrelapuracaoicmsanalitico",
         fiscal,
         "ov_apuracao_icms_analitico",
         {"GUARANA 2L V", "Apuração de ICMS Analítico", "39,60"}},
        {"formrelapuracaoipi", fiscal, "ov_apuracao_ipi", {"5102", "Apuração de IPI", "18,00"}},
        {"formrelentrsaiproduto",
         fiscal,
         "ov_fiscal_entradasaida_produto",
         {"SABAO PO V", "Entrada/Saída por Produto", "120,00"}},
        {"formrelnfserv",
         [abril](TFormRelBase *f) {
             auto *s = static_cast<TFormRelNFServ *>(f);
             abril(s->Periodo);
             s->EditEmp->SetText(QStringLiteral("7600"));
             s->cbTipoFrete->SetItemIndex(3);
             s->cbAgrup->SetItemIndex(1);
         },
         "ov_rel_nf_serv",
         {"Sem Frete", "Relação de Nota Fiscal de Serviço", "CLIENTE ALFA", "150,00"},
         true},
        {"formrelctesaida",
         [abril](TFormRelBase *f) {
             auto *c = static_cast<TFormRelCTeSaida *>(f);
             abril(c->Periodo);
             c->EditEmp->SetText(QStringLiteral("7600"));
         },
         "ov_cte_saida",
         {"CLIENTE BETA", "Listagem de CTe de Saída", "DENEGADO", "800,00"}},
        {"formrelfrete",
         [abril](TFormRelBase *f) {
             auto *r = static_cast<TFormRelFrete *>(f);
             abril(r->Periodo);
             r->EditEmp->SetText(QStringLiteral("7600"));
         },
         "ov_relacao_frete",
         {"4455/1", "Relação de Frete", "FORNECEDOR REL", "120,00"}},
        {"formrelposicaocarreg",
         [abril](TFormRelBase *f) {
             auto *p = static_cast<TFormRelPosicaoCarreg *>(f);
             abril(p->Periodo);
             p->EditEmp->SetText(QStringLiteral("7600"));
         },
         "ov_posicao_carregamento",
         {"MOTORISTA FISCAL", "Posição de Carregamento", "Pendente", "115,00"}},
        {"formrelmapasepconsolidado",
         [this](TFormRelBase *f) { SelecionaEMarca(static_cast<TFormRelMapaSepConsolidado *>(f)); },
         "ov_mapa_sep_consolidado",
         {"GUARANA 2L V", "Mapa de Separação - Consolidado", "A-01-01"}},
        {"formrelcontroleacesso",
         [](TFormRelBase *) {},
         "ov_controle_acesso",
         {"ROTINA FISCAL", "Controle de Acesso", "VENDEDOR UM"}},
        {"formrelcontratoverba",
         [abril](TFormRelBase *f) { abril(static_cast<TFormRelContratoVerba *>(f)->Periodo); },
         "ov_contrato_verba",
         {"Deposito em conta", "Relação de Contrato Verba", "880,00"}},
    };
    ImprimeCasos(casos);
}

} // namespace
