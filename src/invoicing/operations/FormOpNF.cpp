/*
 * Builds and runs the maintenance screen for invoice operations, pairing one row of opnf with the
 * session company's row of eol, which holds the layout. The data module creates both queries with
 * their fields, the form builds its pages on top of them, and a register controller drives the
 * toolbar. Moving to a row reloads the company row, the descriptions and the memo. A save goes
 * from tbGravarClick through the controller's post to QOpnfBeforePost, which checks, and
 * QOpnfAfterPost, which writes both rows, then the memo, inside one transaction; the caches are
 * confirmed after it. The two queries have to change state together: new, edit, cancel and save
 * each handle QEOL next to QOpnf.
 */
#include "invoicing/operations/FormOpNF.h"

#include "core/controls/CompCtrl.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/MemoCRUD.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/Strings.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "shell/MenuDispatcher.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer goes back to null by itself when the form is destroyed, so test it before use.
QPointer<TFormOpNF> FormOpNF;

namespace {

const int AjudaOpNF = 54;
// These indexes follow the order of the AddPage calls in MontaTela. The CFOP and tax group fields
// in TDMOpnf carry the same 1 as a plain literal, so moving the pages means changing the enum and
// that table as well.
enum PaginaOpNF { pgCadastroOpNF = 0, pgTributacaoOpNF = 1 };

// The company of the database session, so that no statement carries it as text.
const QString EmpresaDaSessaoOpNF =
    QStringLiteral("cast(nullif(current_setting('orvalek.empresa', true), '') as integer)");

// Decides whether the apportionment choice is open to the user. The comparison is exact, so
// callers trim the field first, and the type box is set to upper case. All three types enable the
// choice, but QOpnfBeforePost demands an answer for SE and CF alone: a CT operation can be saved
// with opnftrat empty.
bool TipoComRateio(const QString &tipo)
{
    return tipo == QLatin1String("SE") || tipo == QLatin1String("CF") ||
           tipo == QLatin1String("CT");
}

QLabel *RotuloOpNF(QWidget *pai, const QString &texto)
{
    auto *l = new QLabel(texto, pai);
    return l;
}

// The "+" beside a lookup: the register's own screen.
TSpeedButton *BotaoNovoOpNF(QWidget *pai, const char *nome, const QString &dica)
{
    auto *b = new TSpeedButton(pai);
    b->SetName(QString::fromLatin1(nome));
    b->setText(QStringLiteral("+"));
    b->SetHint(dica);
    return b;
}

} // namespace

// ---------------------------------------------------------------- data module

TDMOpnf::TDMOpnf(QObject *dono) : QObject(dono)
{
    // Holds one operation at a time, found by its code. The fields are created by hand below, so
    // FieldByName works on them even while the query is closed, which AplicaRegraRateio and
    // AbreEOL rely on.
    QOpnf = NovaQueryCadastro(this, QStringLiteral("QOpnf"),
                              QStringLiteral("select *\nfrom opnf\nwhere opnfcod=:0"));
    // One line of the field table: column name, type, size for text, label, page and whether a
    // value is required.
    struct Coluna
    {
        const char *nome;
        TFieldType tipo;
        int tamanho;
        const char *rotulo;
        int pagina;
        bool obrigatorio;
    };
    // A required field left empty is caught by VerificaCamposObrigatorios at the start of
    // QOpnfBeforePost. opnftrat is not marked here because its need depends on the operation type,
    // and the CFOP and group codes depend on their "Utilizar" boxes; those rules are coded in
    // QOpnfBeforePost. Entries whose label just repeats the column name have no control on the
    // pages built in MontaTela, yet they belong to the row.
    static const Coluna colunas[] = {
        {"opnfcod", ftInteger, 0, "Código", 0, true},
        {"opnfdes", ftString, 40, "Descrição", 0, true},
        {"opnfnat", ftString, 1, "Natureza da Operação", 0, true},
        {"opnftopnfcod", ftString, 2, "Tipo de Operação", 0, true},
        {"opnftrat", ftString, 1, "Rateio", 0, false},
        {"opnfsta", ftString, 2, "Status", 0, false},
        {"opnfcc", ftInteger, 0, "Código Contábil", 0, false},
        {"opnfccpcgcccod", ftInteger, 0, "opnfccpcgcccod", 0, false},
        {"opnfccpcgpcgcod", ftInteger, 0, "opnfccpcgpcgcod", 0, false},
        {"opnfesp", ftString, 4, "Espécie", 0, true},
        {"opnfcpr", ftString, 1, "Gerar Conta", 0, false},
        {"opnfcv", ftString, 1, "Calcula Custo", 0, false},
        {"opnfcped", ftString, 1, "Consiste com Pedido", 0, false},
        {"opnfcfop", ftString, 1, "Utilizar C.F.O.P.", 0, false},
        {"opnfcfopcode", ftInteger, 0, "C.F.O.P. Estadual", 1, false},
        {"opnfcfopcodi", ftInteger, 0, "C.F.O.P. InterEstadual", 1, false},
        {"opnfgt", ftString, 1, "Utilizar Grupos de Tributação", 0, false},
        {"opnfgtcode", ftInteger, 0, "Grupo de Tributacão Estadual", 1, false},
        {"opnfgtcodi", ftInteger, 0, "Grupo de Tributação InterEstadual", 1, false},
        {"opnfcfopcodincontricms", ftInteger, 0,
         "C.F.O.P. InterEstadual para cliente não  contribuinte", 1, false},
        {"opnfpcgcod", ftInteger, 0, "opnfpcgcod", 0, false},
        {"opnf_ccc_id", ftInteger, 0, "opnf_ccc_id", 0, false},
        {"opnf_conta_id", ftInteger, 0, "Conta", 0, true},
        {"opnforigem", ftString, 1, "opnforigem", 0, false},
        {"opnf_vende_pra_cpf", ftString, 1, "opnf_vende_pra_cpf", 0, false},
        {"opnfcorresp", ftInteger, 0, "opnfcorresp", 0, false},
        {"opnfsit", ftString, 1, "Situação", 0, false},
        {"opnfpis_cst", ftString, 4, "CST PIS", 0, false},
        {"opnfpis", ftFloat, 0, "Aliq.% PIS", 0, false},
        {"opnfpis_aliqvalor", ftFloat, 0, "Pauta PIS", 0, false},
        {"opnfpis_percred", ftFloat, 0, "% Red.B.C. PIS", 0, false},
        {"opnfcofins_cst", ftString, 4, "CST COFINS", 0, false},
        {"opnfcofins", ftFloat, 0, "Aliq.% COFINS", 0, false},
        {"opnfcofins_aliqvalor", ftFloat, 0, "Pauta COFINS", 0, false},
        {"opnfcofins_percred", ftFloat, 0, "% Red.B.C. COFINS", 0, false},
        {"opnfpiscofins", ftString, 1, "Utilizar PIS/COFINS", 0, false},
        {"opnf_cc_id", ftInteger, 0, "Centro de Custo", 0, false},
        {"opnftipoemissaonf", ftString, 1, "Emissão Própria", 0, false},
        {"opnfdispfv", ftString, 1, "Enviar Força de Venda", 0, false},
        {"opnfcstipi", ftString, 4, "CST IPI", 0, false},
        {"opnfaliqipi", ftFloat, 0, "Aliq.% IPI", 0, false},
        {"opnfipi", ftString, 1, "Utilizar IPI", 0, false},
        {"opnfusaentregafutura", ftString, 1, "Entrega Futura", 0, false},
        {"opnfusaipinoicms", ftString, 1, "Usa IPI na base de ICMS", 0, false},
        {"opnfestpend", ftString, 1, "Trata avaria", 0, false},
        {"opnfnaovalidanfentrada", ftString, 1, "Não valida NF de venda na Devolução", 0, false},
        {"opnf_nao_mov_est", ftString, 1, "Não movimenta estoque", 0, false},
        {"opnf_fat_auto", ftString, 1, "Fatura automaticamente", 0, false},
        {"opnfbloqest", ftString, 1, "Entrada com estoque bloqueado", 0, false},
    };
    // The labels contain accents and the source is UTF-8, hence fromUtf8 here, where fromLatin1
    // would garble them.
    for (const Coluna &c : colunas)
        NovoCampo(QOpnf, c.nome, c.tipo, c.tamanho, QString::fromUtf8(c.rotulo), c.pagina)
            .SetRequired(c.obrigatorio);
    // Written apart from the row (the observation memo).
    NovoCampo(QOpnf, "opnfobs", ftMemo, 0, QStringLiteral("Observação")).SetReadOnly(true);
    // Comes after the fields are in place. The delete names the key by its OLD_ value, the code as
    // loaded, so a code changed on screen cannot redirect it to another row. The commands for
    // writing are prepared at each save, by MontaSQLGravacao in QOpnfBeforePost.
    DsOPNF = ConcluiQueryCadastro(this, QOpnf, UsOpnf, QStringLiteral("UsOpnf"),
                                  QStringLiteral("DsOPNF"),
                                  QStringLiteral("delete from opnf where opnfcod = :OLD_opnfcod"));

    // The company's half of the operation. The parameters are operation first and company second,
    // and AbreEOL fills them by position in that order, so the two places have to change together.
    QEOL = NovaQueryCadastro(
        this, QStringLiteral("QEOL"),
        QStringLiteral("select *\nfrom eol\nwhere eolopnfcod = :0 and eolempparcod = :1"));
    NovoCampo(QEOL, "eolempparcod", ftInteger, 0, QStringLiteral("Empresa"));
    NovoCampo(QEOL, "eolopnfcod", ftInteger, 0, QStringLiteral("Operação"));
    // Since this field is required and QOpnfBeforePost checks DsEOL too, no operation is saved
    // from this screen without a layout for the session company.
    NovoCampo(QEOL, "eollaycod", ftInteger, 0, QStringLiteral("Layout")).SetRequired(true);
    NovoCampo(QEOL, "eol_vende_cpf", ftString, 1, QStringLiteral("Vende p/ CPF"));
    // The row is identified by company and operation together; leaving out the company would
    // delete the layouts other companies keep for the same operation.
    DsEOL = ConcluiQueryCadastro(
        this, QEOL, UsEOL, QStringLiteral("UsEOL"), QStringLiteral("DsEOL"),
        QStringLiteral("delete from eol where eolempparcod = :OLD_eolempparcod and "
                       "eolopnfcod = :OLD_eolopnfcod"));
}

