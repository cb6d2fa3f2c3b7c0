#pragma once

// A desk order of the invoicing fixture's client typed on the order screen as a user types it:
// what the screen needs of the fixture (a seller with its category; the client's credit, seller,
// book, locality, plan, collection type and delivery address; the collection type valid for the
// plan's term; the company's tax regime; its price book with the products' prices and ICMS
// rules), and the typing itself: the menu item "venpvpvoa", "&Novo", seller, client and operation
// typed, one line per product on the items page, "&Gravar".
#include "FaturamentoTestSupport.h"

#include "platform/db/TQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "sales/FormPV.h"
#include "sales/RegistroTelasVendas.h"
#include "sales/RegistroVendas.h"
#include "shell/MenuClassico.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QTest>

#include <vector>

namespace faturamento_teste {

// One line typed on the order: product code and packages.
struct TLinhaDigitada
{
    int produto;
    double qtde;
};

// The desk order's rows on top of the invoicing fixture (its company and client), for an order of
// `plano` and `cobranca` under `operacao`.
class TVendaBalcaoFaturamento
{
public:
    static constexpr int Vendedor = 7004;
    static constexpr int CategoriaVendedor = 7001;
    static constexpr int Livro = 7001;
    static constexpr int Regime = 7001;     // the company's tax regime, PIS/COFINS situation "01"
    static constexpr int Localidade = 7001; // with its square and route of the same code

    // Before the order is typed: rows of fixed codes written once (kept by later tests), the
    // columns the screen reads set again.
    static void Monta(int empresa, int cliente, int plano, int cobranca, int operacao)
    {
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes, parsit) values (:0, "
                                  "'VENDEDOR FATURAMENTO', 'A') on conflict do nothing"),
                   Vendedor);
        ExecutaSQL(QStringLiteral("insert into cr (crcod, crdes, crdesc) values (:0, "
                                  "'CATEGORIA FATURAMENTO', 0) on conflict do nothing"),
                   CategoriaVendedor);
        ExecutaSQL(QStringLiteral("insert into rca (rcaparcod, rcacrcod, rcausadebcred) values "
                                  "(:0, :1, 'N') on conflict do nothing"),
                   VarArrayOf({Vendedor, CategoriaVendedor}));
        ExecutaSQL(QStringLiteral("insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (:0, "
                                  "'LIVRO FATURAMENTO', 'SP', :1) on conflict do nothing"),
                   VarArrayOf({Livro, empresa}));
        ExecutaSQL(QStringLiteral("insert into prac (praccod, pracdes) values (:0, 'PRACA "
                                  "FATURAMENTO') on conflict do nothing"),
                   Localidade);
        ExecutaSQL(QStringLiteral("insert into rota (rotacod, rotades) values (:0, 'ROTA "
                                  "FATURAMENTO') on conflict do nothing"),
                   Localidade);
        ExecutaSQL(QStringLiteral("insert into loc (loccod, locdes, loclpcod, locmuncod, "
                                  "locpraccod, locrotacod) select :0, 'LOCALIDADE FATURAMENTO', "
                                  ":1, parmuncod, :0, :0 from par where parcod = :2 on conflict "
                                  "do nothing"),
                   VarArrayOf({Localidade, Livro, cliente}));
        ExecutaSQL(QStringLiteral("update plpg set plpgnumparc = coalesce(plpgnumparc, "
                                  "cardinality(string_to_array(plpgcondicao, ';'))), "
                                  "plpgpzmedio = coalesce(plpgpzmedio, 0), plpgtipo = "
                                  "coalesce(plpgtipo, 'P'), plpgpercfin = coalesce(plpgpercfin, "
                                  "1), plpgdisp = 'S' where plpgcod = :0"),
                   plano);
        ExecutaSQL(QStringLiteral("update tc set tccom = 'S', tcpzmediomin = 0, tcpzmediomax = "
                                  "999 where tccod = :0"),
                   cobranca);
        ExecutaSQL(QStringLiteral("update opnf set opnfsit = 'A' where opnfcod = :0"), operacao);
        ExecutaSQL(QStringLiteral("update cli set clilpcod = :0, cliloccod = :1, clircaparcod = "
                                  ":2, cli_plano_pagamento = :3, clitccod = :4, clipz = 120, "
                                  "clilim = 100000, clibloq = 'N', cli_usa_juros_desc = 'N', "
                                  "cli_pv_desc = 0 where cliparcod = :5"),
                   VarArrayOf({Livro, Localidade, Vendedor, plano, cobranca, cliente}));
        // The delivery address an NF-e operation asks of the client: the party's.
        ExecutaSQL(QStringLiteral("update cli set cliruaent = coalesce(cliruaent, parrua), "
                                  "clinroent = coalesce(clinroent, parnro, 'S/N'), clibaient = "
                                  "coalesce(clibaient, parbai) from par where parcod = cliparcod "
                                  "and cliparcod = :0"),
                   cliente);
        ExecutaSQL(QStringLiteral("insert into clitc (clitccliparcod, clitctccod, clitcseq) "
                                  "values (:0, :1, 1) on conflict do nothing"),
                   VarArrayOf({cliente, cobranca}));
        ExecutaSQL(QStringLiteral("insert into regtrib (regtribcod, regtribdes) values (:0, "
                                  "'NORMAL FATURAMENTO') on conflict do nothing"),
                   Regime);
        ExecutaSQL(QStringLiteral("insert into cstpiscofins (cstpiscofinscod, "
                                  "cstpiscofins_descricao, cstpiscofins_regtribcod) values ('01', "
                                  "'TRIBUTAVEL', :0) on conflict do nothing"),
                   Regime);
        ExecutaSQL(QStringLiteral("update emp set empregtribcod = :0 where empparcod = :1"),
                   VarArrayOf({Regime, empresa}));
        // The products of the fixture as the order screen sells them.
        ExecutaSQL(QStringLiteral("update uve_base set uvedispven = 'S', uvedivunit = "
                                  "coalesce(uvedivunit, uvemult)"));
        ExecutaSQL(QStringLiteral("update est set estdispven = 'S', estforalinha = 'N', "
                                  "estqtdecont = estqtde, estcstpiscofinscod = "
                                  "coalesce(estcstpiscofinscod, '01') where estempparcod = :0"),
                   empresa);
    }

    // The product's price in the book and its ICMS rule from the company's state to the
    // book's (tax group `grupo`).
    static void Produto(int procod, double preco, int grupo)
    {
        ExecutaSQL(QStringLiteral("insert into preco (precolpcod, precoprocod, precodisp, "
                                  "precovlvendaatual, precodesc, precoaum) values (:0, :1, 'S', "
                                  ":2, 0, 0)"),
                   VarArrayOf({Livro, procod, preco}));
        ExecutaSQL(QStringLiteral("insert into tribpro (tribproprocod, tribproregtribcod, "
                                  "tribprouforig, tribproufdest, tribprogtcod) values (:0, :1, "
                                  "'SP', 'SP', :2)"),
                   VarArrayOf({procod, Regime, grupo}));
    }

    // What a test left that the fixture's deletion of the products would trip on, and the
    // company's regime (the other tests bill without one).
    static void Limpa(int empresa)
    {
        ExecutaSQL(QStringLiteral("delete from preco where precolpcod = :0"), Livro);
        ExecutaSQL(QStringLiteral("delete from tribpro where tribproregtribcod = :0"), Regime);
        ExecutaSQL(QStringLiteral("update emp set empregtribcod = null where empparcod = :0 and "
                                  "empregtribcod = :1"),
                   VarArrayOf({empresa, Regime}));
    }
};

