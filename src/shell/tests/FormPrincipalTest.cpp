// The main form: its information panels over a small fixture of two companies, the classic
// menu's refusals, the two timers, closing with screens open, client blocking, the payables
// reminder, the news panels and a picture of the form.
#include "ShellTestSupport.h"
#include "core/tests/FormsTestSupport.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/tests/EstacaoTestSupport.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/system/IniFile.h"
#include "platform/system/Paths.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollBox.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/Timer.h"
#include "shell/FormPrincipal.h"
#include "shell/Inicializacao.h"
#include "shell/Login.h"
#include "shell/MenuClassico.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <functional>

namespace {

constexpr int EmpA = 5001;
constexpr int EmpB = 5002;
constexpr int Usuario = 5010;

// A screen that counts the close requests it got.
class TTelaAberta : public TForm
{
public:
    explicit TTelaAberta(const QString &nome)
    {
        setObjectName(nome);
        OnClose = [this](QObject *, TCloseAction &acao) {
            ++Fechamentos;
            acao = caHide;
            RegistraFormFechado(ListaFormsAbertos, this);
        };
    }
    int Fechamentos = 0;
};

class FormPrincipalTest : public ShellTest
{
protected:
    void SetUp() override
    {
        for (const char *sql :
             {"delete from nfe", "delete from nf", "delete from pv", "delete from car",
              "delete from cxf", "delete from cx", "delete from doc", "delete from mens_para",
              "delete from mensagem", "delete from inventario", "delete from clitc",
              "delete from cli where cliparcod >= 5000", "delete from rca where rcaparcod >= 5000",
              "delete from opnf where opnfcod >= 900", "delete from news_visto", "delete from news",
              "delete from priv", "delete from privesp", "delete from hist_acesso"})
            Outro().Execute(QString::fromLatin1(sql));
        ShellTest::SetUp();
        LimpaRegistroTelas();
        LiberaListaForms(ListaFormsAbertos);
        InsereEmpresa(EmpA, QStringLiteral("ALFA DISTRIBUIDORA"));
        InsereEmpresa(EmpB, QStringLiteral("BETA ATACADO"));
        InsereUsuario(Usuario, QStringLiteral("maria"), QStringLiteral("123"), {EmpA, EmpB});
        DefineEmpresaSessao(EmpA);
        Sessao.CodigoUsuario = Usuario;
        Sessao.Login = QStringLiteral("maria");
        Executa("insert into usuonline values (:0, :1, '10.0.0.7', now(), :2)",
                VarArrayOf({Variant(EmpA), Variant(Usuario), Variant(EstacaoSessao())}));
        Executa("insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp) "
                "values (901, 'VENDA', 'S', 'VE', 'G', 'NF'), (902, 'COMPRA', 'E', 'CO', 'G', "
                "'NF'), (903, 'AJUSTE', 'E', 'AJ', 'G', 'NF'), (904, 'VENDA NFE', 'S', 'VE', "
                "'GC', 'NF'), (905, 'CANCELADA', 'S', 'VE', 'C', 'NF')");
    }

    void TearDown() override
    {
        delete form.data();
        ProcessaLiberacoes();
        LiberaListaForms(ListaFormsAbertos);
        LimpaRegistroTelas();
        ShellTest::TearDown();
    }

    static void Executa(const char *sql, const Variant &params = Variant())
    {
        Outro().Execute(QString::fromUtf8(sql), params);
    }

    void Direitos(const QStringList &chaves)
    {
        for (const QString &chave : chaves)
            Executa("insert into priv (privusulogin, privmenuform) values ('maria', :0)",
                    Variant(chave));
    }

    // Creates the main form (its creation runs every panel) and shows it.
    TFormPrincipal *Cria()
    {
        form = CreateForm<TFormPrincipal>();
        form->Show();
        return form;
    }

    QString Texto(TPainelInformacao &p) const { return p.Texto->Caption(); }
    static QStringList Linhas(TMemo *memo)
    {
        QStringList linhas = memo->Text().remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
        if (!linhas.isEmpty() && linhas.last().isEmpty())
            linhas.removeLast();
        return linhas;
    }

