// The counter order's information pages: the seller's debit/credit (F7), the client's open
// titles (F8) and purchase history (F9), and the client registration button.
#include "sales/FormPVBalcao.h"

#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "registrations/FormCli.h"
#include "sales/ControlesPV.h"
#include "sales/ExtratoDocumentos.h"
#include "shell/RegistroTelas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <initializer_list>
#include <tuple>
#include <utility>

namespace {

// Returns 0 when the order's dataset is closed, so callers need no check of their own. Callers
// treat that 0 differently: the seller's page stops on it, while the client pages pass it on as
// the query parameter.
int InteiroPaginaPV(const TQuery *pv, const char *campo)
{
    return pv->Active() ? pv->FieldByName(QString::fromLatin1(campo)).AsInteger() : 0;
}

} // namespace

// Builds the page on TabSheet3 and stores each control in a member of the form. No figures are
// read here; CarregaDebitoCreditoRCA fills these controls, so this must have run before it is
// called.
QWidget *TFormPVBalcao::MontaPaginaDebitoCredito()
{
    QWidget *p = TabSheet3;
    auto *v = new QVBoxLayout(p);
    auto *topo = new QWidget(p);
    auto *ht = new QHBoxLayout(topo);
    ht->setContentsMargins(0, 0, 0, 0);
    EditLimiteRCA = CriaExibicao(topo, QStringLiteral("EditLimiteRCA"));
    DTPrca_d_debcred = new TDateTimePicker(topo);
    DTPrca_d_debcred->setObjectName(QStringLiteral("DTPrca_d_debcred"));
    // Display only: the date comes from rca_d_debcred when the page loads, just as the check box
    // below reflects RCAUsaDebitoCredito.
    DTPrca_d_debcred->setEnabled(false);
    CheckBoxUsaDebCred = new TCheckBox(QStringLiteral("Usa Débito/Crédito"), topo);
    CheckBoxUsaDebCred->setObjectName(QStringLiteral("CheckBoxUsaDebCred"));
    CheckBoxUsaDebCred->setEnabled(false);
    ht->addWidget(new TLabel(QStringLiteral("Limite Especial"), topo));
    ht->addWidget(EditLimiteRCA);
    ht->addWidget(new TLabel(QStringLiteral("Dt.Definição"), topo));
    ht->addWidget(DTPrca_d_debcred);
    ht->addWidget(CheckBoxUsaDebCred);
    ht->addStretch(1);
    v->addWidget(topo);

    auto *grupos = new QWidget(p);
    auto *hg = new QHBoxLayout(grupos);
    hg->setContentsMargins(0, 0, 0, 0);
    // The edits are taken as references to pointers, so each call fills four members of the form.
    // The prefix also forms the object names: "Ped" yields GroupBoxPed, EditPedVlTab,
    // EditPedVlVen, EditPedDebCred and EditPedPercDebCred.
    auto grupo = [&](const char *caption, const char *prefixo, TEdit *&tab, TEdit *&ven,
                     TEdit *&debCred, TEdit *&perc) {
        auto *g = new TGroupBox(QString::fromUtf8(caption), grupos);
        g->setObjectName(QStringLiteral("GroupBox") + QString::fromLatin1(prefixo));
        auto *gl = new QGridLayout(g);
        int l = 0;
        // Elements of an initializer_list are const, so the tuple carries the address of each
        // pointer; writing through it still reaches the form's member.
        for (const auto &[edit, sufixo, rotulo] :
             std::initializer_list<std::tuple<TEdit **, const char *, const char *>>{
                 {&tab, "VlTab", "Vlr Tab."},
                 {&ven, "VlVen", "Vlr Ven."},
                 {&debCred, "DebCred", "R$ Déb/Créd"},
                 {&perc, "PercDebCred", "% Déb/Créd"}}) {
            *edit = CriaExibicao(g, QStringLiteral("Edit") + QString::fromLatin1(prefixo) +
                                        QString::fromLatin1(sufixo));
            gl->addWidget(new TLabel(QString::fromUtf8(rotulo), g), l, 0);
            // The row advances only here, after the label was placed, which keeps label and edit
            // side by side on rows 0 to 3.
            gl->addWidget(*edit, l++, 1);
        }
        hg->addWidget(g);
    };
    grupo("Pedido", "Ped", EditPedVlTab, EditPedVlVen, EditPedDebCred, EditPedPercDebCred);
    grupo("Faturado", "Fat", EditFatVlTab, EditFatVlVen, EditFatDebCred, EditFatPercDebCred);
    grupo("Devolvido", "Dev", EditDevVlTab, EditDevVlVen, EditDevDebCred, EditDevPercDebCred);
    v->addWidget(grupos);

    auto *totais = new QWidget(p);
    auto *gt = new QGridLayout(totais);
    gt->setContentsMargins(0, 0, 0, 0);
    int l = 0;
    for (const auto &[edit, nome, rotulo] :
         std::initializer_list<std::tuple<TEdit **, const char *, const char *>>{
             {&EditTotDebCredPedido, "EditTotDebCredPedido", "Déb/Créd Pedido"},
             {&EditTotDebCredFaturado, "EditTotDebCredFaturado", "Déb/Créd Faturado"},
             {&EditTotDebCredDevolvido, "EditTotDebCredDevolvido", "Déb/Créd Devolvido"},
             {&EditSaldoDebCred, "EditSaldoDebCred", "Saldo"}}) {
        *edit = CriaExibicao(totais, QString::fromLatin1(nome));
        gt->addWidget(new TLabel(QString::fromUtf8(rotulo), totais), l, 0);
        gt->addWidget(*edit, l++, 1);
    }
    // Column 2 holds nothing; it takes the spare width so that the labels and edits stay together
    // on the left.
    gt->setColumnStretch(2, 1);
    v->addWidget(totais);
    v->addStretch(1);
    DTPrca_d_debcred->OnChange = {this, &TFormPVBalcao::DTPrca_d_debcredChange};
    return p;
}

