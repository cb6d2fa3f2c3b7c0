/*
 * Keeps vouchers, stored as cpr titles of type CRV with an instalment in cprpg and a document
 * written through TServicoVale. QueryCPR and QueryCPRPg cache what is posted until Grava applies
 * both in one transaction, while collection type, due date, register and reconciliation date live
 * in unbound edits read at save time. Moving QueryCPR to another row reloads its instalments,
 * descriptions and unbound edits, and its state decides which controls are open. tbNovoClick or
 * tbAlterarClick has to run before a save, because they set dataTrabalho_, the date stamped on
 * what is written.
 */
#include "finance/cash/FormLancVale.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/ModeloBase.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/DMImpressao.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Documentos.h"
#include "core/validation/Excecoes.h"
#include "core/validation/ValidacaoCaixa.h"
#include "core/validation/ValidacoesTela.h"
#include "finance/cash/ServicoVale.h"
#include "finance/receivables/CadastrosFinanceiros.h"
#include "finance/receivables/ColunasTabela.h"
#include "finance/receivables/DMDoc.h"
#include "finance/receivables/ParcelasTitulo.h"
#include "finance/receivables/StatusDocumento.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

// A QPointer turns null by itself when the form is destroyed, so a caller can test it before use.
QPointer<TFormLancVale> FormLancVale;

namespace {

// The party tables of the groups, in the order of RGGrupo's items, with their key column.
struct TGrupoVale
{
    // Item is the caption of the radio item and of the party label; Codigo is the group code
    // handed to the new document and read back from doc_vale.
    const char *Item;
    const char *Codigo;
    const char *Tabela;
    const char *Chave;
};
// The RGGrupo index is used directly as the subscript, clamped with a literal upper bound of 2,
// and IndiceGrupo repeats the same order by hand. Adding or moving a group means changing those
// places together.
const TGrupoVale Grupos[] = {{"Funcionário", "FUN", "fun", "funparcod"},
                             {"R.C.A.", "RCA", "rca", "rcaparcod"},
                             {"Motorista", "MOT", "mot", "motparcod"}};

// In the Delphi mask syntax the middle part "1" keeps the slashes in the text and "_" marks the
// blanks, which fits the dd/MM/yyyy form used by DataBr and DataDigitada.
TMaskEdit *NovaData(QWidget *pai, const char *nome)
{
    auto *e = new TMaskEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    e->setMaximumWidth(100);
    return e;
}

// An invalid date gives an empty string, so a null date column shows as a blank edit and not as a
// false date.
QString DataBr(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// The date typed in a mask edit, completed; an invalid date when it is not one.
QDate DataDigitada(TMaskEdit *edit)
{
    // Completion comes first so that the validity test and the parser see the same text. Callers
    // must test isValid() on the result, since bad input is reported only through the invalid
    // date.
    const QString texto = CompletaData(edit->Text());
    if (!ValidaData(texto))
        return QDate();
    return QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
}

// Restores the controls of both datasets however the save ends.
class TControlesSuspensos
{
public:
    // Holds references only, so both datasets must outlive the object; in Grava they belong to the
    // form.
    TControlesSuspensos(TDataSet &a, TDataSet &b) : a_(a), b_(b)
    {
        a_.DisableControls();
        b_.DisableControls();
    }
    ~TControlesSuspensos()
    {
        // Released in the reverse order of the constructor. Being a destructor, it also runs while
        // an exception leaves the save, so the controls do not stay frozen.
        b_.EnableControls();
        a_.EnableControls();
    }
    // Copying is forbidden because a copy would call EnableControls a second time for a single
    // DisableControls.
    TControlesSuspensos(const TControlesSuspensos &) = delete;
    TControlesSuspensos &operator=(const TControlesSuspensos &) = delete;

private:
    TDataSet &a_;
    TDataSet &b_;
};

} // namespace

// The order of construction matters. The datasets and DsCPR come before the controller that
// receives DsCPR and before MontaTela, which binds edits to it; LigaEventos dereferences the
// widgets MontaTela creates, and DefinePaginas needs PageControl1.
TFormLancVale::TFormLancVale(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormLancVale"));
    SetCaption(Txt("Lançamento de Vales"));
    SetKeyPreview(true);
    resize(900, 600);

    QueryCPR = new TQuery(&dbvux(), this);
    QueryCPR->setObjectName(QStringLiteral("QueryCPR"));
    // Parameter 0 is the title code and parameter 1 the company, the reverse of the key list given
    // to DeclaraColunasTabela below. The pair 0 and 0 is what this form uses to open the query
    // with no voucher.
    QueryCPR->SQL().SetText(
        QStringLiteral("select * from cpr where cprcod = :0 and cprempparcod = :1"));
    UsCPR = new TUpdateSQL(this);
    UsCPR->setObjectName(QStringLiteral("UsCPR"));
    DeclaraColunasTabela(*QueryCPR, *UsCPR, QStringLiteral("cpr"),
                         {
                             {"cprempparcod", ftInteger, 0}, {"cprcod", ftInteger, 0},
                             {"cprtipo", ftString, 3},       {"cprmodg", ftString, 2},
                             {"cprnat", ftString, 1},        {"cprprev", ftString, 1},
                             {"cprparcod", ftInteger, 0},    {"cprdevparcod", ftInteger, 0},
                             {"cprfunparcod", ftInteger, 0}, {"cprdemi", ftDateTime, 0},
                             {"cprdlan", ftDateTime, 0},     {"cprdocnum", ftInteger, 0},
                             {"cprdocserie", ftString, 10},  {"cpr_notafiscal", ftString, 20},
                             {"cprvt", ftFloat, 0},          {"cprvtpg", ftFloat, 0},
                             {"cprrcaparcod", ftInteger, 0}, {"cpr_cart_codigo", ftInteger, 0},
                             {"cpr_conta_id", ftInteger, 0}, {"cpr_cc_id", ftInteger, 0},
                             {"cprobs", ftString, 250},
                         },
                         {QStringLiteral("cprempparcod"), QStringLiteral("cprcod")});
    // Sets label and required flag together and returns the field, so that the display formats
    // below can be chained to the call.
    const auto titulo = [this](const char *nome, const char *rotulo, bool obrigatorio) -> TField & {
        TField &f = QueryCPR->FieldByName(QString::fromLatin1(nome));
        f.SetDisplayLabel(Txt(rotulo));
        f.SetRequired(obrigatorio);
        return f;
    };
    titulo("cprempparcod", "Empresa", true);
    titulo("cprcod", "Código", true).SetDisplayFormat(QStringLiteral("#0000"));
    titulo("cprtipo", "Tipo", true);
    titulo("cprmodg", "Mod.Gerador", true);
    titulo("cprparcod", "Cod.Parceiro", true);
    titulo("cprdemi", "Dt.Emissão", true);
    titulo("cprdlan", "Dt.Lanc", true);
    titulo("cprdocnum", "Documento", true);
    titulo("cprdocserie", "Série", true);
    // Required although no edit on this form is bound to it: QueryCPRBeforePost copies cprdocnum
    // into a blank value before the required fields are checked, so a new voucher with document
    // number 0 gets "0".
    titulo("cpr_notafiscal", "Nota Fiscal", true);
    titulo("cprvt", "Valor", true)
        .SetDisplayFormat(QStringLiteral("#,##0.00"))
        .SetEditFormat(QStringLiteral("#0.00"));
    titulo("cpr_cart_codigo", "Carteira", true);
    titulo("cpr_conta_id", "Conta", true);
    titulo("cpr_cc_id", "Centro de Custo", true);
    titulo("cprobs", "Observação", false);
    // With cached updates, Post changes only the local rows. The database is written when Grava
    // calls ApplyUpdates through UsCPR, which lets the title, instalment and documents share one
    // transaction.
    QueryCPR->SetCachedUpdates(true);
    QueryCPR->SetUpdateObject(UsCPR);
    DsCPR = CriaFonteCadastro(this, QStringLiteral("DsCPR"), QueryCPR);

    QueryCPRPg = new TQuery(&dbvux(), this);
    QueryCPRPg->setObjectName(QStringLiteral("QueryCPRPg"));
    // The coalesce keeps instalments whose status is null. A bare comparison with 'D' would yield
    // null for them and drop them from the result.
    QueryCPRPg->SQL().SetText(
        QStringLiteral("select * from cprpg where cprpgcprcod = :0 and cprpgcprempparcod = :1 and "
                       "coalesce(cprpgsta,'') <> 'D' order by cprpgcod"));
    UsCPRPg = new TUpdateSQL(this);
    UsCPRPg->setObjectName(QStringLiteral("UsCPRPg"));
    DeclaraColunasTabela(*QueryCPRPg, *UsCPRPg, QStringLiteral("cprpg"),
                         {
                             {"cprpgcprempparcod", ftInteger, 0},
                             {"cprpgcprcod", ftInteger, 0},
                             {"cprpgcod", ftInteger, 0},
                             {"cprpgv", ftFloat, 0},
                             {"cprpgdvenc", ftDate, 0},
                             {"cprpgdvenco", ftDate, 0},
                             {"cprpg_d_competencia", ftDate, 0},
                             {"cprpg_d_lanc", ftDate, 0},
                             {"cprpgtccod", ftInteger, 0},
                             {"cprpgmoradiav", ftFloat, 0},
                             {"cprpgdescv", ftFloat, 0},
                             {"cprpgsta", ftString, 1},
                             {"cprpgfunparcod", ftInteger, 0},
                             {"cprpgmultav", ftFloat, 0},
                             {"cprpgmultaperc", ftFloat, 0},
                             {"cprpgmoradiaperc", ftFloat, 0},
                             {"cprpgdescperc", ftFloat, 0},
                         },
                         {QStringLiteral("cprpgcprempparcod"), QStringLiteral("cprpgcprcod"),
                          QStringLiteral("cprpgcod")});
    QueryCPRPg->FieldByName(QStringLiteral("cprpgv")).SetDisplayFormat(QStringLiteral("#,##0.00"));
    QueryCPRPg->SetCachedUpdates(true);
    QueryCPRPg->SetUpdateObject(UsCPRPg);
    DsCPRPg = CriaFonteCadastro(this, QStringLiteral("DsCPRPg"), QueryCPRPg);

    QueryRelCPR = new TQuery(&dbvux(), this);
    QueryRelCPR->setObjectName(QStringLiteral("QueryRelCPR"));
    // A separate query for the printout: it reads the stored row again, so edits still pending in
    // QueryCPR do not reach the title data on paper.
    QueryRelCPR->SQL().SetText(
        QStringLiteral("select * from cpr where cprcod = :0 and cprempparcod = :1"));

    TConfiguracaoCadastro c;
    c.Fonte = DsCPR;
    c.Titulo = Txt("LANÇAMENTO DE VALES");
    c.Botoes = bcEdicao | bcAjuda | bcSair;
    c.ContextoAjuda = 98;
    c.PainelCodigo = pcBarra;
    c.TeclasProprias = false;
    c.LigaCodigo = false;
    new TControladorCadastro(this, c);
    tbBuscar->setObjectName(QStringLiteral("ToolButton3"));
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir"), 8);
    MontaTela();
    LigaEventos();
    Cadastro()->DefinePaginas(PageControl1);
}

TFormLancVale::~TFormLancVale() = default;

// ---------------------------------------------------------------- building

void TFormLancVale::MontaTela()
{
    auto *v = new QVBoxLayout(Cliente());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);
    TabCadastro = PageControl1->AddPage(QStringLiteral("Cadastro"));
    TabCadastro->setObjectName(QStringLiteral("TabCadastro"));
    TabAbertos = PageControl1->AddPage(QStringLiteral("Vales Abertos"));
    TabAbertos->setObjectName(QStringLiteral("TabAbertos"));
    TabQuitados = PageControl1->AddPage(QStringLiteral("Vales Quitados"));
    TabQuitados->setObjectName(QStringLiteral("TabQuitados"));
    MontaCadastro();
    // Fills the TListaVales structures whose queries, pickers and buttons LigaEventos, FormShow
    // and FormClose use without a null test, so both lists have to be built here. EditTCCod is the
    // exception: it is tested before use.
    MontaLista(TabAbertos, Abertos, false);
    MontaLista(TabQuitados, Quitados, true);
}

