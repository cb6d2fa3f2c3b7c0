#include "FormPVTestSupport.h"
#include "GravacaoPVTestSupport.h"
#include "core/text/Texto.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "sales/DMPVBuscaPro.h"
#include "sales/FormPVBuscaPro.h"

namespace {

constexpr int PlanoNegociadoTela = 3;

class FormPVGravacaoTest : public TelaPVTest
{
protected:
    static void SetUpTestSuite()
    {
        PreparaBancoGravacaoPV();
        Executa({"insert into usu (usulogin, ususenha, usufunparcod) values ('ANA', md5('1'), 30)",
                 "insert into usuemp values (30, 1)",
                 "insert into priv (privusulogin, priva, privi, prive, privmenuform) values "
                 "('ANA', 'S', 'S', 'S', 'formpvtl')",
                 "update cli set clilim = 100000"});
    }

    void SetUp() override
    {
        TelaPVTest::SetUp();
        Executa({"delete from pvplpg", "delete from pvi", "delete from pv",
                 "update est set estqtderes = 0"});
    }

    // A saved order of another user with two lines (240,00), opened on the screen and put into
    // alteration.
    static TFormPV &PedidoEmAlteracao(int &pvcod, double total = 240)
    {
        pvcod = RetornaValorSQL(QStringLiteral("select nextval('pv_pvcod_seq')")).AsInteger();
        ExecutaSQL(QStringLiteral(
                       "insert into pv (pvempparcod, pvcod, pvnumped, pvsta, pvsit, pvcanal, "
                       "pvcliparcod, pvrcaparcod, pvopnfcod, pvplpgcod, pvtccod, pvcadusuparcod, "
                       "pvcadhorario, pvvltotal, pvvltotalate, pvvldesc, pvvlfrete, pvvlseguro, "
                       "pvbloq, pvdtprog) values (1, :0, :0, 'AA', 'APROVADO', 'TL', 20, 10, 1, "
                       "1, 1, :1, now(), :2, :2, 0, 0, 0, 'N', now())"),
                   VarArrayOf({pvcod, OutroUsuario, total}));
        ExecutaSQL(QStringLiteral(
                       "insert into pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, "
                       "pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivltab, pvivlven, "
                       "pvivltotal, pvicanal) values (1, :0, 1, 100, 1001, 1, 10, 10, 10, 20, "
                       "20, 200, 'TL'), (1, :0, 2, 102, 1021, 1, 5, 5, 5, 8, 8, 40, 'TL')"),
                   pvcod);
        // A saved order holds its attended lines in the kept reservation.
        ExecutaSQL(QStringLiteral("select f_tratar_reserva(1, null)"));
        EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpvpvoa")), TResultadoAbertura::Aberta);
        TFormPV &tela = *FormPV;
        tela.AbrePedido(pvcod, 1);
        tela.tbAlterar->Click();
        EXPECT_EQ(tela.QueryPV->State(), dsEdit);
        return tela;
    }

    // Count, collection, interval and first due date typed, Enter in the due date.
    static void Gera(TFormPV &tela, const QString &quantidade, const QString &vencimento)
    {
        tela.EditPlpgNumParc->SetText(quantidade);
        tela.EditCobCod->SetText(QStringLiteral("1"));
        tela.EditIntervalo->SetText(QStringLiteral("30"));
        tela.EditDtVenc->SetText(vencimento);
        QChar enter(VK_RETURN);
        tela.EditDtVenc->OnKeyPress(tela.EditDtVenc, enter);
    }

    // The instalments as the grid shows them: number, value, due date.
    static QString Parcelas(TFormPV &tela)
    {
        QStringList linhas;
        TQuery &q = *tela.QPvPlpg;
        const TBookmark marca = q.Bookmark();
        for (q.First(); !q.Eof(); q.Next())
            linhas << q.FieldByName(QStringLiteral("pvplpgparc")).AsString() + u' ' +
                          q.FieldByName(QStringLiteral("pvplpgv")).DisplayText() + u' ' +
                          DateToStr(q.FieldByName(QStringLiteral("pvplpgdtvenc")).AsDate());
        if (q.BookmarkValid(marca))
            q.GotoBookmark(marca);
        return linhas.join(QStringLiteral(" | ")) + QStringLiteral(" = ") +
               tela.lbTotal->Caption() + u' ' + tela.lbDiferenca->Caption();
    }