// Prepares the queries, fields and grids of F8 and F9 without opening a query. PageControl1Change
// supplies the client and opens them when the page is chosen.
void TFormPVBalcao::MontaPaginasCliente()
{
    // F8: the client's open titles, one routine with the desk's page.
    QueryExt->SQL().SetText(SQLExtratoDocumentos(TExtratoDocumentos::PaginaPedido));
    // Takes the same PaginaPedido value as the SQL above; the two must change together so that the
    // declared fields fit the selected columns.
    DeclaraCamposExtrato(*QueryExt, TExtratoDocumentos::PaginaPedido);
    DsExt->SetAutoEdit(false);
    {
        DBGridExt =
            MontaPaginaExtratoPedido(TabSheet4, DsExt, QStringLiteral("Prim.Compra"), false);
    }

    // F9: the client's invoices, and the lines of the current one.
    QueryNF->SQL().SetText(QStringLiteral(
        "select nfempparcod,parcod,pardes,nfdtemi as nfdemi, nfnum,nfserie,nfvl as nfvc,nfsta,"
        "nfopnfcod,opnfdes,opnftopnfcod from nf join opnf on nfopnfcod=opnfcod join par on "
        "nfparcod=parcod where nfparcod=:0 order by nfdtemi desc"));
    // The field goes by its alias: the select returns nfvl as nfvc, so renaming the alias means
    // changing it here too.
    DeclaraCamposDinheiro(*QueryNF, {"nfvc"});
    // The unit price is derived: a line worth 30.00 with quantity 4 gives 7.50. With quantity 0,
    // nullif turns the divisor into null, so v_un is null instead of the select failing on a
    // division by zero. The four parameters, in the order client, number, series and company, are
    // filled by position in QueryNFAfterScroll.
    QueryNFI->SQL().SetText(QStringLiteral(
        "select procod,prodes, nfiuveun as nfipuveun,nfiqtde,(nfivl/nullif(nfiqtde,0)) as v_un,"
        "nfivl as nfivt from nfi join pro on nfiprocod=procod where nfinfparcod=:0 and "
        "nfinfnum=:1 and nfinfserie=:2 and nfinfempparcod=:3"));
    DeclaraCamposDinheiro(*QueryNFI, {"v_un", "nfivt"});
    DsNF->SetAutoEdit(false);
    DsNFI->SetAutoEdit(false);
    {
        auto *v = new QVBoxLayout(TabSheet5);
        v->addWidget(new TLabel(QStringLiteral("Notas Fiscais"), TabSheet5));
        DBGridNF = CriaGradeNotasHistoricoPV(TabSheet5, DsNF);
        v->addWidget(DBGridNF, 1);
        DBGridNFI = CriaGradeLeitura(TabSheet5, QStringLiteral("DBGridNFI"), DsNFI);
        // The first text of each pair is the column name as the select returns it, aliases
        // included, such as nfipuveun for nfiuveun.
        AdicionaColunas(*DBGridNFI, {{"procod", "Cód"},
                                     {"prodes", "Produto"},
                                     {"nfipuveun", "Un"},
                                     {"nfiqtde", "Qtde"},
                                     {"v_un", "Vl.Un"},
                                     {"nfivt", "Valor"}});
        v->addWidget(DBGridNFI, 1);
    }
    // Ties the two grids together: moving to another invoice reloads the lines below it.
    QueryNF->AfterScroll = {this, [this](TDataSet &d) { QueryNFAfterScroll(d); }};
}

