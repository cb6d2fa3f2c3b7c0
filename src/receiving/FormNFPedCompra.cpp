/*
 * Enters the goods of an open purchase order as an incoming invoice, and looks up, prints or
 * deletes entries already saved. Choosing an order inserts a header in QueryNF and opens the
 * order's lines in QueryPCI, where the received quantities are typed. "Calcular Nota" turns those
 * lines into items, header totals and instalments, in that order, since each step reads the result
 * of the one before. Save stays off until that calculation has run, and posting another quantity
 * turns it off again. The detail queries hang on the header's four-part key: number, series,
 * supplier and company.
 */
#include "receiving/FormNFPedCompra.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/Navegador.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/system/Ajuda.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "receiving/DadosEntrada.h"
#include "receiving/ImpressaoEntrada.h"
#include "receiving/TelasEntrada.h"
#include "registrations/MontagemTela.h"

#include <QApplication>
#include <QGridLayout>
#include <QTextBrowser>
#include <QVBoxLayout>

// A QPointer rather than a plain pointer: it turns null by itself when the form is destroyed, so
// code that tests it before use does not reach a form already closed.
QPointer<TFormNFPedCompra> FormNFPedCompra;

namespace {

using entrada::AbreComParametros;
using entrada::DetalheDaNota;
using entrada::NotaViva;
using entrada::NovaAtualizacao;
using entrada::NovaFonte;
using entrada::NovaPagina;
using entrada::NovaQuery;
using entrada::NovoEdit;
using entrada::Rotulo;

// The columns of nf handed to the update object of QueryNF. The text is split at single spaces, so
// each piece of the literal but the last must end with a space: without it the last name of one
// line and the first of the next would fuse into one column that does not exist.
const QStringList ColunasNF =
    QStringLiteral(
        "nfempparcod nfparcod nfnum nfserie nfsta nfdemi nfdsai nfdlan nfhlan nfopnfcod nfvc "
        "nfbcicms nfvicms nfbcicmssub nfvicmssub nfvp nfvf nfvs nfvodesp nfvipi nfvisento "
        "nfvoutros nftf nfpesob nfpesol nfvol nffunparcod nfqtdediasp nfvodesc nfdevnum "
        "nfdevserie nfrcaparcod nfdevpar nf_tdvnf_id nf_p_form nfsupparcod nf_av_codigo "
        "nf_cg_codigo nfnfechave nfs_ws_retorno_infprot_nprot nfs_ws_retorno_infprot_dhrecbto "
        "nfs_ws_retorno_infprot_msg nfs_ws_retorno_infprot_tpamb "
        "nfs_ws_retorno_infprot_veraplic nfs_ws_retorno_infprot_digval "
        "nfs_ws_retorno_infprot_cstat nfmodelo nftipoemissao")
        .split(QLatin1Char(' '));

// The item columns for the update object of QueryNFI, split like ColunasNF. A column copied from
// the order by the tables below reaches the invoice item through GeraItensPeloPedido, so the two
// places have to be looked at together when a column is added.
const QStringList ColunasNFI =
    QStringLiteral(
        "nfinfempparcod nfinfparcod nfinfnum nfinfserie nfippcod nfipprocod nfiqtde nfivt "
        "nfivbcicms nfialiqicms nfivbcicmsret nfivret nfivisento nfivoutros nfivipi nfigtcst "
        "nfigtcfopcod nfivdesprat nfivdespnrat nfipercbonpr nfipercbonfi nfivvsug nfipuvessegcod "
        "nfipuveun nfipuvemult nficre nfipvcme nfipvcmf nfipvccb nfipvcfi nfivv nfipcrceperccom "
        "nfipcrcepercdesc nfipcrcepercded nfivdesc nfigtmens nfigtcod nfivendor nfi_frete "
        "nfi_seguro nfipis nficofins nfigtpauta nfigtpercrbcicms nfigtpautaret nfigtaliqiva "
        "nfigtpercrbcicmsret nfigtaliqicmsret nfipis_cst nfipis_aliqvalor nfipis_percred "
        "nficofins_cst nficofins_aliqvalor nficofins_percred nfigtcsosncod nfiipi_cst "
        "nfipercipi nfipcredsn nfivcredicmssn")
        .split(QLatin1Char(' '));

const QStringList ColunasNFPg =
    QStringLiteral("nfpgnfempparcod nfpgnfparcod nfpgnfnum nfpgnfserie nfpgcod nfpgv nfpgdvenc "
                   "nfpgtccod")
        .split(QLatin1Char(' '));

const QStringList ColunasNFOD =
    QStringLiteral("nfodforparcod nfodnum nfodserie nfodnfempparcod nfodnfparcod nfodnfnum "
                   "nfodnfserie nfodseq nfodopnfcod nfoddemi nfoddsai nfoddlan nfoddvenc nfodvc "
                   "nfodbcicms nfodvicms nfodtccod")
        .split(QLatin1Char(' '));

// The money boxes of "Cálculo do Imposto": editor, column and caption.
const char *const CaixasValores[][3] = {{"DBEdit10", "nfbcicms", "B.Calc. ICMS"},
                                        {"DBEdit11", "nfvicms", "Valor do ICMS"},
                                        {"DBEdit12", "nfbcicmssub", "B.Calc ICMS Subst."},
                                        {"DBEdit13", "nfvicmssub", "Valor do ICMS Subst."},
                                        {"DBEdit14", "nfvp", "Valor dos Produtos"},
                                        {"DBEdit15", "nfvf", "Valor do Frete"},
                                        {"DBEdit16", "nfvs", "Valor do Seguro"},
                                        {"DBEdit17", "nfvodesp", "Outras Despesas"},
                                        {"DBEdit21", "nfvipi", "Valor Total do IPI"},
                                        {"DBEdit20", "nfvodesc", "Desconto"},
                                        {"DBEdit22", "nfvisento", "Isento"},
                                        {"DBEdit23", "nfvoutros", "Outros"},
                                        {"DBEdit2", "nfvc", "Valor Total da Nota :"}};

// An invoice item column and the order item column it takes, in proportion to the quantity
// received (true) or as it stands (false). Freight, IPI, substituted ICMS, other expenses and
// discount are the order line's values per supplier package (as the product value), so their
// proportional value is that value × the quantity received.
struct TColunaItemPedido
{
    const char *Item;
    const char *Pedido;
    // Read by the loop over ColunasDoPedido, where true means "times received / ordered". The loop
    // over ColunasPorPacote does not look at it: there the order value is per package and is
    // multiplied by the received quantity itself.
    bool Proporcional;
};
// Kept apart from ColunasDoPedido because the factor differs. Moving a row from one table to the
// other changes its result: with 4 received of 10 ordered, a value of 5.00 becomes 20.00 here
// (5.00 × 4) and 2.00 there (5.00 × 0.4).
const TColunaItemPedido ColunasPorPacote[] = {
    {"nfivt", "pciprcompra", true},         {"nfi_frete", "pcivlfrete", true},
    {"nfivipi", "pcivlipi", true},          {"nfivret", "pcivlst", true},
    {"nfivodesp", "pcivloutrasdesp", true}, {"nfivdesc", "pcivldesc", true}};
// The snapshot of the ordered quantity: proportional values scale by received / ordered.
const TColunaItemPedido ColunasDoPedido[] = {
    {"nfi_seguro", "pci_valor_seguro", true},
    {"nfialiqicms", "pcialiqicms", false},
    {"nfivbcicms", "pci_valor_vbcicms", true},
    {"nfivisento", "pci_valor_visento", true},
    {"nfivoutros", "pci_valor_voutros", true},
    {"nfivbcicmsret", "pci_valor_vbcicmsret", true},
    {"nfigtcst", "pcigtcst", false},
    {"nfigtcfopcod", "pcigtcfopcod", false},
    {"nfivdespnrat", "pci_custoadic_desp_fin", true},
    {"nfipercbonpr", "pci_custoadic_bon_prod", true},
    {"nfipercbonfi", "pci_custoadic_bon_valor", true},
    {"nfivendor", "pcivendor", false},
    {"nfigtpauta", "pcigtpauta", false},
    {"nfigtpautaret", "pcigtpautaret", false},
    {"nfigtpercrbcicms", "pci_valor_gtpercrbcicms", true},
    {"nfigtpercrbcicmsret", "pci_valor_gtpercrbcicmsret", true},
    {"nfigtaliqiva", "pci_subtrib_perc_iva", false},
    {"nfigtaliqicmsret", "pci_subtrib_perc_subtrib", false},
    {"nfigtcsosncod", "pcigtcsosncod", false},
    {"nfipcredsn", "pci_credicms_perc", false},
    {"nfivcredicmssn", "pci_credicms", true},
    {"nfipis", "pcipis", false},
    {"nfipis_cst", "pcipis_cst", false},
    {"nfipis_aliqvalor", "pcipis_aliqvalor", false},
    {"nfipis_percred", "pcipis_percred", false},
    {"nficofins", "pcicofins", false},
    {"nficofins_cst", "pcicofins_cst", false},
    {"nficofins_aliqvalor", "pcicofins_aliqvalor", false},
    {"nficofins_percred", "pcicofins_percred", false}};

// The header totals and the item column each adds.
const std::pair<const char *, const char *> TotaisCabecalho[] = {
    {"nfbcicms", "nfivbcicms"},  {"nfbcicmssub", "nfivbcicmsret"},
    {"nfvicmssub", "nfivret"},   {"nfvp", "nfivt"},
    {"nfvf", "nfi_frete"},       {"nfvs", "nfi_seguro"},
    {"nfvipi", "nfivipi"},       {"nfvodesc", "nfivdesc"},
    {"nfvoutros", "nfivoutros"}, {"nfvisento", "nfivisento"},
    {"nfvodesp", "nfivodesp"}};

double Numero(const TDataSet &q, const char *coluna)
{
    return q.FieldByName(QString::fromLatin1(coluna)).AsFloat();
}

} // namespace

// Builds the datasets before the screen, because the editors and grids are bound to the data
// sources as they are created. The state handler is connected last: DsNFStateChange touches
// buttons, editors and panels from all the pages, so it must not run before MontaTela has made
// them.
TFormNFPedCompra::TFormNFPedCompra(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormNFPedCompra"));
    SetCaption(QStringLiteral("Entrada de Mercadoria"));
    SetKeyPreview(true);
    resize(1000, 680);
    MontaDados();
    MontaTela();
    DsNF->OnStateChange = {this, [this](QObject *) { DsNFStateChange(); }};
}

TFormNFPedCompra::~TFormNFPedCompra() = default;

// Returns the field itself, not a copy, so callers both read and write the current header row
// through it. The reference belongs to the current row: after QueryNF moves or is reopened the
// same name gives another value.
TField &TFormNFPedCompra::CampoNF(const char *nome) const
{
    return QueryNF->FieldByName(QString::fromLatin1(nome));
}

// True while the header row is being inserted or edited. It speaks of QueryNF alone: the order's
// lines and the detail queries have states of their own.
bool TFormNFPedCompra::Editando() const
{
    return QueryNF->State() == dsInsert || QueryNF->State() == dsEdit;
}

