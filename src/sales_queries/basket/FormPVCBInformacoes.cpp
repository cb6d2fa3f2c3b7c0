// The information pages of the basket sales order: the seller's debit and credit, the client's
// statement and the client's purchase history, read when the user moves to them; and the "+" of
// the client registration.
#include "sales_queries/basket/FormPVCB.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/FormCli.h"
#include "sales/ControlesPV.h"
#include "sales/ExtratoDocumentos.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <initializer_list>
#include <tuple>

namespace {

// The client's invoices, newest first. Only real invoices: a key of 0 or less is a user's
// invoice still under entry.
const char *const SQLNotasCliente = "select  nfcod,nfempparcod,parcod,pardes,nfdtemi as nfdemi,\n"
                                    "nfnum,nfserie,nfvl as nfvc,nfsta,nfopnfcod,opnfdes,"
                                    "opnftopnfcod\n"
                                    "from nf\n"
                                    "join opnf on nfopnfcod=opnfcod\n"
                                    "join par on nfparcod=parcod\n"
                                    "where nfparcod=:0\n"
                                    "and nfcod > 0\n"
                                    "order by nfdtemi desc";

// The items of one invoice by its key (the number, series and company repeat among invoices
// not numbered yet); an item of quantity 0 shows a unit value of 0.
const char *const SQLItensNota =
    "select procod,prodes,\n"
    "nfiuveun as nfipuveun,nfiqtde,case when nfiqtde <> 0 then nfivl/nfiqtde else 0 end as "
    "v_un,nfivl as nfivt\n"
    "from nfi\n"
    "join pro on nfiprocod=procod\n"
    "where nfinfcod=:0";

} // namespace

// Builds the three pages and their queries without opening any of them; PageControl1Change opens
// or fills a page when it becomes active. The tab sheets tsDebCred, tsExtrato and tsHistorico must
// already exist, since the layouts and grids are created on them.
void TFormPVCB::CriaPaginasInformacao()
{
    // "Débito/Crédito do Vendedor".
    {
        auto *g = new QGridLayout(tsDebCred);
        LabelPedido = new TLabel(QStringLiteral("Pedido"), tsDebCred);
        LabelPedido->SetName(QStringLiteral("LabelPedido"));
        EditPedido = CriaExibicao(tsDebCred, QStringLiteral("EditPedido"));
        EditPrevisto = CriaExibicao(tsDebCred, QStringLiteral("EditPrevisto"));
        EditAcumulado = CriaExibicao(tsDebCred, QStringLiteral("EditAcumulado"));
        g->addWidget(LabelPedido, 0, 0);
        g->addWidget(EditPedido, 0, 1);
        g->addWidget(new TLabel(QStringLiteral("Previsto"), tsDebCred), 1, 0);
        g->addWidget(EditPrevisto, 1, 1);
        g->addWidget(new TLabel(QStringLiteral("Acumulado"), tsDebCred), 2, 0);
        g->addWidget(EditAcumulado, 2, 1);
        g->setRowStretch(3, 1);
        g->setColumnStretch(2, 1);
        // The "Pedido" pair is hidden but not removed: PageControl1Change still writes the 'DCP'
        // value to EditPedido, so the edit has to exist.
        LabelPedido->SetVisible(false);
        EditPedido->SetVisible(false);
    }

    // "Extrato Financeiro do Cliente".
    QueryExt = new TQuery(&dbvux(), this);
    QueryExt->setObjectName(QStringLiteral("QueryExt"));
    // The SQL text and the field declarations are both chosen by TExtratoDocumentos::PaginaPedido;
    // the two calls must keep the same variant, or the declared fields would not match the columns
    // read.
    QueryExt->SQL().SetText(SQLExtratoDocumentos(TExtratoDocumentos::PaginaPedido));
    DeclaraCamposExtrato(*QueryExt, TExtratoDocumentos::PaginaPedido);
    DsExt = new TDataSource(this);
    DsExt->setObjectName(QStringLiteral("DsExt"));
    DsExt->SetDataSet(QueryExt);
    // With AutoEdit off, typing in a control bound to this source does not put the query into edit
    // state. The invoice and item sources below are set the same way.
    DsExt->SetAutoEdit(false);
    {
        DBGridExt = MontaPaginaExtratoPedido(tsExtrato, DsExt, QStringLiteral("Pri.Compra"), true,
                                             clInfoBk);
    }

    // "Histórico de Compras do Cliente".
    QueryNF = new TQuery(&dbvux(), this);
    QueryNF->setObjectName(QStringLiteral("QueryNF"));
    QueryNF->SQL().SetText(QString::fromLatin1(SQLNotasCliente));
    // The money columns are declared by the names the select gives them, so "nfvc" here must
    // follow the alias of nfvl in the SQL; "v_un" and "nfivt" below are aliases too.
    DeclaraCamposDinheiro(*QueryNF, {"nfvc"});
    DsNF = new TDataSource(this);
    DsNF->setObjectName(QStringLiteral("DsNF"));
    DsNF->SetDataSet(QueryNF);
    DsNF->SetAutoEdit(false);
    QueryNFI = new TQuery(&dbvux(), this);
    QueryNFI->setObjectName(QStringLiteral("QueryNFI"));
    QueryNFI->SQL().SetText(QString::fromLatin1(SQLItensNota));
    DeclaraCamposDinheiro(*QueryNFI, {"v_un", "nfivt"});
    DsNFI = new TDataSource(this);
    DsNFI->setObjectName(QStringLiteral("DsNFI"));
    DsNFI->SetDataSet(QueryNFI);
    DsNFI->SetAutoEdit(false);
    // This makes the two grids master and detail: each move in the invoice grid reloads the items
    // grid through QueryNFAfterScroll.
    QueryNF->AfterScroll = {this, [this](TDataSet &) { QueryNFAfterScroll(); }};
    {
        auto *v = new QVBoxLayout(tsHistorico);
        DBGridNF = CriaGradeNotasHistoricoPV(tsHistorico, DsNF);
        v->addWidget(DBGridNF, 1);
        DBGridNFI = CriaGradeLeitura(tsHistorico, QStringLiteral("DBGridNFI"), DsNFI);
        AdicionaColunas(*DBGridNFI, {{"procod", "Produto.Cód"},
                                     {"prodes", "Produto.Descrição"},
                                     {"nfipuveun", "Un"},
                                     {"nfiqtde", "Qtde"},
                                     {"v_un", "Vl.Un"},
                                     {"nfivt", "Valor"}});
        v->addWidget(DBGridNFI, 1);
    }
}