    QPointer<TFormPrincipal> form;
};

// Every counting panel over two companies: the figures are the logged company's, and a panel
// without count or right stays hidden.
TEST_F(FormPrincipalTest, PanelsCountTheLoggedCompanyOnly)
{
    Direitos({"formpvtl", "formmapped", "formatuentr", "nfe40", "formnf", "formfat", "formfatped",
              "formfechcx"});
    Executa("update conf set confmappv = 'S', conf_usa_conf_cega = 'S' where confempparcod = :0",
            Variant(EmpA));
    // orders: two pending in A, one in B; A has one to separate, one in separation, one blocked
    for (const char *sql :
         {"insert into pv (pvempparcod, pvcod, pvsta, pvbloq, pvsit, pvdtprog) values "
          "(5001, 1, 'AP', 'N', 'BLOQUEADO', now()), (5001, 2, 'AP', 'N', 'BLOQUEADO', now()), "
          "(5002, 3, 'AP', 'N', 'BLOQUEADO', now()), (5001, 4, 'AA', 'N', 'APROVADO', now()), "
          "(5001, 5, 'MP', 'N', 'APROVADO', now() - interval '2 days'), "
          "(5001, 6, 'AA', 'S', 'APROVADO', now()), "
          "(5001, 7, 'AA', 'N', 'APROVADO', now() + interval '3 days')",
          // entry invoices awaiting update: one in A (the adjustment does not count), one in B
          "insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta) values "
          "(5001, 5001, 10, '1', 902, 'NA'), (5001, 5001, 11, '1', 903, 'NA'), "
          "(5002, 5002, 12, '1', 902, 'NA')",
          // NF-e not sent: A has one without protocol and one authorised
          "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
          "nftipoemissao) values (7001, 5001, 5001, 20, '1', 904, 'FT', 'P'), "
          "(7002, 5001, 5001, 21, '1', 904, 'FT', 'P'), (7003, 5002, 5002, 22, '1', 904, "
          "'FT', 'P')",
          // a user's invoice under entry (a work copy: negative key, no number) is no note
          "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
          "nftipoemissao) values (-5003, 5001, 5001, 0, '', 904, 'FT', 'P')",
          "insert into nfe (nfenfcod, nfe_infprot_nprot) values (7001, NULL), (7002, "
          "'135000000001'), (7003, NULL), (-5003, NULL)",
          // stock below the minimum: two products in A, one in B
          "insert into pro (procod, prodes) values (1, 'ARROZ'), (2, 'FEIJAO'), (3, 'SAL') "
          "on conflict do nothing",
          "insert into est (estempparcod, estprocod, estqtde, estqtdemin) values "
          "(5001, 1, 1, 5), (5001, 2, 0, 1), (5001, 3, 9, 1), (5002, 1, 0, 3)",
          // loadings: A uses the blind check, so only the released one counts; a loading
          // whose orders are all billed has nothing left to bill, whatever its status
          "insert into car (carcod, carempparcod, carsta, car_conf_cega_liberado) values "
          "(1, 5001, 'MT', 'S'), (2, 5001, 'MT', 'N'), (3, 5001, 'FT', 'S'), "
          "(4, 5002, 'MT', 'S'), (5, 5001, 'MT', 'S')",
          "insert into pv (pvempparcod, pvcod, pvsta, pvbloq, pvsit, pvdtprog, pvcarcod) values "
          "(5001, 8, 'MT', 'N', 'APROVADO', now(), 1), (5001, 9, 'MT', 'N', 'APROVADO', now(), "
          "2), (5001, 10, 'MT', 'N', 'APROVADO', now(), 3), (5002, 11, 'MT', 'N', 'APROVADO', "
          "now(), 4), (5001, 12, 'FT', 'N', 'APROVADO', now(), 5), (5001, 13, 'EX', 'N', "
          "'APROVADO', now(), 5)"})
        Executa(sql);

    Cria();
    EXPECT_TRUE(form->PainelPedidosPendentes.Painel->Visible());
    EXPECT_EQ(Texto(form->PainelPedidosPendentes), "Existe(m) 2 pedido(s) pendente(s).");
    EXPECT_FALSE(form->PainelPedidosEspera.Painel->Visible());
    EXPECT_EQ(Texto(form->PainelPedidosSeparar),
              "Existe(m) 1 pedido(s) disponíveis para separação.");
    EXPECT_EQ(Texto(form->PainelPedidosEmSeparacao), "Existe(m) 1 pedido(s) em separação.");
    EXPECT_EQ(Texto(form->PainelPedidosFaturar),
              "Existe(m) 2 pedido(s) disponíveis para serem faturados.");
    EXPECT_EQ(Texto(form->PainelNotasAtualizar), "Existe(m) 1 nota(s) para atualizar a entrada.");
    EXPECT_EQ(Texto(form->PainelNotasNaoEnviadas),
              "Existe(m) 1 nota(s) não enviadas ou não protocoladas.");
    EXPECT_EQ(Texto(form->PainelEstoqueMinimo),
              "Existe(m) 2 produto(s) com estoque abaixo do estoque mínimo.");
    EXPECT_EQ(Texto(form->PainelCarregamentosFaturar),
              "Existe(m) 1 carregamento(s) disponíveis para serem faturados.");
    // no cash register at all: the cash panel stays hidden
    EXPECT_FALSE(form->PanelCaixas->Visible());
    EXPECT_TRUE(form->PanelCatalogo->Visible());
    // the visible panels are stacked in their fixed order
    EXPECT_LT(form->PainelPedidosPendentes.Painel->Top(), form->PainelNotasAtualizar.Painel->Top());
    EXPECT_LT(form->PainelNotasAtualizar.Painel->Top(), form->PainelEstoqueMinimo.Painel->Top());
    EXPECT_EQ(form->CalcularAlturaInformacoesGerais(),
              form->PanelCatalogo->Top() + form->PanelCatalogo->Height() + 8);

    // Company B sees its own figures; nothing to separate there (its conf does not map orders).
    delete form.data();
    DefineEmpresaSessao(EmpB);
    Executa("insert into usuonline values (:0, :1, '10.0.0.7', now(), :2)",
            VarArrayOf({Variant(EmpB), Variant(Usuario), Variant(EstacaoSessao())}));
    Cria();
    EXPECT_EQ(Texto(form->PainelPedidosPendentes), "Existe(m) 1 pedido(s) pendente(s).");
    EXPECT_FALSE(form->PainelPedidosSeparar.Painel->Visible());
    EXPECT_EQ(Texto(form->PainelEstoqueMinimo),
              "Existe(m) 1 produto(s) com estoque abaixo do estoque mínimo.");
    EXPECT_EQ(Texto(form->PainelCarregamentosFaturar),
              "Existe(m) 1 carregamento(s) disponíveis para serem faturados.");
}

TEST_F(FormPrincipalTest, DailyBillingAndCashRegistersOfTheCompany)
{
    Direitos({"formfat", "formfechcx"});
    for (const char *sql :
         {"insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfvl, "
          "nfcadhorario) values (5001, 5001, 1, '1', 901, 'FT', 1000.004, now()), "
          "(5001, 5001, 2, '1', 901, 'FT', 234.5, now()), "
          "(5001, 5001, 3, '1', 901, 'EX', 50, now()), "
          "(5001, 5001, 4, '1', 905, 'FT', 70, now()), "
          "(5001, 5001, 5, '1', 901, 'FT', 80, now() - interval '1 day'), "
          "(5002, 5002, 6, '1', 901, 'FT', 9999, now())",
          // a user's invoice under entry (a work copy) is not billing
          "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfvl, "
          "nfcadhorario) values (-5003, 5001, 5001, 0, '', 901, 'FT', 500, now())",
          "insert into pv (pvempparcod, pvcod, pvsta, pvopnfcod, pvvltotal, pvcadhorario) "
          "values (5001, 11, 'AA', 901, 10.5, now()), (5001, 12, 'AP', 901, 99, now()), "
          "(5002, 13, 'AA', 901, 500, now())",
          // cash registers: one overdue, one closed yesterday, one never closed, B's ignored
          "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (1, 5001, 'CAIXA LOJA', "
          "'A'), (2, 5001, 'CAIXA DEPOSITO', 'A'), (3, 5001, 'CAIXA NOVO', 'A'), "
          "(4, 5002, 'CAIXA BETA', 'A')",
          "insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech) values (5001, 1, "
          "current_date - 5), (5001, 2, current_date - 1), (5002, 4, current_date - 9)"})
        Executa(sql);
    Cria();
    ASSERT_TRUE(form->PanelFatDia->Visible());
    EXPECT_EQ(Linhas(form->MemoFatDia),
              QStringList({"Informações de Faturamento diário:", "", "Total faturado: 1.234,50",
                           "Total não faturado: 10,50"}));
    ASSERT_TRUE(form->PanelCaixas->Visible());
    const QString datado = QDate::currentDate().addDays(-5).toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(Linhas(form->MemoCx),
              QStringList({"1 caixa(s) ainda está(ão) aberto(s).", "",
                           "Últ. fech.: " + datado.leftJustified(25) + " - " +
                               QStringLiteral("CAIXA LOJA").leftJustified(25),
                           QString(70, QLatin1Char('-')), "1 caixa(s) nunca foi(ram) fechado(s).",
                           "", QStringLiteral("CAIXA NOVO").leftJustified(25)}));
    EXPECT_EQ(form->PanelCaixas->Height(), 64 + 16 + 64 + 16);

    // Without the right "formfat" neither the daily billing nor the loadings show.
    delete form.data();
    Executa("delete from priv where privmenuform = 'formfat'");
    Executa("insert into car (carcod, carempparcod, carsta) values (1, 5001, 'MT')");
    Cria();
    EXPECT_FALSE(form->PanelFatDia->Visible());
    EXPECT_FALSE(form->PainelCarregamentosFaturar.Painel->Visible());
}

// The billing view has one row per invoice item: an invoice of several items still counts its
// total once.
TEST_F(FormPrincipalTest, DailyBillingCountsEachInvoiceOnceOverItsItems)
{
    Direitos({"formfat"});
    for (const char *sql :
         {"insert into pro (procod, prodes) values (5901, 'PRODUTO FAT A'), (5902, 'PRODUTO FAT "
          "B')",
          "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfvl, "
          "nfcadhorario) values (59001, 5001, 5001, 1, '1', 901, 'FT', 1000.004, now()), (59002, "
          "5001, 5001, 2, '1', 901, 'FT', 234.5, now()), (59003, 5001, 5001, 3, '1', 901, 'EX', "
          "50, now())",
          "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfivl) values (59001, 1, 5901, 600), "
          "(59001, 2, 5902, 400), (59001, 3, 5901, 0.004), (59002, 1, 5902, 234.5), (59003, 1, "
          "5901, 25), (59003, 2, 5902, 25)"})
        Executa(sql);
    Cria();
    ASSERT_TRUE(form->PanelFatDia->Visible());
    EXPECT_TRUE(Linhas(form->MemoFatDia).contains(QStringLiteral("Total faturado: 1.234,50")))
        << form->MemoFatDia->Text().toStdString();
    delete form.data();
    Executa("delete from nf");
    Executa("delete from pro where procod in (5901, 5902)");
}

TEST_F(FormPrincipalTest, ClientPanelsFollowTheirRights)
{
    Cria();
    EXPECT_FALSE(form->PainelClientesNovos.Painel->Visible());
    EXPECT_FALSE(form->PainelClientesSemVenda.Painel->Visible());

    delete form.data();
    Executa("insert into privesp values (5010, 'ALTERAR_DADO_GERENCIAL_CLIENTE')");
    Executa("insert into rca (rcaparcod) values (5010)");
    // The clients' plans, municipality and collection type exist (their keys require it); a
    // client without a plan has none (NULL).
    Executa("insert into plpg (plpgcod, plpgdes) values (1, 'A VISTA'), (2, '30 DIAS') "
            "on conflict do nothing");
    Executa("insert into mun (muncod, mundes, munufsigla) values (1, 'CIDADE', 'SP') "
            "on conflict do nothing");
    Executa("insert into tc (tccod, tcdes) values (1, 'CARTEIRA') on conflict do nothing");
    Executa("insert into par (parcod, pardes) values (5100, 'CLIENTE UM'), (5101, 'CLIENTE "
            "DOIS'), (5102, 'CLIENTE TRES'), (5103, 'CLIENTE QUATRO')");
    Executa("insert into cli (cliparcod, clibloq, clilim, cli_plano_pagamento, clircaparcod, "
            "climuncodent) values (5100, 'N', 1000, 1, 5010, 1), (5101, 'N', 0, 1, 5010, 1), "
            "(5102, 'S', 0, null, 5010, 1), (5103, 'N', 500, 2, 5010, 1)");
    Executa("insert into clitc (clitccliparcod, clitctccod) values (5100, 1), (5101, 1), "
            "(5103, 1)");
    // 5103 bought from this representative 3 days ago; 5100 only 40 days ago
    Executa("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, nfrcaparcod, "
            "nfdtemi) values (5001, 5103, 1, '1', 901, 'FT', 5010, now() - interval '3 days'), "
            "(5001, 5100, 2, '1', 901, 'FT', 5010, now() - interval '40 days')");
    Cria();
    ASSERT_TRUE(form->PainelClientesNovos.Painel->Visible());
    EXPECT_EQ(Texto(form->PainelClientesNovos),
              "Existe(m) 1 cliente(s) aguardando configuração de Créd./Cob.");
    ASSERT_TRUE(form->PainelClientesSemVenda.Painel->Visible());
    EXPECT_EQ(Texto(form->PainelClientesSemVenda),
              "Existe(m) 2 cliente(s) sem venda a 30 dias ou mais.");
}

// The classic menu's refusals: a table of stock-count states and items.
TEST_F(FormPrincipalTest, ClassicMenuRefusesDuringStockCounts)
{
    QStringList abertos;
    for (const char *item :
         {"venpvpvoa", "venpvpvop", "venfatfatPed", "confnf", "venfatfat", "finnbg"})
        RegistraItemMenuClassico(QString::fromLatin1(item),
                                 [&abertos, item] { abertos << QString::fromLatin1(item); });

    struct Caso
    {
        const char *contagem; // "" none, "S" partial, "N" full
        const char *item;
        bool abre;
    };
    const Caso casos[] = {
        {"", "venpvpvop", true},      {"S", "venpvpvoa", true},  {"S", "venpvpvop", false},
        {"N", "venpvpvoa", false},    {"N", "venpvpvop", false}, {"N", "confnf", false},
        {"N", "venfatfatPed", false}, {"N", "finnbg", true},     {"S", "venfatfatPed", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.contagem) + " " + c.item);
        Executa("delete from inventario");
        if (*c.contagem)
            Executa("insert into inventario (inv_empparcod, inv_sta, inv_parcial) values (:0, "
                    "'AB', :1)",
                    VarArrayOf({Variant(EmpA), Variant(QString::fromLatin1(c.contagem))}));
        // a closed full count of the company and an open one of another never refuse
        Executa("insert into inventario (inv_empparcod, inv_sta, inv_parcial) values (5001, 'FA', "
                "'N'), (5002, 'AB', 'N')");
        abertos.clear();
        vistas.clear();
        if (!c.abre)
            EsperaMensagem();
        const TResultadoAbertura r = ExecutaItemMenuClassico(QString::fromLatin1(c.item));
        EXPECT_EQ(r == TResultadoAbertura::Aberta, c.abre);
        EXPECT_EQ(abertos.size(), c.abre ? 1 : 0);
        if (!c.abre) {
            ASSERT_EQ(vistas.size(), 1);
            EXPECT_TRUE(vistas[0].Texto.contains(
                QStringLiteral("Esta tela não pode ser aberta!\r\nEnquanto estiver aberto o "
                               "processo de contagem de estoque.")));
        }
    }