// ---------------------------------------------------------------- screen

TFormOpNF::TFormOpNF(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormOpNF"));
    SetCaption(QStringLiteral("Manutenção de Operações da Nota Fiscal"));
    SetKeyPreview(true);
    resize(860, 600);

    // Has to exist before MontaTela, because the controls are bound to DM->DsOPNF and DM->DsEOL as
    // they are created. The form is its QObject parent and destroys it.
    DM = new TDMOpnf(this);

    TConfiguracaoCadastro c;
    c.Fonte = DM->DsOPNF;
    c.Titulo = QStringLiteral("MANUTENÇÃO DE OPERAÇÕES DE NOTA FISCAL [v25.06.03.01]");
    c.ContextoAjuda = AjudaOpNF;
    c.LigaCodigo = false;
    c.CampoDescricao = QStringLiteral("opnfdes");
    c.ObjetoExclusao = QStringLiteral("a Operação");
    c.SQLBusca =
        QStringLiteral("select opnfcod,opnfdes from opnf where opnfdes like :0 order by opnfdes");
    c.CampoFocoBusca = QStringLiteral("opnfdes");
    c.TituloListagem = QStringLiteral("Operações");
    c.SQLListagem = QStringLiteral("select opnfcod,opnfdes from opnf order by opnfdes");
    // The pointer is not kept here: from now on the controller is reached through Cadastro(), so
    // it must be created before DefinePaginas and AtualizaControles are called.
    new TControladorCadastro(this, c);

    // Fills the control pointers that the lookups and event assignments below take by value;
    // running it later would hand them pointers that are not set.
    MontaTela();
    Cadastro()->DefinePaginas(PageControl1);

    // One callback serves all the lookups. MontaSQLLookup tells them apart by the sender, which
    // may be the code box or its list button.
    const TSQLLookupEvent sql = [this](QObject *s, int tipo, QString &texto) {
        MontaSQLLookup(s, tipo, texto);
    };
    // The number filter is switched off for the operation type and the three CST boxes because
    // their columns are text: a type such as SE or CF has to be accepted. The other lookups work
    // on integer codes and keep the filter.
    TCriadorLookup::Create(DBEditTOPNF, {EditTOpNFDes}, bbTOpNF, sql)->SetFiltrarNumeros(false);
    TCriadorLookup::Create(DBEditConta, {EditContaDes}, bbConta, sql);
    TCriadorLookup::Create(DBEditCC, {Edit_Centro_Custo}, bbCC, sql);
    TCriadorLookup::Create(DBEditCfopE, {EditCFOPEstDes}, bbCFOPEst, sql);
    TCriadorLookup::Create(DBEditCfopI, {EditCFOPInterEst}, bbCFOPInter, sql);
    TCriadorLookup::Create(DBEditCfopINContr, {EditCFOPInterEstNcontr}, bbCFOPInterNContr, sql);
    TCriadorLookup::Create(DBEditGtE, {EditGTEstDes}, bbGTEst, sql);
    TCriadorLookup::Create(DBEditGtI, {EditGTInterDes}, bbGTInter, sql);
    TCriadorLookup::Create(DBEditLayout, {EditLayDes}, bbLay, sql);
    // The empty list means there is no description box beside a CST, which is also why
    // CarregaRegistro loads no text for these codes.
    TCriadorLookup::Create(DBEditPis_cst, {}, bbcstpis, sql)->SetFiltrarNumeros(false);
    TCriadorLookup::Create(DBEditCofins_cst, {}, bbcstcofins, sql)->SetFiltrarNumeros(false);
    TCriadorLookup::Create(DBEditIpi_Cst, {}, bbcstipi, sql)->SetFiltrarNumeros(false);

    tbNovo->OnClick = {this, &TFormOpNF::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormOpNF::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormOpNF::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormOpNF::tbExcluirClick};
    DBRadioGroupNatureza->OnClick = {this, &TFormOpNF::DBRadioGroupNaturezaClick};
    bbNovaConta->OnClick = {this,
                            [](QObject *) { AbrirTelaPorMenuForm(QStringLiteral("formconta")); }};
    bbNovoCC->OnClick = {
        this, [](QObject *) { AbrirTelaPorMenuForm(QStringLiteral("frmcentro_custo")); }};

    // The handlers reach into the controls, so they are attached after MontaTela. AfterScroll also
    // uses memo_, which is created a few lines below: the query must not be opened before the
    // constructor has ended.
    TQuery *q = DM->QOpnf;
    q->OnNewRecord = {this, [this](TDataSet &d) { QOpnfNewRecord(d); }};
    q->BeforePost = {this, [this](TDataSet &d) { QOpnfBeforePost(d); }};
    q->AfterPost = {this, [this](TDataSet &d) { QOpnfAfterPost(d); }};
    q->BeforeDelete = {this, [this](TDataSet &d) { QOpnfBeforeDelete(d); }};
    q->AfterDelete = {this, [this](TDataSet &d) { QOpnfAfterDelete(d); }};
    q->AfterScroll = {this, [this](TDataSet &d) { QOpnfAfterScroll(d); }};
    q->AfterCancel = {this, [this](TDataSet &d) { QOpnfAfterCancel(d); }};
    q->FieldByName(QStringLiteral("opnftopnfcod")).OnChange = {
        this, [this](TField &) { TipoAlterado(); }};
    // Insert, edit and browse need different buttons, so the screen follows the state of the
    // operation's data source instead of each command setting them.
    DM->DsOPNF->OnStateChange = {this, [this](QObject *s) { DsOPNFStateChange(s); }};

    // opnfobs is read-only in the dataset and takes its own path through these two statements. In
    // the update, :0 is the text and :1 the operation code, which is read from the opnfcod field
    // passed last. CarregaRegistro loads the memo and tbGravarClick writes it.
    memo_ = std::make_unique<TMemoCRUD>(
        memoObs, QStringLiteral("update opnf set opnfobs = :0 where opnfcod =:1"),
        QStringLiteral("select opnfobs from opnf where opnfcod = :0"),
        &q->FieldByName(QStringLiteral("opnfcod")));
    // No row has been loaded yet, so this leaves the list buttons disabled and the memo read-only
    // until an operation is inserted or edited.
    AtualizaControles();
}

// Defined here and not in the class because unique_ptr needs the complete TMemoCRUD type to
// destroy it.
TFormOpNF::~TFormOpNF() = default;