// Creates each query with its update object and data source, then connects the dataset events. The
// detail queries for items, batches, instalments, other documents and cost split all take their
// parameters in the same order, which is what lets ReabrePorNota open any of them with one call.
void TFormNFPedCompra::MontaDados()
{
    QueryNF = NovaQuery(this, QStringLiteral("QueryNF"),
                        QStringLiteral("select * from nf where ") + NotaViva);
    UsNF = NovaAtualizacao(this, QueryNF, QStringLiteral("UsNF"), QStringLiteral("nf"), ColunasNF,
                           {QStringLiteral("nfcod")});
    DsNF = NovaFonte(this, QStringLiteral("DsNF"), QueryNF);
    QueryNFI = NovaQuery(this, QStringLiteral("QueryNFI"), DetalheDaNota("nfi", "nfinfcod"));
    // An item is identified by invoice, product and packaging, so the same product can appear
    // twice in an entry when its packaging differs, but not twice with the same packaging.
    UsNFI =
        NovaAtualizacao(this, QueryNFI, QStringLiteral("UsNFI"), QStringLiteral("nfi"), ColunasNFI,
                        {QStringLiteral("nfinfcod"), QStringLiteral("nfipprocod"),
                         QStringLiteral("nfipuvessegcod")});
    DsNFI = NovaFonte(this, QStringLiteral("DsNFI"), QueryNFI);
    QueryNFI->AddCalcField(QStringLiteral("ProRef"), ftString, 254);
    QueryNFI->AddCalcField(QStringLiteral("ProDes"), ftString, 254);
    QueryNFPg = NovaQuery(this, QStringLiteral("QueryNFPg"), DetalheDaNota("nfpg", "nfpgnfcod"));
    // An instalment is identified by the invoice and its own code. New rows start with code 0, so
    // the code has to be set before a second row is added, as GeraParcelasPeloPedido does with the
    // code of the order's term.
    UsNFPg = NovaAtualizacao(this, QueryNFPg, QStringLiteral("UsNFPg"), QStringLiteral("nfpg"),
                             ColunasNFPg, {QStringLiteral("nfpgnfcod"), QStringLiteral("nfpgcod")});
    DsNFPg = NovaFonte(this, QStringLiteral("DsNFPg"), QueryNFPg);
    QueryNFPg->AddCalcField(QStringLiteral("TCDes"), ftString, 40);
    QueryNFOD = NovaQuery(this, QStringLiteral("QueryNFOD"), DetalheDaNota("nfod", "nfodnfcod"));
    UsNFOD = NovaAtualizacao(this, QueryNFOD, QStringLiteral("UsNFOD"), QStringLiteral("nfod"),
                             ColunasNFOD, {QStringLiteral("nfodnfcod"), QStringLiteral("nfodseq")});
    DsNFOD = NovaFonte(this, QStringLiteral("DsNFOD"), QueryNFOD);
    for (const char *c : {"FornDes", "OpNFDes", "TCDes"})
        QueryNFOD->AddCalcField(QString::fromLatin1(c), ftString, 40);
    QNfiLote =
        NovaQuery(this, QStringLiteral("QNfiLote"), DetalheDaNota("nfilote", "nfilotenfcod"));
    DsNfiLotes = NovaFonte(this, QStringLiteral("DsNfiLotes"), QNfiLote);
    QLote = NovaQuery(this, QStringLiteral("QLote"),
                      QStringLiteral("select lote.* from lote join nfilote on nfilotelotecod = "
                                     "lotecod join nf on nfcod = nfilotenfcod and ") +
                          NotaViva);
    DsLote = NovaFonte(this, QStringLiteral("DsLote"), QLote);
    // The batches typed for the items are working rows: the save writes lote and nfilote.
    QNfiLote->SetCachedUpdates(true);
    QLote->SetCachedUpdates(true);
    // The order is picked through a search in tbNovoClick or opened by code and company in
    // tbBuscarClick. Either way its AfterScroll loads the lines, so nothing has to open QueryPCI
    // directly.
    QueryPC = NovaQuery(this, QStringLiteral("QueryPC"),
                        QStringLiteral("select * from pc where pccod=:0 and pcempparcod=:1"));
    DsPC = NovaFonte(this, QStringLiteral("DsPC"), QueryPC);
    QueryPCI = NovaQuery(this, QStringLiteral("QueryPCI"),
                         QStringLiteral("select * from pci where (pcipccod=:0) and "
                                        "(pcipcempparcod =:1) order by pciprocod"));
    // Cached, never applied here: the received quantities reach the order with the save.
    QueryPCI->SetCachedUpdates(true);
    DSPCI = NovaFonte(this, QStringLiteral("DSPCI"), QueryPCI);
    QueryPCI->AddCalcField(QStringLiteral("proDes"), ftString, 254);
    QueryPCI->AddCalcField(QStringLiteral("proRef"), ftString, 254);
    entrada::CriaDadosDocumentos(this);
    // The split of the payable over accounts and cost centres. It has no invoice code to join on,
    // so the title is found by document number, series, supplier and company: the same four
    // values, in the same order, that ReabrePorNota passes. Reordering these parameters would
    // break that call without any error at compile time.
    QueryRateio = NovaQuery(
        this, QStringLiteral("QueryRateio"),
        QStringLiteral("select rc_id,rc_cprcod,rc_cprempparcod,rc_conta_id,rc_cc_id,rc_perc from "
                       "rateio_conta join cpr on cprcod = rc_cprcod and cprempparcod = "
                       "rc_cprempparcod where cprdocnum = :0 and cprdocserie = :1 and cprparcod "
                       "= :2 and cprempparcod = :3"));
    USRateio = NovaAtualizacao(
        this, QueryRateio, QStringLiteral("USRateio"), QStringLiteral("rateio_conta"),
        {QStringLiteral("rc_cprcod"), QStringLiteral("rc_cprempparcod"),
         QStringLiteral("rc_conta_id"), QStringLiteral("rc_cc_id"), QStringLiteral("rc_perc")},
        {QStringLiteral("rc_id")});
    DSRateio = NovaFonte(this, QStringLiteral("DSRateio"), QueryRateio);
    QueryXML_NF = NovaQuery(this, QStringLiteral("QueryXML_NF"),
                            QStringLiteral("select * from nf where ") + NotaViva);
    QueryXML_NFI =
        NovaQuery(this, QStringLiteral("QueryXML_NFI"), DetalheDaNota("nfi", "nfinfcod"));

    QueryNF->AfterScroll = [this](TDataSet &) { QueryNFAfterScroll(); };
    QueryNF->AfterCancel = [this](TDataSet &) { QueryNFAfterCancel(); };
    QueryNF->OnNewRecord = [this](TDataSet &) { QueryNFNewRecord(); };
    // Runs inside each Append on the items, before the caller fills the row. The company and
    // supplier therefore come from the header, and the header must already hold them:
    // CarregaPedidoCompra sets the supplier when the entry is started, long before any item is
    // generated.
    QueryNFI->OnNewRecord = [this](TDataSet &) {
        QueryNFI->FieldByName(QStringLiteral("nfinfempparcod"))
            .SetValue(CampoNF("nfempparcod").Value());
        QueryNFI->FieldByName(QStringLiteral("nfinfparcod")).SetValue(CampoNF("nfparcod").Value());
        QueryNFI->FieldByName(QStringLiteral("nfivdesprat")).SetAsFloat(0);
    };
    // Descriptions of collection types are kept in cobrancas_, since calculated fields are worked
    // out again whenever a row is read or redrawn. The database is asked once per code, also when
    // the code has no description. A code of zero or less is never looked up here.
    QueryNFPg->OnCalcFields = [this](TDataSet &) {
        const int tc = QueryNFPg->FieldByName(QStringLiteral("nfpgtccod")).AsInteger();
        if (tc > 0 && !cobrancas_.contains(tc))
            cobrancas_.insert(
                tc, RetornaValorSQL(QStringLiteral("select tcdes from tc where tccod=:0"), tc)
                        .AsString());
        QueryNFPg->FieldByName(QStringLiteral("TCDes")).SetAsString(cobrancas_.value(tc));
    };
    QueryNFI->OnCalcFields = [this](TDataSet &) { QueryNFICalcFields(); };
    QueryNFPg->OnNewRecord = [this](TDataSet &) {
        QueryNFPg->FieldByName(QStringLiteral("nfpgnfempparcod"))
            .SetValue(CampoNF("nfempparcod").Value());
        QueryNFPg->FieldByName(QStringLiteral("nfpgcod")).SetAsInteger(0);
    };
    QueryNFOD->OnNewRecord = [this](TDataSet &) {
        QueryNFOD->FieldByName(QStringLiteral("nfodnfempparcod"))
            .SetValue(CampoNF("nfempparcod").Value());
    };
    QueryNFOD->OnCalcFields = [this](TDataSet &) { QueryNFODCalcFields(); };
    QueryPC->AfterScroll = [this](TDataSet &) { QueryPCAfterScroll(); };
    // Stops any attempt to insert a line in the order: the grid may change the received quantity
    // of lines the order already has, but cannot add a product to it. Abort ends the operation
    // without an error message.
    QueryPCI->BeforeInsert = [](TDataSet &) { Abort(); };
    // Every change of a received quantity goes through this check, whether the post comes from
    // Enter, from leaving the grid or from the calculation itself.
    QueryPCI->BeforePost = [this](TDataSet &) { QueryPCIBeforePost(); };
    QueryPCI->OnCalcFields = [this](TDataSet &) { QueryPCICalcFields(); };
}