    // The dispatcher goes through the same handler: the telemarketing order key is refused.
    Executa("delete from inventario");
    Executa("insert into inventario (inv_empparcod, inv_sta, inv_parcial) values (5001, 'AB', "
            "'N')");
    abertos.clear();
    EsperaMensagem();
    EXPECT_FALSE(AbrirTelaPorMenuForm(QStringLiteral("formpvtl")));
    EXPECT_TRUE(abertos.isEmpty());

    // Invoicing by loading refuses while an order screen is open; by order it opens.
    Executa("delete from inventario");
    TTelaAberta pedido(QStringLiteral("FormPVvarejo"));
    RegistraFormAberto(ListaFormsAbertos, &pedido);
    abertos.clear();
    vistas.clear();
    EsperaMensagem();
    EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venfatfat")),
              TResultadoAbertura::Indisponivel);
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas[0].Texto.contains(MensagemTelaPedidoAberta));
    EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venfatfatPed")), TResultadoAbertura::Aberta);
    EXPECT_EQ(abertos, QStringList({"venfatfatPed"}));
    LiberaListaForms(ListaFormsAbertos);

    // Items without a handler do nothing; a handler nobody registered says so.
    EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("caban")), TResultadoAbertura::NaoEncontrada);
    EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("VenFatNFE")),
              TResultadoAbertura::NaoEncontrada);
    EsperaMensagem();
    EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venclicli")),
              TResultadoAbertura::Indisponivel);
}

