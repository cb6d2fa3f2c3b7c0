/*
 * Drives the coupon sale screen from tests by calling its event handlers directly, with no real
 * keyboard or mouse input. Reference rows are seeded once per suite, while stock, settings and
 * client limits are put back before each test, so a test may change them freely. A typical test
 * opens an order with NovoPedido, queues EscolheNaLista when a listing is expected, then adds
 * lines through Lanca, which builds on Digita and Enter. Teardown closes and deletes the sale
 * forms left open.
 */
#pragma once

// The coupon sale screen on the sales fixture: a new order typed as a user, products typed in a
// search mode, lines confirmed with Enter, the listing answered.
#include "../../sales/tests/FormPVTestSupport.h"

#include "core/listings/FormL.h"
#include "platform/ui/SpeedButton.h"
#include "pos/FormECF.h"
#include "pos/RegistroTelasPDV.h"
#include "sales/FormPVvarejo.h"

class FormECFPedidoTest : public FormPVTestBase
{
protected:
    static void SetUpTestSuite()
    {
        FormPVTestBase::SetUpTestSuite();
        // The inserts tolerate rows that already exist and the updates set fixed values, so the
        // batch can run again on the same database. Both operations, 1 and 65, are enabled for
        // company 1.
        Executa(
            {"insert into priv (privusulogin, priva, privi, prive, privmenuform) values ('ANA', "
             "'S', 'S', 'S', 'formecf'), ('ANA', 'S', 'S', 'S', 'formpvvarejo') on conflict "
             "do nothing",
             "update par set parcnpjcpf = '39053344705' where parcod = 20",
             "insert into rca (rcaparcod, rcacrcod, rcausadebcred) values (30, 1, 'N') on "
             "conflict do nothing",
             "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit) "
             "values (65, 'VENDA CUPOM', 'S', 'VV', 'G', 'A') on conflict do nothing",
             "insert into eol (eolempparcod, eolopnfcod, eol_vende_cpf) values (1, 1, 'S'), "
             "(1, 65, 'S') on conflict do nothing",
             "insert into lpclp (lpclplpcod, lpclpclpcod) values (1, 1) on conflict do nothing",
             "insert into ce (cecod, cedes, cesigla) values (1, 'GERAL', 'G') on conflict do "
             "nothing",
             "insert into crce (crceempparcod, crcecrcod, crcececod, crceperccom) values (1, "
             "1, 1, 2) on conflict do nothing",
             "update uve_base set uvepesobruto = 2 where uvecod = 1021",
             "update uve_base set uvepesobruto = 0.5 where uvecod = 1011"});
    }

    void SetUp() override
    {
        FormPVTestBase::SetUp();
        RegistrarTelasPDV();
        IniciaModoBuscaProdutoPV();
        // The first statement has no where clause and levels every stock row; the next three then
        // give products 100, 101 and 102 quantities of 500, 200 and 120.
        Executa({"update est set estcecod = 1, estgtcode = 1, estgtcodi = 1, estcre = 3.456, "
                 "estqtderes = 0",
                 "update est set estqtde = 500 where estprocod = 100",
                 "update est set estqtde = 200 where estprocod = 101",
                 "update est set estqtde = 120 where estprocod = 102",
                 "update conf set conf_cestabasica = 'N', conftravaprodutosemestoque = 'N', "
                 "conf_usa_qtde_frac = 'N', conf_lay_col_disp_pvi = 0, conf_cli_pvvarejo = 20, "
                 "conf_rca_pvvarejo = 10, conf_opnf_pvvarejo = 1, conf_tc_pvvarejo = 1, "
                 "conf_pp_pvvarejo = 1, conf_sug_desc_pvi = 'N', conf_pvvarejo_tc_disp = 0",
                 "update cli set clibloq = 'N', clilim = 1000, cli_pv_desc = 0",
                 "delete from clipp"});
    }