// Builds the toolbar, the order box and the six pages, and connects the handlers. The longer pages
// have methods of their own. Object names are set as literals because other methods find some
// labels by name with findChild, which returns null if a name here is changed alone.
void TFormNFPedCompra::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    tbNovo = AdicionaBotao(ToolBar1, QStringLiteral("tbNovo"), QStringLiteral("&Novo"),
                           QStringLiteral("Insere novo registro"), 0);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                             QStringLiteral("Grava as alterações"), 1);
    tbExcluir = AdicionaBotao(ToolBar1, QStringLiteral("tbExcluir"), QStringLiteral("&Excluir"),
                              QStringLiteral("Exclui registro"), 4);
    tbCalcular = AdicionaBotao(ToolBar1, QStringLiteral("tbCalcular"),
                               QStringLiteral("Calcular Nota"), QStringLiteral("Calcular Nota"), 9);
    tbCapturarXML =
        AdicionaBotao(ToolBar1, QStringLiteral("tbCapturarXML"), QStringLiteral("Capturar XML"),
                      QStringLiteral("Capturar XML"), 7);
    ToolBar1->AddSeparator();
    tbBuscar = AdicionaBotao(ToolBar1, QStringLiteral("tbBuscar"), QStringLiteral("&Buscar"),
                             QStringLiteral("Busca registro"), 6);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir"), 5);
    ToolBar1->AddSeparator();
    tbAjuda = AdicionaBotao(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                            QStringLiteral("Conteúdo de Ajudas"), 2);
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Retorna"), 3);
    tbExcluir->SetEnabled(false);
    tbBuscar->SetEnabled(false);
    AdicionaBarraTopo(ToolBar1);
    tbNovo->OnClick = {this, &TFormNFPedCompra::tbNovoClick};
    tbGravar->OnClick = {this, &TFormNFPedCompra::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormNFPedCompra::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormNFPedCompra::tbBuscarClick};
    tbCalcular->OnClick = {this, &TFormNFPedCompra::tbCalcularClick};
    tbCapturarXML->OnClick = {this, &TFormNFPedCompra::tbCapturarXMLClick};
    tbImprimir->OnClick = {this, &TFormNFPedCompra::tbImprimirClick};
    // The same number is passed to TrataTeclasFormulario in FormKeyDown, so the button and the
    // keyboard must be changed together.
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(53); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *v = new QVBoxLayout(Cliente());
    GroupPedido = new TGroupBox(Cliente());
    GroupPedido->setObjectName(QStringLiteral("GroupPedido"));
    GroupPedido->SetCaption(QStringLiteral("Pedido de Compra"));
    EditPed = NovoEdit(GroupPedido, "EditPed", 80);
    EditCNPJ = NovoEdit(GroupPedido, "EditCNPJ", 130);
    EditForDes = NovoEdit(GroupPedido, "EditForDes");
    // These three show the order and its supplier and are not typed. They are not bound to the
    // dataset: CarregaPedidoCompra fills them for a new entry, QueryNFAfterScroll refreshes the
    // supplier for a loaded one, and tbBuscarClick sets the order number.
    for (TEdit *e : {EditPed, EditCNPJ, EditForDes}) {
        e->SetReadOnly(true);
        e->SetColor(clBtnFace);
    }
    // Kept bound to the supplier code but hidden: the supplier comes from the order, and its name
    // is shown in EditForDes.
    DBEdit1 = NovoDBEdit(GroupPedido, "DBEdit1", DsNF, "nfparcod", 0, 60, false);
    DBEdit1->setVisible(false);
    auto *gp = new QHBoxLayout(GroupPedido);
    gp->addWidget(Rotulo(GroupPedido, QStringLiteral("Pedido")));
    gp->addWidget(EditPed);
    gp->addWidget(Rotulo(GroupPedido, QStringLiteral("CNPJ")));
    gp->addWidget(EditCNPJ);
    gp->addWidget(Rotulo(GroupPedido, QStringLiteral("Fornecedor")));
    gp->addWidget(EditForDes, 1);
    gp->addWidget(DBEdit1);
    v->addWidget(GroupPedido);

    PageControl1 = new TPageControl(Cliente());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);
    TabItensPedido = NovaPagina(PageControl1, "TabItensPedido", "Itens do Pedido");
    TabCabecalho = NovaPagina(PageControl1, "TabCabecalho", "Cabeçalho da Nota");
    TabDespesas = NovaPagina(PageControl1, "TabDespesas", "Despesas");
    TabItensNota = NovaPagina(PageControl1, "TabItensNota", "Itens da Nota");
    TabPagamento = NovaPagina(PageControl1, "TabPagamento", "Pagamento");
    TabXML = NovaPagina(PageControl1, "TabXML", "Arquivo XML");

    DBGridItensPedido = GradeColunas(TabItensPedido, "DBGridItensPedido", DSPCI,
                                     {{"pciprocod", "Código", 60},
                                      {"proRef", "Ref.", 90},
                                      {"proDes", "Descrição", 260},
                                      {"pciuveun", "UN", 40},
                                      {"pciprcompra", "Pr. Compra", 80},
                                      {"pciuvemult", "Mult", 50},
                                      {"pciqtde", "Qtde Pedida", 80},
                                      {"pciqtdeent", "Qtde. Entrada", 90}});
    // Leaves just the last column open for typing. With the eight columns above, i runs from 0 to
    // 6 and index 7, the received quantity, stays editable. A column added after it would become
    // the editable one and lock the quantity.
    for (int i = 0; i + 1 < DBGridItensPedido->Columns().Count(); ++i)
        DBGridItensPedido->Columns()[i]->SetReadOnly(true);
    // Leaving the grid posts the line being typed, so a quantity is checked even when Enter was
    // not pressed.
    DBGridItensPedido->OnExit = {this, &TFormNFPedCompra::DBGridItensPedidoExit};
    DBGridItensPedido->OnKeyPress = {this, &TFormNFPedCompra::DBGridItensPedidoKeyPress};
    (new QVBoxLayout(TabItensPedido))->addWidget(DBGridItensPedido);

    MontaPaginaCabecalho(TabCabecalho);
    MontaPaginaDespesas(TabDespesas);

    auto *vi = new QVBoxLayout(TabItensNota);
    DBGrid2 = GradeColunas(TabItensNota, "DBGrid2", DsNFI,
                           {{"nfipprocod", "Código", 60},
                            {"nfipuvessegcod", "Embalagem", 70},
                            {"ProRef", "Ref.", 90},
                            {"ProDes", "Descrição", 220},
                            {"nfippcod", "Pedido", 60},
                            {"nfiqtde", "Qtde", 60},
                            {"nfipuvemult", "Mult", 50},
                            {"nfivt", "Total", 80},
                            {"nfivdescnrat", "Desc Nao Rat", 80},
                            {"nfialiqicms", "Aliq ICMS", 60},
                            {"nfivbcicms", "BC ICMS", 80},
                            {"nfivisento", "Isento", 70},
                            {"nfivoutros", "Outros", 70},
                            {"nfivbcicmsret", "BC ICMS Subst", 80},
                            {"nfivret", "ICMS Subst", 70},
                            {"nfivipi", "IPI", 70},
                            {"nfigtcst", "CST", 40},
                            {"nfigtcfopcod", "CFOP", 50},
                            {"nfivdespnrat", "Desp. Não Rat.", 80},
                            {"nfipercbonpr", "% B. Prod.", 60},
                            {"nfipercbonfi", "% B. Fin.", 60},
                            {"nfivdesprat", "Desp. Rat.", 70},
                            {"nfivendor", "Vendor", 60},
                            {"nfi_frete", "Frete", 70},
                            {"nfi_seguro", "Seguro", 70}});
    // The items are the result of "Calcular Nota" and are not typed here. To change one, the
    // received quantity in the order's page is changed and the calculation run again, which
    // rebuilds the whole list.
    DBGrid2->SetReadOnly(true);
    DBGrid2->OnKeyPress = {this, [this](QObject *, QChar &key) { AvancaColunaGrid(DBGrid2, key); }};
    vi->addWidget(DBGrid2, 1);
    Panel8 = new TPanel(TabItensNota);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    MontaPainelLotes();
    vi->addWidget(Panel8);

    MontaPaginaPagamento(TabPagamento);

    auto *x = new QGridLayout(TabXML);
    int l = 0;
    static const entrada::TCampoNFe camposNFe[] = {
        {"DBEdit28", "nfnfechave", "Chave de Acesso"},
        {"DBEdit29", "nfs_ws_retorno_infprot_nprot", "Protocolo"},
        {"DBEdit30", "nfs_ws_retorno_infprot_dhrecbto", "Recebimento"},
        {"DBEdit31", "nfs_ws_retorno_infprot_msg", "Mensagem"},
        {"DBEdit32", "nfs_ws_retorno_infprot_tpamb", "Ambiente"},
        {"DBEdit33", "nfs_ws_retorno_infprot_veraplic", "Versão do Aplicativo"},
        {"DBEdit34", "nfs_ws_retorno_infprot_digval", "Digest Value"},
        {"DBEdit35", "nfs_ws_retorno_infprot_cstat", "Status"}};
    DBEdit28 = entrada::NovosCamposNFe(TabXML, x, l, DsNF, camposNFe, false);
    WebBrowser1 = new QTextBrowser(TabXML);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // The page shows the HTML stored with the imported invoice. With links off, a click neither
    // replaces the report in the viewer nor starts an outside browser.
    WebBrowser1->setOpenLinks(false);
    WebBrowser1->setOpenExternalLinks(false);
    RichEditXML = new TMemo(TabXML);
    RichEditXML->setObjectName(QStringLiteral("RichEditXML"));
    RichEditXML->SetReadOnly(true);
    x->addWidget(WebBrowser1, l++, 0, 1, 2);
    x->addWidget(RichEditXML, l, 0, 1, 2);

    // Hidden except while the calculation or the save runs; both of them show it and hide it
    // again, also when they fail.
    pBImportar = new TProgressBar(Cliente());
    pBImportar->setObjectName(QStringLiteral("pBImportar"));
    pBImportar->setVisible(false);
    v->addWidget(pBImportar);
}

// Lays out the header page and connects its date, number, discount and freight rules. Several
// handlers come in pairs: the one on entering keeps the value found, and the one on leaving, or on
// change, compares with it to tell a real edit from a mere pass through the field.
void TFormNFPedCompra::MontaPaginaCabecalho(QWidget *p)
{
    auto *g = new QGridLayout(p);
    // Read-only because the operation comes from the purchase order, and with it the rules that
    // AplicaRegrasOperacao applies.
    DBEdit9 = NovoDBEdit(p, "DBEdit9", DsNF, "nfopnfcod", 0, 50, false);
    DBEdit9->SetReadOnly(true);
    EditOpNFDes = NovaDescricao(p, "EditOpNFDes");
    DBEdit3 = NovoDBEdit(p, "DBEdit3", DsNF, "nfnum", 8, 90);
    DBEdit4 = NovoDBEdit(p, "DBEdit4", DsNF, "nfserie", 4, 50);
    DBEdit8 = NovoDBEdit(p, "DBEdit8", DsNF, "nfdlan", 0, 90);
    DBEdit19 = NovoDBEdit(p, "DBEdit19", DsNF, "nfhlan", 0, 70);
    DBEdit19->SetReadOnly(true);
    DBEdit6 = NovoDBEdit(p, "DBEdit6", DsNF, "nfdemi", 0, 90);
    DBEdit7 = NovoDBEdit(p, "DBEdit7", DsNF, "nfdsai", 0, 90);
    DBEdit18 = NovoDBEdit(p, "DBEdit18", DsNF, "nfqtdediasp", 0, 50);
    DBEdit18->SetReadOnly(true);
    DBEdit18->setToolTip(QStringLiteral("Qtde. de dias que a nota chegou em atraso"));
    cbModelo = entrada::NovoModeloNota(p);
    cbModelo->setFixedWidth(150);
    DBRadioGroupTf = NovoDBRadio(p, "DBRadioGroupTf", QStringLiteral("Tipo de Frete"), DsNF, "nftf",
                                 {QStringLiteral("CIF"), QStringLiteral("FOB")},
                                 {QStringLiteral("C"), QStringLiteral("F")}, 2);
    DBRadioGroupTf->setToolTip(
        QStringLiteral("CIF: Frete pago pelo fornecedor    FOB: Frete pago pela empresa"));
    DBRadioGroupTf->SetReadOnly(true);
    LabelNum = Rotulo(p, QStringLiteral("Número"), "LabelNum");
    LabelSerie = Rotulo(p, QStringLiteral("Série"), "LabelSerie");
    int l = 0;
    g->addWidget(Rotulo(p, QStringLiteral("Operação")), l, 0);
    g->addLayout(LinhaControles({DBEdit9, EditOpNFDes}), l++, 1, 1, 5);
    g->addLayout(LinhaControles({LabelNum, DBEdit3, LabelSerie, DBEdit4,
                                 Rotulo(p, QStringLiteral("Dt. Lançamento")), DBEdit8, DBEdit19,
                                 Rotulo(p, QStringLiteral("Dt. Emissão")), DBEdit6,
                                 Rotulo(p, QStringLiteral("Dt. Saída")), DBEdit7,
                                 Rotulo(p, QStringLiteral("Dias Atraso")), DBEdit18}),
                 l++, 0, 1, 6);
    auto *linhaModelo = LinhaControles({Rotulo(p, QStringLiteral("Modelo")), cbModelo});
    linhaModelo->addSpacing(20);
    DBRadioGroupTf->setFixedWidth(260);
    linhaModelo->addWidget(DBRadioGroupTf);
    linhaModelo->addStretch(1);
    g->addLayout(linhaModelo, l++, 0, 1, 6);
    auto *imposto = new TGroupBox(p);
    imposto->setObjectName(QStringLiteral("GroupImposto"));
    imposto->SetCaption(QStringLiteral("Cálculo do Imposto"));
    entrada::MontaCaixasValores(imposto, new QGridLayout(imposto), DsNF, CaixasValores,
                                editsValores_);
    // The boxes are looked up by column after MontaCaixasValores has filled the map. A column that
    // is missing from CaixasValores gives a null pointer here, and the tooltip set just below
    // would then fail, so nfvc and nfvodesc have to stay in that table.
    DBEdit2 = editsValores_.value(QStringLiteral("nfvc"));
    DBEdit20 = editsValores_.value(QStringLiteral("nfvodesc"));
    DBEdit20->setToolTip(QStringLiteral("Desconto total da nota que deve ser rateado nos itens."));
    g->addWidget(imposto, l++, 0, 1, 6);
    g->addWidget(entrada::NovaObservacao(p, Mnfobs), l, 0, 1, 6);

    DBEdit3->OnChange = {this, &TFormNFPedCompra::DBEdit3Change};
    DBEdit4->OnExit = {this, &TFormNFPedCompra::DBEdit4Exit};
    DBEdit6->OnEnter = {this, &TFormNFPedCompra::DBEdit6Enter};
    DBEdit6->OnExit = {this, &TFormNFPedCompra::DBEdit6Exit};
    DBEdit7->OnExit = {this, &TFormNFPedCompra::DBEdit7Exit};
    DBEdit8->OnEnter = {this, &TFormNFPedCompra::DBEdit8Enter};
    DBEdit8->OnExit = {this, &TFormNFPedCompra::DBEdit8Exit};
    DBEdit20->OnExit = {this, &TFormNFPedCompra::DBEdit20Exit};
    DBRadioGroupTf->OnEnter = {this, &TFormNFPedCompra::DBRadioGroupTfEnter};
    DBRadioGroupTf->OnChange = {this, &TFormNFPedCompra::DBRadioGroupTfChange};
}

