/*
 * Builds the order's three information pages and fills them from the header's client and discount.
 * MontaPaginasInformacao creates queries, grids and filters once and must run before the other
 * methods; PageControl1Change refreshes a page each time it is entered. The history has two
 * levels: SelecionarHistorico assembles and runs the invoice query, and each move to another
 * invoice reopens the query of its items. SaldoFlexivel is read here, not computed.
 */
#include "sales/FormPV.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "sales/ControlesPV.h"
#include "sales/ExtratoDocumentos.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>

#include <initializer_list>
#include <tuple>
#include <utility>

// The information pages of the order: the seller's flexible balance, the client's statement
// and the client's purchase history, filled when the user moves to them.

namespace {

// The invoice statement of the history: the lines of the page, each filter a bound condition.
const char *const LinhasHistorico[] = {
    "select  nfcod,nfempparcod,parcod,pardes,nfdtemi as nfdemi,",
    "nfnum,nfserie,nfvl as nfvc,nfsta,nfopnfcod,opnfdes,",
    "opnftopnfcod,",
    "nfrcaparcod, (select pardes from par where parcod = nfrcaparcod ) as rca_des,",
    "tccod,tcdes,plpgcod,plpgdes",
    "from nf",
    "join opnf on nfopnfcod=opnfcod",
    "join tc on tccod = nftccod",
    "join plpg on plpgcod = nfplpgcod",
    "join par on nfparcod=parcod",
    "left join pv on nfpvcod = pvcod",
    "where nfparcod = :0",
};

} // namespace