    static void ValorDaParcela(TFormPV &tela, int parcela, double valor)
    {
        ASSERT_TRUE(tela.QPvPlpg->Locate(QStringLiteral("pvplpgparc"), parcela));
        tela.QPvPlpg->Edit();
        tela.QPvPlpg->FieldByName(QStringLiteral("pvplpgv")).SetAsFloat(valor);
        tela.QPvPlpg->Post();
    }
};

} // namespace

// The page "Plano Negociado": generating splits the order total by cents with due dates every
// interval; a shorter series drops the last rows, an empty count deletes every row; a value
// typed in an instalment spreads the rest of the total over the later ones (none when nothing
// is left); deleting one splits the total again over the rest, numbered from 1; leaving the
// count puts today's date and 30 days.
TEST_F(FormPVGravacaoTest, PlanoNegociadoTela)
{
    int pvcod = 0;
    TFormPV &tela = PedidoEmAlteracao(pvcod, 100);
    tela.PageControl1->SetActivePageIndex(2);
    ASSERT_EQ(tela.TotalPedidoExibido(), 100);

    Gera(tela, QStringLiteral("3"), QStringLiteral("10/01/2025"));
    EXPECT_EQ(Parcelas(tela), QStringLiteral("1 33,34 10/01/2025 | 2 33,33 09/02/2025 | 3 33,33 "
                                             "11/03/2025 = 100,00 0,00"));
    EXPECT_EQ(tela.EditPlpgNumParc->Text() + tela.EditCobCod->Text() + tela.EditIntervalo->Text(),
              QString());
    EXPECT_EQ(tela.QPvPlpg->FieldByName(QStringLiteral("tcdes")).AsString(),
              QStringLiteral("CARTEIRA"));
    SalvaImagem(tela, QStringLiteral("FormPV_plano_negociado.png"));

    Gera(tela, QStringLiteral("4"), QStringLiteral("10/01/2025"));
    Gera(tela, QStringLiteral("2"), QStringLiteral("15/02/2025"));
    EXPECT_EQ(Parcelas(tela),
              QStringLiteral("1 50,00 15/02/2025 | 2 50,00 17/03/2025 = 100,00 0,00"));
    Gera(tela, QString(), QStringLiteral("15/02/2025"));
    EXPECT_EQ(Parcelas(tela), QStringLiteral(" = 0,00 100,00"));

    Gera(tela, QStringLiteral("3"), QStringLiteral("10/01/2025"));
    ValorDaParcela(tela, 1, 50);
    EXPECT_EQ(Parcelas(tela), QStringLiteral("1 50,00 10/01/2025 | 2 25,00 09/02/2025 | 3 25,00 "
                                             "11/03/2025 = 100,00 0,00"));
    Gera(tela, QStringLiteral("3"), QStringLiteral("10/01/2025"));
    ValorDaParcela(tela, 1, 120);
    EXPECT_EQ(Parcelas(tela), QStringLiteral("1 120,00 10/01/2025 | 2 33,33 09/02/2025 | 3 "
                                             "33,33 11/03/2025 = 186,66 -86,66"));

    Gera(tela, QStringLiteral("3"), QStringLiteral("10/01/2025"));
    ASSERT_TRUE(tela.QPvPlpg->Locate(QStringLiteral("pvplpgparc"), 2));
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs, QStringLiteral("Tem certeza que deseja excluir essa parcela?"), mrYes);
        tela.DBGridPvPlpgCellClick(tela.DBGridPvPlpg->Columns()[5]);
    }
    EXPECT_EQ(Parcelas(tela),
              QStringLiteral("1 50,00 10/01/2025 | 2 50,00 11/03/2025 = 100,00 0,00"));

    tela.EditPlpgNumParc->OnExit(tela.EditPlpgNumParc);
    EXPECT_EQ(tela.EditDtVenc->Text(), FormatDateTime(QStringLiteral("dd/mm/yyyy"), Date()));
    EXPECT_EQ(tela.EditIntervalo->Text(), QStringLiteral("30"));
}