TEST_F(FormPrincipalTest, ClassicMenuOrTreeByConfiguration)
{
    for (const char *valor : {"1", "0", "NULL"}) {
        SCOPED_TRACE(valor);
        Outro().Execute(QStringLiteral("update conf set confmenu = %1 where confempparcod = 5001")
                            .arg(QString::fromLatin1(valor)));
        Cria();
        const bool arvore = QByteArray(valor) == "1";
        EXPECT_EQ(form->PanelMenu->Visible(), arvore);
        EXPECT_EQ(form->MainMenu1->isVisible(), !arvore);
        EXPECT_EQ(form->Caption(), "Orvalek - Sistema Integrado de Gestão  -  [MARIA]");
        delete form.data();
    }
    // the menu bar carries the items by name, the hidden tax listing among them
    Cria();
    auto *item = form->MainMenu1->findChild<TMenuItem *>(QStringLiteral("venpvpvop"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Caption(), "Pedido - Telemarketing Passivo");
    auto *oculto = form->MainMenu1->findChild<TMenuItem *>(QStringLiteral("tribinv1"));
    ASSERT_NE(oculto, nullptr);
    EXPECT_FALSE(oculto->Visible());
}

// The server ends the workstation's connection (as a restart does) under the open main form:
// the user is asked once whether to reconnect, the timers stand still meanwhile, and after
// "Sim" the session (company, session row) is back and the next save works. No statement text
// is shown.
TEST_F(FormPrincipalTest, ConexaoPerdidaPerguntaUmaVezEReconectaComASessao)
{
    Cria();
    ASSERT_TRUE(form->TimerCorreio->Enabled());
    const int pid =
        RetornaValorSQL(QStringLiteral("select pg_backend_pid()"), Variant()).AsInteger();
    Executa("delete from usuonline");
    Executa("select pg_terminate_backend(:0)", Variant(pid));
    for (int i = 0; i < 100 && Conta(QStringLiteral("select count(*) from pg_stat_activity "
                                                    "where pid = :0"),
                                     Variant(pid)) > 0;
         ++i)
        QTest::qWait(20);

    QStringList perguntas;
    bool timersParados = false;
    dialogs.AnswerForm(QStringLiteral("TFormMens"), [&](TForm &mens) {
        perguntas << mens.DialogText();
        timersParados = !form->TimerCorreio->Enabled() && !form->TimerLogin->Enabled();
        // A tick while the question is open says nothing more.
        form->TimerCorreio->OnTimer(form->TimerCorreio);
        form->TimerLogin->OnTimer(form->TimerLogin);
        return mrYes;
    });
    try {
        ExecutaSQL(QStringLiteral("update par set pardes = 'GRAVADO' where parcod = :0"),
                   Variant(EmpA));
        FAIL() << "the dead connection answered";
    } catch (const Exception &e) {
        form->TrataExcecaoAplicacao(form, e);
    }
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(perguntas[0].endsWith(
        QStringLiteral("Perda de conexão com o servidor.\r\nDeseja reconectar?")))
        << perguntas[0].toStdString();
    EXPECT_TRUE(timersParados);
    EXPECT_TRUE(dbvux().Connected());
    EXPECT_TRUE(form->TimerCorreio->Enabled());
    EXPECT_TRUE(form->TimerLogin->Enabled());
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select current_setting('orvalek.empresa')"), Variant())
            .AsString(),
        QString::number(EmpA));
    EXPECT_EQ(Valor(QStringLiteral("select usuonlineip from usuonline where "
                                   "usuonlineempparcod = :0 and usuonlineusuparcod = :1"),
                    VarArrayOf({Variant(EmpA), Variant(Usuario)}))
                  .AsString(),
              QStringLiteral("10.0.0.7"));
    ExecutaSQL(QStringLiteral("update par set pardes = 'GRAVADO' where parcod = :0"),
               Variant(EmpA));
    EXPECT_EQ(
        Valor(QStringLiteral("select pardes from par where parcod = :0"), Variant(EmpA)).AsString(),
        QStringLiteral("GRAVADO"));
}