// Creates the four pages first, since MontaCadastro, MontaTributacao and MontaConfiguracoes each
// take their tab sheet as parent.
void TFormOpNF::MontaTela()
{
    auto *v = new QVBoxLayout(Cliente());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1);
    TabSheetCadastro = PageControl1->AddPage(QStringLiteral("Cadastro"));
    TabSheetCadastro->SetName(QStringLiteral("TabSheetCadastro"));
    TabSheetTributacao = PageControl1->AddPage(QStringLiteral("Tributação"));
    TabSheetTributacao->SetName(QStringLiteral("TabSheetTributacao"));
    TabSheetObservacao = PageControl1->AddPage(QStringLiteral("Observação"));
    TabSheetObservacao->SetName(QStringLiteral("TabSheetObservacao"));
    TabSheetConfiguracoes = PageControl1->AddPage(QStringLiteral("Configurações"));
    TabSheetConfiguracoes->SetName(QStringLiteral("TabSheetConfiguracoes"));
    MontaCadastro();
    MontaTributacao();
    MontaConfiguracoes();

    auto *obs = new QVBoxLayout(TabSheetObservacao);
    memoObs = new TMemo(TabSheetObservacao);
    memoObs->SetName(QStringLiteral("memoObs"));
    memoObs->SetScrollBars(ssVertical);
    // The memo is not bound to a data source, so nothing locks it by itself. It starts locked, and
    // AtualizaControles opens and closes it with the editing state.
    memoObs->SetReadOnly(true);
    obs->addWidget(memoObs);
    TCompCtrl::Cria(memoObs);
    PageControl1->SetActivePageIndex(pgCadastroOpNF);
}

// Fills the main page on a four-column grid. The variable l is the current grid row and moves on
// in the last call of each row: the code and description share row 0, and the l++ on
// DBEditDescricao makes the next block start on row 1.
void TFormOpNF::MontaCadastro()
{
    TDataSource *ds = DM->DsOPNF;
    QWidget *p = TabSheetCadastro;
    auto *g = new QGridLayout(p);
    int l = 0;
    DBEditCodigo = NovoDBEdit(p, "DBEditCodigo", ds, "opnfcod", 9, 90);
    TCompCtrl::Cria(DBEditCodigo)->AceitarNumeros();
    DBEditDescricao = NovoDBEdit(p, "DBEditDescricao", ds, "opnfdes", 40);
    DBEditDescricao->SetCharCase(ecUpperCase);
    g->addWidget(RotuloOpNF(p, QStringLiteral("Código")), l, 0);
    g->addWidget(DBEditCodigo, l, 1);
    g->addWidget(RotuloOpNF(p, QStringLiteral("Descrição")), l, 2);
    g->addWidget(DBEditDescricao, l++, 3);

    // The captions and the stored values are matched by position, so Entrada writes E and Saída
    // writes S. MontaSQLLookup uses this value to choose the CFOP list, and a click on the group
    // runs DBRadioGroupNaturezaClick.
    DBRadioGroupNatureza =
        NovoDBRadio(p, "DBRadioGroupNatureza", QStringLiteral("Natureza da Operação"), ds,
                    "opnfnat", {QStringLiteral("Entrada"), QStringLiteral("Saída")},
                    {QStringLiteral("E"), QStringLiteral("S")}, 2);
    // Caption and stored value are the same text here. Once the operation has billed invoices,
    // QOpnfBeforePost refuses a different status and puts the old one back.
    DBRadioGroupStatus =
        NovoDBRadio(p, "DBRadioGroupStatus", QStringLiteral("Status"), ds, "opnfsta",
                    {QStringLiteral("G"), QStringLiteral("C"), QStringLiteral("GC")},
                    {QStringLiteral("G"), QStringLiteral("C"), QStringLiteral("GC")}, 3);
    DBRadioGroupSituacao =
        NovoDBRadio(p, "DBRadioGroupSituacao", QStringLiteral("Situação"), ds, "opnfsit",
                    {QStringLiteral("Ativa"), QStringLiteral("Inativa")},
                    {QStringLiteral("A"), QStringLiteral("I")}, 2);
    g->addWidget(DBRadioGroupNatureza, l, 0, 1, 2);
    g->addWidget(DBRadioGroupStatus, l, 2);
    g->addWidget(DBRadioGroupSituacao, l++, 3);

    DBEditTOPNF = NovoDBEdit(p, "DBEditTOPNF", ds, "opnftopnfcod", 2, 50, false);
    DBEditTOPNF->SetCharCase(ecUpperCase);
    bbTOpNF = NovoBotaoLista(p, "bbTOpNF", QStringLiteral("Listagem de Tipos de Operação"));
    EditTOpNFDes = NovaDescricao(p, "EditTOpNFDes");
    g->addWidget(RotuloOpNF(p, QStringLiteral("Tipo de Operação")), l, 0);
    g->addLayout(LinhaControles({DBEditTOPNF, bbTOpNF, EditTOpNFDes}), l++, 1, 1, 3);

    // Open for choice only with the types accepted by TipoComRateio; AplicaRegraRateio enables,
    // disables and empties it.
    DBRadioGroup2 = NovoDBRadio(p, "DBRadioGroup2", QStringLiteral("Rateio"), ds, "opnftrat",
                                {QStringLiteral("Geral"), QStringLiteral("Parcial")},
                                {QStringLiteral("G"), QStringLiteral("P")}, 2);
    auto *origem = new TGroupBox(p);
    origem->SetName(QStringLiteral("GroupBoxOrigem"));
    origem->SetCaption(QStringLiteral("Origem"));
    DBEditEspecie = NovoDBEdit(origem, "DBEditEspecie", ds, "opnfesp", 4, 60);
    DBEditEspecie->SetCharCase(ecUpperCase);
    origem->setLayout(
        LinhaControles({RotuloOpNF(origem, QStringLiteral("Espécie")), DBEditEspecie}));
    DBEditCC_Contabil = NovoDBEdit(p, "DBEditCC_Contabil", ds, "opnfcc", 9, 90);
    g->addWidget(DBRadioGroup2, l, 0, 1, 2);
    g->addWidget(origem, l, 2);
    g->addLayout(
        LinhaControles({RotuloOpNF(p, QStringLiteral("Código Contábil")), DBEditCC_Contabil}), l++,
        3);

    DBEditConta = NovoDBEdit(p, "DBEditConta", ds, "opnf_conta_id", 9, 80, false);
    bbConta = NovoBotaoLista(p, "bbConta", QStringLiteral("Listagem de Contas"));
    EditContaDes = NovaDescricao(p, "EditContaDes");
    // This button and bbNovoCC open the register screens through their menu names, wired in the
    // constructor. They are not in the list of AtualizaControles, so they stay usable while
    // browsing.
    bbNovaConta =
        BotaoNovoOpNF(p, "bbNovaConta", QStringLiteral("Manutenção de Contas Gerênciais"));
    g->addWidget(RotuloOpNF(p, QStringLiteral("Conta")), l, 0);
    g->addLayout(LinhaControles({DBEditConta, bbConta, EditContaDes, bbNovaConta}), l++, 1, 1, 3);

    DBEditCC = NovoDBEdit(p, "DBEditCC", ds, "opnf_cc_id", 9, 80, false);
    bbCC = NovoBotaoLista(p, "bbCC", QStringLiteral("Listagem de Centros de Custo"));
    Edit_Centro_Custo = NovaDescricao(p, "Edit_Centro_Custo");
    bbNovoCC = BotaoNovoOpNF(p, "bbNovoCC", QStringLiteral("Manutenção de Centro de Custos"));
    g->addWidget(RotuloOpNF(p, QStringLiteral("Centro de Custo")), l, 0);
    g->addLayout(LinhaControles({DBEditCC, bbCC, Edit_Centro_Custo, bbNovoCC}), l++, 1, 1, 3);

    auto *layout = new TGroupBox(p);
    layout->SetName(QStringLiteral("GroupBoxLayout"));
    layout->SetCaption(QStringLiteral("Layout"));
    // Bound to DsEOL and not to the operation's source, like the "Vende p/ CPF" box beside it:
    // both values belong to the pair of company and operation, so another company can use a
    // different layout for the same operation.
    DBEditLayout = NovoDBEdit(layout, "DBEditLayout", DM->DsEOL, "eollaycod", 9, 80, false);
    bbLay = NovoBotaoLista(layout, "bbLay", QStringLiteral("Listagem de Layouts"));
    EditLayDes = NovaDescricao(layout, "EditLayDes");
    DBCheckBoxVendeCPF = NovoDBCheck(layout, "DBCheckBoxVendeCPF", DM->DsEOL, "eol_vende_cpf",
                                     QStringLiteral("Vende p/ CPF"));
    layout->setLayout(LinhaControles({DBEditLayout, bbLay, EditLayDes, DBCheckBoxVendeCPF}));
    g->addWidget(layout, l++, 0, 1, 4);
    // The column with the descriptions takes the spare width, and the empty row after the last one
    // takes the spare height, which keeps the controls packed at the top.
    g->setColumnStretch(3, 1);
    g->setRowStretch(l, 1);
}