// "&Gravar" on an order in alteration with a negotiated plan: a launched total that differs
// shows the page and the message and writes nothing, the order staying in edit; fixed, the save
// (disabled while it runs) writes the order once: approved, attended, reserved, unmarked, three
// instalments.
TEST_F(FormPVGravacaoTest, GravarPeloBotao)
{
    int pvcod = 0;
    TFormPV &tela = PedidoEmAlteracao(pvcod);
    tela.QueryPV->FieldByName(QStringLiteral("pvplpgcod")).SetAsInteger(PlanoNegociadoTela);
    tela.PageControl1->SetActivePageIndex(2);
    Gera(tela, QStringLiteral("3"), DateToStr(QDate::currentDate().addDays(30)));
    ValorDaParcela(tela, 3, 70);
    tela.PageControl1->SetActivePageIndex(0);
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(dialogs,
                                 QStringLiteral("Tem certeza que deseja gravar este pedido?"),
                                 mrYes, [&] { EXPECT_FALSE(tela.tbGravar->Enabled()); });
        RespondeMensagemContendo(
            dialogs,
            QStringLiteral("Este pedido tem um plano negociado mas o valor lançado "
                           "difere do valor do pedido.\r\nValor Lançado: 230,00\r\n"
                           "Valor Pedido : 240,00"),
            mrOk);
        tela.tbGravar->Click();
    }
    EXPECT_EQ(tela.PageControl1->ActivePageIndex(), 2);
    EXPECT_EQ(tela.QueryPV->State(), dsEdit);
    EXPECT_TRUE(tela.tbGravar->Enabled());
    EXPECT_EQ(Texto(QStringLiteral("select pvsit || ' ' || pvplpgcod || ' ' || (select count(*) "
                                   "from pvplpg) from pv where pvcod = :0"),
                    pvcod),
              QStringLiteral("DIGITANDO 1 0"));

    Gera(tela, QStringLiteral("3"), DateToStr(QDate::currentDate().addDays(30)));
    SalvaImagem(tela, QStringLiteral("FormPV_plano_negociado_gravacao.png"));
    tela.PageControl1->SetActivePageIndex(1);
    SalvaImagem(tela, QStringLiteral("FormPV_itens.png"));
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs, QStringLiteral("Tem certeza que deseja gravar este pedido?"), mrYes);
        tela.tbGravar->Click();
    }
    EXPECT_EQ(tela.QueryPV->State(), dsBrowse);
    EXPECT_FALSE(tela.PedidoNovo);
    EXPECT_EQ(tela.PageControl1->ActivePageIndex(), 0);
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(' ', pvsta, pvsit, pvplpgcod, "
                                   "pvusuparcodalterando, pvvltotalate, pvaltusuparcod) from pv "
                                   "where pvcod = :0"),
                    pvcod),
              QStringLiteral("AA APROVADO 3 0 240.00 30"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pviqtdeate::text, ',' order by pviseq) "
                                   "from pvi where pvipvcod = :0"),
                    pvcod),
              QStringLiteral("10,5"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(estprocod || ':' || estqtderes, ',' order "
                                   "by estprocod) from est where estqtderes <> 0")),
              QStringLiteral("100:10,102:5"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pvplpgparc || ' ' || pvplpgv, ',' order by "
                                   "pvplpgparc) from pvplpg where pvplpgpvcod = :0"),
                    pvcod),
              QStringLiteral("1 80.00,2 80.00,3 80.00"));
    EXPECT_EQ(tela.QPvPlpg->RecordCount(), 3);
    EXPECT_EQ(tela.StatusInicial, QStringLiteral("AA"));
}

// The kept reservation stays the recount of the orders while an order is typed: a line deleted
// on the screen releases what it held when the order's lines are next written (the line 102
// held 5), and the save then serves from the kept value. Nothing is left for a recount to mend.
TEST_F(FormPVGravacaoTest, ReservaMantidaNaDigitacao)
{
    auto reservas = [] {
        return Texto(QStringLiteral("select string_agg(estprocod || ':' || estqtderes, ',' order "
                                    "by estprocod) from est where estqtderes <> 0"));
    };
    auto recontagem = [] {
        return RetornaValorSQL(QStringLiteral("select f_tratar_reserva(1)")).AsInteger();
    };
    int pvcod = 0;
    TFormPV &tela = PedidoEmAlteracao(pvcod);
    EXPECT_EQ(reservas(), QStringLiteral("100:10,102:5"));
    ASSERT_TRUE(tela.QueryPVI->Locate(QStringLiteral("pviseq"), 2));
    tela.QueryPVI->Delete();
    tela.RecalcularTotaisPedido();
    tela.AtualizarTotalPedido();
    tela.GravarCabecalhoEItens();
    EXPECT_EQ(Texto(QStringLiteral("select count(*) from pvi where pvipvcod = :0"), pvcod),
              QStringLiteral("1"));
    EXPECT_EQ(reservas(), QStringLiteral("100:10"));
    EXPECT_EQ(recontagem(), 0);
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs, QStringLiteral("Tem certeza que deseja gravar este pedido?"), mrYes);
        tela.tbGravar->Click();
    }
    EXPECT_EQ(tela.QueryPV->State(), dsBrowse);
    EXPECT_EQ(reservas(), QStringLiteral("100:10"));
    EXPECT_EQ(recontagem(), 0);
}