void TFormPV::MontaPaginasInformacao()
{
    // "Débito/Crédito do Vendedor".
    {
        auto *g = new QGridLayout(tsDebCred);
        int l = 0;
        for (auto [membro, nome, rotulo] :
             std::initializer_list<std::tuple<TEdit **, const char *, const char *>>{
                 {&EditDebCredPedido, "EditDebCredPedido", "Pedido"},
                 {&EditDebCredAcumulado, "EditDebCredAcumulado", "Acumulado"},
                 {&EditDebCredPrevisto, "EditDebCredPrevisto", "Previsto"}}) {
            *membro = CriaExibicao(tsDebCred, QString::fromLatin1(nome));
            g->addWidget(new TLabel(QString::fromUtf8(rotulo), tsDebCred), l, 0);
            g->addWidget(*membro, l++, 1);
        }
        g->addWidget(MontaCaixaFlexivel(tsDebCred), l++, 0, 1, 2);
        // l has passed the three edits in rows 0 to 2 and the box in row 3, so the empty row 4
        // takes the spare height.
        g->setRowStretch(l, 1);
        g->setColumnStretch(2, 1);
    }

    // "Extrato Financeiro do Cliente".
    QueryExt = new TQuery(&dbvux(), this);
    QueryExt->setObjectName(QStringLiteral("QueryExt"));
    // The statement text is fixed; only its client parameter changes, and PageControl1Change opens
    // it.
    QueryExt->SQL().SetText(SQLExtratoDocumentos(TExtratoDocumentos::PaginaPedido));
    DeclaraCamposExtrato(*QueryExt, TExtratoDocumentos::PaginaPedido);
    DsExt = new TDataSource(this);
    DsExt->setObjectName(QStringLiteral("DsExt"));
    DsExt->SetDataSet(QueryExt);
    DsExt->SetAutoEdit(false);
    {
        DBGridExt = MontaPaginaExtratoPedido(tsExtrato, DsExt, QStringLiteral("Pri.Compra"), true);
        // Relies on MontaPaginaExtratoPedido having given the page a QVBoxLayout; the cast is
        // unchecked, so another kind of layout there would break this code.
        auto *v = static_cast<QVBoxLayout *>(tsExtrato->layout());
        auto *legendas = new QWidget(tsExtrato);
        auto *hl = new QHBoxLayout(legendas);
        auto *atraso = new TLabel(QStringLiteral("Docs em atraso (em vermelho)"), legendas);
        atraso->SetName(QStringLiteral("LabelLegendaAtraso"));
        atraso->Font().SetColor(clRed);
        auto *avalista = new TLabel(QStringLiteral("Docs com avalista (em roxo)"), legendas);
        avalista->SetName(QStringLiteral("LabelLegendaAvalista"));
        avalista->Font().SetColor(clPurple);
        hl->addWidget(atraso);
        hl->addWidget(avalista);
        hl->addStretch(1);
        v->addWidget(legendas);
    }

    // "Histórico de Compras do Cliente".
    QueryNF = new TQuery(&dbvux(), this);
    QueryNF->setObjectName(QStringLiteral("QueryNF"));
    // The SQL is left out here because SelecionarHistorico writes it anew for each search; the
    // declared field stays valid as long as the select keeps the nfvc alias.
    DeclaraCamposDinheiro(*QueryNF, {"nfvc"});
    DsNF = new TDataSource(this);
    DsNF->setObjectName(QStringLiteral("DsNF"));
    DsNF->SetDataSet(QueryNF);
    DsNF->SetAutoEdit(false);
    QueryNFI = new TQuery(&dbvux(), this);
    QueryNFI->setObjectName(QStringLiteral("QueryNFI"));
    // The difference is sold minus table, so a discount is negative: table 10.00 and sold 9.00
    // give vdesc -1.00 and pdesc -10, while 11.00 gives 1.00 and 10. A table price of zero yields
    // 0 percent instead of a division by zero.
    QueryNFI->SQL().SetText(QStringLiteral(
        "select  procod,proref,prodes,nfiuvedes,nfiuveun,\n"
        "nfivltabunit,nfivlunit,(nfivlunit - nfivltabunit) as vdesc,\n"
        "case when nfivltabunit > 0 then ((nfivlunit - nfivltabunit)/nfivltabunit)*100 else 0 "
        "end as pdesc,\n"
        "nfiqtde,nfivl\n"
        "from nfi\n"
        "join pro on nfiprocod=procod\n"
        "where nfinfcod=:0"));
    DeclaraCamposDinheiro(*QueryNFI, {"nfivltabunit", "nfivlunit", "vdesc", "pdesc", "nfivl"});
    DsNFI = new TDataSource(this);
    DsNFI->setObjectName(QStringLiteral("DsNFI"));
    DsNFI->SetDataSet(QueryNFI);
    DsNFI->SetAutoEdit(false);
    // Keeps the item grid on the current invoice. The query has to be closed and opened again,
    // since a new parameter value has no effect on rows already fetched.
    QueryNF->AfterScroll = {this, [this](TDataSet &) {
                                QueryNFI->Close();
                                QueryNFI->Params()[0].SetAsInteger(
                                    QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger());
                                QueryNFI->Open();
                            }};
    {
        auto *v = new QVBoxLayout(tsHistorico);
        auto *filtros = new QWidget(tsHistorico);
        auto *hf = new QHBoxLayout(filtros);
        for (auto [membro, nome, rotulo] :
             std::initializer_list<std::tuple<TEdit **, const char *, const char *>>{
                 {&EditHistNF, "EditHistNF", "NF"},
                 {&EditHistPedido, "EditHistPedido", "Pedido"},
                 {&EditHistPedCli, "EditHistPedCli", "Ped.Cliente"},
                 {&EditHistProCod, "EditHistProCod", "Produto"}}) {
            *membro = new TEdit(filtros);
            (*membro)->SetName(QString::fromLatin1(nome));
            hf->addWidget(new TLabel(QString::fromUtf8(rotulo), filtros));
            hf->addWidget(*membro);
        }
        bbHistPro = new TBitBtn(filtros);
        bbHistPro->SetName(QStringLiteral("bbHistPro"));
        bbHistPro->SetCaption(QStringLiteral("..."));
        hf->addWidget(bbHistPro);
        EditHistProDes = CriaEditDescricao(filtros, QStringLiteral("EditHistProDes"));
        EditHistProEmb = CriaEditDescricao(filtros, QStringLiteral("EditHistProEmb"));
        hf->addWidget(EditHistProDes, 2);
        hf->addWidget(EditHistProEmb, 1);
        bbSelAb = new TBitBtn(filtros);
        bbSelAb->SetName(QStringLiteral("bbSelAb"));
        bbSelAb->SetCaption(QStringLiteral("&Selecionar"));
        hf->addWidget(bbSelAb);
        v->addWidget(filtros);
        DBGridNF = CriaGradeNotasHistoricoPV(tsHistorico, DsNF);
        // These columns are tied by name to the select list of LinhasHistorico, so an alias
        // changed there has to change here too.
        AdicionaColunas(*DBGridNF, {{"nfrcaparcod", "RCA"},
                                    {"rca_des", "Vendedor"},
                                    {"tccod", "Cob"},
                                    {"tcdes", "Cobrança"},
                                    {"plpgcod", "Plano"},
                                    {"plpgdes", "Plano de Pagamento"}});
        v->addWidget(DBGridNF, 1);
        DBGridNFI = CriaGradeLeitura(tsHistorico, QStringLiteral("DBGridNFI"), DsNFI);
        AdicionaColunas(*DBGridNFI, {{"procod", "Código"},
                                     {"proref", "Ref"},
                                     {"prodes", "Descrição"},
                                     {"nfiuvedes", "Embalagem"},
                                     {"nfiuveun", "UN"},
                                     {"nfivltabunit", "Vl Tabela"},
                                     {"nfivlunit", "Vl Vendido"},
                                     {"vdesc", "Vl Desc"},
                                     {"pdesc", "% Desc"},
                                     {"nfiqtde", "Qtde"},
                                     {"nfivl", "Valor"}});
        v->addWidget(DBGridNFI, 1);
    }
    // The filters take numbers; the product through its lookup.
    for (TEdit *e : {EditHistNF, EditHistPedido, EditHistPedCli})
        TCompCtrl::Cria(e)->AceitarNumeros();
    TCriadorLookup::Create(EditHistProCod, {EditHistProDes, EditHistProEmb}, bbHistPro,
                           [this](QObject *s, int t, QString &q) { MontarSQLLookup(s, t, q); });
    bbSelAb->OnClick = {this, [this](QObject *) { SelecionarHistorico(); }};
}