// The other documents of the entry, such as freight invoices with a supplier of their own. The
// editors in the panel are loose, not bound to QueryNFOD: a row reaches the grid when the typed
// values are added, and the grid itself is read-only.
void TFormNFPedCompra::MontaPaginaDespesas(QWidget *p)
{
    auto *v = new QVBoxLayout(p);
    Panel5 = new TPanel(p);
    TPanel *painel = Panel5;
    painel->setObjectName(QStringLiteral("Panel5"));
    auto *g = new QGridLayout(painel);
    Edit3 = NovoEdit(painel, "Edit3", 50);
    Edit4 = NovoEdit(painel, "Edit4", 60);
    bbOpNF2 = NovoBotaoLista(painel, "bbOpNF2",
                             QStringLiteral("Listagem de Operações da Nota "
                                            "Fiscal"));
    EditOpNFDes2 = NovaDescricao(painel, "EditOpNFDes2");
    bbForn2 = NovoBotaoLista(painel, "bbForn2", QStringLiteral("Listagem de Fornecedores"));
    EditForDes2 = NovaDescricao(painel, "EditForDes2");
    Edit5 = NovoEdit(painel, "Edit5", 80);
    Edit6 = NovoEdit(painel, "Edit6", 40);
    MKDEmi = NovoEdit(painel, "MKDEmi", 85);
    MKDSaid = NovoEdit(painel, "MKDSaid", 85);
    Edit7 = NovoEdit(painel, "Edit7", 90);
    Edit8 = NovoEdit(painel, "Edit8", 90);
    EditTCODCod = NovoEdit(painel, "EditTCODCod", 40);
    bbTCOD = NovoBotaoLista(painel, "bbTCOD", QStringLiteral("Listagem de Tipos de Cobrança"));
    EditTCODDes = NovaDescricao(painel, "EditTCODDes");
    Edit9 = NovoEdit(painel, "Edit9", 90);
    MKVencDesp = NovoEdit(painel, "MKVencDesp", 85);
    g->addLayout(
        LinhaControles({Rotulo(painel, QStringLiteral("Operação")), Edit3, bbOpNF2, EditOpNFDes2,
                        Rotulo(painel, QStringLiteral("Fornecedor")), Edit4, bbForn2, EditForDes2}),
        0, 0);
    g->addLayout(LinhaControles({Rotulo(painel, QStringLiteral("Nota Fiscal")), Edit5,
                                 Rotulo(painel, QStringLiteral("Serie")), Edit6,
                                 Rotulo(painel, QStringLiteral("Dt. Emissão")), MKDEmi,
                                 Rotulo(painel, QStringLiteral("Dt. Saída")), MKDSaid,
                                 Rotulo(painel, QStringLiteral("B. Cálc. ICMS")), Edit7,
                                 Rotulo(painel, QStringLiteral("Valor ICMS")), Edit8}),
                 1, 0);
    g->addLayout(entrada::LinhaCobrancaOutroDocumento(painel, EditTCODCod, bbTCOD, EditTCODDes,
                                                      Edit9, MKVencDesp),
                 2, 0);
    v->addWidget(painel);
    DBGrid1 = GradeColunas(p, "DBGrid1", DsNFOD,
                           {{"OpNFDes", "Operação", 140},
                            {"FornDes", "Fornecedor", 160},
                            {"nfodnum", "Nota", 70},
                            {"nfodserie", "Série", 40},
                            {"nfoddemi", "Dt. Emissão", 80},
                            {"nfoddsai", "Dt. Saída", 80},
                            {"nfodbcicms", "Bs. Cálc. ICMS", 90},
                            {"nfodvicms", "Valor ICMS", 80},
                            {"nfodtccod", "Cobr.", 40},
                            {"TCDes", "Descrição", 120},
                            {"nfodvc", "Valor Total", 80},
                            {"nfoddvenc", "Vencimento", 80}});
    DBGrid1->SetReadOnly(true);
    v->addWidget(DBGrid1, 1);
    Edit5->OnKeyPress = {this, [](QObject *, QChar &key) { FiltraTeclaNumerica(key); }};
    for (TEdit *e : {Edit7, Edit8, Edit9})
        entrada::AceitaValor(e);
    // The filter limits what can be keyed, one character at a time. It does not prove that the
    // finished text is a date, so the value still has to be checked when the row is added.
    for (TEdit *e : {MKDEmi, MKDSaid})
        e->OnKeyPress = {this, [](QObject *, QChar &key) { entrada::FiltraTeclaData(key); }};
    Edit6->OnExit = {this, &TFormNFPedCompra::Edit6Exit};
    MKVencDesp->OnKeyPress = {this, &TFormNFPedCompra::MKVencDespKeyPress};
    DBGrid1->OnDblClick = {this, &TFormNFPedCompra::DBGrid1DblClick};
    Panel5->OnExit = {this, &TFormNFPedCompra::Panel5Exit};
}

// Builds the instalment editors and their grid. The editors are loose like those of the other
// documents, while the grid shows QueryNFPg, which is also filled by GeraParcelasPeloPedido.
void TFormNFPedCompra::MontaPaginaPagamento(QWidget *p)
{
    auto *v = new QVBoxLayout(p);
    Panel4 = new TPanel(p);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto *g = new QGridLayout(Panel4);
    editoresParcela_ = entrada::NovosEditoresParcela(Panel4, "Edit1", "Edit2");
    // Hands the created editors over to the form's own members. The handlers connected further
    // down use those members, so this has to come before them.
    editoresParcela_.Distribui(Edit1, EditTCCod, bbTC, EditTCDes, Edit2, MkVenc);
    // The second text of each pair names the label. AplicaRegrasOperacao looks up all four names
    // to switch them with the operation, and DsNFStateChange looks up LabelTC, so these names are
    // part of the contract and not just decoration.
    entrada::PosicionaEditoresParcela(g, Panel4, editoresParcela_,
                                      {{"Parcela", "LabelParcela"},
                                       {"Tipo de Cobrança", "LabelTC"},
                                       {"Valor", "LabelValor"},
                                       {"Vencimento", "LabelVencimento"}});
    v->addWidget(Panel4);
    DBGridPg = entrada::GradeParcelas(p, "DBGridPg", DsNFPg);
    v->addWidget(DBGridPg, 1);
    Edit1->OnEnter = {this, &TFormNFPedCompra::Edit1Enter};
    Edit1->OnExit = {this, &TFormNFPedCompra::Edit1Exit};
    Edit1->OnKeyPress = {this, [](QObject *, QChar &key) { FiltraTeclaNumerica(key); }};
    entrada::AceitaValor(Edit2);
    MkVenc->OnEnter = {this, [](QObject *sender) { DestacaControle(sender); }};
    MkVenc->OnExit = {this, [](QObject *sender) { RestauraCorControle(sender); }};
    MkVenc->OnKeyPress = {this, &TFormNFPedCompra::MkVencKeyPress};
    DBGridPg->OnDblClick = {this, &TFormNFPedCompra::DBGridPgDblClick};
}

// --- Life cycle ------------------------------------------------------------------------------

void TFormNFPedCompra::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    LePrivilegiosTela(QStringLiteral("formnfpedcompra"), podeIncluir_, podeAlterar_, podeExcluir_);
    SetHint(entrada::DicaDespesasNaoRateadas);
    PageControl1->SetActivePageIndex(0);
    // The collection types of the payment and other-document pages.
    const auto sql = [this](QObject *controle, int tipo, QString &texto) {
        // Replaces the lookup's SQL just when RetornaSQLBusca knows the control. An empty answer
        // leaves the text as it was received, so a control without a branch of its own keeps
        // whatever SQL the lookup already had.
        const QString proprio = RetornaSQLBusca(controle, tipo);
        if (!proprio.isEmpty())
            texto = proprio;
    };
    TCriadorLookup::Create(EditTCCod, {EditTCDes}, bbTC, sql);
    TCriadorLookup::Create(EditTCODCod, {EditTCODDes}, bbTCOD, sql);
    TCriadorLookup::Create(Edit3, {EditOpNFDes2}, bbOpNF2, sql);
    TCriadorLookup::Create(Edit4, {EditForDes2}, bbForn2, sql);
    // Whether this company controls batches. It is read once when the form is created and then
    // decides the batch panel's visibility, so a change of the setting shows up when the form is
    // next created.
    controleLote_ = RetornaValorSQL(QStringLiteral("select conf_usa_controledelote from conf "
                                                   "where confempparcod =:0 "),
                                    Sessao.CodigoEmpresa)
                        .AsString() == QLatin1String("S");
    postando_ = false;
}

// The state handler is called by hand at the end because showing the form need not change the
// dataset's state. Without the call the buttons and editors could stay as MontaTela left them.
void TFormNFPedCompra::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this, DsNF);
    // Visibility depends on the company setting alone. Whether the panel accepts input is a
    // separate matter, settled in DsNFStateChange by the presence of items.
    Panel8->setVisible(controleLote_);
    DsNFStateChange();
}

void TFormNFPedCompra::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(DsNF, key, 53, nullptr, this);
}

// Makes Enter move to the next control, like Tab. The form sees the key before the focused control
// because key preview is on, which is why the editors that use Enter for themselves have to be let
// through explicitly.
void TFormNFPedCompra::FormKeyPress(QObject *, QChar &key)
{
    if (key != QChar(13))
        return;
    QWidget *ativo = ActiveControl();
    // The due dates and the batch quantity take Enter themselves (they add their row).
    if (ativo == MkVenc || ativo == MKVencDesp || ativo == EditLtQtde)
        return;
    EnterComoTab(this, key);
}

void TFormNFPedCompra::FormClose(QObject *sender, TCloseAction &action)
{
    FechaFormularioDataSet(this, QueryNF);
    QueryNFPg->Close();
    QueryNFI->Close();
    TFormBase::FormClose(sender, action);
}

void TFormNFPedCompra::FormDestroy(QObject *sender)
{
    TFormBase::FormDestroy(sender);
}

// --- The entry -------------------------------------------------------------------------------