void TFormLancVale::MontaCadastro()
{
    QWidget *p = TabCadastro;
    auto *v = new QVBoxLayout(p);
    RGGrupo = new TRadioGroup(p);
    RGGrupo->SetName(QStringLiteral("RGGrupo"));
    RGGrupo->SetCaption(QStringLiteral("Grupo"));
    RGGrupo->SetColumns(3);
    for (const TGrupoVale &g : Grupos)
        RGGrupo->Items().Add(Txt(g.Item));
    // Selected before LigaEventos connects OnClick, so RGGrupoClick cannot run at this point,
    // where LabelParceiro does not exist yet.
    RGGrupo->SetItemIndex(0);
    RGGrupo->setMaximumWidth(420);
    v->addWidget(RGGrupo);

    auto *g = new QGridLayout;
    v->addLayout(g);
    int linha = 0;
    const auto rotulo = [p](const QString &texto) { return new TLabel(texto, p); };
    // Label and controls share one row number, which advances only after both are placed. The
    // order of the calls below is therefore the order on screen.
    const auto adiciona = [&](QWidget *r, const QList<QWidget *> &controles) {
        g->addWidget(r, linha, 0);
        QHBoxLayout *l = LinhaControles(controles);
        // A lone control of fixed width (value, dates) stays at the left.
        if (controles.size() == 1 && controles.first()->maximumWidth() < QWIDGETSIZE_MAX)
            l->addStretch(1);
        g->addLayout(l, linha++, 1);
    };
    const auto codigo = [this, p](const char *nome, const char *campo) {
        return NovoDBEdit(p, nome, DsCPR, campo, 0, 70, false);
    };
    DBEditParCod = codigo("DBEditParCod", "cprparcod");
    bbPar = NovoBotaoLista(p, "bbPar", QStringLiteral("Listagem de Parceiros"));
    EditParDes = NovaDescricao(p, "EditParDes");
    // Kept in a member because RGGrupoClick rewrites the caption. It starts with group 0 to agree
    // with the index selected above.
    LabelParceiro = static_cast<TLabel *>(rotulo(Txt(Grupos[0].Item)));
    LabelParceiro->setObjectName(QStringLiteral("LabelParceiro"));
    adiciona(LabelParceiro, {DBEditParCod, bbPar, EditParDes});
    DBEditContaCod = codigo("DBEditContaCod", "cpr_conta_id");
    bbConta = NovoBotaoLista(p, "bbConta", QStringLiteral("Listagem de Contas"));
    EditContaDes = NovaDescricao(p, "EditContaDes");
    adiciona(rotulo(QStringLiteral("Conta")), {DBEditContaCod, bbConta, EditContaDes});
    DBEditValor = NovoDBEdit(p, "DBEditValor", DsCPR, "cprvt", 0, 110);
    adiciona(rotulo(QStringLiteral("Valor Total")), {DBEditValor});
    DBEditObs = NovoDBEdit(p, "DBEditObs", DsCPR, "cprobs", 250);
    adiciona(rotulo(Txt("Observação")), {DBEditObs});
    // A plain edit and not a data-bound one: the collection type belongs to the instalment, so
    // Grava copies it into cprpgtccod and MostraVale reads it back.
    EditTCCod = new TEdit(p);
    EditTCCod->SetName(QStringLiteral("EditTCCod"));
    EditTCCod->SetMaxLength(3);
    EditTCCod->setMaximumWidth(70);
    bbTC = NovoBotaoLista(p, "bbTC", Txt("Listagem de Tipos de Cobrança"));
    EditTCDes = NovaDescricao(p, "EditTCDes");
    adiciona(rotulo(QStringLiteral("Cob")), {EditTCCod, bbTC, EditTCDes});
    MEditVenc = NovaData(p, "MEditVenc");
    LabelVenc = static_cast<TLabel *>(rotulo(QStringLiteral("Dt.Vencimento")));
    LabelVenc->setObjectName(QStringLiteral("LabelVenc"));
    adiciona(LabelVenc, {MEditVenc});
    // The register has no column in either dataset. Grava passes it to the new document, and
    // MostraVale finds it again through the document's cash movement; the reconciliation date
    // further down works the same way.
    EditCX = new TEdit(p);
    EditCX->SetName(QStringLiteral("EditCX"));
    EditCX->SetMaxLength(3);
    EditCX->setMaximumWidth(70);
    bbCX = NovoBotaoLista(p, "bbCX", QStringLiteral("Listagem de Caixas"));
    EditCXDes = NovaDescricao(p, "EditCXDes");
    adiciona(rotulo(QStringLiteral("Caixa")), {EditCX, bbCX, EditCXDes});
    DBEditCCCod = codigo("DBEditCCCod", "cpr_cc_id");
    bbCC = NovoBotaoLista(p, "bbCC", QStringLiteral("Listagem de Centros de Custo"));
    EditCCDes = NovaDescricao(p, "EditCCDes");
    adiciona(rotulo(QStringLiteral("Centro de Custo")), {DBEditCCCod, bbCC, EditCCDes});
    MEConciliacao = NovaData(p, "MEConciliacao");
    adiciona(rotulo(Txt("Dt.Conciliação")), {MEConciliacao});
    g->setColumnStretch(1, 1);
    v->addStretch(1);
}