// A database refusal reaches the main form's handler as its Portuguese text: a row in use
// (delete and key change), a code that does not exist, a duplicate.
TEST_F(FormPrincipalTest, RecusaDoBancoEmPortuguesNoTratadorPrincipal)
{
    Executa("insert into ra values (5300, 'MERCEARIA')");
    Executa("insert into par (parcod, pardes) values (5300, 'MERCADO')");
    Executa("insert into cli (cliparcod, cliracod) values (5300, 5300)");
    Cria();
    const struct
    {
        const char *sql;
        const char *texto;
    } casos[] = {
        {"insert into uf (ufsigla) values ('SP')", "Registro já cadastrado em UF."},
        {"delete from ra where racod = 5300",
         "Exclusão Rejeitada. Registro está sendo utilizado em Clientes!"},
        {"update ra set racod = 5301 where racod = 5300",
         "Alteração Rejeitada. Registro está sendo utilizado em Clientes!"},
        {"update cli set cliracod = 5399 where cliparcod = 5300",
         "Código informado não cadastrado em Ramos de Atividade."},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.sql);
        vistas.clear();
        EsperaMensagem();
        try {
            ExecutaSQL(QString::fromUtf8(caso.sql));
            FAIL() << "accepted";
        } catch (const Exception &e) {
            form->TrataExcecaoAplicacao(form, e);
        }
        ASSERT_EQ(vistas.size(), 1);
        EXPECT_TRUE(vistas[0].Texto.endsWith(QString::fromUtf8(caso.texto)))
            << vistas[0].Texto.toStdString();
    }
    Executa("delete from cli where cliparcod = 5300");
    Executa("delete from ra where racod = 5300");
}

// The data layer's conversion and range texts reach the main form's handler in Portuguese, as
// the shell's own handler translates them; the program's own refusals show their message alone,
// any other text its message and class.
TEST_F(FormPrincipalTest, TextosDeConversaoEmPortuguesNoTratadorPrincipal)
{
    Cria();
    TMemTable tabela;
    tabela.AddField(QStringLiteral("nfopnfcod"), ftInteger);
    tabela.Open();
    tabela.Append();
    const struct
    {
        std::function<void()> Lanca;
        QString Texto;
    } casos[] = {
        {[&tabela] { tabela.FieldByName(QStringLiteral("nfopnfcod")).SetAsString("99999999999"); },
         QStringLiteral("Valor inválido para o campo.")},
        {[] { Variant(QStringLiteral("1a")).AsInteger(); },
         QStringLiteral("Valor inválido para o campo.")},
        {[] { Variant(QStringLiteral("99/99/9999")).AsDate(); },
         QStringLiteral("Data inválida, proceda a correção.")},
        {[] { throw Exception(QStringLiteral("Falha própria")); }, QStringLiteral("Falha própria")},
        {[] { throw EConvertError(QStringLiteral("Falha da conversão")); },
         QStringLiteral("Falha da conversão\r\nEConvertError")},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.Texto.toStdString());
        vistas.clear();
        EsperaMensagem();
        try {
            caso.Lanca();
            FAIL() << "accepted";
        } catch (const Exception &e) {
            form->TrataExcecaoAplicacao(form, e);
        }
        ASSERT_EQ(vistas.size(), 1);
        EXPECT_TRUE(vistas[0].Texto.endsWith(caso.Texto)) << vistas[0].Texto.toStdString();
    }
}