QString TFormNFPedCompra::SQLPedidosAbertos()
{
    // The company is the session's, read by the server: only the typed name is sent.
    return QStringLiteral(
        "select distinct pccod,pcempparcod,parcnpjcpf as CNPJ,pardes as Descricao,pcvt,opnfcod "
        "as Operacao from par join forn on forparcod = parcod join pc on pcforparcod = parcod "
        "join opnf on opnfcod = pcopnfcod where pardes like :0 and pcsta = 'AA' and pcempparcod "
        "= current_setting('orvalek.empresa')::integer order by pccod desc");
}

// Lists the saved entries that came from a purchase order: the join needs an item with an order
// code above zero. Grouping folds the items into one row per order, so an entry with items of two
// orders is listed twice. "is distinct from" also keeps entries whose status is null, which a
// plain "<>" would drop. The company is the one set in the server session.
QString TFormNFPedCompra::SQLBuscaEntradas()
{
    return QStringLiteral(
        "select nfnum,nfserie,nfparcod,nfempparcod,pardes as Nome,nfdlan,nfippcod as Pedido,nfvc "
        "as Valor from nf join nfi on nfinfcod = nfcod and nfippcod > 0 join par on parcod = "
        "nfparcod join opnf on opnfcod = nfopnfcod and opnfnat='E' and opnftopnfcod in ('CO') "
        "where cast(nfnum as varchar(254)) like :0 and nf_p_form='N' and nfsta is distinct from "
        "'EX' and nfempparcod = current_setting('orvalek.empresa')::integer group by "
        "nfnum,nfserie,nfparcod,nfempparcod,pardes,nfippcod,nfvc,nfdlan,nfdemi order by nfdemi "
        "desc, nfnum desc");
}

// Starts an entry from an open order. Leaving the search without a choice changes nothing. The
// order is chosen before the header is inserted, so its lines are already loaded through
// QueryPCAfterScroll when the items page comes up.
void TFormNFPedCompra::tbNovoClick(QObject *)
{
    if (!PesquisaRegistro(SQLPedidosAbertos(), DsPC, nullptr, true))
        return;
    QueryNFOD->Close();
    // Insert needs an open dataset, and on a form just opened QueryNF may not have been opened
    // yet.
    if (!QueryNF->Active())
        AbreComParametros(QueryNF, {0, QString(), 0, 0});
    // Insert runs QueryNFNewRecord, which sets the company, dates and defaults.
    // CarregaPedidoCompra must come after it: it needs a row to write to, and it replaces the
    // default freight type with the one of the order.
    QueryNF->Insert();
    CarregaPedidoCompra();
    PageControl1->SetActivePageIndex(0);
}

void TFormNFPedCompra::QueryNFNewRecord()
{
    // The server's clock is read once and split into date and time, so the two fields cannot fall
    // on different days around midnight, and the workstation's clock does not matter.
    const QDateTime agora = DataHoraServidor();
    CampoNF("nfempparcod").SetAsInteger(Sessao.CodigoEmpresa);
    CampoNF("nffunparcod").SetAsInteger(Sessao.CodigoUsuario);
    // Stored as a pure date, at 00:00. DBEdit6Exit compares the issue date with this value, so an
    // issue date of the same day is accepted because the two are equal.
    CampoNF("nfdlan").SetAsDateTime(QDateTime(agora.date(), QTime(0, 0)));
    CampoNF("nfhlan").SetAsString(agora.time().toString(QStringLiteral("hh:mm:ss")));
    // A starting value, CIF in the radio group. CarregaPedidoCompra overwrites it with the freight
    // type agreed in the order.
    CampoNF("nftf").SetAsString(QStringLiteral("C"));
    // Marks the entry in the way SQLBuscaEntradas filters for. An entry saved with another value
    // here would not be found again by this form's search.
    CampoNF("nf_p_form").SetAsString(QStringLiteral("N"));
    for (const char *data : {"nfdemi", "nfdsai"})
        CampoNF(data).SetEditMask(QStringLiteral("99/99/9999"));
    FocaCampoCodigo(&CampoNF("nfopnfcod"));
}

// Copies the supplier, operation and freight type of the chosen order into the new header and
// shows the descriptions. The positions in l follow the select list: 0 order, 1 operation, 2 its
// description, 3 supplier, 4 freight, 5 tax number, 6 name. A column added in the middle of the
// select shifts all those after it.
void TFormNFPedCompra::CarregaPedidoCompra()
{
    const Variant l = RetornaValorSQL(
        QStringLiteral("select pccod,pcopnfcod,opnfdes,pcforparcod,pctipofrete,parcnpjcpf,pardes "
                       "from pc join par on parcod = pcforparcod join opnf on opnfcod = pcopnfcod "
                       "where pccod =:0 and pcempparcod =:1 "),
        VarArrayOf(
            {QueryPC->FieldByName(QStringLiteral("pccod")).AsInteger(), Sessao.CodigoEmpresa}));
    CampoNF("nfparcod").SetValue(l[3]);
    CampoNF("nfopnfcod").SetValue(l[1]);
    CampoNF("nftf").SetValue(l[4]);
    EditPed->SetText(l[0].AsString());
    EditOpNFDes->SetText(l[2].AsString());
    EditCNPJ->SetText(l[5].AsString());
    EditForDes->SetText(l[6].AsString());
    // Has to be last: the rules are loaded from nfopnfcod, which was written just above.
    AplicaRegrasOperacao();
}

// Loads the operation's rules into opnf_ and fits the screen to them. It runs for a new entry once
// the operation is known and for a loaded one on scroll. On insert it comes after DsNFStateChange,
// which switches some of the same editors by editing state alone, so an operation without payables
// ends with them disabled.
void TFormNFPedCompra::AplicaRegrasOperacao()
{
    CarregaOpnf(CampoNF("nfopnfcod").AsInteger(), opnf_);
    const bool pagar = opnf_.GeraConta;
    QList<QWidget *> rotulos;
    for (const char *nome : {"LabelParcela", "LabelTC", "LabelValor", "LabelVencimento"})
        rotulos << findChild<QWidget *>(QString::fromLatin1(nome));
    HabilitaControles(rotulos, pagar);
    HabilitaControlesCor({Edit1, EditTCCod, Edit2, MkVenc}, pagar, clWindow);
    HabilitaControlesCor({EditTCDes}, pagar, clInfoBk);
    bbTC->SetEnabled(pagar);
    // During an insert, instalments left from before do not belong to the operation just applied
    // and are removed. For a saved entry that is merely being shown they must stay, hence the test
    // of the state.
    if (QueryNF->State() == dsInsert && QueryNFPg->Active())
        ExcluiTodosRegistros(DsNFPg);
    // For these two operation types the user does not type number and series, so the editors are
    // locked. For AJ the series is set by PreencheNotaAjuste at save time.
    const bool sistemaNumera =
        opnf_.TipoOperacao == QLatin1String("AJ") || opnf_.TipoOperacao == QLatin1String("PA");
    HabilitaControles({LabelNum, LabelSerie}, !sistemaNumera);
    for (TDBEdit *e : {DBEdit3, DBEdit4}) {
        e->SetReadOnly(sistemaNumera);
        e->SetEnabled(!sistemaNumera);
        e->SetColor(sistemaNumera ? clBtnFace : clWindow);
    }
}

// Loads the long texts of the current entry, which are shown in controls not bound to the dataset
// and so do not follow it by themselves. Without a number there is nothing to read, and the
// controls are cleared.
void TFormNFPedCompra::CarregaObservacaoNota()
{
    if (CampoNF("nfnum").IsNull()) {
        Mnfobs->Clear();
        RichEditXML->Clear();
        CarregaHTMLNavegador(WebBrowser1, QString()); // no report of the entry shown before
        observacaoCarregada_.clear();
        return;
    }
    const Variant chave = VarArrayOf({CampoNF("nfnum").Value(), CampoNF("nfserie").Value(),
                                      CampoNF("nfparcod").Value(), CampoNF("nfempparcod").Value()});
    const Variant l = RetornaValorSQL(
        QStringLiteral("select nfobs,nf_html_importacao from nf where ") + NotaViva, chave);
    Mnfobs->SetText(l[0].AsString());
    // The same stored text is shown twice: as source in the memo and rendered in the browser.
    RichEditXML->SetText(l[1].AsString());
    CarregaHTMLNavegador(WebBrowser1, l[1].AsString());
    // Taken back from the memo rather than from the database value, so that it holds the text
    // exactly as the control gives it. A memo may normalise line breaks, and that alone should not
    // look like a change by the user.
    observacaoCarregada_ = Mnfobs->Text();
}

void TFormNFPedCompra::AvancaProgresso()
{
    pBImportar->SetPosition(pBImportar->Position() + 1);
    // A long run repaints the screen every 100 ms, not on every step.
    if (!repinturaProgresso_.isValid() || repinturaProgresso_.elapsed() >= 100) {
        // Lets the window repaint during the run while clicks and keys wait until the run is over.
        // Without the flag, a second click on a button could start another action in the middle of
        // the calculation. Timers and other events are still handled.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        repinturaProgresso_.start();
    }
}

QHash<QString, TDataSet *> TFormNFPedCompra::ConexoesRelatorio() const
{
    return {{QStringLiteral("RvQNF"), QueryNF},
            {QStringLiteral("RvQNFI"), QueryNFI},
            {QStringLiteral("RvQNFPG"), QueryNFPg},
            {QStringLiteral("RvQNFOD"), QueryNFOD}};
}

// Passes both ways of printing as callbacks; ImprimeEntrada receives the printer type and the
// button and runs the chosen one. The two share the header query, so they print the entry the form
// is positioned on.
void TFormNFPedCompra::tbImprimirClick(QObject *)
{
    ImprimeEntrada(
        this, tipoImpressora_, tbImprimir, [this] { ImprimeEntradaRelatorio(); },
        [this] { ImprimeEntradaMatricial(); });
}

void TFormNFPedCompra::ImprimeEntradaRelatorio()
{
    ImprimeRelatorioEntrada(*QueryNF, ConexoesRelatorio());
}

QString TFormNFPedCompra::MontaSQLImpressaoNota()
{
    return SQLImpressaoMatricialEntrada();
}

void TFormNFPedCompra::ImprimeEntradaMatricial()
{
    ImprimeRascunhoEntrada(*QueryNF, MontaSQLImpressaoNota());
}

// Opens a detail query for the header's current key. The order number, series, supplier, company
// must match the parameters :0 to :3 of the query. The calculation also uses it to start from the
// stored rows again, which drops items or instalments generated earlier and not saved.
void TFormNFPedCompra::ReabrePorNota(TQuery *query)
{
    AbreComParametros(query, {CampoNF("nfnum").Value(), CampoNF("nfserie").Value(),
                              CampoNF("nfparcod").Value(), CampoNF("nfempparcod").Value()});
}

// Brings the whole screen in line with the current header: notes, descriptions and the six detail
// queries. tbGravarClick also calls it directly after a save, so that what is shown comes from the
// database and not from the values typed.
void TFormNFPedCompra::QueryNFAfterScroll()
{
    CarregaObservacaoNota();
    // The three columns fill the three controls in the same order, so the select list and the
    // control list have to be changed together.
    CarregaControlesSQL(
        QStringLiteral("select (select parcnpjcpf from par where parcod=nfparcod) as cnpj,"
                       "(select pardes from par where parcod=nfparcod) as pardes,(select "
                       "Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as "
                       "varchar(254)) from opnf where opnfcod=nfopnfcod) as opnfdes from nf "
                       "where ") +
            NotaViva,
        VarArrayOf({CampoNF("nfnum").AsInteger(), CampoNF("nfserie").AsString(),
                    CampoNF("nfparcod").AsInteger(), CampoNF("nfempparcod").AsInteger()}),
        {EditCNPJ, EditForDes, EditOpNFDes});
    for (TQuery *q : {QueryNFI, QLote, QNfiLote, QueryNFPg, QueryNFOD, QueryRateio})
        ReabrePorNota(q);
    // Skipped while an entry is being typed, because a new header may not have its operation yet.
    // In that case CarregaPedidoCompra applies the rules as soon as it has written the operation.
    if (!Editando())
        AplicaRegrasOperacao();
}