// An order taken as a user takes it: the menu "Pedido - Telemarketing Ativo", "&Novo", the
// seller, the client (collection type, plan and book come with him), the operation, the items
// page with two products, a negotiated plan of 3 instalments, "&Gravar". A plan launched before
// the second product no longer adds up: the save shows "Plano Negociado" with its message and
// writes nothing; launched again, the order is saved approved, attended, reserved, unmarked,
// with its three instalments.
TEST_F(FormPVGravacaoTest, PedidoPeloMenuComoUsuario)
{
    Executa({"update cli set cli_plano_pagamento = 3, climuncodent = 3550308 where cliparcod = 20",
             "insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf) values (1, 1, 'S')"});
    TScriptedDialogs semPerguntas;
    ASSERT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpvpvoa")), TResultadoAbertura::Aberta);
    TFormPV &tela = *FormPV;
    EXPECT_EQ(tela.Origem, QStringLiteral("TL"));
    AtivaJanela(tela);
    tela.tbNovo->Click();
    ASSERT_EQ(tela.QueryPV->State(), dsEdit);
    const int pvcod = tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();

    TypeAndLeave(tela.DBEditRcaCod, QStringLiteral("10"));
    EXPECT_EQ(tela.EditRcaDes->Text(), QStringLiteral("VENDEDOR UM"));
    TypeAndLeave(tela.DBEditCliCod, QStringLiteral("20"));
    EXPECT_EQ(tela.EditCliDes->Text(), QStringLiteral("CLIENTE UM"));
    EXPECT_EQ(tela.EditTcDes->Text(), QStringLiteral("CARTEIRA"));
    EXPECT_EQ(tela.EditPlpgDes->Text(), QStringLiteral("NEGOCIADO"));
    EXPECT_EQ(tela.LivroPreco, TFixtureVendas::Livro);
    TypeAndLeave(tela.DBEditOpnfCod, QStringLiteral("1"));
    EXPECT_EQ(tela.EditOpnfDes->Text(), QStringLiteral("VENDA - G"));
    // The price index takes the focus colours.
    const TColor corIndice = tela.DBEditIndice->Color();
    tela.DBEditIndice->setFocus();
    const TColor destaque = tela.DBEditIndice->Color();
    EXPECT_NE(destaque, corIndice);
    tela.DBEditOpnfCod->setFocus();
    EXPECT_NE(tela.DBEditIndice->Color(), destaque);

    ClickTab(tela.PageControl1, tela.tsItens);
    ASSERT_EQ(tela.PageControl1->ActivePage(), tela.tsItens);
    EXPECT_EQ(Texto(QStringLiteral("select pvcliparcod || ' ' || pvplpgcod || ' ' || pvopnfcod "
                                   "from pv where pvcod = :0"),
                    pvcod),
              QStringLiteral("20 3 1"));
    // Down, from anywhere, goes once to the next search mode.
    tela.EditProCod->setFocus();
    tela.bbPro->SetCaption(QStringLiteral("Pro."));
    for (const char *modo : {"Ref.", "C.B.", "Pro."}) {
        QTest::keyClick(tela.EditProCod, Qt::Key_Down);
        EXPECT_EQ(tela.bbPro->Caption(), QString::fromLatin1(modo));
    }
    auto linha = [&](const QString &produto, const QString &qtde) {
        TypeAndLeave(tela.EditProCod, produto);
        TypeAndLeave(tela.EditQtde, qtde, Qt::Key_Return);
        ASSERT_TRUE(tela.EditPercDescAplicado->hasFocus());
        QTest::keyClick(tela.EditPercDescAplicado, Qt::Key_Return);
    };
    linha(QStringLiteral("102"), QStringLiteral("5"));
    EXPECT_EQ(tela.EditQtdeItens->Text(), QStringLiteral("1"));

    // The instalments, launched for the one line.
    ClickTab(tela.PageControl1, tela.tsPlanoNegociado);
    auto plano = [&] {
        TypeAndLeave(tela.EditPlpgNumParc, QStringLiteral("3"));
        EXPECT_EQ(tela.EditDtVenc->Text(), DateToStr(Date()));
        TypeAndLeave(tela.EditCobCod, QStringLiteral("1"));
        EXPECT_EQ(tela.EditCobDes->Text(), QStringLiteral("CARTEIRA"));
        tela.EditDtVenc->setFocus();
        QTest::keyClick(tela.EditDtVenc, Qt::Key_Return);
    };
    plano();
    EXPECT_EQ(tela.QPvPlpg->RecordCount(), 3);
    EXPECT_EQ(tela.lbDiferenca->Caption(), QStringLiteral("0,00"));
    EXPECT_EQ(tela.EditParcelasLancadas->Text(), tela.lbTotal->Caption());

    // A second product, picked from the search among its packagings.
    ClickTab(tela.PageControl1, tela.tsItens);
    {
        TScriptedDialogs dialogs;
        dialogs.AnswerForm("TFormPVBuscaPro", [](TForm &f) {
            auto &busca = static_cast<TFormPVBuscaPro &>(f);
            EXPECT_TRUE(
                DMPVBuscaProCompartilhado().QueryPro->Locate(QStringLiteral("uvecod"), 1001));
            busca.DBGridBDblClick(busca.DBGridB);
            return mrOk;
        });
        linha(QStringLiteral("100"), QStringLiteral("4"));
    }
    EXPECT_EQ(tela.EditQtdeItens->Text(), QStringLiteral("2"));
    // What the instalments now lack follows the order total.
    EXPECT_EQ(
        tela.EditParcelasDiferenca->Text(),
        FormatFloat(QStringLiteral("#,##0.00"),
                    tela.TotalPedidoExibido() - ExtraiValor(tela.EditParcelasLancadas->Text())));
    EXPECT_NE(tela.EditParcelasDiferenca->Text(), QStringLiteral("0,00"));
    EXPECT_EQ(tela.lbDiferenca->Caption(), tela.EditParcelasDiferenca->Text());
    SalvaImagem(tela, QStringLiteral("FormPV_percurso_itens.png"));

    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs, QStringLiteral("Tem certeza que deseja gravar este pedido?"), mrYes);
        RespondeMensagemContendo(
            dialogs, QStringLiteral("Este pedido tem um plano negociado mas o valor lançado "
                                    "difere do valor do pedido."));
        Clica(tela.tbGravar);
    }
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.tsPlanoNegociado);
    EXPECT_EQ(tela.QueryPV->State(), dsEdit);
    EXPECT_EQ(Texto(QStringLiteral("select pvsit || ' ' || (select count(*) from pvplpg) || ' ' "
                                   "|| (select count(*) from est where estqtderes <> 0) from pv "
                                   "where pvcod = :0"),
                    pvcod),
              QStringLiteral("DIGITANDO 0 0"));

    plano();
    EXPECT_EQ(tela.lbDiferenca->Caption(), QStringLiteral("0,00"));
    SalvaImagem(tela, QStringLiteral("FormPV_percurso_plano_negociado.png"));
    const double total = tela.TotalPedidoExibido();
    // The lines the screen wrote hold no freight share yet (0): the save of an order without
    // freight, whose lines the stock attends whole, writes none of them again.
    const QString linhasEscritas = QStringLiteral(
        "select string_agg(pvivlfrete || ':' || xmin, ',' order by pviseq) from pvi where "
        "pvipvcod = :0");
    const QString antes = Texto(linhasEscritas, pvcod);
    EXPECT_TRUE(antes.startsWith(QStringLiteral("0.00:"))) << antes.toStdString();
    {
        TScriptedDialogs dialogs;
        RespondeMensagemContendo(
            dialogs, QStringLiteral("Tem certeza que deseja gravar este pedido?"), mrYes);
        Clica(tela.tbGravar);
    }
    EXPECT_EQ(tela.QueryPV->State(), dsBrowse);
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.tsPedido);
    EXPECT_EQ(Texto(QStringLiteral("select concat_ws(' ', pvsta, pvsit, pvplpgcod, "
                                   "pvusuparcodalterando) from pv where pvcod = :0"),
                    pvcod),
              QStringLiteral("AA APROVADO 3 0"));
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(pviprocod || ':' || pviqtde || '/' || "
                                   "pviqtdeate, ',' order by pviseq) from pvi where pvipvcod = "
                                   ":0"),
                    pvcod),
              QStringLiteral("102:5/5,100:4/4"));
    EXPECT_EQ(Texto(linhasEscritas, pvcod), antes);
    EXPECT_EQ(Texto(QStringLiteral("select string_agg(estprocod || ':' || estqtderes, ',' order "
                                   "by estprocod) from est where estqtderes <> 0")),
              QStringLiteral("100:4,102:5"));
    EXPECT_EQ(Texto(QStringLiteral("select count(*) || ' ' || sum(pvplpgv) from pvplpg where "
                                   "pvplpgpvcod = :0"),
                    pvcod),
              QStringLiteral("3 ") + QString::number(total, 'f', 2));
    Executa({"update cli set cli_plano_pagamento = 1 where cliparcod = 20"});
}