// Reads the active page's data anew on each change of page, so the figures follow the seller and
// client now in the order. A page other than the three handled here costs no query.
void TFormPVCB::PageControl1Change(QObject *)
{
    TTabSheet *pagina = PageControl1->ActivePage();
    const int cliente = Inteiro("pvcliparcod");
    if (pagina == tsDebCred) {
        const int vendedor = Inteiro("pvrcaparcod");
        const QString formato = QStringLiteral("#,##0.00");
        // Each edit is paired with the code that f_calc_debcred takes as its third argument, so
        // one page change runs the function three times with the same company and seller. A new
        // figure needs one more pair in this list.
        for (auto [edit, tipo] : {std::pair{EditPedido, "DCP"}, std::pair{EditPrevisto, "PDC"},
                                  std::pair{EditAcumulado, "FCC"}})
            edit->SetText(FormatFloat(
                formato, RetornaValorSQL(QStringLiteral("select f_calc_debcred(:0,:1,:2)"),
                                         VarArrayOf({Sessao.CodigoEmpresa, vendedor,
                                                     QString::fromLatin1(tipo)}))
                             .AsFloat()));
    } else if (pagina == tsExtrato) {
        // Closing first lets the new client parameter apply; opening an already open query would
        // leave the former client's statement on the page.
        QueryExt->Close();
        QueryExt->Params()[0].SetAsInteger(cliente);
        QueryExt->Open();
    } else if (pagina == tsHistorico) {
        // The items are closed before the invoices, so no items of the former client stay in the
        // lower grid while the invoices are being replaced.
        QueryNFI->Close();
        QueryNF->Close();
        QueryNF->Params()[0].SetAsInteger(cliente);
        QueryNF->Open();
        // The items are reloaded explicitly when the client has no invoices, so the lower grid
        // does not depend on a scroll event for an empty result. It then opens with key 0 and
        // keeps its columns.
        if (QueryNF->IsEmpty())
            QueryNFAfterScroll();
    }
}

void TFormPVCB::QueryNFAfterScroll()
{
    // The query is closed and reopened around the parameter change, so the grid shows the invoice
    // just reached. If the invoices are closed or empty the key is 0, which matches no listed
    // invoice because the list takes keys above 0.
    QueryNFI->Close();
    QueryNFI->Params()[0].SetAsInteger(
        QueryNF->Active() && !QueryNF->IsEmpty()
            ? QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger()
            : 0);
    QueryNFI->Open();
}

// Opens the client registration from the order, while it is being edited.
void TFormPVCB::sbCliClick(QObject *)
{
    if (!Editando())
        return;
    // This must be read before the registration is opened, because afterwards FormCli would be set
    // in either case.
    const bool aberta = !FormCli.isNull();
    TAberturaTela abrir = AberturaTela(QStringLiteral("formcli"));
    // An empty opener means no screen can be opened under this key; the user is told and the order
    // stays as it is.
    if (!abrir) {
        MostraTelaIndisponivel();
        return;
    }
    {
        // The client registration opens with the rights of this screen's key.
        TEscopoAberturaTela escopo(QStringLiteral("formpvcb"));
        abrir();
    }
    // The client is cleared only when the registration was already open and the order is a new
    // one. In an order being changed, the stored client is kept.
    if (aberta && QueryPV->State() == dsInsert) {
        QueryPV->FieldByName(QStringLiteral("pvcliparcod")).Clear();
        EditCliDes->Clear();
    }
}

// Shows the proposal behind the order's production order. An order without one (pvcbopcod 0) skips
// the query.
void TFormPVCB::CarregarPropostaPedido()
{
    const int ordem = Inteiro("pvcbopcod");
    const int proposta =
        ordem > 0
            ? RetornaValorSQL(QStringLiteral("select opcbpropcod from op where opcod = :0"), ordem)
                  .AsInteger()
            : 0;
    // A proposal of 0 leaves the edit blank, so the user does not see a "0" that looks like a
    // number.
    EditCBPropCod->SetText(proposta > 0 ? QString::number(proposta) : QString());
}