// Sets the buttons, colours and editors by whether an entry is being typed. It knows nothing of
// the operation: Edit1 and Edit2 are not in its lists and are switched by AplicaRegrasOperacao.
void TFormNFPedCompra::DsNFStateChange()
{
    const bool editando = Editando();
    AtualizaBotoesToolbarPermissoes(DsNF, this, podeIncluir_, podeExcluir_, podeAlterar_);
    tbCalcular->SetEnabled(editando);
    tbCapturarXML->SetEnabled(editando);
    cbModelo->setEnabled(editando);
    // With the line for tbCalcular above, this always leaves Save off after a change of state:
    // while editing, Calcular is on and so Save is off; otherwise both are off. Save is turned on
    // at the end of CalculaNotaPeloPedido, which makes the calculation a step that cannot be
    // skipped.
    tbGravar->SetEnabled(editando && !tbCalcular->Enabled());
    DBGridItensPedido->SetReadOnly(!editando);
    HabilitaControles({findChild<QWidget *>(QStringLiteral("LabelTC")),
                       findChild<QWidget *>(QStringLiteral("LabelTCOD"))},
                      editando);
    HabilitaControlesCor({EditTCCod, EditTCODCod, MkVenc, MKDEmi, MKDSaid, MKVencDesp}, editando,
                         clWindow);
    HabilitaControlesCor({Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9}, editando, clWindow);
    for (TEdit *e : {EditTCDes, EditTCODDes, EditForDes2, EditOpNFDes2})
        e->SetColor(editando ? clInfoBk : clBtnFace);
    for (TSpeedButton *b : {bbTC, bbTCOD, bbForn2, bbOpNF2})
        b->SetEnabled(editando);
    EditTCDes->SetEnabled(true);
    EditTCODDes->SetEnabled(true);
    Mnfobs->SetReadOnly(!editando);
    // The batch panel: typed only while the entry is; "Dados do lote" keeps its own enabling.
    HabilitaControlesCor({EditLtNumero, EditLtQtde}, editando, clWindow);
    // While a batch's own data are being typed, their colours belong to that editing and are not
    // reset here.
    if (!LoteEmEdicao()) {
        DBEdit27->SetColor(editando ? clInfoBk : clBtnFace);
        DBEdit26->SetColor(editando ? clInfoBk : clBtnFace);
        DTPltValidade->SetColor(editando ? clInfoBk : clBtnFace);
    }
    // Batches belong to an item, so without items the panel accepts nothing.
    Panel8->setEnabled(QueryNFI->Active() && !QueryNFI->IsEmpty());
}

// Lets go of the order when the entry is cancelled. Cancel comes before Close so that a quantity
// still being typed is dropped explicitly. The received quantities are only cached in QueryPCI, so
// closing it leaves the stored order as it was.
void TFormNFPedCompra::QueryNFAfterCancel()
{
    AtualizaBotoesToolbarPermissoes(DsNF, this, podeIncluir_, podeExcluir_, podeAlterar_);
    for (TQuery *q : {QueryPC, QueryPCI}) {
        if (q->Active())
            q->Cancel();
        q->Close();
    }
}

void TFormNFPedCompra::tbAlterarClick(QObject *)
{
    // A saved entry is looked at, printed or deleted here, never changed.
}

// Saves in stages: the focused code is checked, an adjustment entry is completed, the header is
// checked, and then header and details are written. A refusal in the first stages leaves the entry
// in editing; a failure while writing puts the typed header back. On success the screen is loaded
// again from the database.
void TFormNFPedCompra::tbGravarClick(QObject *)
{
    pBImportar->setVisible(true);
    struct TBarraEscondida
    {
        TProgressBar *barra;
        // A destructor hides the bar on each way out, including the early returns and an exception
        // that leaves the method.
        ~TBarraEscondida() { barra->setVisible(false); }
    } esconde{pBImportar};
    // The code left in the focused editor must exist.
    if (auto *editor = qobject_cast<TDBEdit *>(ActiveControl());
        editor && !editor->Text().trimmed().isEmpty()) {
        // Asks for the search by code. Editors without a lookup give an empty text and are not
        // checked; among the bound editors just the operation and the supplier have one, which is
        // why the message below needs only two captions.
        const QString sql = RetornaSQLBusca(editor, 1);
        if (!sql.isEmpty()) {
            bool numero = false;
            const int codigo = editor->Text().trimmed().toInt(&numero);
            // Text that is not a number is searched as code 0 instead of raising a conversion
            // error, so it ends in the same message as an unknown code.
            if (!ExisteRegistroSQL(sql, numero ? codigo : 0)) {
                const QString rotulo = editor == DBEdit9 ? QStringLiteral("Operação da Nota Fiscal")
                                                         : QStringLiteral("Parceiro");
                MostraMensagem(QStringLiteral("Código \"") + rotulo +
                                   QStringLiteral("\" inexistente!"),
                               MENS_ADVERTENCIA);
                return;
            }
        }
    }
    if (opnf_.TipoOperacao == QLatin1String("AJ"))
        PreencheNotaAjuste();
    // The header's checks, then the header posted into its cache and the entry written.
    bool conferida = false;
    // A check that refuses the entry ends in EAbort, which is swallowed here and leaves conferida
    // false. Any other exception is not caught at this point and leaves the method. The checks
    // stand outside the write, so a refusal touches neither the header's cache nor the toolbar.
    try {
        QueryNFBeforePost();
        conferida = true;
    } catch (const EAbort &) {
    }
    if (conferida) {
        // A copy of the header as typed, taken before Post, so that RestauraCabecalho can put it
        // back if the write fails and the user does not have to type it again. Calculated fields
        // are left out: they are derived and not values to restore.
        QList<QPair<QString, Variant>> digitados;
        for (int i = 0; i < QueryNF->FieldCount(); ++i)
            if (const TField &f = QueryNF->Fields(i); f.FieldKind() == fkData)
                digitados.append({f.FieldName(), f.Value()});
        // Nothing else starts while the transaction is open (the progress bar repaints).
        ToolBar1->setEnabled(false);
        struct TBarraLiberada
        {
            TToolBar *barra;
            // Lives until the end of the enclosing block, so the toolbar comes back after the
            // reload on success, and on failure after the message has been answered.
            ~TBarraLiberada() { barra->setEnabled(true); }
        } libera{ToolBar1};
        QString falha;
        bool gravada = false;
        try {
            QueryNF->Post();
            // Called explicitly after Post and inside the same try, so a failure while writing the
            // details is handled like a failure of the header itself.
            QueryNFAfterPost();
            gravada = true;
        } catch (const Exception &e) {
            falha = e.Message();
        } catch (const std::exception &e) {
            falha = QString::fromUtf8(e.what());
        }
        if (gravada) {
            // The screen shows what was stored.
            QueryNFAfterScroll();
            return;
        }
        // The header is put back before the message opens, so the user already sees the typed
        // values behind it.
        RestauraCabecalho(digitados);
        MostraMensagem(QStringLiteral("Não foi possível gravar a nota fiscal.\r\n") + falha,
                       MENS_ADVERTENCIA);
    }
    // The batch panel shows the current item's batches again, as after a refused post (the
    // checks walked the items with the panel held).
    if (controleLote_ && QNfiLote->Active()) {
        QueryNFIAfterScroll();
        // The handler is called directly because no scroll takes place here. It is tested first,
        // since calling an empty handler would fail.
        if (QLote->Active() && QLote->AfterScroll)
            QLote->AfterScroll(*QLote);
    }
}

// Completes an adjustment entry, whose number and series the user does not type. The taxes,
// freight, insurance, expenses and discount are set to zero, so the product total and the invoice
// total are equal: items of 30.00 and 12.50 give 42.50 in both. It runs before the header's
// checks, which then see the finished values.
void TFormNFPedCompra::PreencheNotaAjuste()
{
    CampoNF("nfserie").SetAsString(QStringLiteral("AJ"));
    CampoNF("nfdemi").SetAsDateTime(DataHoraServidor());
    CampoNF("nfdsai").SetValue(CampoNF("nfdemi").Value());
    for (const char *c : {"nfbcicms", "nfvicms", "nfbcicmssub", "nfvicmssub", "nfvf", "nfvs",
                          "nfvodesp", "nfvipi", "nfvodesc"})
        CampoNF(c).SetAsFloat(0);
    double soma = 0;
    if (QueryNFI->Active())
        for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next())
            soma += Numero(*QueryNFI, "nfivt");
    CampoNF("nfvp").SetAsFloat(soma);
    CampoNF("nfvc").SetAsFloat(soma);
}

// Gives the SQL for a control's lookup. Type 1 takes a code in :0 and returns the description;
// type 2 takes a name pattern in :0 and returns the list, code first. An empty text means the
// control has no lookup here. Callers rely on that: FormCreate keeps the default SQL and
// tbGravarClick skips the check.
QString TFormNFPedCompra::RetornaSQLBusca(QObject *controle, int tipo) const
{
    const QString descricaoOperacao =
        QStringLiteral("Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254))");
    if (controle == DBEdit9) {
        // Shared by both types, so a code typed by hand is held to the same limits as the list: an
        // operation that the list does not offer is reported as nonexistent.
        const QString condicao = QStringLiteral(
            "opnfsit = 'A' and (opnfnat = 'E') and (opnftopnfcod in ('AI','CO','BO','DC','AJ',"
            "'CI','MP','SR','DO','AT','BE','TR','AR','PA','IN','DV','TF')) ");
        if (tipo == 1)
            return QStringLiteral("select ") + descricaoOperacao +
                   QStringLiteral(" from opnf where (opnfcod = :0) and ") + condicao;
        if (tipo == 2)
            return QStringLiteral("select opnfcod as Código, ") + descricaoOperacao +
                   QStringLiteral(" as Descrição from opnf where ") + condicao +
                   QStringLiteral("and ") + descricaoOperacao +
                   QStringLiteral(" like :0 order by Descrição");
    }
    if (controle == Edit3) {
        const QString condicao =
            QStringLiteral("(opnftopnfcod in ('SE','CF','ST')) and opnfsit <> 'I' ");
        if (tipo == 1)
            return QStringLiteral("select ") + descricaoOperacao +
                   QStringLiteral(" from opnf where opnfcod = :0 and ") + condicao;
        if (tipo == 2)
            return QStringLiteral("select opnfcod, ") + descricaoOperacao +
                   QStringLiteral(" as Descrição from opnf where ") + descricaoOperacao +
                   QStringLiteral(" like :0 and ") + condicao +
                   QStringLiteral("order by Descrição");
    }
    // Must stand before the next branch, which also accepts Edit4. That one still serves its
    // search by code, while its list is this one, without the trade name.
    if (controle == Edit4 && tipo == 2)
        return QStringLiteral("select forparcod, pardes as Descrição,parcnpjcpf as CNPJ from forn "
                              "join par on cast(pardes as varchar(254)) like :0 and forparcod = "
                              "parcod order by pardes");
    if (controle == DBEdit1 || controle == Edit4) {
        if (tipo == 1)
            return QStringLiteral(
                "select pardes from forn join par on forparcod= :0 and forparcod=parcod");
        if (tipo == 2)
            return QStringLiteral(
                "select forparcod as Código, pardes as Descrição,parcnpjcpf as CNPJ,parfan as "
                "Fantasia from forn join par on cast(pardes as varchar(254)) like :0 and "
                "forparcod = parcod order by pardes");
    }
    if (controle == EditTCCod || controle == EditTCODCod) {
        if (tipo == 1)
            return QStringLiteral("select tcdes from tc where tccod=:0");
        if (tipo == 2)
            return QStringLiteral("select tccod,tcdes from tc where cast(tcdes as varchar(254)) "
                                  "like :0 order by tcdes");
    }
    return QString();
}