// Reads the seller and company from the current order and rewrites the whole F7 page. With no
// seller on the order it returns before querying and leaves the controls as they are.
void TFormPVBalcao::CarregaDebitoCreditoRCA()
{
    const int vendedor = InteiroPaginaPV(QueryPV, "pvrcaparcod");
    if (vendedor <= 0)
        return;
    const QString formato = QStringLiteral("#,##0.00");
    // The seller's date and limit, and the figures of the order's company: one round trip.
    TCommandBatch leitura(dbvux());
    // Add returns the command's index in the batch, which is needed later to pick its result in
    // Value.
    const int iRca = leitura.Add(
        QStringLiteral("select rca_d_debcred, rcadclimite from rca where rcaparcod = :0"),
        vendedor);
    // The values are read by position, so the column order matters: 0 to 3 are the order, 4 to 7
    // the invoiced, 8 to 11 the returned, 12 to 19 the dc_bonif and dc_troca groups, which are not
    // displayed, and 20 is dc_saldo. Inserting a column before the end shifts every index used
    // below.
    const int iDc = leitura.Add(
        QStringLiteral("select dc_pv_vltab, dc_pv_vl, dc_pv_vldebcred, dc_pv_percdebcred, "
                       "dc_fat_vltab, dc_fat_vl, dc_fat_vldebcred, dc_fat_percdebcred, "
                       "dc_devol_vltab, dc_devol_vl, dc_devol_vldebcred, dc_devol_percdebcred, "
                       "dc_bonif_vltab, dc_bonif_vl, dc_bonif_vldebcred, dc_bonif_percdebcred, "
                       "dc_troca_vltab, dc_troca_vl, dc_troca_vldebcred, dc_troca_percdebcred, "
                       "dc_saldo, dc_vlextra from f_calc_debcred(:0,:1,null,null,null) where "
                       "dc_rca_cod = :2"),
        VarArrayOf({InteiroPaginaPV(QueryPV, "pvempparcod"), vendedor, vendedor}));
    // Both commands must be added before this point, and Value is used only after it.
    leitura.Read();
    const Variant data = leitura.Value(iRca, 0);
    if (!data.IsNull())
        DTPrca_d_debcred->SetDate(data.AsDateTime().date());
    EditLimiteRCA->SetText(FormatFloat(formato, leitura.Value(iRca, 1).AsFloat()));
    CheckBoxUsaDebCred->SetChecked(RCAUsaDebitoCredito);
    auto valor = [&](int coluna) { return leitura.Value(iDc, coluna).AsFloat(); };
    // Writes one column to several edits, since the debit/credit of each group is repeated in the
    // totals: column 2 goes to both EditPedDebCred and EditTotDebCredPedido.
    auto mostra = [&](std::initializer_list<TEdit *> edits, int coluna) {
        for (TEdit *e : edits)
            e->SetText(FormatFloat(formato, valor(coluna)));
    };
    mostra({EditPedVlTab}, 0);
    mostra({EditPedVlVen}, 1);
    mostra({EditPedDebCred, EditTotDebCredPedido}, 2);
    mostra({EditPedPercDebCred}, 3);
    mostra({EditFatVlTab}, 4);
    mostra({EditFatVlVen}, 5);
    mostra({EditFatDebCred, EditTotDebCredFaturado}, 6);
    mostra({EditFatPercDebCred}, 7);
    mostra({EditDevVlTab}, 8);
    mostra({EditDevVlVen}, 9);
    mostra({EditDevDebCred, EditTotDebCredDevolvido}, 10);
    mostra({EditDevPercDebCred}, 11);
    mostra({EditSaldoDebCred}, 20);
    // The colour is set on each load, so a balance that returns from negative to zero or above
    // goes back to black.
    EditSaldoDebCred->Font().SetColor(valor(20) < 0 ? clRed : clBlack);
}