// Fills the tax page with one group box per subject. Each "Utilizar" box only records the choice;
// no control here is disabled by it. For CFOP and tax groups, the rules behind the box are applied
// when saving.
void TFormOpNF::MontaTributacao()
{
    TDataSource *ds = DM->DsOPNF;
    QWidget *p = TabSheetTributacao;
    auto *g = new QGridLayout(p);
    int l = 0;

    auto *cfop = new TGroupBox(p);
    cfop->SetName(QStringLiteral("GroupBoxCFOP"));
    cfop->SetCaption(QStringLiteral("Códigos Fiscais de Operação (C.F.O.P.)"));
    auto *gc = new QGridLayout(cfop);
    DBCheckBoxCFOP =
        NovoDBCheck(cfop, "DBCheckBoxCFOP", ds, "opnfcfop", QStringLiteral("Utilizar"));
    DBEditCfopE = NovoDBEdit(cfop, "DBEditCfopE", ds, "opnfcfopcode", 4, 60, false);
    bbCFOPEst = NovoBotaoLista(cfop, "bbCFOPEst", QStringLiteral("Listagem de C.F.O.P.s"));
    EditCFOPEstDes = NovaDescricao(cfop, "EditCFOPEstDes");
    DBEditCfopI = NovoDBEdit(cfop, "DBEditCfopI", ds, "opnfcfopcodi", 4, 60, false);
    bbCFOPInter = NovoBotaoLista(cfop, "bbCFOPInter", QStringLiteral("Listagem de C.F.O.P.s"));
    EditCFOPInterEst = NovaDescricao(cfop, "EditCFOPInterEst");
    // The code for non-contributing customers is the optional one of the three: with CFOP use
    // marked, QOpnfBeforePost demands the state and interstate codes and leaves this one alone.
    DBEditCfopINContr =
        NovoDBEdit(cfop, "DBEditCfopINContr", ds, "opnfcfopcodincontricms", 4, 60, false);
    bbCFOPInterNContr =
        NovoBotaoLista(cfop, "bbCFOPInterNContr", QStringLiteral("Listagem de C.F.O.P.s"));
    EditCFOPInterEstNcontr = NovaDescricao(cfop, "EditCFOPInterEstNcontr");
    gc->addWidget(DBCheckBoxCFOP, 0, 0, 1, 2);
    gc->addWidget(RotuloOpNF(cfop, QStringLiteral("C.F.O.P. Estadual")), 1, 0);
    gc->addLayout(LinhaControles({DBEditCfopE, bbCFOPEst, EditCFOPEstDes}), 1, 1);
    gc->addWidget(RotuloOpNF(cfop, QStringLiteral("C.F.O.P. InterEstadual")), 2, 0);
    gc->addLayout(LinhaControles({DBEditCfopI, bbCFOPInter, EditCFOPInterEst}), 2, 1);
    gc->addWidget(RotuloOpNF(cfop, QStringLiteral("C.F.O.P. InterEstadual para cliente não  "
                                                  "contribuinte")),
                  3, 0);
    gc->addLayout(LinhaControles({DBEditCfopINContr, bbCFOPInterNContr, EditCFOPInterEstNcontr}), 3,
                  1);
    g->addWidget(cfop, l++, 0, 1, 2);

    auto *gt = new TGroupBox(p);
    gt->SetName(QStringLiteral("GroupBoxGT"));
    gt->SetCaption(QStringLiteral("Grupos de Tributação"));
    auto *gg = new QGridLayout(gt);
    DBCheckBoxGT = NovoDBCheck(gt, "DBCheckBoxGT", ds, "opnfgt", QStringLiteral("Utilizar"));
    DBEditGtE = NovoDBEdit(gt, "DBEditGtE", ds, "opnfgtcode", 9, 60, false);
    bbGTEst = NovoBotaoLista(gt, "bbGTEst", QStringLiteral("Listagem de Grupos de Tributação"));
    EditGTEstDes = NovaDescricao(gt, "EditGTEstDes");
    DBEditGtI = NovoDBEdit(gt, "DBEditGtI", ds, "opnfgtcodi", 9, 60, false);
    bbGTInter = NovoBotaoLista(gt, "bbGTInter", QStringLiteral("Listagem de Grupos de Tributação"));
    EditGTInterDes = NovaDescricao(gt, "EditGTInterDes");
    gg->addWidget(DBCheckBoxGT, 0, 0, 1, 2);
    gg->addWidget(RotuloOpNF(gt, QStringLiteral("Grupo de Tributacão Estadual")), 1, 0);
    gg->addLayout(LinhaControles({DBEditGtE, bbGTEst, EditGTEstDes}), 1, 1);
    gg->addWidget(RotuloOpNF(gt, QStringLiteral("Grupo de Tributação InterEstadual")), 2, 0);
    gg->addLayout(LinhaControles({DBEditGtI, bbGTInter, EditGTInterDes}), 2, 1);
    g->addWidget(gt, l++, 0, 1, 2);

    // PIS and COFINS: the same four columns each.
    auto *piscofins = new TGroupBox(p);
    piscofins->SetName(QStringLiteral("GroupBoxPisCofins"));
    piscofins->SetCaption(QStringLiteral("PIS/COFINS"));
    auto *gp = new QGridLayout(piscofins);
    DBCheckBoxPisCofins = NovoDBCheck(piscofins, "DBCheckBoxPisCofins", ds, "opnfpiscofins",
                                      QStringLiteral("Utilizar"));
    gp->addWidget(DBCheckBoxPisCofins, 0, 0, 1, 2);
    // Describes one tax so that a single loop can build both boxes.
    struct Imposto
    {
        const char *titulo;
        const char *prefixo;
        // These two are addresses of the form's own members. The loop stores the created controls
        // through them, and the constructor later passes those members to TCriadorLookup, so a
        // missing address would leave a lookup without its box.
        TDBEdit **cst;
        TSpeedButton **botao;
        const char *nomeCst;
        const char *nomeBotao;
    };
    const Imposto impostos[] = {
        {"PIS", "opnfpis", &DBEditPis_cst, &bbcstpis, "DBEditPis_cst", "bbcstpis"},
        {"COFINS", "opnfcofins", &DBEditCofins_cst, &bbcstcofins, "DBEditCofins_cst",
         "bbcstcofins"},
    };
    // Both boxes sit on row 1 under the shared "Utilizar" box, PIS in column 0 and COFINS in
    // column 1.
    int coluna = 0;
    for (const Imposto &i : impostos) {
        auto *caixa = new TGroupBox(piscofins);
        caixa->SetCaption(QString::fromLatin1(i.titulo));
        // Field and control names are put together from this prefix and a suffix. For PIS,
        // "_percred" gives the field opnfpis_percred and the control DBEdit_opnfpis_percred, while
        // the empty suffix gives opnfpis, the rate itself. Renaming a column therefore means
        // looking here too, since a search for its full name will not find this use.
        const QByteArray prefixo(i.prefixo);
        *i.cst = NovoDBEdit(caixa, i.nomeCst, ds, (prefixo + "_cst").constData(), 4, 50, false);
        *i.botao = NovoBotaoLista(caixa, i.nomeBotao, QStringLiteral("Listagem de CST"));
        auto *gi = new QGridLayout(caixa);
        gi->addWidget(RotuloOpNF(caixa, QStringLiteral("CST")), 0, 0);
        gi->addLayout(LinhaControles({*i.cst, *i.botao}), 0, 1);
        const char *sufixos[] = {"", "_aliqvalor", "_percred"};
        const char *rotulos[] = {"Aliq.%", "Pauta", "% Red.B.C."};
        // The suffixes and labels are parallel lists, so they keep the same order. Row 0 of the
        // box already holds the CST, hence k + 1.
        for (int k = 0; k < 3; ++k) {
            gi->addWidget(RotuloOpNF(caixa, QString::fromUtf8(rotulos[k])), k + 1, 0);
            gi->addWidget(NovoDBEdit(caixa,
                                     (QByteArray("DBEdit_") + prefixo + sufixos[k]).constData(), ds,
                                     (prefixo + sufixos[k]).constData(), 12, 80),
                          k + 1, 1);
        }
        gp->addWidget(caixa, 1, coluna++);
    }
    // The row is not advanced here because the IPI box goes beside this one, in column 1; its own
    // addWidget moves l on.
    g->addWidget(piscofins, l, 0);

    auto *ipi = new TGroupBox(p);
    ipi->SetName(QStringLiteral("GroupBoxIPI"));
    ipi->SetCaption(QStringLiteral("IPI"));
    auto *gi = new QGridLayout(ipi);
    DBCheckBoxIPI = NovoDBCheck(ipi, "DBCheckBoxIPI", ds, "opnfipi", QStringLiteral("Utilizar"));
    DBEditIpi_Cst = NovoDBEdit(ipi, "DBEditIpi_Cst", ds, "opnfcstipi", 4, 50, false);
    bbcstipi = NovoBotaoLista(ipi, "bbcstipi", QStringLiteral("Listagem de CST de IPI"));
    gi->addWidget(DBCheckBoxIPI, 0, 0, 1, 2);
    gi->addWidget(RotuloOpNF(ipi, QStringLiteral("CST")), 1, 0);
    gi->addLayout(LinhaControles({DBEditIpi_Cst, bbcstipi}), 1, 1);
    gi->addWidget(RotuloOpNF(ipi, QStringLiteral("Aliq.%")), 2, 0);
    gi->addWidget(NovoDBEdit(ipi, "DBEditAliqIPI", ds, "opnfaliqipi", 12, 80), 2, 1);
    g->addWidget(ipi, l++, 1);
    g->setRowStretch(l, 1);
}