// --- Header rules ----------------------------------------------------------------------------

void TFormNFPedCompra::ConfereNotaCadastrada(bool parar)
{
    // Nothing to compare until number, supplier and series are all filled. A saved entry is not
    // tested either, because it would find itself.
    if (QueryNF->State() != dsInsert || CampoNF("nfnum").IsNull() || CampoNF("nfparcod").IsNull() ||
        CampoNF("nfserie").IsNull())
        return;
    // Looks for the same company, supplier, number and series among incoming operations. An
    // outgoing invoice with the same number does not count, nor does an entry with status EX. One
    // with a null status does count.
    if (!ExisteRegistroSQL(
            QStringLiteral("select nfnum,nfserie,nfparcod,nfempparcod from nf join opnf on "
                           "opnfcod=nfopnfcod and opnfnat = 'E' where nfempparcod=:0 and "
                           "nfparcod=:1 and nfnum=:2 and nfserie=:3 and nfsta is distinct from "
                           "'EX'"),
            VarArrayOf({CampoNF("nfempparcod").Value(), CampoNF("nfparcod").Value(),
                        CampoNF("nfnum").Value(), CampoNF("nfserie").Value()})))
        return;
    MostraMensagem(QStringLiteral("Nota Fiscal já cadastrada."), MENS_INFORMACAO);
    // With parar the search ends the caller's action through Abort; without it the user is just
    // told and can go on typing. The handlers of the number and series editors use the second
    // form.
    if (parar)
        Abort();
}

// Works out how many days late the invoice arrived beyond the supplier's term, when the company
// has this control switched on and both dates and the supplier are known. Otherwise the field
// keeps its value. The default for the exit date below does not depend on that setting.
void TFormNFPedCompra::CalculaDiasAtraso()
{
    TField &lancamento = CampoNF("nfdlan");
    TField &emissao = CampoNF("nfdemi");
    if (RetornaValorSQL(QStringLiteral("Select confprorrogauto from conf where confempparcod=:0"),
                        Sessao.CodigoEmpresa)
                .AsString() == QLatin1String("S") &&
        !lancamento.IsNull() && !emissao.IsNull() && CampoNF("nfparcod").AsInteger() > 0) {
        const int prazo = RetornaValorSQL(QStringLiteral("Select forpze from forn where "
                                                         "forparcod = :0"),
                                          CampoNF("nfparcod").AsInteger())
                              .AsInteger();
        // Whole days from issue to entry, less the supplier's term. Issued on 1 March and entered
        // on 15 March with a term of 10 days gives 14 − 10 = 4 days late; entered on 8 March gives
        // 7 − 10 = −3, stored as 0.
        const qint64 dias =
            emissao.AsDateTime().date().daysTo(lancamento.AsDateTime().date()) - prazo;
        CampoNF("nfqtdediasp").SetAsInteger(dias > 0 ? int(dias) : 0);
    }
    // An exit date not typed takes the issue date; one already there is left alone.
    if (CampoNF("nfdsai").IsNull())
        CampoNF("nfdsai").SetValue(emissao.Value());
}

void TFormNFPedCompra::DBEdit3Change(QObject *)
{
    // The editor also changes when the form moves to another entry or a field is set by code. The
    // focus tells those cases from typing and spares them the query.
    if (DBEdit3->hasFocus())
        ConfereNotaCadastrada(false);
}

void TFormNFPedCompra::DBEdit4Exit(QObject *sender)
{
    RestauraCorControle(sender);
    ConfereNotaCadastrada(false);
}

void TFormNFPedCompra::DBEdit6Enter(QObject *sender)
{
    DestacaControle(sender);
    // Kept so that DBEdit6Exit can tell whether the date was changed, and stay silent when the
    // user just passes through.
    emissaoEntrada_ = DBEdit6->Text();
}

void TFormNFPedCompra::DBEdit6Exit(QObject *sender)
{
    RestauraCorControle(sender);
    if (QueryNF->State() != dsInsert || DBEdit6->Text() == emissaoEntrada_ ||
        CampoNF("nfdemi").IsNull())
        return;
    // The limit is the entry date in the header, not the clock, so an entry dated back also limits
    // its issue date. The late days are worked out after this test has passed.
    if (CampoNF("nfdemi").AsDateTime() > CampoNF("nfdlan").AsDateTime()) {
        MostraMensagem(QStringLiteral("A data de emissão não pode ser posterior à data atual."),
                       MENS_ADVERTENCIA);
        DBEdit6->SetFocus();
        return;
    }
    CalculaDiasAtraso();
}

void TFormNFPedCompra::DBEdit7Exit(QObject *sender)
{
    RestauraCorControle(sender);
    TField &saida = CampoNF("nfdsai");
    if (saida.IsNull() || CampoNF("nfdemi").IsNull() || !ValidaData(DBEdit7->Text()))
        return;
    // Only the dates are compared, without the time, and both ends are allowed: issued on 10 May
    // and entered on 12 May, the exit date may be 10, 11 or 12 May.
    if (saida.AsDateTime().date() < CampoNF("nfdemi").AsDateTime().date()) {
        MostraMensagem(QStringLiteral("A data de saída não pode ser anterior à data de emissão."),
                       MENS_ADVERTENCIA);
        DBEdit7->SetFocus();
    }
    if (saida.AsDateTime().date() > CampoNF("nfdlan").AsDateTime().date()) {
        MostraMensagem(QStringLiteral("A data de saída não pode ser posterior à data atual."),
                       MENS_ADVERTENCIA);
        DBEdit7->SetFocus();
    }
}

void TFormNFPedCompra::DBEdit8Enter(QObject *sender)
{
    DestacaControle(sender);
    lancamentoEntrada_ = DBEdit8->Text();
}

void TFormNFPedCompra::DBEdit8Exit(QObject *sender)
{
    RestauraCorControle(sender);
    if (DBEdit8->ReadOnly() || QueryNF->State() != dsInsert ||
        DBEdit8->Text() == lancamentoEntrada_)
        return;
    // Here the limit is the server's clock, since the entry date is the one the other dates are
    // measured against.
    if (CampoNF("nfdlan").AsDateTime() > DataHoraServidor()) {
        MostraMensagem(QStringLiteral("A data de lançamento não pode ser posterior à data atual."),
                       MENS_ADVERTENCIA);
        DBEdit8->SetFocus();
    }
}

// Suggests the "Outros" value when the discount is left, but never over a value already there.
// After "Calcular Nota" the field has been filled from the items, so nothing happens then.
void TFormNFPedCompra::DBEdit20Exit(QObject *sender)
{
    RestauraCorControle(sender);
    TField &outros = CampoNF("nfvoutros");
    if (!Editando() || !outros.IsNull())
        return;
    const double valor =
        Numero(*QueryNF, "nfvp") - Numero(*QueryNF, "nfbcicms") - Numero(*QueryNF, "nfvodesc");
    // Products less ICMS base less discount, not below zero: 1000.00 − 700.00 − 50.00 gives
    // 250.00, while 1000.00 − 1000.00 − 50.00 would be −50.00 and is stored as 0.
    outros.SetAsFloat(valor < 0 ? 0 : valor);
}

void TFormNFPedCompra::DBRadioGroupTfEnter(QObject *)
{
    tipoFreteEntrada_ = CampoNF("nftf").AsString();
}

void TFormNFPedCompra::DBRadioGroupTfChange(QObject *)
{
    const QString novo = CampoNF("nftf").AsString();
    if (!QueryNFOD->Active() || QueryNFOD->IsEmpty() ||
        (QueryNFOD->State() != dsInsert && QueryNFOD->State() != dsEdit) || novo.isEmpty() ||
        novo == tipoFreteEntrada_)
        return;
    if (RetornaValorSQL(QStringLiteral("select conf_critica_tfrete from conf where "
                                       "confempparcod=:0"),
                        Sessao.CodigoEmpresa)
            .AsString() != QLatin1String("S"))
        return;
    MostraMensagem(QStringLiteral("O Tipo de Frete não pode ser alterado quando existe uma "
                                  "despesa do tipo frete em \"Outras Despesas.\""),
                   MENS_INFORMACAO);
    // Puts back the value found on entering the group. If this write fires the change handler
    // again, the new value equals tipoFreteEntrada_ and the handler returns at once, so the
    // message does not repeat.
    CampoNF("nftf").SetAsString(tipoFreteEntrada_);
}

// Loads a saved entry and then its order. The order is not stored in the header, so it is taken
// from the first item by sequence; for an entry with items of several orders, that first one is
// shown.
void TFormNFPedCompra::tbBuscarClick(QObject *)
{
    if (!PesquisaRegistro(SQLBuscaEntradas(), DsNF, &CampoNF("nfopnfcod"), true))
        return;
    const Variant pedido = RetornaValorSQL(
        QStringLiteral("select nfippcod from nfi join nf on nfcod = nfinfcod and ") + NotaViva +
            QStringLiteral(" order by nfiseq limit 1"),
        VarArrayOf({CampoNF("nfnum").Value(), CampoNF("nfserie").Value(),
                    CampoNF("nfparcod").Value(), CampoNF("nfempparcod").Value()}));
    EditPed->SetText(pedido.AsString());
    // Opening the order is enough to show its lines: the AfterScroll of QueryPC opens QueryPCI for
    // the same code and company.
    AbreComParametros(QueryPC, {pedido.AsInteger(), Sessao.CodigoEmpresa});
}

// --- The order and "Calcular Nota" ----------------------------------------------------------

void TFormNFPedCompra::QueryPCAfterScroll()
{
    AbreComParametros(QueryPCI, {QueryPC->FieldByName(QStringLiteral("pccod")).AsInteger(),
                                 Sessao.CodigoEmpresa});
}

// Rounds both quantities to whole packages and refuses to receive more than was ordered. The
// rounding comes first and decides the case: with 10 ordered, 10.4 becomes 10 and is accepted,
// while 10.6 becomes 11 and is refused. Abort stops the post, so the line stays in editing with
// the focus on the quantity.
void TFormNFPedCompra::QueryPCIBeforePost()
{
    TField &pedida = QueryPCI->FieldByName(QStringLiteral("pciqtde"));
    TField &entrada = QueryPCI->FieldByName(QStringLiteral("pciqtdeent"));
    pedida.SetAsFloat(double(Round(pedida.AsFloat())));
    entrada.SetAsFloat(double(Round(entrada.AsFloat())));
    if (pedida.AsFloat() < entrada.AsFloat()) {
        MostraMensagem(QStringLiteral("A Qtde de Entrada não pode ser maior do que a Qtde pedida."),
                       MENS_ADVERTENCIA);
        entrada.FocusControl();
        Abort();
    }
    // A quantity just posted makes the calculated items, totals and instalments out of date.
    // Swapping the two buttons forces a new calculation before the entry can be saved.
    tbCalcular->SetEnabled(true);
    tbGravar->SetEnabled(false);
}