// Refreshes the page just entered, so changes made to the header meanwhile are picked up. Pages
// without a branch here are left as they are.
void TFormPV::PageControl1Change(QObject *)
{
    // With no order open the client is 0, and the statement and history queries still run with it.
    const int cliente =
        QueryPV->Active() ? QueryPV->FieldByName(QStringLiteral("pvcliparcod")).AsInteger() : 0;
    TTabSheet *pagina = PageControl1->ActivePage();
    if (pagina == tsItens) {
        // The item's client order number is typed only when the header has one.
        if (auto *pedCli = findChild<TCustomEdit *>(QStringLiteral("Edit1"))) {
            // A closed dataset counts as having no client order number, so the edit is disabled
            // and takes the information colour.
            const bool tem = QueryPV->Active() &&
                             !QueryPV->FieldByName(QStringLiteral("pvpedcli")).AsString().isEmpty();
            pedCli->SetEnabled(tem);
            pedCli->SetColor(tem ? clWindow : clInfoBk);
        }
    } else if (pagina == tsDebCred) {
        const double desconto =
            QueryPV->Active() ? QueryPV->FieldByName(QStringLiteral("pvvldesc")).AsFloat() : 0;
        const QString formato = QStringLiteral("#,##0.00");
        EditDebCredPedido->SetText(FormatFloat(formato, desconto));
        EditDebCredAcumulado->SetText(FormatFloat(formato, SaldoFlexivel));
        // An accumulated balance of 100.00 and an order discount of 30.00 show 70.00 as the
        // forecast; a discount above the balance shows a negative figure.
        EditDebCredPrevisto->SetText(FormatFloat(formato, SaldoFlexivel - desconto));
        MostraSaldoFlexivel();
    } else if (pagina == tsExtrato) {
        QueryExt->Close();
        QueryExt->Params()[0].SetAsInteger(cliente);
        QueryExt->Open();
    } else if (pagina == tsHistorico) {
        SelecionarHistorico();
    }
}

// Builds the statement from the fixed lines plus one condition per filled filter, and keeps the
// values in a parallel list, so typed text reaches the database as a parameter and not as part of
// the SQL.
void TFormPV::SelecionarHistorico()
{
    const int cliente =
        QueryPV->Active() ? QueryPV->FieldByName(QStringLiteral("pvcliparcod")).AsInteger() : 0;
    QStringList linhas;
    for (const char *linha : LinhasHistorico)
        linhas << QString::fromLatin1(linha);
    // Index 0 is the client, matching :0 in the fixed text; filters are numbered from 1.
    QList<Variant> valores{Variant(cliente)};
    auto condicao = [&](const QString &texto, const Variant &valor) {
        // The value goes in first, so size minus one is its own index. With just order 500 and
        // product 20 filled, the list is client, 500, 20 and the conditions get :1 and :2.
        valores << valor;
        linhas << texto.arg(valores.size() - 1);
    };
    // Numbers are compared as numbers, the client's order number as the text it is.
    auto numero = [](TEdit *e, bool &ok) { return e->Text().trimmed().toLongLong(&ok); };
    // The conversion sets this to false for blank or non-numeric text, and the filter is then left
    // out; a typed 0 is a number and does filter.
    bool ok = false;
    if (const qint64 nf = numero(EditHistNF, ok); ok)
        condicao(QStringLiteral("and nfnum    = :%1"), Variant(nf));
    if (const qint64 pedido = numero(EditHistPedido, ok); ok)
        condicao(QStringLiteral("and nfpvcod  = :%1"), Variant(pedido));
    // pvpedcli comes from the left join with pv, so this condition also excludes invoices that
    // have no order.
    if (const QString pedCli = EditHistPedCli->Text().trimmed(); !pedCli.isEmpty())
        condicao(QStringLiteral("and pvpedcli = :%1"), Variant(pedCli));
    // Each invoice once: the product is a condition on its items.
    if (const qint64 produto = numero(EditHistProCod, ok); ok)
        condicao(QStringLiteral("and exists (select 1 from nfi where nfinfcod = nfcod and "
                                "nfiprocod = :%1)"),
                 Variant(produto));
    // Added after the filters, because the where clause must end before it.
    linhas << QStringLiteral("order by nfdtemi desc");
    QueryNF->Close();
    QueryNF->SQL().SetText(linhas.join(QLatin1Char('\n')));
    // Runs after the new text is set, which defines the parameters; position i in valores belongs
    // to :i.
    for (int i = 0; i < valores.size(); ++i)
        QueryNF->Params()[i].SetValue(valores[i]);
    QueryNF->Open();
    // With no invoice found, the items of the previous search must not remain. Reopening with code
    // 0 empties their grid, given that no invoice has that code.
    if (QueryNF->IsEmpty()) {
        QueryNFI->Close();
        QueryNFI->Params()[0].SetAsInteger(0);
        QueryNFI->Open();
    }
}