// The order typed on the desk order screen opened from its menu item: "&Novo", the seller, the
// client (plan, collection type and book come with him), the operation, each line on the items
// page, "&Gravar" answered yes: the order of `cliente` by `vendedor` under `operacao`. The screen
// stays open with the saved order; its code.
inline int DigitaPedidoBalcao(int vendedor, int cliente, int operacao,
                              const std::vector<TLinhaDigitada> &linhas)
{
    RegistrarParesColunasVendas();
    RegistrarTelasVendas();
    EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("venpvpvoa")), TResultadoAbertura::Aberta);
    if (!FormPV)
        return 0;
    TFormPV &tela = *FormPV;
    QApplication::setActiveWindow(&tela);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&tela));
    tela.tbNovo->Click();
    EXPECT_EQ(tela.QueryPV->State(), dsEdit);
    const int pvcod = tela.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
    TypeAndLeave(tela.DBEditRcaCod, QString::number(vendedor));
    TypeAndLeave(tela.DBEditCliCod, QString::number(cliente));
    EXPECT_GT(tela.LivroPreco, 0);
    TypeAndLeave(tela.DBEditOpnfCod, QString::number(operacao));
    ClickTab(tela.PageControl1, tela.tsItens);
    EXPECT_EQ(tela.PageControl1->ActivePage(), tela.tsItens);
    tela.bbPro->SetCaption(QStringLiteral("Pro."));
    for (const TLinhaDigitada &l : linhas) {
        TypeAndLeave(tela.EditProCod, QString::number(l.produto));
        TypeAndLeave(tela.EditQtde, QString::number(l.qtde), Qt::Key_Return);
        EXPECT_TRUE(tela.EditPercDescAplicado->hasFocus()) << l.produto;
        QTest::keyClick(tela.EditPercDescAplicado, Qt::Key_Return);
    }
    EXPECT_EQ(tela.QueryPVI->RecordCount(), static_cast<int>(linhas.size()));
    TScriptedDialogs dialogs;
    dialogs.AnswerForm("TFormMens", [](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(
            QStringLiteral("Tem certeza que deseja gravar este pedido?")))
            << mens.DialogText().toStdString();
        return mrYes;
    });
    tela.tbGravar->Click();
    EXPECT_EQ(tela.QueryPV->State(), dsBrowse) << dialogs.LastShown().toStdString();
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    return pvcod;
}

} // namespace faturamento_teste