// Gives the description and reference of a product in a packaging, keeping each answer for the
// life of the cache. The calculated fields of both the order and the item grids ask for it again
// and again as rows are read, and without the cache each of those would be a query. The key needs
// both codes, because the packaging is part of the description.
QPair<QString, QString> TFormNFPedCompra::DescricaoProduto(int produto, int embalagem)
{
    const QPair<int, int> chave(produto, embalagem);
    auto it = descricoesProduto_.constFind(chave);
    if (it == descricoesProduto_.constEnd()) {
        const Variant l = RetornaValorSQL(
            QStringLiteral("select cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)),"
                           "proref from seg join pro on procod = :0 and segcod=prosegcod join "
                           "marcas on marcascod=promarcascod join sseg on ssegcod = :1"),
            VarArrayOf({produto, embalagem}));
        it = descricoesProduto_.insert(chave, {l[0].AsString(), l[1].AsString()});
    }
    return *it;
}

void TFormNFPedCompra::QueryPCICalcFields()
{
    // A line without a product has nothing to describe, so it is left without a query.
    const TField &produto = QueryPCI->FieldByName(QStringLiteral("pciprocod"));
    if (produto.IsNull())
        return;
    const auto d = DescricaoProduto(
        produto.AsInteger(), QueryPCI->FieldByName(QStringLiteral("pciuvessegcod")).AsInteger());
    QueryPCI->FieldByName(QStringLiteral("proDes")).SetAsString(d.first);
    QueryPCI->FieldByName(QStringLiteral("proRef")).SetAsString(d.second);
}

void TFormNFPedCompra::QueryNFICalcFields()
{
    const TField &produto = QueryNFI->FieldByName(QStringLiteral("nfipprocod"));
    // A row being filled has no packaging yet: nothing to describe (no read).
    if (produto.IsNull() || QueryNFI->FieldByName(QStringLiteral("nfipuvessegcod")).IsNull())
        return;
    const auto d = DescricaoProduto(
        produto.AsInteger(), QueryNFI->FieldByName(QStringLiteral("nfipuvessegcod")).AsInteger());
    QueryNFI->FieldByName(QStringLiteral("ProDes")).SetAsString(d.first);
    QueryNFI->FieldByName(QStringLiteral("ProRef")).SetAsString(d.second);
}

void TFormNFPedCompra::DBGridItensPedidoExit(QObject *)
{
    // Posts just when a line is really being changed. The post runs QueryPCIBeforePost, so a
    // quantity above the order is refused on the way out of the grid as well.
    if ((QueryPCI->State() == dsEdit || QueryPCI->State() == dsInsert) &&
        QueryPCI->UpdatesPending())
        QueryPCI->Post();
}

void TFormNFPedCompra::DBGridItensPedidoKeyPress(QObject *, QChar &key)
{
    if (key != QChar(13) || (QueryPCI->State() != dsEdit && QueryPCI->State() != dsInsert))
        return;
    const TField *campo = DBGridItensPedido->SelectedField();
    // Enter posts the line when the received quantity is the selected column; in the other
    // columns, which are read-only, it does nothing here.
    if (campo && campo->FieldName().compare(QStringLiteral("pciqtdeent"), Qt::CaseInsensitive) == 0)
        QueryPCI->Post();
}

void TFormNFPedCompra::tbCalcularClick(QObject *)
{
    CalculaNotaPeloPedido();
}

// Runs the three steps in the one order that works: the items come from the order's lines, the
// header totals are added up from the items, and the instalments share out the header's total.
// Without an order there is nothing to generate, and Save is simply released.
void TFormNFPedCompra::CalculaNotaPeloPedido()
{
    tbCalcular->SetEnabled(false);
    if (QueryPC->Active() && QueryPC->FieldByName(QStringLiteral("pccod")).AsInteger() > 0) {
        pBImportar->SetPosition(0);
        pBImportar->setVisible(true);
        try {
            GeraItensPeloPedido();
            TotalizaCabecalho();
            GeraParcelasPeloPedido();
        } catch (...) {
            // Hides the bar and passes the same exception on. The release of Save below is then
            // skipped, so an entry calculated halfway cannot be saved.
            pBImportar->setVisible(false);
            throw;
        }
        pBImportar->setVisible(false);
    }
    // Has to be the last step. GeraItensPeloPedido may post a line still in editing, and that post
    // switches Save off through QueryPCIBeforePost.
    tbGravar->SetEnabled(true);
}

// Makes one invoice item for each order line with a received quantity. Earlier generated items are
// dropped first, so calculating twice does not double them. If nothing was received the method
// returns before that point and the existing items stay.
void TFormNFPedCompra::GeraItensPeloPedido()
{
    // A quantity still being typed is posted first. Otherwise the filter and the sums below would
    // work without it, and its check against the ordered quantity would be missed.
    if (QueryPCI->State() == dsEdit)
        QueryPCI->Post();
    QueryPCI->SetFilter(QStringLiteral(" pciqtdeent > 0 "));
    QueryPCI->SetFiltered(true);
    // Takes the filter off on each way out, including the early return and an exception, so the
    // grid shows the whole order again and not just the lines received.
    struct TFiltroDesligado
    {
        TQuery *q;
        ~TFiltroDesligado() { q->SetFiltered(false); }
    } desliga{QueryPCI};
    if (QueryPCI->IsEmpty())
        return;
    pBImportar->SetMax(QueryPCI->RecordCount());
    if (!QueryNFI->IsEmpty())
        ReabrePorNota(QueryNFI);
    for (QueryPCI->First(); !QueryPCI->Eof(); QueryPCI->Next()) {
        AvancaProgresso();
        const double recebida = Numero(*QueryPCI, "pciqtdeent");
        const double pedida = Numero(*QueryPCI, "pciqtde");
        // The share of the line that arrived, used for values recorded for the whole ordered
        // quantity: 4 of 10 gives 0.4, so an insurance of 25.00 becomes 10.00. An ordered quantity
        // of zero gives 0 instead of a division by zero.
        const double p = pedida > 0 ? recebida / pedida : 0;
        auto item = [this](const char *c) -> TField & {
            return QueryNFI->FieldByName(QString::fromLatin1(c));
        };
        auto pedido = [this](const char *c) -> TField & {
            return QueryPCI->FieldByName(QString::fromLatin1(c));
        };
        // Append runs the OnNewRecord handler of the items, which fills company and supplier; the
        // lines below set the rest.
        QueryNFI->Append();
        item("nfipprocod").SetValue(pedido("pciprocod").Value());
        item("nfipuvessegcod").SetValue(pedido("pciuvessegcod").Value());
        item("nfippcod").SetValue(pedido("pcipccod").Value());
        item("nfiqtde").SetAsFloat(recebida);
        item("nfipuveun").SetValue(pedido("pciuveun").Value());
        item("nfipuvemult").SetValue(pedido("pciuvemult").Value());
        // Order values per package times the packages received: a price of 5.00 with 4 received
        // gives an item total of 20.00. The ordered quantity plays no part here.
        for (const auto &c : ColunasPorPacote)
            item(c.Item).SetAsFloat(pedido(c.Pedido).AsFloat() * recebida);
        for (const auto &c : ColunasDoPedido) {
            // Rates, tax codes and the like are copied with their own type through SetValue, since
            // a code such as a CST must not be scaled or turned into a number. Amounts are scaled
            // by p.
            TField &destino = item(c.Item);
            if (c.Proporcional)
                destino.SetAsFloat(pedido(c.Pedido).AsFloat() * p);
            else
                destino.SetValue(pedido(c.Pedido).Value());
        }
        QueryNFI->Post();
    }
}

// Rebuilds the header's totals from the items. They are set to zero first because the loop adds to
// what the fields hold, and a second calculation would otherwise double them. Without items the
// header is left as it was.
void TFormNFPedCompra::TotalizaCabecalho()
{
    if (QueryNFI->IsEmpty())
        return;
    for (const auto &[cabecalho, item] : TotaisCabecalho)
        CampoNF(cabecalho).SetAsFloat(0);
    CampoNF("nfvicms").SetAsFloat(0);
    CampoNF("nfvc").SetAsFloat(0);
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next()) {
        AvancaProgresso();
        for (const auto &[cabecalho, item] : TotaisCabecalho)
            CampoNF(cabecalho).SetAsFloat(CampoNF(cabecalho).AsFloat() + Numero(*QueryNFI, item));
        // The ICMS is rounded to cents for each item before it is added, so the header equals the
        // sum of the items' rounded taxes. Two items with a base of 10.03 at 18% give 1.81 each,
        // 3.62 in all, while rounding the joint base of 20.06 once would give 3.61.
        CampoNF("nfvicms").SetAsFloat(
            CampoNF("nfvicms").AsFloat() +
            RoundTo(Numero(*QueryNFI, "nfialiqicms") / 100 * Numero(*QueryNFI, "nfivbcicms"), -2));
        // Products plus freight, insurance, substituted ICMS, IPI and other expenses, less the
        // discount: 100 + 10 + 2 + 5 + 8 + 3 − 4 = 124. The ordinary ICMS is totalled above but
        // not added here.
        CampoNF("nfvc").SetAsFloat(CampoNF("nfvc").AsFloat() + Numero(*QueryNFI, "nfivt") +
                                   Numero(*QueryNFI, "nfi_frete") +
                                   Numero(*QueryNFI, "nfi_seguro") + Numero(*QueryNFI, "nfivret") +
                                   Numero(*QueryNFI, "nfivipi") + Numero(*QueryNFI, "nfivodesp") -
                                   Numero(*QueryNFI, "nfivdesc"));
    }
}

// Shares the invoice total out over the payment terms of the order. It needs nfvc from
// TotalizaCabecalho, so it cannot run before it. An order without terms leaves the instalments as
// they are.
void TFormNFPedCompra::GeraParcelasPeloPedido()
{
    TQuery termos(this);
    termos.SetDatabase(QueryNF->Database());
    termos.SQL().SetText(QStringLiteral("select * from pcpg where pcpgpccod =:0 and "
                                        "pcpgpcempparcod =:1 order by pcpgcod"));
    AbreComParametros(
        &termos, {QueryPC->FieldByName(QStringLiteral("pccod")).AsInteger(), Sessao.CodigoEmpresa});
    if (termos.IsEmpty())
        return;
    // The share of each term: its value over the sum of the order's terms (products and IPI,
    // the order's payable), applied to the invoice total. With terms that sum to 0 the
    // proportion is undefined: the instalments stay as they are.
    double soma = 0;
    for (termos.First(); !termos.Eof(); termos.Next())
        soma += Numero(termos, "pcpgvalor");
    if (soma <= 0)
        return;
    const double total = CampoNF("nfvc").AsFloat();
    // Drops the instalments of an earlier calculation before the new ones are added. It stands
    // after the tests above, so the existing rows are given up only when there are terms to
    // replace them.
    ReabrePorNota(QueryNFPg);
    for (termos.First(); !termos.Eof(); termos.Next()) {
        QueryNFPg->Append();
        QueryNFPg->FieldByName(QStringLiteral("nfpgcod"))
            .SetValue(termos.FieldByName(QStringLiteral("pcpgcod")).Value());
        // The term's value times the invoice total over the sum of the terms. With terms of 300
        // and 100 and an invoice of 200, the instalments are 300 × 200 / 400 = 150 and 100 × 200 /
        // 400 = 50, so a partial delivery keeps the proportion agreed in the order.
        QueryNFPg->FieldByName(QStringLiteral("nfpgv"))
            .SetAsFloat(Numero(termos, "pcpgvalor") * total / soma);
        // The due dates are those fixed in the order; they are not moved by the issue or entry
        // date of the invoice.
        QueryNFPg->FieldByName(QStringLiteral("nfpgdvenc"))
            .SetValue(termos.FieldByName(QStringLiteral("pcpgdvenc")).Value());
        QueryNFPg->FieldByName(QStringLiteral("nfpgtccod"))
            .SetValue(termos.FieldByName(QStringLiteral("pcpgtccod")).Value());
        QueryNFPg->Post();
    }
}