TEST_F(FormPrincipalTest, TimersWatchMailAndSession)
{
    Cria();
    EXPECT_EQ(form->LabelMensagens->Caption(), "Não há mensagens novas pra você.");
    Executa("insert into mensagem (mens_cod, mens_de) values (1, 100), (2, 100), (3, 100)");
    Executa("insert into mens_para (menspara_mens_cod, menspara_para) values (1, 5010)");
    form->TimerCorreioTimer(form);
    EXPECT_EQ(form->LabelMensagens->Caption(), "Há 1 nova mensagem pra você.");
    Executa("insert into mens_para (menspara_mens_cod, menspara_para) values (2, 5010), (3, 5010)");
    form->TimerCorreioTimer(form);
    EXPECT_EQ(form->LabelMensagens->Caption(), "Há 3 novas mensagens pra você.");
    EXPECT_TRUE(form->LabelMensagens->Font().Style().testFlag(fsBold));

    // The address the login wrote is the one watched, whatever this machine's is now.
    EXPECT_EQ(form->EnderecoSessao(), "10.0.0.7");
    form->TimerLoginTimer(form);
    EXPECT_FALSE(Application().Terminated());

    // The row gone: while another screen keeps a transaction open the tick waits ...
    Executa("delete from usuonline");
    dbvux().StartTransaction();
    form->TimerLogin->OnTimer(form->TimerLogin);
    EXPECT_FALSE(Application().Terminated());
    dbvux().Rollback();
    // ... and the next one says so, once; the program goes on, so the work on screen can still
    // be saved and the windows closed.
    EsperaMensagem();
    form->TimerLogin->OnTimer(form->TimerLogin);
    EXPECT_FALSE(Application().Terminated());
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas[0].Texto.contains("O usuário foi desconectado do banco de dados!"));
    form->TimerLoginTimer(form);
    EXPECT_EQ(vistas.size(), 1);

    // The support login is never logged out.
    delete form.data();
    Application().ResetTerminated();
    Sessao.Login = LoginSuporte;
    Cria();
    form->TimerLoginTimer(form);
    EXPECT_FALSE(Application().Terminated());
}

namespace {

// The second instance of the two-instance test, run by it as a child process of this program on
// its database: maria logs into company A, takes the open session over ("Sim" to the question,
// then the login again), says "RESULTADO:LOGADO", and at the line "FECHA" on its input ends its
// session as the program does at shut-down and says "RESULTADO:FECHADO".
TEST(FormPrincipalEstacao, OutraInstanciaDoUsuario)
{
    const QByteArray banco = qgetenv("ORVALEK_ESTACAO_BANCO");
    if (banco.isEmpty())
        GTEST_SKIP() << "a segunda instância do teste de duas instâncias, executada por ele";
    estacoes_teste::ConectaEstacao(banco);
    ReiniciaSessao();
    DefineEmpresaSessao(EmpA);
    QStringList perguntas;
    const auto assume = [&perguntas](const QString &pergunta) {
        perguntas << pergunta;
        return true;
    };
    try {
        ConfereLogin(QStringLiteral("maria"), QStringLiteral("123"), assume);
    } catch (const Exception &e) {
        perguntas << e.Message();
    }
    Sessao.CodigoUsuario = ConfereLogin(QStringLiteral("maria"), QStringLiteral("123"), assume);
    std::printf("RESULTADO:LOGADO %s\n", perguntas.join(u'|').toUtf8().constData());
    std::fflush(stdout);
    char linha[64] = {};
    if (std::fgets(linha, sizeof linha, stdin) && QByteArray(linha).startsWith("FECHA"))
        EncerraSessao();
    std::printf("RESULTADO:FECHADO\n");
    std::fflush(stdout);
}

// Waits for the child's next "RESULTADO:" line (a minute at most).
QString ResultadoDaInstancia(QProcess &p)
{
    QByteArray saida;
    QDeadlineTimer limite(60000);
    while (!saida.contains("RESULTADO:") && !limite.hasExpired()) {
        if (!p.canReadLine())
            p.waitForReadyRead(200);
        while (p.canReadLine()) {
            const QByteArray linha = p.readLine();
            if (linha.startsWith("RESULTADO:"))
                saida = linha;
        }
    }
    return QString::fromUtf8(saida.mid(10)).trimmed();
}

} // namespace

// One user in two running programs on one machine (a real second process): the second takes the
// session over; the first says once that it was disconnected and goes on working (its dialogs
// still answer), and closing it removes nothing of the second's session; the second's own close
// removes its row.
TEST_F(FormPrincipalTest, DuasInstanciasDoMesmoUsuario)
{
    Cria();
    form->TimerLoginTimer(form);
    EXPECT_TRUE(vistas.isEmpty());

    QProcess outra;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("ORVALEK_ESTACAO_BANCO"),
                    QString::fromUtf8(TestDatabase::DatabaseName()));
    outra.setProcessEnvironment(ambiente);
    outra.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FormPrincipalEstacao.OutraInstanciaDoUsuario")});
    const QString logado = ResultadoDaInstancia(outra);
    EXPECT_TRUE(logado.startsWith(QStringLiteral("LOGADO O usuário já esta logado na maquina: ")))
        << logado.toStdString();
    EXPECT_TRUE(logado.endsWith(QStringLiteral("Por favor, realize novamente o login!")));
    const auto sessoes = [] {
        return Valor("select coalesce(string_agg(case when usuonlineestacao = :0 then 'esta' else "
                     "'outra' end, ','), '') from usuonline where usuonlineusuparcod = 5010",
                     Variant(EstacaoSessao()))
            .AsString();
    };
    EXPECT_EQ(sessoes(), QStringLiteral("outra"));

    // The first program is told once, and keeps answering its user.
    EsperaMensagem();
    form->TimerLoginTimer(form);
    form->TimerLoginTimer(form);
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas[0].Texto.contains(QStringLiteral("O usuário foi desconectado do banco de "
                                                        "dados!\r\nGrave o que estiver fazendo")));
    EXPECT_FALSE(Application().Terminated());
    EsperaMensagem(mrYes);
    EXPECT_EQ(MostraMensagem(QStringLiteral("Deseja gravar?"), MENS_CONFIRMACAO), mrYes);

    // Closed, it leaves the other program's session as it is.
    form->Close();
    EXPECT_TRUE(Application().Terminated());
    EXPECT_EQ(sessoes(), QStringLiteral("outra"));

    outra.write("FECHA\n");
    EXPECT_EQ(ResultadoDaInstancia(outra), QStringLiteral("FECHADO"));
    EXPECT_TRUE(outra.waitForFinished(30000));
    EXPECT_EQ(sessoes(), QString());
}