void TFormLancVale::LigaEventos()
{
    // One SQL source serves the lookups below; RetornaSQLLookup tells them apart by the sending
    // edit or button. A new lookup therefore needs a branch there as well as a line here.
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLLookup(s, tipo, texto);
    };
    // The edits bound to QueryCPR use the dataset variant. The unbound edits, including those of
    // the two lists, use plain Create.
    TCriadorLookup::CreateComDataSet(DBEditParCod, {EditParDes}, bbPar, QueryCPR, sql);
    TCriadorLookup::CreateComDataSet(DBEditContaCod, {EditContaDes}, bbConta, QueryCPR, sql);
    TCriadorLookup::CreateComDataSet(DBEditCCCod, {EditCCDes}, bbCC, QueryCPR, sql);
    TCriadorLookup::Create(EditTCCod, {EditTCDes}, bbTC, sql);
    TCriadorLookup::Create(EditCX, {EditCXDes}, bbCX, sql);
    for (TListaVales *l : {&Abertos, &Quitados}) {
        TCriadorLookup::Create(l->EditParCod, {l->EditParDes, l->EditParFan}, l->bbPar, sql);
        if (l->EditTCCod)
            TCriadorLookup::Create(l->EditTCCod, {l->EditTCDes}, l->bbTC, sql);
    }
    TCompCtrl::Cria(DBEditValor)->AceitarDecimal();

    RGGrupo->OnClick = {this, &TFormLancVale::RGGrupoClick};
    tbNovo->OnClick = {this, &TFormLancVale::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormLancVale::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormLancVale::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormLancVale::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormLancVale::ToolButton3Click};
    tbImprimir->OnClick = {this, &TFormLancVale::tbImprimirClick};
    DsCPR->OnStateChange = {this, &TFormLancVale::DsCPRStateChange};
    QueryCPR->OnNewRecord = {this, &TFormLancVale::QueryCPRNewRecord};
    QueryCPR->BeforePost = {this, &TFormLancVale::QueryCPRBeforePost};
    QueryCPR->AfterScroll = {this, &TFormLancVale::QueryCPRAfterScroll};
    // Keeps the person as it was before editing. QueryCPRBeforePost compares against it to decide
    // whether cprdevparcod must follow the new person.
    QueryCPR->BeforeEdit = {this, [this](TDataSet &d) {
                                parceiroInicial_ =
                                    d.FieldByName(QStringLiteral("cprparcod")).Value();
                            }};
    // The controller's own step is called by hand from this handler. The scroll handler then
    // reloads the stored voucher, because cancelling the dataset does not bring back the register,
    // collection type and dates typed in unbound edits.
    QueryCPR->AfterCancel = {this, [this](TDataSet &d) {
                                 Cadastro()->AposCancelar(d);
                                 QueryCPRAfterScroll(d);
                             }};
    QueryCPRPg->OnNewRecord = {this, &TFormLancVale::QueryCPRPgNewRecord};
    Abertos.bbSelecionar->OnClick = {this, &TFormLancVale::bbSelAbClick};
    Quitados.bbSelecionar->OnClick = {this, &TFormLancVale::bbSelQuiClick};
    Abertos.bbImprimir->OnClick = {this, &TFormLancVale::BitBtn1Click};
    Quitados.bbImprimir->OnClick = {this, &TFormLancVale::bbImprTitCobClick};
}

// ---------------------------------------------------------------- opening and keys

void TFormLancVale::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    PageControl1->SetActivePage(TabCadastro);
}

void TFormLancVale::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    const QDate hoje = DataHoraServidor().date();
    for (TListaVales *l : {&Abertos, &Quitados}) {
        l->DTP1->SetDate(hoje);
        l->DTP2->SetDate(hoje);
    }
    // Set before the reload below: with no voucher MostraVale leaves this suggestion alone, while
    // a loaded voucher replaces it with its own due date.
    MEditVenc->SetText(DataBr(VencimentoInicial(hoje)));
    // Called by hand so that the screen is consistent even if QueryCPR has not been opened. A
    // closed dataset counts as code 0 and company 0, which clears the texts and opens the
    // instalments for that key.
    QueryCPRAfterScroll(*QueryCPR);
    DsCPRStateChange(DsCPR);
}