// Reloads the figures only while the order is being edited.
void TFormPVBalcao::DTPrca_d_debcredChange(QObject *)
{
    if (Editando())
        CarregaDebitoCreditoRCA();
}

// Loads a page when it is selected, and again each time it is selected, so it follows the client
// or seller the order has at that moment.
void TFormPVBalcao::PageControl1Change(QObject *)
{
    const int cliente = InteiroPaginaPV(QueryPV, "pvcliparcod");
    TTabSheet *pagina = PageControl1->ActivePage();
    if (pagina == TabSheet3) {
        CarregaDebitoCreditoRCA();
    } else if (pagina == TabSheet4) {
        QueryExt->Close();
        QueryExt->Params()[0].SetAsInteger(cliente);
        QueryExt->Open();
    } else if (pagina == TabSheet5) {
        // The lines are closed before their invoices, so those of the previous client do not stay
        // open while the invoices are replaced.
        QueryNFI->Close();
        QueryNF->Close();
        QueryNF->Params()[0].SetAsInteger(cliente);
        QueryNF->Open();
        // An empty result has no record to scroll to, so the handler is called by hand to leave
        // the lines grid empty.
        if (QueryNF->IsEmpty())
            QueryNFAfterScroll(*QueryNF);
    }
}

// Reopens the invoice lines with the key of the current invoice. It also accepts a closed or empty
// dataset, in which case the lines come back empty.
void TFormPVBalcao::QueryNFAfterScroll(TDataSet &nf)
{
    QueryNFI->Close();
    // Active is tested first, so IsEmpty is asked only of an open dataset.
    const bool vazio = !nf.Active() || nf.IsEmpty();
    auto campo = [&](const char *c) {
        // A null parameter makes the SQL equality match no row, so the query still opens, but
        // without lines.
        return vazio ? Variant::Null() : nf.FieldByName(QString::fromLatin1(c)).Value();
    };
    // The positions follow the where clause of the QueryNFI select. parcod can stand for the
    // invoice's client because the join makes it equal to nfparcod.
    QueryNFI->Params()[0].SetValue(campo("parcod"));
    QueryNFI->Params()[1].SetValue(campo("nfnum"));
    QueryNFI->Params()[2].SetValue(campo("nfserie"));
    QueryNFI->Params()[3].SetValue(campo("nfempparcod"));
    QueryNFI->Open();
}

void TFormPVBalcao::sbCliClick(QObject *)
{
    // Noted before the call below, because opening the registration can change whether FormCli
    // exists.
    const bool aberta = !FormCli.isNull();
    if (!AbreCadastroClientes(QStringLiteral("formpvbalcao")))
        return;
    // The client is cleared only when the registration was already open and a new order is being
    // edited. The code and its displayed description go together, so the screen does not show a
    // client the order no longer has.
    if (aberta && PedidoNovo && Editando()) {
        QueryPV->FieldByName(QStringLiteral("pvcliparcod")).Clear();
        EditCliDes->Clear();
    }
}