TEST_F(FormPrincipalTest, ClosingBringsTheNewestScreenForwardFirst)
{
    Executa("insert into hist_acesso values (5010, 'formcli', now())");
    Cria();
    TTelaAberta primeira(QStringLiteral("FormUm"));
    TTelaAberta segunda(QStringLiteral("FormDois"));
    primeira.Show();
    segunda.Show();
    RegistraFormAberto(ListaFormsAbertos, &primeira);
    RegistraFormAberto(ListaFormsAbertos, &segunda);

    form->Close();
    EXPECT_EQ(segunda.Fechamentos, 1);
    EXPECT_EQ(primeira.Fechamentos, 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(Application().Terminated());
    EXPECT_EQ(Conta("select count(*) from usuonline where usuonlineusuparcod = 5010"), 1);

    form->Close();
    EXPECT_EQ(primeira.Fechamentos, 1);
    EXPECT_TRUE(form->isVisible());

    form->Close();
    EXPECT_TRUE(Application().Terminated());
    EXPECT_EQ(Conta("select count(*) from usuonline where usuonlineusuparcod = 5010"), 0);
    EXPECT_EQ(Conta("select count(*) from hist_acesso where ha_usuparcod = 5010"), 1);
}

TEST_F(FormPrincipalTest, ClientBlockingOnceADayForTheCompanysClients)
{
    Executa("update conf set confbloqclisemvenda = 30 where confempparcod = 5001");
    Executa("insert into par (parcod, pardes) values (5100, 'DE A'), (5101, 'SO DE B'), "
            "(5102, 'RECENTE'), (5103, 'SEM COMPRA')");
    Executa("insert into cli (cliparcod, clibloq, cliducomp) values (5100, 'N', now() - interval "
            "'60 days'), (5101, 'N', now() - interval '60 days'), (5102, 'N', now() - interval "
            "'5 days'), (5103, 'N', NULL)");
    Executa("insert into nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta) values "
            "(5001, 5100, 1, '1', 901, 'FT'), (5002, 5101, 2, '1', 901, 'FT'), "
            "(5001, 5102, 3, '1', 901, 'FT'), (5001, 5103, 4, '1', 901, 'FT')");
    Cria();
    EXPECT_EQ(Valor("select string_agg(cliparcod::text, ',' order by cliparcod) from cli where "
                    "clibloq = 'S'")
                  .AsString(),
              "5100");
    TIniFile ini(ProgramFile(QStringLiteral("confclisemvenda.ini")));
    EXPECT_EQ(ini.ReadString("Bloqueio", "UltimaExecucao", ""),
              QDate::currentDate().toString("yyyy-MM-dd"));

    // A second start on the same day does not run it again.
    Executa("update cli set clibloq = 'N'");
    form->bloqueiaCliSemVenda();
    EXPECT_EQ(Conta("select count(*) from cli where clibloq = 'S'"), 0);
}

TEST_F(FormPrincipalTest, PayablesReminderOncePerDay)
{
    Executa("insert into privesp values (5010, 'PERMITIR_RECEBER_MENSAGEM_CONTAS_A_PAGAR')");
    Executa("insert into doc (doccod, docempparcod, doctipo, docsta, docv, docdvenc) values "
            "(1, 5001, 'CPF', 'LA', 100.25, current_date), (2, 5001, 'CPO', 'LA', 50, "
            "current_date), (3, 5001, 'CPF', 'BA', 70, current_date), (4, 5002, 'CPF', 'LA', "
            "9, current_date), (5, 5001, 'CPF', 'LA', 8, current_date + 1)");
    Cria();
    EXPECT_EQ(Valor("select mens_texto1 from mensagem join mens_para on mens_cod = "
                    "menspara_mens_cod and menspara_para = 5010 where mens_assunto = 'Boletos "
                    "em Aberto' and mens_de = 100")
                  .AsString(),
              "Existem 2 títulos vencendo hoje no total de R$ 150,25.");
    form->enviaContasAPagar();
    EXPECT_EQ(Conta("select count(*) from mensagem"), 1);
}

TEST_F(FormPrincipalTest, NewsPanelsAndDismissal)
{
    struct CasoTexto
    {
        const char *entrada;
        const char *saida;
    };
    for (const CasoTexto &t :
         {CasoTexto{"a > b <b>negrito</b> fim", "a > b negrito fim"},
          CasoTexto{"<p>Um</p>\n\n<p>Dois</p>\n\n\n\nTres ", "Um\nDois\n\nTres"},
          CasoTexto{"  sem tag <aberta", "sem tag <aberta"}})
        EXPECT_EQ(TFormPrincipal::LimpaTextoNovidade(QString::fromUtf8(t.entrada)),
                  QString::fromUtf8(t.saida));

    // Eleven eligible items plus an old, an inactive and a dismissed one.
    for (int i = 1; i <= 11; ++i)
        Outro().Execute(QStringLiteral("insert into news values (:0, :1, 'texto', now() - "
                                       "(:2 || ' hours')::interval, :3, true)"),
                        VarArrayOf({Variant(i), Variant(QStringLiteral("Item %1").arg(i)),
                                    Variant(QString::number(i)), Variant(i <= 2 ? 2 : 0)}));
    Executa("insert into news values (20, 'velho', '', now() - interval '61 days', 9, true), "
            "(21, 'inativo', '', now(), 9, false), (22, 'visto', '', now(), 9, true)");
    Executa("insert into news_visto values (22, 5010)");
    Cria();
    QStringList nomes;
    for (QObject *filho : form->ScrollBoxNovidades->ClientWidget()->children())
        if (auto *p = dynamic_cast<TPanel *>(filho))
            nomes << p->objectName();
    EXPECT_EQ(nomes, QStringList({"PanelNews_1", "PanelNews_2", "PanelNews_3", "PanelNews_4",
                                  "PanelNews_5", "PanelNews_6", "PanelNews_7", "PanelNews_8",
                                  "PanelNews_9", "PanelNews_10"}));
    EXPECT_TRUE(form->GroupBoxNovidade->Visible());

    for (int i = 1; i <= 10; ++i) {
        auto *botao = form->ScrollBoxNovidades->findChild<TSpeedButton *>(
            QStringLiteral("ButtonNews_%1").arg(i));
        ASSERT_NE(botao, nullptr);
        form->FechaNovidadeClick(botao);
    }
    ProcessaLiberacoes();
    EXPECT_FALSE(form->GroupBoxNovidade->Visible());
    EXPECT_EQ(Conta("select count(*) from news_visto where cod_usuario = 5010"), 11);

    // Another user still sees them; this one, at the next start, only the eleventh.
    delete form.data();
    Cria();
    EXPECT_TRUE(form->GroupBoxNovidade->Visible());
    EXPECT_NE(form->ScrollBoxNovidades->findChild<TPanel *>(QStringLiteral("PanelNews_11")),
              nullptr);
    EXPECT_EQ(form->CarregaNovidades(5999).size(), 10);
}

TEST_F(FormPrincipalTest, ExceptionHandlerTexts)
{
    EXPECT_EQ(TFormPrincipal::TextoExcecaoAplicacao("Could not send Query to backend", "X"),
              "A Conexão com o servidor foi perdida.\r\nFeche o programa e tente novamente.\r\n"
              "Could not send Query to backend");
    EXPECT_EQ(
        TFormPrincipal::TextoExcecaoAplicacao("could not send query to backend", "EDatabaseError"),
        "could not send query to backend\r\nEDatabaseError");
}

// A screen opened from the recent-screens list.
class TTelaRecente : public TForm
{
public:
    explicit TTelaRecente(QWidget *parent = nullptr) : TForm(parent)
    {
        setObjectName(QStringLiteral("TelaRecente"));
        OnClose = [](QObject *, TCloseAction &acao) { acao = caFree; };
    }
};
QPointer<TTelaRecente> TelaRecente;

// "Acessos recentes": a row opens its screen by a click on its text, by a double click and by
// Enter on it, as the user meets it on the main form.
TEST_F(FormPrincipalTest, AcessoRecenteAbreSuaTela)
{
    const QString chave =
        RetornaValorSQL(QStringLiteral("select min(m.menuform) from menu m join menu g on "
                                       "g.menucod = m.menugrupo where m.menuform <> '' and "
                                       "m.menuativo = 'S' and m.menucod <> m.menugrupo"))
            .AsString();
    ASSERT_FALSE(chave.isEmpty());
    Direitos({chave});
    Executa("insert into hist_acesso values (:0, :1, now())",
            VarArrayOf({Variant(Usuario), Variant(chave)}));
    RegistraTela(chave, TelaRecente);
    Cria();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    const auto linha = [this, &chave] {
        return form->findChild<TLabel *>(QStringLiteral("label_") + chave);
    };
    const auto fecha = [] {
        delete TelaRecente.data();
        ProcessaLiberacoes();
        LiberaListaForms(ListaFormsAbertos);
    };
    ASSERT_NE(linha(), nullptr);
    QTest::mouseClick(linha(), Qt::LeftButton);
    ProcessaLiberacoes();
    EXPECT_FALSE(TelaRecente.isNull()) << "click";
    fecha();

    ASSERT_NE(linha(), nullptr);
    QTest::mouseDClick(linha(), Qt::LeftButton);
    ProcessaLiberacoes();
    EXPECT_FALSE(TelaRecente.isNull()) << "double click";
    fecha();

    ASSERT_NE(linha(), nullptr);
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(linha()->focusPolicy() & Qt::TabFocus);
    linha()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(linha()->hasFocus());
    QTest::keyClick(linha(), Qt::Key_Return);
    ProcessaLiberacoes();
    EXPECT_FALSE(TelaRecente.isNull()) << "Enter";
    fecha();
}

// A picture of the main form with panels and news, saved beside the test program.
TEST_F(FormPrincipalTest, RendersOffscreen)
{
    Direitos({"formpvtl", "formfat", "formfechcx"});
    Executa("update conf set confmenu = 1 where confempparcod = 5001");
    Executa("insert into pv (pvempparcod, pvcod, pvsta) values (5001, 1, 'AP'), (5001, 2, 'EP')");
    Executa("insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (1, 5001, 'CAIXA LOJA', "
            "'A')");
    Executa("insert into news values (1, 'Nova versão', '<b>Novidades</b> no faturamento.', now(), "
            "1, true)");
    Cria();
    form->resize(1400, 900);
    QCoreApplication::processEvents();
    const QImage imagem = form->grab().toImage();
    const QString arquivo =
        QCoreApplication::applicationDirPath() + QStringLiteral("/FormPrincipal.png");
    ASSERT_TRUE(imagem.save(arquivo));
    EXPECT_GT(QFileInfo(arquivo).size(), 1000);
}

} // namespace