void TFormLancVale::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // Zeroing the key marks it as handled, and the return keeps the base class from seeing it.
    // Outside editing Escape closes the form; during editing it asks first, and any answer but yes
    // leaves the typed data as it is.
    if (key == VK_ESCAPE) {
        key = 0;
        if (!Editando())
            Close();
        else if (MostraMensagem(Txt("Deseja realmente cancelar a alteração no Vale?"),
                                MENS_CONFIRMACAO) == mrYes)
            QueryCPR->Cancel();
        return;
    }
    // The key is cleared only after TrataTeclasFormulario has received it, and the base class is
    // not called. The number 98 is the help context also given to the controller in the
    // constructor, so the two must change together.
    if (key == VK_F1) {
        TrataTeclasFormulario(DsCPR, key, 98, PageControl1, this);
        key = 0;
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormLancVale::FormClose(QObject *sender, TCloseAction &action)
{
    TFormBase::FormClose(sender, action);
    QueryCPRPg->Close();
    for (TListaVales *l : {&Abertos, &Quitados})
        l->Query->Close();
}

QDate TFormLancVale::VencimentoInicial(const QDate &hoje)
{
    // Gives the first day of the following month. addMonths shortens the day when needed, so 31
    // January goes through the last day of February to 1 February, and 15 December gives 1 January
    // of the next year.
    const QDate proximo = hoje.addMonths(1);
    return QDate(proximo.year(), proximo.month(), 1);
}

QString TFormLancVale::CodigoGrupo(int indice)
{
    // The clamp makes an unselected group, index -1, count as 0, which gives "FUN"; an index above
    // 2 gives "MOT".
    return QString::fromLatin1(Grupos[qBound(0, indice, 2)].Codigo);
}

// Inverse of CodigoGrupo, used to show a stored voucher. Padding blanks are ignored, and a code
// that is neither FUN nor RCA, even an empty one, falls to index 2 without an error.
int TFormLancVale::IndiceGrupo(const QString &codigo)
{
    const QString c = codigo.trimmed();
    if (c == QLatin1String("FUN"))
        return 0;
    if (c == QLatin1String("RCA"))
        return 1;
    return 2;
}

// ---------------------------------------------------------------- lookups

void TFormLancVale::SQLContaVale(int tipo, QString &sql)
{
    const QString descricao = QStringLiteral(
        "conta_descricao||' ('||gc_descricao||')'||' - '||case when conta_tipo not in "
        "('R','E') then 'Credito' else 'Debito' end");
    // Appended to both queries, so a code typed by hand is held to the same accounts as the list.
    // A null conta_status fails the comparison too, which excludes that account.
    const QString condicoes = QStringLiteral(
        " and conta_status<>'I' and contaclassif in ('DESPESA_VENDA','FUNCIONARIO') and "
        "conta_tipo not in ('R','E')");
    // 1 resolves one exact code and 2 lists by a description pattern. With another value sql stays
    // as the caller passed it.
    if (tipo == 1)
        sql = QStringLiteral("select ") + descricao +
              QStringLiteral(" from conta join grupo_conta on gc_id=conta_gc_id where "
                             "conta_id=:0") +
              condicoes;
    else if (tipo == 2)
        sql = QStringLiteral("select conta_id as ID,") + descricao +
              QStringLiteral(" as conta_descricao,conta_codigo as Codigo,gc_descricao as "
                             "Descricao_Grupo,gc_codigo as Codigo_Grupo from conta join "
                             "grupo_conta on gc_id=conta_gc_id where conta_descricao like :0") +
              condicoes + QStringLiteral(" order by conta_descricao");
}

void TFormLancVale::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    // 1 asks for the description of one code; any other value is treated as the listing, except
    // for accounts, where SQLContaVale tests for 2. A sender that matches no branch leaves sql
    // unchanged.
    const bool codigo = tipo == 1;
    if (sender == DBEditParCod || sender == bbPar) {
        // The selected group limits the choice to active parties that have a row in its table:
        // index 1 gives "join rca on rcaparcod = parcod". A code from another group therefore
        // finds nothing.
        const TGrupoVale &g = Grupos[qBound(0, RGGrupo->ItemIndex(), 2)];
        const QString juncao = QStringLiteral(" from par join ") + QString::fromLatin1(g.Tabela) +
                               QStringLiteral(" on ") + QString::fromLatin1(g.Chave) +
                               QStringLiteral(" = parcod where parsit = 'A'");
        sql = codigo ? QStringLiteral("select pardes") + juncao + QStringLiteral(" and parcod = :0")
                     : Txt("select parcod as Codigo,pardes as Razão,parfan as Fantasia,parcnpjcpf "
                           "as CNPJCPF") +
                           juncao + QStringLiteral(" and pardes like :0 order by pardes");
    } else if (sender == DBEditContaCod || sender == bbConta) {
        SQLContaVale(tipo, sql);
    } else if (sender == EditTCCod || sender == bbTC) {
        // The listing variant inserts the 'VL' condition just before the " order by" of the shared
        // SQL. This depends on that text having a where clause and a lower-case " order by";
        // without the latter, replace would change nothing and the other types would be listed
        // too.
        sql = codigo
                  ? QStringLiteral("select tcdes from tc where tccod=:0 and tctdoc = 'VL' ")
                  : SQLListagemTiposCobranca().replace(
                        QStringLiteral(" order by"), QStringLiteral(" and tctdoc = 'VL' order by"));
    } else if (sender == EditCX || sender == bbCX) {
        sql = codigo ? QStringLiteral("select cxdes from cx where cxcod=:0")
                     : QStringLiteral("select cxcod as Codigo        ,cxdes as Descricao from cx "
                                      "where cxdes like :0 order by cxdes");
    } else if (sender == DBEditCCCod || sender == bbCC) {
        // The list offers only cost centres at the session's maximum level, and the query by code
        // is built from the same level.
        sql = codigo ? TRateioTitulo::SQLCentroCusto(Sessao.NivelMaximoCentroCusto)
                     : QStringLiteral("select cc_id,cc_descricao,cc_codigo from centro_custo "
                                      "where cc_descricao like :0 and cc_nivel = ") +
                           QString::number(Sessao.NivelMaximoCentroCusto) +
                           QStringLiteral(" order by cc_descricao");
    } else {
        // The filters of the two lists search the whole of par, with no group join and no test for
        // active parties, unlike the lookup of the entry page.
        for (const TListaVales *l : {&Abertos, &Quitados}) {
            if (sender == l->EditParCod || sender == l->bbPar)
                sql = codigo ? QStringLiteral("select pardes,parfan from par where parcod=:0 ")
                             : Txt("select parcod as Código,pardes as Razão,parfan as Fantasia "
                                   "from par where pardes like :0 order by pardes");
            else if (l->EditTCCod && (sender == l->EditTCCod || sender == l->bbTC))
                sql = codigo ? QStringLiteral("select tcdes from tc where tccod=:0")
                             : SQLListagemTiposCobranca();
        }
    }
}

// ---------------------------------------------------------------- state

bool TFormLancVale::Editando() const
{
    return QueryCPR->EmEdicao();
}

bool TFormLancVale::TemVale() const
{
    // Active is tested first, so that IsEmpty is asked only of an open dataset. Editing, deleting
    // and printing rely on this test.
    return QueryCPR->Active() && !QueryCPR->IsEmpty();
}

void TFormLancVale::DsCPRStateChange(QObject *)
{
    const bool editando = Editando();
    const bool inserindo = QueryCPR->State() == dsInsert;
    Cadastro()->AtualizaToolbar();
    for (TSpeedButton *b : {bbPar, bbConta, bbCC, bbTC})
        b->SetEnabled(editando);
    // Register and group can be chosen only while inserting; on an existing voucher they stay as
    // loaded. The other unbound edits are open in both insert and edit.
    bbCX->SetEnabled(inserindo);
    RGGrupo->setEnabled(inserindo);
    EditCX->SetReadOnly(!inserindo);
    EditCX->SetColor(inserindo ? clWindow : clBtnFace);
    for (TCustomEdit *e :
         {static_cast<TCustomEdit *>(MEditVenc), static_cast<TCustomEdit *>(EditTCCod),
          static_cast<TCustomEdit *>(MEConciliacao)}) {
        e->SetReadOnly(!editando);
        e->SetColor(editando ? clWindow : clBtnFace);
    }
    LabelVenc->setEnabled(editando);
}