// Lists the yes/no options one per row, built from a table. A new plain option needs a line in
// this table and its field in TDMOpnf, plus an entry in QOpnfNewRecord if it should start as N.
void TFormOpNF::MontaConfiguracoes()
{
    TDataSource *ds = DM->DsOPNF;
    QWidget *p = TabSheetConfiguracoes;
    auto *g = new QGridLayout(p);
    struct Opcao
    {
        const char *nome;
        const char *campo;
        const char *titulo;
    };
    static const Opcao opcoes[] = {
        {"DBCheckBoxCpr", "opnfcpr", "Gerar Conta"},
        {"DBCheckBoxCv", "opnfcv", "Calcula Custo"},
        {"DBCheckBoxCped", "opnfcped", "Consiste com Pedido"},
        {"DBCheckBoxDispFV", "opnfdispfv", "Enviar Força de Venda"},
        {"DBCheckBoxEntregaFutura", "opnfusaentregafutura", "Entrega Futura"},
        {"DBCheckBoxIPINoICMS", "opnfusaipinoicms", "Usa IPI na base de ICMS"},
        {"DBCheckBoxEstPend", "opnfestpend", "Trata avaria"},
        {"DBCheckBoxNaoValidaNF", "opnfnaovalidanfentrada", "Não valida NF de venda na Devolução"},
        {"DBCheckBoxNaoMovEst", "opnf_nao_mov_est", "Não movimenta estoque"},
        {"DBCheckBoxFatAuto", "opnf_fat_auto", "Fatura automaticamente"},
        {"DBCheckBoxBloqEst", "opnfbloqest", "Entrada com estoque bloqueado"},
    };
    int l = 0;
    for (const Opcao &o : opcoes)
        g->addWidget(NovoDBCheck(p, o.nome, ds, o.campo, QString::fromUtf8(o.titulo)), l++, 0);
    // Kept out of the table because it stores P when checked and T when unchecked. QOpnfNewRecord
    // writes T, so a new operation starts with the box unchecked.
    TDBCheckBox *propria = NovoDBCheck(p, "DBCheckBoxEmissaoPropria", ds, "opnftipoemissaonf",
                                       QStringLiteral("Emissão Própria"));
    propria->SetValueChecked(QStringLiteral("P"));
    propria->SetValueUnchecked(QStringLiteral("T"));
    g->addWidget(propria, l++, 0);
    g->setRowStretch(l, 1);
}

// ---------------------------------------------------------------- lookups

void TFormOpNF::MontaSQLLookup(QObject *sender, int tipo, QString &sql)
{
    // Type 1 asks for the description of one code and type 2 for the list searched by description;
    // for another type, or a sender not handled below, sql stays as it came. In both forms the
    // typed value is the single parameter :0, and the lists return the code first and the
    // description second.
    if (tipo != 1 && tipo != 2)
        return;
    const bool codigo = tipo == 1;
    if (sender == DBEditTOPNF || sender == bbTOpNF) {
        sql = codigo ? QStringLiteral("select topnfdes as descricao from topnf where topnfcod = :0")
                     : QStringLiteral("select topnfcod as Código,topnfdes as descricao from topnf "
                                      "where topnfdes like :0 order by topnfdes");
    } else if (sender == DBEditConta || sender == bbConta) {
        // Every account shown on this screen and not inactive, whatever the nature.
        sql = codigo ? QStringLiteral("select conta_descricao from conta where conta_id=:0 and "
                                      "conta_showtela_opnf = 'S' and conta_status<>'I' ")
                     : QStringLiteral(
                           "select conta_id,conta_descricao,conta_codigo,gc_descricao,gc_codigo "
                           "from conta join grupo_conta on conta_gc_id=gc_id where  "
                           "conta_descricao like :0  and conta_showtela_opnf = 'S' and "
                           "conta_status<>'I' order by conta_descricao");
    } else if (sender == DBEditCC || sender == bbCC) {
        // Active cost centres of the company's deepest level.
        const QString nivel =
            QStringLiteral(" and cc_ativo = 'S' and cc_nivel = (select conf_nivel_maximo_cc "
                           "from conf where confempparcod = ") +
            EmpresaDaSessaoOpNF + QStringLiteral(")");
        // The nivel text begins with its own "and", so it has to follow the :0 condition and come
        // before the order by.
        sql = codigo
                  ? QStringLiteral("select cc_descricao from centro_custo where cc_id =:0") + nivel
                  : QStringLiteral("select cc_id,cc_descricao from centro_custo where "
                                   "cc_descricao like :0") +
                        nivel + QStringLiteral(" order by cc_descricao");
    } else if (sender == DBEditCfopE || sender == bbCFOPEst || sender == DBEditCfopI ||
               sender == bbCFOPInter || sender == DBEditCfopINContr ||
               sender == bbCFOPInterNContr) {
        // The CFOPs of the operation's nature: one of two literals, never the field's text.
        const bool saida =
            DM->QOpnf->FieldByName(QStringLiteral("opnfnat")).AsString() == QLatin1String("S");
        // Anything but S, an empty nature included, selects the entry codes. Because the list
        // depends on the nature, DBRadioGroupNaturezaClick clears the chosen CFOPs when the nature
        // changes.
        const QString natureza =
            saida ? QStringLiteral(" and cfopnat='S'") : QStringLiteral(" and cfopnat='E'");
        sql = codigo ? QStringLiteral("select Cast(cfopdes as varchar(200)) from cfop where "
                                      "cfopcod=:0") +
                           natureza
                     : QStringLiteral("select cfopcod,Cast(cfopdes as varchar(200)) from cfop "
                                      "where cfopdes like :0") +
                           natureza + QStringLiteral(" order by cfopdes");
    } else if (sender == DBEditGtE || sender == bbGTEst || sender == DBEditGtI ||
               sender == bbGTInter) {
        sql = codigo ? QStringLiteral("select gtdes as descricao from gt where gtcod = :0")
                     : QStringLiteral("select gtcod as Código,gtdes as descricao from gt where "
                                      "gtdes like :0 order by gtdes");
    } else if (sender == DBEditLayout || sender == bbLay) {
        // The layouts the company has a number sequence for.
        const QString juncao =
            QStringLiteral(" from lay join el on ellaycod = laycod and elempparcod = ") +
            EmpresaDaSessaoOpNF;
        // The inner join leaves out a layout with no el row for the company, so such a code finds
        // no description when typed. A layout already stored still shows its text, because
        // CarregaRegistro reads lay without this join.
        sql = codigo ? QStringLiteral("select Laydes") + juncao + QStringLiteral(" where laycod=:0")
                     : QStringLiteral("select laycod,laydes") + juncao +
                           QStringLiteral(" where laydes like :0 order by laydes");
    } else if (sender == DBEditPis_cst || sender == bbcstpis || sender == DBEditCofins_cst ||
               sender == bbcstcofins) {
        // The codes of the company's tax regime.
        const QString juncao =
            QStringLiteral(" from cstpiscofins join regtrib on regtribcod = "
                           "cstpiscofins_regtribcod join emp on empregtribcod = regtribcod and "
                           "empparcod = ") +
            EmpresaDaSessaoOpNF;
        // PIS and COFINS share one code table, so the same statement answers both boxes.
        sql = codigo ? QStringLiteral("select cstpiscofins_descricao") + juncao +
                           QStringLiteral(" where cstpiscofinscod = :0")
                     : QStringLiteral("select cstpiscofinscod,cstpiscofins_descricao") + juncao +
                           QStringLiteral(" where cstpiscofins_descricao like :0 order by "
                                          "cstpiscofins_descricao");
    } else if (sender == DBEditIpi_Cst || sender == bbcstipi) {
        // This list is ordered by code, while the other lists on the screen are ordered by
        // description.
        sql = codigo ? QStringLiteral("select cst_ipides as descrição from cst_ipi where "
                                      "cst_ipicod = :0")
                     : QStringLiteral("select cst_ipicod as cod, cst_ipides as descrição from "
                                      "cst_ipi where cst_ipides like :0 order by cst_ipicod");
    }
}