    // Runs before the base teardown, so no form outlives the fixture beneath it.
    void TearDown() override
    {
        for (TFormPedidoVenda *t :
             std::initializer_list<TFormPedidoVenda *>{FormECF.data(), FormPVvarejo.data()})
            if (t) {
                // A pending edit is cancelled first, so closing the query doesn't meet a
                // half-typed order.
                if (t->Editando())
                    t->QueryPV->Cancel();
                t->QueryPV->Close();
                delete t;
            }
        FormPVTestBase::TearDown();
    }

    // A new coupon order with the fixture's client and plan 1 typed.
    static TFormECF &NovoPedido()
    {
        // EXPECT is used because a fatal ASSERT can't appear in a function that returns a value.
        // The next line depends on the menu item having set FormECF.
        EXPECT_EQ(ExecutaItemMenuClassico(QStringLiteral("VenPedECF")), TResultadoAbertura::Aberta);
        TFormECF &tela = *FormECF;
        tela.tbNovo->Click();
        // The client goes before the plan. Each value is written to the bound field, and OnExit
        // then runs the screen's own handling, as if the user had left the edit.
        for (auto [edit, codigo] : {std::pair{tela.DBEdit4, "20"}, std::pair{tela.DBEdit7, "1"}}) {
            edit->SetFocus();
            if (edit->OnEnter)
                edit->OnEnter(edit);
            edit->Field()->SetAsString(QString::fromLatin1(codigo));
            edit->OnExit(edit);
        }
        // Confirms that plan 1 is still on the order after both exit handlers have run.
        EXPECT_EQ(tela.QueryPV->FieldByName(QStringLiteral("pvppcod")).AsInteger(), 1);
        return tela;
    }

    // The product typed in the search mode `modo` and the edit left.
    template <class Tela>
    static void Digita(Tela &tela, const QString &texto, const char *modo = "Pro.")
    {
        // The mode must be set before the exit handler runs on the text.
        tela.bbPro->SetCaption(QString::fromLatin1(modo));
        if (tela.EditCodPro->OnEnter)
            tela.EditCodPro->OnEnter(tela.EditCodPro);
        tela.EditCodPro->SetText(texto);
        tela.EditCodPro->OnExit(tela.EditCodPro);
    }

    static void Enter(TEdit *edit)
    {
        QChar enter(13);
        edit->OnKeyPress(edit, enter);
    }

    // A line typed and confirmed with Enter in the quantity (a sale price typed and left first).
    template <class Tela>
    static void Lanca(Tela &tela, const QString &texto, const char *qtde, const char *venda = "",
                      const char *modo = "Pro.")
    {
        Digita(tela, texto, modo);
        // An empty price skips this step: Lanca(tela, "100", "3") types product 100 and quantity 3
        // and leaves the price the screen proposed.
        if (*venda) {
            tela.EditVunvend->SetText(QString::fromLatin1(venda));
            tela.EditVunvend->OnExit(tela.EditVunvend);
        }
        tela.EditQtde->SetText(QString::fromLatin1(qtde));
        Enter(tela.EditQtde);
    }

    static double Campo(TDataSet &d, const char *nome)
    {
        return d.FieldByName(QString::fromLatin1(nome)).AsFloat();
    }

    // The next listing answered with the row of packaging `embalagem` (0: cancelled); the
    // packagings it offered recorded.
    static void EscolheNaLista(TScriptedDialogs &dialogs, int embalagem, QStringList *listados)
    {
        // Only queues the answer; the lambda runs later, when the listing opens. It copies the
        // pointer, so the list behind listados must still exist then.
        dialogs.AnswerForm("TFormL", [=](TForm &form) -> TModalResult {
            auto &lista = dynamic_cast<TFormL &>(form);
            TQuery &q = *lista.Consulta();
            for (q.First(); !q.Eof(); q.Next())
                *listados << q.FieldByName(QStringLiteral("Embalagem")).AsString();
            // Checked after the loop, so a cancelled listing still records its packagings.
            if (embalagem <= 0)
                return mrCancel;
            // The loop left the cursor at the end, so the row is located again: 12 selects the row
            // whose Embalagem is 12, and the double-click handler takes it.
            EXPECT_TRUE(q.Locate(QStringLiteral("Embalagem"), embalagem));
            lista.DBGridBDblClick(lista.DBGridB);
            return mrNone;
        });
    }
};