void TFormLancVale::RGGrupoClick(QObject *)
{
    LabelParceiro->SetCaption(Txt(Grupos[qBound(0, RGGrupo->ItemIndex(), 2)].Item));
    // Only a voucher being typed loses its person; showing a saved one sets its group.
    if (!Editando())
        return;
    // The code belongs to the party table of the previous group, so it cannot stay. The
    // description is an unbound edit and has to be cleared separately.
    QueryCPR->FieldByName(QStringLiteral("cprparcod")).Clear();
    EditParDes->Clear();
}

// ---------------------------------------------------------------- the voucher

void TFormLancVale::AbreVale(int codigo, int empresa)
{
    // The query is closed first so that Open runs it again with the new key. Showing the voucher
    // is left to the AfterScroll handler.
    QueryCPR->Close();
    QueryCPR->Params()[0].SetValue(Variant(codigo));
    QueryCPR->Params()[1].SetValue(Variant(empresa));
    QueryCPR->Open();
}

void TFormLancVale::QueryCPRNewRecord(TDataSet &d)
{
    const auto campo = [&d](const char *nome) -> TField & {
        return d.FieldByName(QString::fromLatin1(nome));
    };
    campo("cprempparcod").SetAsInteger(Sessao.CodigoEmpresa);
    // Zero is a placeholder: QueryCPRBeforePost replaces it with a sequence number at save time,
    // so a cancelled voucher uses up no number.
    campo("cprcod").SetAsInteger(0);
    campo("cprtipo").SetAsString(QStringLiteral("CRV"));
    campo("cprmodg").SetAsString(QStringLiteral("MA"));
    campo("cprnat").SetAsString(QStringLiteral("A"));
    campo("cprprev").SetAsString(QStringLiteral("N"));
    campo("cprfunparcod").SetAsInteger(Sessao.CodigoUsuario);
    // Relies on tbNovoClick having set dataTrabalho_ before Insert, since this handler runs inside
    // that call.
    campo("cprdemi").SetAsDateTime(dataTrabalho_);
    campo("cprdlan").SetAsDateTime(dataTrabalho_);
    campo("cprdocnum").SetAsInteger(0);
    campo("cprdocserie").SetAsString(QStringLiteral("0"));
    campo("cpr_cart_codigo").SetAsInteger(1);
    campo("cpr_conta_id")
        .SetValue(
            RetornaValorSQL(QStringLiteral("select confcontavalecontacod from confconta limit 1")));
    campo("cpr_cc_id")
        .SetValue(RetornaValorSQL(
            QStringLiteral("select funcentrocustocod from fun where funparcod = :0 "),
            Variant(Sessao.CodigoUsuario)));
    // A default that is absent, zero or negative is cleared, so the field counts as not filled in
    // and does not carry a code 0 that refers to nothing.
    for (const char *nome : {"cpr_conta_id", "cpr_cc_id"})
        if (campo(nome).AsInteger() <= 0)
            campo(nome).Clear();
    // The defaults' descriptions.
    QString texto;
    for (auto [edit, des] :
         {std::pair{DBEditContaCod, EditContaDes}, std::pair{DBEditCCCod, EditCCDes}}) {
        des->Clear();
        const TField &f = campo(edit == DBEditContaCod ? "cpr_conta_id" : "cpr_cc_id");
        if (f.IsNull())
            continue;
        // Uses the same query by code as the lookup. A default account that fails the conditions
        // of SQLContaVale therefore finds no row and no description.
        RetornaSQLLookup(edit, 1, texto);
        des->SetText(VarToStr(RetornaValorSQL(texto, f.Value())));
    }
}

void TFormLancVale::QueryCPRPgNewRecord(TDataSet &d)
{
    d.FieldByName(QStringLiteral("cprpgcprempparcod"))
        .SetValue(QueryCPR->FieldByName(QStringLiteral("cprempparcod")).Value());
    // Zero means not yet linked: a new title has no number until it is posted. Grava later writes
    // the real code into instalments still holding zero.
    d.FieldByName(QStringLiteral("cprpgcprcod")).SetAsInteger(0);
    d.FieldByName(QStringLiteral("cprpgmoradiav")).SetAsFloat(0);
    d.FieldByName(QStringLiteral("cprpgdescv")).SetAsFloat(0);
    d.FieldByName(QStringLiteral("cprpgsta")).SetAsString(QStringLiteral("E"));
    d.FieldByName(QStringLiteral("cprpg_d_lanc"))
        .SetValue(QueryCPR->FieldByName(QStringLiteral("cprdlan")).Value());
}

void TFormLancVale::tbNovoClick(QObject *)
{
    // Fixed before Insert because the new-record handler stamps it on the title, and reused later
    // for the instalment and documents, so one save carries a single date.
    dataTrabalho_ = DataHoraServidor();
    // Insert needs an open dataset, and the form may not have loaded a voucher yet.
    if (!QueryCPR->Active()) {
        QueryCPR->Params()[0].SetValue(Variant(0));
        QueryCPR->Params()[1].SetValue(Variant(0));
        QueryCPR->Open();
    }
    QueryCPR->Insert();
    MEConciliacao->SetText(DataBr(dataTrabalho_.date()));
    PageControl1->SetActivePage(TabCadastro);
    FocaCampoCodigo(&QueryCPR->FieldByName(QStringLiteral("cprparcod")));
}