// ---------------------------------------------------------------- state

bool TFormOpNF::Editando() const
{
    // Looks at the operation's query alone. The company row is put into insert or edit next to it
    // by tbNovoClick and tbAlterarClick, so this one state stands for the whole screen.
    const TDataSetState estado = DM->QOpnf->State();
    return estado == dsInsert || estado == dsEdit;
}

void TFormOpNF::AtualizaControles()
{
    // Brings the toolbar, the list buttons and the memo in line with the editing state. It is
    // called on state changes and again after a cancel or delete.
    Cadastro()->AtualizaToolbar();
    const bool editando = Editando();
    // A list button would put a code into the record, so these work only in insert or edit. A new
    // lookup's button has to be added to this list.
    for (TSpeedButton *b : {bbTOpNF, bbConta, bbCC, bbCFOPEst, bbCFOPInter, bbCFOPInterNContr,
                            bbGTEst, bbGTInter, bbLay, bbcstpis, bbcstcofins, bbcstipi})
        b->SetEnabled(editando);
    memoObs->SetReadOnly(!editando);
}

void TFormOpNF::AplicaRegraRateio()
{
    // Keeps the apportionment consistent with the operation type. It runs when the type changes
    // and after a row is loaded, so it has to cope with both editing and browsing.
    TField &tipo = DM->QOpnf->FieldByName(QStringLiteral("opnftopnfcod"));
    const bool rateio = DM->QOpnf->Active() && TipoComRateio(tipo.AsString().trimmed());
    DBRadioGroup2->SetEnabled(rateio);
    if (rateio)
        return;
    TField &trat = DM->QOpnf->FieldByName(QStringLiteral("opnftrat"));
    // While editing the emptied field shows no choice by itself; browsing, the group is
    // emptied by hand (nothing is written).
    if (Editando()) {
        // An already empty field is left alone so that it is not touched without need. Clearing
        // opnftrat does not come back here, because the OnChange handler is attached to
        // opnftopnfcod.
        if (!trat.IsNull())
            trat.Clear();
    } else {
        DBRadioGroup2->SetItemIndex(-1);
    }
}

void TFormOpNF::AbreEOL()
{
    TQuery *eol = DM->QEOL;
    // Closed first so that the new parameter values take effect when it opens again.
    eol->Close();
    const TField &codigo = DM->QOpnf->FieldByName(QStringLiteral("opnfcod"));
    // An empty code becomes 0, which QOpnfBeforePost does not accept for an operation. The query
    // then opens with no row, but it is open, and that is what tbNovoClick needs for its Append.
    eol->Params()[0].SetValue(codigo.IsNull() ? Variant(0) : codigo.Value());
    eol->Params()[1].SetValue(Variant(Sessao.CodigoEmpresa));
    eol->Open();
}

void TFormOpNF::CarregaRegistro()
{
    // The company row comes first, so that the layout controls show the same operation as the rest
    // of the screen.
    AbreEOL();
    // The order of this list is the order of the eight subselects in the statement below; the
    // values are paired by position. Adding a description means adding to both at the same place.
    const QList<QWidget *> descricoes = {EditTOpNFDes,   EditContaDes,     Edit_Centro_Custo,
                                         EditCFOPEstDes, EditCFOPInterEst, EditCFOPInterEstNcontr,
                                         EditGTEstDes,   EditGTInterDes};
    const TField &codigo = DM->QOpnf->FieldByName(QStringLiteral("opnfcod"));
    // With the query closed or the code empty, the key is a null Variant, and the second statement
    // gets null as well instead of a pair. The descriptions come from the stored opnf row and not
    // from the fields on screen, so they are right for a row just loaded or saved, not for codes
    // changed and not saved yet.
    const Variant chave = DM->QOpnf->Active() && !codigo.IsNull() ? codigo.Value() : Variant();
    // Every description of the row in one round trip.
    CarregaControlesSQL(
        QStringLiteral(
            "Select (select topnfdes from topnf where topnfcod=opnftopnfcod), (select "
            "conta_descricao from conta where conta_id=opnf_conta_id limit 1), (select "
            "cc_descricao from centro_custo where cc_id=opnf_cc_id limit 1), (select "
            "Cast(cfopdes as varchar(200)) from cfop where cfopcod=opnfcfopcode), (select "
            "Cast(cfopdes as varchar(200)) from cfop where cfopcod=opnfcfopcodi), (select "
            "Cast(cfopdes as varchar(200)) from cfop where cfopcod=opnfcfopcodincontricms), "
            "(select gtdes from gt where gtcod=opnfgtcode), (select gtdes from gt where "
            "gtcod=opnfgtcodi) From opnf where opnfcod=:0"),
        chave, descricoes);
    // The layout has its own statement because its code is in eol. The pair is operation, then
    // company, matching :0 and :1.
    CarregaControlesSQL(QStringLiteral("Select (select laydes from lay where laycod=eollaycod) "
                                       "From eol where eolopnfcod=:0 and eolempparcod =:1 "),
                        chave.IsNull() ? Variant()
                                       : VarArrayOf({chave, Variant(Sessao.CodigoEmpresa)}),
                        {EditLayDes});
    memo_->Carregar();
    AplicaRegraRateio();
}

void TFormOpNF::DsOPNFStateChange(QObject *)
{
    AtualizaControles();
}

void TFormOpNF::QOpnfAfterScroll(TDataSet &)
{
    CarregaRegistro();
}

void TFormOpNF::QOpnfAfterCancel(TDataSet &dataSet)
{
    // The cancel event belongs to the operation's query, so the company row has to be undone here
    // by hand, before CarregaRegistro closes and reopens it.
    Cadastro()->AposCancelar(dataSet);
    if (DM->QEOL->State() == dsEdit || DM->QEOL->State() == dsInsert)
        DM->QEOL->Cancel();
    // A save that failed after QEOL was posted can leave its change in the cache with the query
    // back in browse. Cancel does not reach that change, so it is dropped here; otherwise it could
    // linger after the user gave up.
    if (DM->QEOL->UpdatesPending())
        DM->QEOL->CancelUpdates();
    CarregaRegistro();
    AtualizaControles();
}

void TFormOpNF::QOpnfNewRecord(TDataSet &dataSet)
{
    // Short form for writing a text default into a field of the new row.
    auto valor = [&dataSet](const char *campo, const QString &v) {
        dataSet.FieldByName(QString::fromLatin1(campo)).SetAsString(v);
    };
    // The code is typed by the user. Zero marks it as not given yet: QOpnfBeforePost refuses to
    // save it, and no company row is found under it.
    dataSet.FieldByName(QStringLiteral("opnfcod")).SetValue(Variant(0));
    valor("opnfnat", QStringLiteral("E"));
    valor("opnfesp", QStringLiteral("NF"));
    // Explicit N values, so the stored row says no instead of nothing for these options.
    for (const char *campo :
         {"opnfcpr", "opnfcv", "opnfcped", "opnfcfop", "opnfgt", "opnfdispfv",
          "opnfusaentregafutura", "opnfusaipinoicms", "opnfestpend", "opnfnaovalidanfentrada"})
        valor(campo, QStringLiteral("N"));
    // T is the unchecked value of "Emissão Própria", which does not use S and N.
    valor("opnftipoemissaonf", QStringLiteral("T"));
    // A new operation is active: the other screens list only active ones.
    valor("opnfsit", QStringLiteral("A"));
}

// ---------------------------------------------------------------- commands