void TFormLancVale::tbAlterarClick(QObject *)
{
    if (!TemVale())
        return;
    try {
        // RetornaDocStaBaixados must supply the parenthesised list, since the text ends in "in".
        // Grava repeats a status test inside its transaction, because a document can change
        // between this click and the save.
        if (ExisteRegistroSQL(
                QStringLiteral("select doccod from cde join doc on cdecprpgcprcod=:0 and "
                               "cdecprpgcprempparcod=:1 and doccod=cdedoccod and "
                               "docempparcod=:2 and docsta in") +
                    RetornaDocStaBaixados(),
                VarArrayOf({QueryCPR->FieldByName(QStringLiteral("cprcod")).Value(),
                            QueryCPR->FieldByName(QStringLiteral("cprempparcod")).Value(),
                            Variant(Sessao.CodigoEmpresa)}))) {
            MostraMensagem(TServicoVale::RecusaAlteracao, MENS_ADVERTENCIA);
            return;
        }
        // Taken again for the edit, because the instalment and the rewritten documents are stamped
        // with the date of the change and not with the voucher's original one.
        dataTrabalho_ = DataHoraServidor();
        QueryCPR->Edit();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormLancVale::tbGravarClick(QObject *)
{
    if (!Editando())
        return;
    try {
        // 1–8: the checks before anything is written.
        ValidaCodigoExistente(ActiveControl(), [this](QObject *s, int t, QString &sql) {
            RetornaSQLLookup(s, t, sql);
        });
        // The checks on cpr_cc_id and cprvt below read dataset fields and not the edits, so what
        // was typed has to reach QueryCPR before them.
        RegistraDigitado(QueryCPR);
        const QDate conciliacao = DataDigitada(MEConciliacao);
        if (!conciliacao.isValid()) {
            MEConciliacao->SetFocus();
            return;
        }
        Validar::EditPreenchidoMaiorQueZero(EditCX, QStringLiteral("Informe o Caixa."));
        Validar::CampoPreenchidoMaiorQueZero(QueryCPR->FieldByName(QStringLiteral("cpr_cc_id")),
                                             QStringLiteral("Informe o Centro de custo."));
        // Needs a register number and a valid reconciliation date, which is why it follows both
        // checks.
        ValidaDataLancamentoCaixaExcecao(EditCX->Text().trimmed().toInt(), conciliacao);
        TDMDoc::TipoMovimentoPelaSigla(QStringLiteral("VL"));
        Validar::EditPreenchidoMaiorQueZero(EditTCCod,
                                            Txt("Informe o tipo de cobrança da parcela."));
        Validar::CampoPreenchidoMaiorQueZero(QueryCPR->FieldByName(QStringLiteral("cprvt")),
                                             QStringLiteral("Valor deve ser maior que zero."));
        const QDate vencimento = DataDigitada(MEditVenc);
        if (!vencimento.isValid()) {
            MEditVenc->SetFocus();
            return;
        }
        // The comparison is strict: a due date of today passes without a question, yesterday's
        // asks. Any answer but yes returns to the date with nothing posted.
        if (DataHoraServidor().date() > vencimento &&
            MostraMensagem(Txt("A data de vencimento é anterior à data atual. Deseja realmente "
                               "lançar esta parcela?"),
                           MENS_CONFIRMACAO) != mrYes) {
            MEditVenc->SetFocus();
            return;
        }
        // The catch order below matters, since the first match wins. EAbort comes first and is
        // swallowed: it is the silent exception of the VCL, raised by the Abort() in
        // QueryCPRBeforePost, and would otherwise be shown as a general error.
        Grava(vencimento, conciliacao);
    } catch (const EAbort &) {
    } catch (const TExcecaoDataSet &e) {
        MostraExcecaoDataSet(e, PageControl1);
    } catch (const TExcecaoEdit &e) {
        MostraExcecaoEdit(e);
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormLancVale::Grava(const QDate &vencimento, const QDate &conciliacao)
{
    // While this is set, QueryCPRAfterScroll skips MostraVale. Otherwise a scroll during the save
    // could overwrite the typed register and dates with stored ones before the documents are
    // written from them.
    gravando_ = true;
    struct TFimGravacao
    {
        bool &gravando;
        ~TFimGravacao() { gravando = false; }
    } fim{gravando_};
    {
        // The inner block ends before the final reload, so the controls are enabled again by the
        // time the saved voucher is shown.
        TControlesSuspensos suspensos(*QueryCPR, *QueryCPRPg);
        // 10: instalment 1 takes the voucher's values.
        TQuery &p = *QueryCPRPg;
        if (!p.Active()) {
            p.Params()[0].SetValue(Variant(0));
            p.Params()[1].SetValue(Variant(0));
            p.Open();
        }
        // An instalment 1 already in the dataset is edited and not appended again, which keeps a
        // corrected voucher at one instalment with that number.
        if (p.Locate(QStringLiteral("cprpgcod"), Variant(1))) {
            p.Edit();
        } else {
            p.Append();
            p.FieldByName(QStringLiteral("cprpgcod")).SetAsInteger(1);
        }
        const auto parcela = [&p](const char *nome) -> TField & {
            return p.FieldByName(QString::fromLatin1(nome));
        };
        // Copying the title's value makes the totals agree: a voucher of 150.00 gets one
        // instalment of 150.00, which QueryCPRBeforePost then compares with cprvt.
        parcela("cprpgv").SetValue(QueryCPR->FieldByName(QStringLiteral("cprvt")).Value());
        parcela("cprpgdvenc").SetAsDate(vencimento);
        parcela("cprpgdvenco").SetAsDateTime(dataTrabalho_);
        parcela("cprpgtccod").SetAsInteger(EditTCCod->Text().trimmed().toInt());
        parcela("cprpgmoradiav").SetAsFloat(0);
        parcela("cprpgdescv").SetAsFloat(0);
        parcela("cprpg_d_competencia").SetAsDateTime(dataTrabalho_);
        parcela("cprpgfunparcod").SetAsInteger(Sessao.CodigoUsuario);
        // Has to precede the title's Post, whose BeforePost handler checks the sum of the
        // instalments as they stand in this dataset.
        p.Post();
        // 11–12: the title posted with its checks.
        Validar::DataSetComRegistros(p, QStringLiteral("Uma conta deve ter ao menos uma parcela."));
        QueryCPR->Post();

        // 13: one transaction.
        const int empresa = QueryCPR->FieldByName(QStringLiteral("cprempparcod")).AsInteger();
        // Can be read only after the title's Post, because a new voucher receives its number in
        // QueryCPRBeforePost.
        const int conta = QueryCPR->FieldByName(QStringLiteral("cprcod")).AsInteger();
        try {
            TEscopoTransacao transacao(this);
            // Documents settled, anticipated or put in custody since "&Alterar" refuse the save.
            TServicoVale::TravaDocumentos(
                conta, empresa, {QStringLiteral("AN"), QStringLiteral("BA"), QStringLiteral("CS")},
                TServicoVale::RecusaAlteracao);
            // The title is sent first, so that the instalments and documents written afterwards
            // refer to a row that exists.
            QueryCPR->ApplyUpdates();
            // "is distinct from" compares nulls as ordinary values, so a note changed from null to
            // text is noticed, while documents that already hold both values are not rewritten.
            // Only documents of the session's company are touched.
            ExecutaSQL(
                QStringLiteral(
                    "update doc set docdevparcod = :0,docobs = :1 where doccod in (select "
                    "cdedoccod from cde where cdecprpgcprcod=:2 and "
                    "cdecprpgcprempparcod=:3) and docempparcod=:4 and (docdevparcod is "
                    "distinct from :0 or docobs is distinct from :1)"),
                VarArrayOf({QueryCPR->FieldByName(QStringLiteral("cprparcod")).Value(),
                            QueryCPR->FieldByName(QStringLiteral("cprobs")).Value(), Variant(conta),
                            Variant(empresa), Variant(Sessao.CodigoEmpresa)}));
            // Instalment 1 was just posted (step 10), so its document is always written
            // again, even when no value changed.
            for (p.First(); !p.Eof(); p.Next()) {
                // A code other than zero means the instalment was already linked. For a new
                // voucher numbered 57, instalment 1 goes from 0 to 57 here.
                if (parcela("cprpgcprcod").AsInteger() != 0)
                    continue;
                p.Edit();
                parcela("cprpgcprcod").SetAsInteger(conta);
                p.Post();
            }
            // Read from the database and not from the cached rows, before those are applied. A new
            // voucher finds nothing here, while a corrected one has its old documents withdrawn
            // before new ones are created.
            const std::unique_ptr<TQuery> existentes = AbreConsultaSQL(
                QStringLiteral("select cprpgcod from cprpg where cprpgcprcod=:0 and "
                               "cprpgcprempparcod=:1 and coalesce(cprpgsta,'')<>'D' order by "
                               "cprpgcod"),
                VarArrayOf({Variant(conta), Variant(empresa)}));
            for (existentes->First(); !existentes->Eof(); existentes->Next())
                TServicoVale::RetiraDocumentosParcela(
                    empresa, conta, existentes->Fields(0).AsInteger(), dataTrabalho_);
            // The instalments must be in the database before LancaDocumento creates the documents
            // that belong to them.
            p.ApplyUpdates();
            TServicoVale::TNovoDocumento novo;
            novo.Grupo = CodigoGrupo(RGGrupo->ItemIndex());
            novo.Caixa = EditCX->Text().trimmed().toInt();
            novo.Conciliacao = conciliacao;
            novo.DataTrabalho = dataTrabalho_;
            for (p.First(); !p.Eof(); p.Next())
                TServicoVale::LancaDocumento(*QueryCPR, p, novo);
            // Reached only when every step above succeeded; an exception jumps past it to the
            // handler below.
            transacao.Confirmar();
        } catch (...) {
            // Nothing was written: the voucher goes back to edit with what was typed.
            VoltaEdicaoAposFalha(QueryCPR);
            // Passed on so that tbGravarClick can show the message. On the way out the local
            // guards enable the controls and reset gravando_.
            throw;
        }
        // 14.
        QueryCPR->CommitUpdates();
        p.CommitUpdates();
    }
    // The guard above would reset the flag only on leaving the method, too late for the reload on
    // the next line, which needs MostraVale to run.
    gravando_ = false;
    QueryCPRAfterScroll(*QueryCPR);
}

void TFormLancVale::QueryCPRBeforePost(TDataSet &d)
{
    TField &notaFiscal = d.FieldByName(QStringLiteral("cpr_notafiscal"));
    if (notaFiscal.AsString().trimmed().isEmpty())
        notaFiscal.SetAsString(d.FieldByName(QStringLiteral("cprdocnum")).AsString());
    // A new voucher also when a refused save brought it back to edit.
    const bool inserindo = d.State() == dsInsert || d.UpdateStatus() == usInserted;
    // Tests the register against the working date, and only for a new voucher; the reconciliation
    // date has its own check in tbGravarClick. Abort() stops the Post without a further message.
    if (inserindo && !ValidaDataLancamentoCaixaEdit(EditCX, dataTrabalho_))
        Abort();
    VerificaCamposObrigatorios(*DsCPR);
    VerificaTotalParcelas(*QueryCPRPg, d.FieldByName(QStringLiteral("cprvt")));
    TDMDoc::TipoMovimentoPelaSigla(QStringLiteral("VL"));
    TField &parceiro = d.FieldByName(QStringLiteral("cprparcod"));
    // When an existing voucher keeps its person, the stored cprdevparcod is left alone, even if it
    // differs from cprparcod.
    if (inserindo || !SameFieldValue(parceiro.Value(), parceiroInicial_))
        d.FieldByName(QStringLiteral("cprdevparcod")).SetValue(parceiro.Value());
    // Numbers run per company: company 3 draws from seq_cpr3. The draw comes after the checks, so
    // a refused voucher uses no number, and the test for zero keeps a number already drawn when
    // the save is tried again.
    if (inserindo && d.FieldByName(QStringLiteral("cprcod")).AsInteger() == 0)
        d.FieldByName(QStringLiteral("cprcod"))
            .SetValue(
                ProximoValorSequencia(QStringLiteral("seq_cpr") +
                                      d.FieldByName(QStringLiteral("cprempparcod")).AsString()));
}

void TFormLancVale::QueryCPRAfterScroll(TDataSet &dataSet)
{
    // A closed or empty dataset is treated as code 0 and company 0, so the handler can also be
    // called directly when no voucher is loaded.
    const bool linha = dataSet.Active() && !dataSet.IsEmpty();
    const int conta = linha ? dataSet.FieldByName(QStringLiteral("cprcod")).AsInteger() : 0;
    const int empresa = linha ? dataSet.FieldByName(QStringLiteral("cprempparcod")).AsInteger() : 0;
    if (linha)
        MostraCodigoPainel(this, dataSet.FieldByName(QStringLiteral("cprcod")));
    else if (PanelCodigo)
        PanelCodigo->SetCaption(QString());
    const Variant chave = VarArrayOf({Variant(conta), Variant(empresa)});
    const QList<QWidget *> descricoes = {EditParDes, EditContaDes, EditCCDes};
    // A stored voucher gets its three descriptions from the database. During an insert the code is
    // still 0 and the last branch is skipped, because the descriptions of the defaults set by
    // QueryCPRNewRecord must remain.
    if (conta > 0)
        CarregaControlesSQL(
            QStringLiteral(
                "select (select pardes from par where parcod=cprparcod), (select "
                "conta_descricao||' ('||gc_descricao||')' from conta join grupo_conta on "
                "gc_id=conta_gc_id where conta_id=cpr_conta_id), (select cc_descricao from "
                "centro_custo where cc_id=cpr_cc_id) from cpr join cprpg on "
                "cprpgcprempparcod=cprempparcod and cprpgcprcod=cprcod and cprpgcod=1 join cde on "
                "cdecprpgcprempparcod=cprpgcprempparcod and cdecprpgcprcod=cprpgcprcod and "
                "cdecprpgcod=cprpgcod join doc on doccod=cdedoccod join tc on tccod=doctccod and "
                "tctdoc='VL' where cprcod=:0 and cprempparcod=:1 limit 1"),
            chave, descricoes);
    else if (!Editando())
        for (QWidget *w : descricoes)
            static_cast<TEdit *>(w)->Clear();
    // The instalments are linked to the title by hand: the query has to be closed and opened again
    // with the new key to follow it.
    QueryCPRPg->Close();
    QueryCPRPg->Params()[0].SetValue(Variant(conta));
    QueryCPRPg->Params()[1].SetValue(Variant(empresa));
    QueryCPRPg->Open();
    if (!gravando_)
        MostraVale();
}

void TFormLancVale::MostraVale()
{
    const bool linha = TemVale();
    const Variant chave = VarArrayOf(
        {linha ? QueryCPR->FieldByName(QStringLiteral("cprcod")).Value() : Variant(0),
         linha ? QueryCPR->FieldByName(QStringLiteral("cprempparcod")).Value() : Variant(0)});
    // The current document of instalment 1 (the title's company: keys are per company).
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select cprpgtccod,tcdes,cprpgdvenc,cprpgdvenco,cxcod,cxdes,cxmv_d_conc,"
                       "doc_vale from cprpg join cde on cdecprpgcprempparcod = cprpgcprempparcod "
                       "and cdecprpgcprcod = cprpgcprcod and cdecprpgcod = cprpgcod join doc on "
                       "doccod = cdedoccod join tc on doctccod = tccod join cxmv on doccxmvcod = "
                       "cxmvcod join cx on cxcod = cxmvcxcod and cprpgcprcod = :0 and "
                       "cprpgcprempparcod = :1 and cprpgcod = 1 order by (docsta in ('EX','RN')), "
                       "doccod desc limit 1"),
        chave);
    // In the ordering false comes before true, so a document outside EX and RN wins, then the
    // highest code: of 10 (EX), 11 (another status) and 12 (RN), 11 is shown. With no result the
    // register and collection edits are emptied, while dates and group keep what they had.
    if (q->IsEmpty() || q->FieldByName(QStringLiteral("cprpgtccod")).AsInteger() <= 0) {
        for (TEdit *e : {EditCX, EditCXDes, EditTCCod, EditTCDes})
            e->Clear();
        return;
    }
    const auto texto = [&q](const char *nome) {
        return q->FieldByName(QString::fromLatin1(nome)).AsString();
    };
    EditTCCod->SetText(texto("cprpgtccod"));
    EditTCDes->SetText(texto("tcdes"));
    MEditVenc->SetText(DataBr(q->FieldByName(QStringLiteral("cprpgdvenc")).AsDateTime().date()));
    EditCX->SetText(texto("cxcod"));
    EditCXDes->SetText(texto("cxdes"));
    MEConciliacao->SetText(
        DataBr(q->FieldByName(QStringLiteral("cxmv_d_conc")).AsDateTime().date()));
    // Setting the group outside editing changes the caption without clearing the person, because
    // RGGrupoClick returns early.
    RGGrupo->SetItemIndex(IndiceGrupo(texto("doc_vale")));
}

void TFormLancVale::tbExcluirClick(QObject *)
{
    if (!TemVale())
        return;
    const int conta = QueryCPR->FieldByName(QStringLiteral("cprcod")).AsInteger();
    const int empresa = QueryCPR->FieldByName(QStringLiteral("cprempparcod")).AsInteger();
    try {
        // Narrower than the test for editing: only status 'BA' refuses here, and the documents
        // looked at are those of the title's own company, not of the session's.
        if (ExisteRegistroSQL(
                QStringLiteral("select cdecprpgcprcod from cde join doc on cdecprpgcprcod=:0 and "
                               "cdecprpgcprempparcod=:1 and doccod=cdedoccod and "
                               "docempparcod=cdecprpgcprempparcod and docsta='BA' limit 1"),
                VarArrayOf({Variant(conta), Variant(empresa)}))) {
            MostraMensagem(TServicoVale::RecusaExclusao, MENS_ADVERTENCIA);
            return;
        }
        if (MostraMensagem(QStringLiteral("Deseja realmente excluir este Vale?"),
                           MENS_CONFIRMACAO) != mrYes)
            return;
        TServicoVale::Exclui(conta, empresa);
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    QueryCPRPg->Close();
    QueryCPR->Close();
    // Leaves the form open with no voucher. The scroll handler is then called directly, so the old
    // descriptions, register and instalments are cleared whether or not opening an empty result
    // raises the event.
    AbreVale(0, 0);
    QueryCPRAfterScroll(*QueryCPR);
}

void TFormLancVale::ToolButton3Click(QObject *)
{
    // The code is cast to text so that it can be matched by pattern: "12%" finds 12 as well as
    // 120. The type conditions sit in inner joins, where they filter just as a where clause would.
    PesquisaRegistro(
        QStringLiteral(
            "select cprcod,cprempparcod,cprdocnum,cprdocserie,cprdlan,cprparcod        "
            ",pardes,parfan as fantasia,cast(to_char(cprvt, '9G999G990D99') as varchar(20))  "
            "      ,cast(cprobs as varchar(250)) as cprobs,cpr_notafiscal from cpr      join par "
            "on cprtipo in ('CRV')                  and cprparcod = parcod      join cprpg on "
            "cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod      join tc on tccod = "
            "cprpgtccod                 and tctdoc = 'VL' where cast(cprcod as varchar(254)) "
            "like :0  order by cprcod"),
        DsCPR, nullptr, true);
}

// ---------------------------------------------------------------- the voucher's printout

void TFormLancVale::tbImprimirClick(QObject *)
{
    // Keeps a second click from starting another printout while this one runs. The local guard
    // below enables the button again on the early return and on an exception too.
    tbImprimir->SetEnabled(false);
    struct TReativa
    {
        TToolButton *b;
        ~TReativa() { b->SetEnabled(true); }
    } reativa{tbImprimir};
    QueryRelCPR->Close();
    // With no voucher loaded the key is 0 and 0, which leads to the message about nothing to print
    // and not to an error.
    QueryRelCPR->Params()[0].SetValue(
        TemVale() ? QueryCPR->FieldByName(QStringLiteral("cprcod")).Value() : Variant(0));
    QueryRelCPR->Params()[1].SetValue(
        TemVale() ? QueryCPR->FieldByName(QStringLiteral("cprempparcod")).Value() : Variant(0));
    QueryRelCPR->Open();
    if (QueryRelCPR->IsEmpty()) {
        MostraMensagem(Txt("Nestas condições não há o que ser impresso."), MENS_INFORMACAO);
        return;
    }
    const QString tipo = QueryRelCPR->FieldByName(QStringLiteral("cprtipo")).AsString().trimmed();
    const Variant pessoa = QueryRelCPR->FieldByName(QStringLiteral("cprparcod")).Value();
    // The person: a client's billing address, anyone else's own.
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral(
            "select parierg, parcnpjcpf, pardes, coalesce(cliruacob, parrua), coalesce(clibaicob, "
            "parbai), coalesce(mc.mundes, mp.mundes), coalesce(mc.munufsigla, mp.munufsigla), "
            "coalesce(clicepcob, parcep), coalesce(clifonecob, parfone), coalesce(clifaxcob, "
            "parfax), parcel, case when cliparcod is null then '' else coalesce(clicontcob, '') "
            "end, (select f.pardes from par f where f.parcod = :0) from par left join cli on "
            "cliparcod = parcod left join mun mc on mc.muncod = climuncodcob left join mun mp on "
            "mp.muncod = parmuncod where parcod = :1"),
        VarArrayOf({QueryRelCPR->FieldByName(QStringLiteral("cprfunparcod")).Value(), pessoa}));
    // The index follows the column order of the select above, starting at 0. If the person is not
    // found each value is blank, so the report still prints.
    const auto campo = [&q](int i) { return q->IsEmpty() ? QString() : q->Fields(i).AsString(); };
    // Set after Open because the constructor declares no columns or formats for this query.
    QueryRelCPR->FieldByName(QStringLiteral("cprvt")).SetDisplayFormat(QStringLiteral("#,##0.00"));
    TDMImpressao impressao;
    // Names and values are paired by position, 15 of each, so an entry added to one list needs its
    // partner at the same place in the other. "Razao" joins columns 1 and 2, and from there column
    // 3 goes to "Rua" and so on to column 12. The account text comes from the screen, not from the
    // stored title.
    impressao.ExecutarProjetoRave(
        ProjetoVale,
        {QStringLiteral("Data"), QStringLiteral("PlConta"), QStringLiteral("Parceiro"),
         QStringLiteral("IE"), QStringLiteral("Razao"), QStringLiteral("Rua"),
         QStringLiteral("Bai"), QStringLiteral("Municipio"), QStringLiteral("UF"),
         QStringLiteral("CEP"), QStringLiteral("Fone"), QStringLiteral("Fax"),
         QStringLiteral("Cel"), QStringLiteral("Contato"), QStringLiteral("Funcionario")},
        {DataExtensoEmpresaRave(), EditContaDes->Text(),
         tipo == QLatin1String("CPF") || tipo == QLatin1String("CPO") ? QStringLiteral("Credor:")
                                                                      : QStringLiteral("Devedor:"),
         campo(0), FormataCPFCNPJ(campo(1).trimmed()) + QStringLiteral(" - ") + campo(2), campo(3),
         campo(4), campo(5), campo(6), campo(7), campo(8), campo(9), campo(10), campo(11),
         campo(12)},
        {{QStringLiteral("RvQCPR"), QueryRelCPR}, {QStringLiteral("RvQCPRPg"), QueryCPRPg}});
}