void TFormOpNF::tbNovoClick(QObject *)
{
    // The first page is shown before anything else because the code box that receives the focus at
    // the end is on it.
    PageControl1->SetActivePageIndex(pgCadastroOpNF);
    Cadastro()->Novo();
    // If the controller did not start an insert, the company row must not start one either, or the
    // two queries would be in different states.
    if (DM->QOpnf->State() != dsInsert)
        return;
    // The new operation's row of this company (AfterScroll reopened the empty dataset).
    if (!DM->QEOL->Active())
        AbreEOL();
    // The keys of this row stay empty for now, since the code has not been typed; QOpnfAfterPost
    // fills them.
    DM->QEOL->Append();
    DBEditCodigo->SetFocus();
}

void TFormOpNF::tbAlterarClick(QObject *)
{
    // The controller decides whether editing starts; the company row follows only if it did.
    Cadastro()->Alterar();
    if (DM->QOpnf->State() != dsEdit)
        return;
    // No row in this company yet: the first save creates it.
    if (DM->QEOL->IsEmpty())
        DM->QEOL->Append();
    else
        DM->QEOL->Edit();
}

void TFormOpNF::tbGravarClick(QObject *)
{
    // Nothing is being edited, so there is nothing to post.
    if (!Editando())
        return;
    TQuery *q = DM->QOpnf;
    try {
        const TSQLLookupEvent sql = [this](QObject *s, int tipo, QString &texto) {
            MontaSQLLookup(s, tipo, texto);
        };
        // The focused box may hold a code that was typed but not left yet. It is checked with the
        // same statements the lookups use.
        ValidaCodigoExistente(ActiveControl(), sql);
        // Takes what was typed into the operation's fields. It has to come before the checks
        // below, because they read the fields and not the controls.
        RegistraDigitado(q);
        // A layout typed and not left yet (a toolbar button takes no focus) goes into the
        // company's row before the checks read it.
        if (DM->QEOL->State() == dsEdit || DM->QEOL->State() == dsInsert)
            DM->QEOL->UpdateRecord();
        auto vazio = [q](const char *campo) {
            return q->FieldByName(QString::fromLatin1(campo)).IsNull();
        };
        auto sim = [q](const char *campo) {
            return q->FieldByName(QString::fromLatin1(campo)).AsString() == QLatin1String("S");
        };
        // Catches the case where CFOP use is marked and all three codes are empty. With only the
        // non-contributor code filled this test passes, but QOpnfBeforePost still refuses the
        // record, since it wants both the state and interstate codes.
        if (sim("opnfcfop") && vazio("opnfcfopcode") && vazio("opnfcfopcodi") &&
            vazio("opnfcfopcodincontricms"))
            throw TExcecaoDataSet(QStringLiteral("A operaçao está marcada para utilizar CFOP's "
                                                 "específicos, mas nenhum foi informado"),
                                  false, &q->FieldByName(QStringLiteral("opnfcfopcode")));
        // Complains only when both groups are missing; if just one is filled, the stricter test in
        // QOpnfBeforePost stops the save.
        if (sim("opnfgt") && vazio("opnfgtcode") && vazio("opnfgtcodi"))
            throw TExcecaoDataSet(QStringLiteral("A operaçao está marcada para utilizar Grupos de "
                                                 "tributaçao específicos, mas nenhum foi "
                                                 "informado"),
                                  false, &q->FieldByName(QStringLiteral("opnfgtcode")));
        {
            TEscopoTransacao transacao(this);
            // The checks run in BeforePost and the row is written in AfterPost, inside this
            // transaction; a refused write brings the row back to edit.
            Cadastro()->Posta();
            // Comes after the post because it is an update by code: for a new operation the row
            // must already have been inserted, or the update would match nothing. Being before
            // Confirmar, it succeeds or fails together with the two rows.
            memo_->Gravar();
            transacao.Confirmar();
        }
        // Done only after the transaction is confirmed. Until then the caches keep their pending
        // changes, so that a refused save can be corrected and sent again.
        ConfirmaCaches();
        // The descriptions are read from the stored row, so they are loaded again now that it has
        // its new values.
        CarregaRegistro();
    } catch (const EAbort &) {
    } catch (const TExcecaoDataSet &e) {
        // The catches go from the special to the general: an abort ends quietly, an error tied to
        // a field is shown with the page control at hand, and the rest becomes a plain warning.
        MostraExcecaoDataSet(e, PageControl1);
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormOpNF::ConfirmaCaches()
{
    // CommitUpdates writes nothing to the database; it marks the cached changes as done. The
    // writing was done by ApplyUpdates in QOpnfAfterPost. A query that is closed or has nothing
    // pending is skipped.
    for (TQuery *q : {DM->QOpnf, DM->QEOL})
        if (q->Active() && q->UpdatesPending())
            q->CommitUpdates();
}

void TFormOpNF::QOpnfBeforePost(TDataSet &dataSet)
{
    // Each failed check below throws, which stops the post before anything is written and leaves
    // the record open for correction. The tests that need only the fields on screen are mixed with
    // two that query the database, the duplicate code and the billed invoices.
    VerificaCamposObrigatorios(*DM->DsOPNF);
    TQuery *eol = DM->QEOL;
    // A company that has no row for this operation gets one now, so that the required layout check
    // below has a record to look at.
    if (eol->State() == dsBrowse && eol->IsEmpty())
        eol->Append();
    VerificaCamposObrigatorios(*DM->DsEOL);

    TField &codigo = dataSet.FieldByName(QStringLiteral("opnfcod"));
    // Zero is what QOpnfNewRecord puts in the field, so this catches a code never typed.
    if (codigo.IsNull() || codigo.AsInteger() == 0)
        throw TExcecaoDataSet(
            QStringLiteral("É necessário preencher o Número da Operação com um valor maior que "
                           "zero."),
            true, &codigo);
    // The state alone is not enough: a new row whose first save failed can be back in edit while
    // its cached status is still inserted. It must count as new, since it has no stored values to
    // compare with.
    const bool novo = dataSet.State() == dsInsert || dataSet.UpdateStatus() == usInserted;
    // The duplicate search runs for a new row or a changed code. Saving operation 12 as 12 skips
    // it, because the search would find the record itself; changing 12 to 15 looks for an existing
    // 15.
    if ((novo || !SameFieldValue(codigo.Value(), codigo.OldValue())) &&
        ExisteRegistroSQL(QStringLiteral("select opnfcod from opnf where opnfcod=:0"),
                          codigo.Value()))
        throw TExcecaoDataSet(QStringLiteral("Código de Operação da Nota Fiscal já cadastrado."),
                              true, &codigo);

    auto sim = [&dataSet](const char *campo) {
        return dataSet.FieldByName(QString::fromLatin1(campo)).AsString() == QLatin1String("S");
    };
    auto vazio = [&dataSet](const char *campo) {
        return dataSet.FieldByName(QString::fromLatin1(campo)).IsNull();
    };
    // Either of the two codes missing is enough to refuse here. The non-contributor code is not
    // part of the test.
    if (sim("opnfcfop") && (vazio("opnfcfopcode") || vazio("opnfcfopcodi")))
        throw TExcecaoDataSet(QStringLiteral("Informe os C.F.O.P.s da Operação da Nota Fiscal."),
                              true, &dataSet.FieldByName(QStringLiteral("opnfcfopcode")));
    if (sim("opnfgt") && (vazio("opnfgtcode") || vazio("opnfgtcodi")))
        throw TExcecaoDataSet(
            QStringLiteral("Informe os Grupos de Tributações da Operação da Nota Fiscal."), true,
            &dataSet.FieldByName(QStringLiteral("opnfgtcode")));
    const QString tipo = dataSet.FieldByName(QStringLiteral("opnftopnfcod")).AsString().trimmed();
    // CT is left out on purpose of this rule's wording: it enables the choice in TipoComRateio but
    // does not require it.
    if ((tipo == QLatin1String("SE") || tipo == QLatin1String("CF")) && vazio("opnftrat"))
        throw TExcecaoDataSet(QStringLiteral("Informe o tipo de rateio."), true,
                              &dataSet.FieldByName(QStringLiteral("opnftrat")));

    if (!novo) {
        // The stored row locked first: an invoice another station commits meanwhile is
        // counted, and none can be billed under the old values until this save ends.
        const Variant antigo = codigo.OldValue();
        // The result is not used; the call is made for the lock. The lock lasts until the
        // transaction ends, so it depends on the scope opened in tbGravarClick: posting outside a
        // transaction would release it at once. The old code is used because stored invoices name
        // that one, so for a change from 12 to 15 the search is for 12.
        RetornaValorSQL(QStringLiteral("select opnfcod from opnf where opnfcod = :0 for update"),
                        antigo);
        // Invoices with status EX are not counted, and neither are those with an empty status,
        // since a comparison with null is not true in SQL. The statement names no company.
        const int notas = RetornaValorSQL(QStringLiteral("select count(nfnum) from nf where "
                                                         "nfopnfcod=:0 and nfsta <>'EX'"),
                                          antigo)
                              .AsInteger();
        // With at least one such invoice, the status and the layout are frozen. The other fields
        // can still be changed.
        if (notas > 0) {
            TField &status = dataSet.FieldByName(QStringLiteral("opnfsta"));
            TField &layout = eol->FieldByName(QStringLiteral("eollaycod"));
            if (!SameFieldValue(status.Value(), status.OldValue())) {
                // The old value goes back into the field before the error is raised, so the screen
                // shows what is stored and the next save is not stopped by the same change.
                status.SetValue(status.OldValue());
                throw TExcecaoDataSet(QStringLiteral("Essa operação já possui notas faturadas. O "
                                                     "Status não pode ser alterado."),
                                      true, &status);
            }
            // Only a layout already stored for this company is protected. A row being inserted has
            // no earlier layout, so a company can still receive its first one even when invoices
            // exist.
            if (eol->UpdateStatus() != usInserted && eol->State() != dsInsert &&
                !SameFieldValue(layout.Value(), layout.OldValue())) {
                layout.SetValue(layout.OldValue());
                throw TExcecaoDataSet(QStringLiteral("Essa operação já possui notas faturadas. O "
                                                     "Layout não pode ser alterado."),
                                      true, &layout);
            }
        }
    }
    // Prepared last, when the values have passed all the checks; QOpnfAfterPost sends them with
    // ApplyUpdates.
    MontaSQLGravacao(DM->DsOPNF, QStringLiteral("opnf"), Variant(QStringLiteral("opnfcod")));
}

void TFormOpNF::QOpnfAfterPost(TDataSet &dataSet)
{
    // Inside the save's transaction (tbGravarClick): the operation, then its company row.
    TEscopoTransacao transacao(DM);
    // The operation goes first because the company row refers to its code, which for a new
    // operation does not exist in the database until now.
    DM->QOpnf->ApplyUpdates();
    TQuery *eol = DM->QEOL;
    // The fields below can be set only in insert or edit. A row still in insert from tbNovoClick
    // or tbAlterarClick is left as it is.
    if (eol->State() == dsBrowse)
        eol->Edit();
    // The keys are set at this point, and not when the row was appended, because the code is final
    // only now. If operation 12 was renumbered to 15, the company row gets 15 here as well.
    eol->FieldByName(QStringLiteral("eolempparcod")).SetValue(Variant(Sessao.CodigoEmpresa));
    eol->FieldByName(QStringLiteral("eolopnfcod"))
        .SetValue(dataSet.FieldByName(QStringLiteral("opnfcod")).Value());
    // The key of eol has two columns, so it is passed as an array of names.
    MontaComandosGravacao(DM->DsEOL, QStringLiteral("eol"),
                          VarArrayOf({Variant(QStringLiteral("eolempparcod")),
                                      Variant(QStringLiteral("eolopnfcod"))}));
    // Posting moves the row into the cache and ApplyUpdates sends it. The cache itself is
    // confirmed later, by ConfirmaCaches, once the outer transaction has ended well.
    eol->Post();
    eol->ApplyUpdates();
    transacao.Confirmar();
}

void TFormOpNF::tbExcluirClick(QObject *)
{
    // Looks for uses of the operation before asking the user, so that the refusal comes with a
    // clear message instead of a database error.
    TQuery *q = DM->QOpnf;
    if (!q->Active() || q->IsEmpty())
        return;
    const Variant codigo = q->FieldByName(QStringLiteral("opnfcod")).Value();
    // Cancelled invoices count too: their rows still name the operation.
    if (ExisteRegistroSQL(QStringLiteral("select nfnum from nf where nfopnfcod= :0 limit 1"),
                          codigo)) {
        MostraMensagem(QStringLiteral("Exclusão Rejeitada. Operação da Nota está sendo utilizada "
                                      "em Notas Fiscais!"),
                       MENS_ADVERTENCIA);
        return;
    }
    // Other expenses of an invoice have their own reference to the operation, so the search in nf
    // does not cover them. One row is enough to refuse.
    if (ExisteRegistroSQL(
            QStringLiteral("select nfodopnfcod from nfod where nfodopnfcod= :0 limit 1"), codigo)) {
        MostraMensagem(QStringLiteral("Exclusão Rejeitada. Operação da Nota está sendo utilizada "
                                      "em Outras Despesas da Nota Fiscal!"),
                       MENS_ADVERTENCIA);
        return;
    }
    try {
        // The deletion passes through QOpnfBeforeDelete and QOpnfAfterDelete, and an error thrown
        // again by the latter ends in the catch below. An abort is silent.
        ExcluiComConfirmacao(DM->DsOPNF, q->FieldByName(QStringLiteral("opnfdes")).AsString(),
                             QStringLiteral("a Operação"));
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormOpNF::QOpnfBeforeDelete(TDataSet &dataSet)
{
    // Kept because by AfterDelete the dataset has already left the row, and its opnfcod would be
    // that of another record or empty.
    codigoExcluido_ = dataSet.FieldByName(QStringLiteral("opnfcod")).Value();
}

void TFormOpNF::QOpnfAfterDelete(TDataSet &dataSet)
{
    try {
        TEscopoTransacao transacao(this);
        // This company's layout row (none: nothing to delete), then the operation; rows of
        // other companies are left, and the database refuses the operation while they exist.
        ExecutaSQL(QStringLiteral("delete from eol where eolempparcod = :0 and eolopnfcod = :1"),
                   VarArrayOf({Variant(Sessao.CodigoEmpresa), codigoExcluido_}));
        // The cached deletion is sent after the company row is gone, because the database refuses
        // the operation while eol rows point to it.
        dataSet.ApplyUpdates();
        transacao.Confirmar();
        // Confirmed in the cache only after the transaction, so that a failure up to that point
        // can still be undone by CancelUpdates.
        dataSet.CommitUpdates();
    } catch (...) {
        // The row left the dataset when it was deleted, though the database still has it.
        // Cancelling the cached deletion brings it back, and the reload then makes the screen
        // match it.
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        CarregaRegistro();
        AtualizaControles();
        // Thrown again so that tbExcluirClick can show the message; swallowing it would make the
        // failure look like a deletion.
        throw;
    }
    // The dataset is now on another row or empty, so the descriptions, layout, memo and buttons
    // are loaded again for it.
    CarregaRegistro();
    AtualizaControles();
}

void TFormOpNF::TipoAlterado()
{
    // A type typed or chosen from the list: the apportionment follows it at once.
    AplicaRegraRateio();
}

void TFormOpNF::DBRadioGroupNaturezaClick(QObject *)
{
    TQuery *q = DM->QOpnf;
    // Outside insert and edit there is nothing to change or clear.
    if (!Editando())
        return;
    // What the group shows, as opposed to what the field holds; the comparison of the two tells
    // whether there is a change to confirm.
    const QString escolhida = DBRadioGroupNatureza->Value();
    TField &natureza = q->FieldByName(QStringLiteral("opnfnat"));
    // The question is asked only when the operation uses its own CFOPs, since those are what
    // depends on the nature. An empty or unchanged choice needs no question either.
    if (q->FieldByName(QStringLiteral("opnfcfop")).AsString() != QLatin1String("S") ||
        escolhida.isEmpty() || escolhida == natureza.AsString())
        return;
    if (MostraMensagem(QStringLiteral("Ao mudar a natureza da operação o sistema irá limpar "
                                      "quaisquer informaçoes que dependem dela (como CFOP, "
                                      "etc).\r\nTem certeza que deseja continuar?"),
                       MENS_CONFIRMACAO) == mrYes) {
        // The nature is written first, then the three codes chosen from the other nature's list
        // are cleared. The user has to pick new ones, because QOpnfBeforePost demands the state
        // and interstate codes while CFOP use is marked.
        natureza.SetAsString(escolhida);
        for (const char *campo : {"opnfcfopcode", "opnfcfopcodi", "opnfcfopcodincontricms"})
            q->FieldByName(QString::fromLatin1(campo)).Clear();
        // The description boxes are not bound to the fields, so clearing the codes would leave the
        // old texts showing.
        for (TEdit *e : {EditCFOPEstDes, EditCFOPInterEst, EditCFOPInterEstNcontr})
            e->Clear();
    } else {
        // On refusal the group goes back to the field's value. If this raises another click, the
        // test for an unchanged choice ends it without asking again.
        DBRadioGroupNatureza->SetValue(natureza.AsString());
    }
}
