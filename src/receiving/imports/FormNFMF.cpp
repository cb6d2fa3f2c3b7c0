/*
 * Lets the user enter, find and delete manifest invoices, with a header dataset and a line dataset
 * that both belong to a shared data module. The kind of sale drives the rest of the header: it
 * sets the partner, 1 or 2, and the CFOP that each line stores. Lines are typed in a panel of
 * plain edits rather than in the grid, and they are identified by product and sub-segment, so
 * entering the same pair again changes the existing line. Several fields remember the last
 * accepted text or choice, so that exit and click handlers react only to real changes. A new
 * invoice must open its empty line set and start the header insert before the kind of sale is
 * applied.
 */
#include "receiving/imports/FormNFMF.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/BuscaProduto.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMVen.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so it does not dangle.
QPointer<TFormNFMF> FormNFMF;

// Named (not anonymous): the folder is built as one unit.
namespace nota_manifesto {

// EditCFOP shows one of these two codes, and GravaItemManifesto reads it back as a number for each
// line. They must therefore stay purely numeric.
const QString CFOPEstadual = QStringLiteral("5104");
const QString CFOPInterestadual = QStringLiteral("6104");

// The description of a product's packaging: segment, brand and sub-segment, in the session's
// company.
const QString SQLProdutoManifestoCodigo = QStringLiteral(
    "Select (segdes||' '||marcasdes||' '||ssegdes) as Descrição, ssegcod from pro join uve on "
    "procod = :0 and procod = uveestprocod and uveestempparcod = "
    "current_setting('orvalek.empresa')::integer join seg on segcod=prosegcod join sseg on "
    "ssegcod=uvessegcod join marcas on marcascod=promarcascod Group By "
    "segdes,marcasdes,ssegdes,ssegcod");

// Parameter 0 is a LIKE pattern over the product code as text. The grouping merges packagings that
// share a sub-segment, so a product with two sub-segments appears twice, once for each. The
// description and sub-segment that follow the code fill EditProDes and EditSubSeg.
const QString SQLProdutoManifestoLista = QStringLiteral(
    "Select procod as Código, cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as "
    "Descrição, ssegcod as Cod_Subseg, proref from pro join uve on procod = uveestprocod and "
    "uveestempparcod = current_setting('orvalek.empresa')::integer join seg on "
    "segcod=prosegcod join sseg on ssegcod=uvessegcod join marcas on marcascod=promarcascod "
    "where cast(procod as varchar(254)) like :0 Group By procod,segdes,marcasdes,ssegdes,"
    "ssegcod,proref order by procod");

// The company's invoices of the two manifest parties, by part of the number; an excluded one
// is never offered.
const QString SQLPesquisaManifesto = QStringLiteral(
    "select nfnum,nfserie,nfempparcod,nfparcod,pardes as cliente from nf join par on "
    "cast(nfnum as varchar(254)) like :0 and nfparcod in (1,2) and "
    "nfempparcod=current_setting('orvalek.empresa')::integer and parcod=nfparcod and nfsta is "
    "distinct from 'EX' join opnf on opnfcod=nfopnfcod and opnfnat='S' order by nfnum");

// A typed quantity: a whole number, anything else 0.
int QuantidadeManifesto(const QString &texto)
{
    // " 12 " gives 12, while "1,5" or an empty text gives 0, which ValidaItemManifesto then
    // refuses.
    return StrToIntDef(texto.trimmed(), 0);
}

// A typed value (decimal comma); anything else 0.
double ValorManifestoDigitado(const QString &texto)
{
    // The parsed number is used only when the whole text converts. The 0 returned otherwise
    // doubles as the mark of a missing value in ValidaItemManifesto.
    double v = 0;
    return TryStrToFloat(texto.trimmed(), v) ? v : 0;
}

} // namespace nota_manifesto

using namespace nota_manifesto;

// The order matters: the data module's datasets are taken before MontaTela, which binds the
// controls to them, and the privileges are read before the screen is registered with them.
TFormNFMF::TFormNFMF(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormNFMF"));
    SetCaption(QStringLiteral("Manutenção de Notas Fiscais Manifesto"));
    // A window of its own, with its own taskbar button.
    setWindowFlag(Qt::Window, true);
    SetKeyPreview(true);
    resize(820, 560);
    DM = ObtemDMVen();
    QueryNFMF = DM->QueryNFMF;
    QueryNFIMF = DM->QueryNFIMF;
    DSNFMF = DM->DSNFMF;
    DSNFIMF = DM->DSNFIMF;
    MontaTela();
    LePrivilegiosTela(QStringLiteral("formnfmf"), podeIncluir_, podeAlterar_, podeExcluir_);
    // The flags go in as include, delete, alter, while LePrivilegiosTela above fills them as
    // include, alter, delete. Swapping two of them would still compile.
    DM->InscreveTela(QueryNFMF, this, podeIncluir_, podeExcluir_, podeAlterar_);
    OnShow = [this](QObject *s) { FormShow(s); };
    OnKeyPress = [this](QObject *s, QChar &key) { FormKeyPress(s, key); };
    OnKeyDown = [this](QObject *s, int &key, TShiftState shift) { FormKeyDown(s, key, shift); };
    OnClose = [this](QObject *s, TCloseAction &action) { FormClose(s, action); };
    OnPaint = [this](QObject *s) { FormPaint(s); };
}

// Undoes the registration made by the constructor, so the module does not keep a form that no
// longer exists.
TFormNFMF::~TFormNFMF()
{
    if (DM)
        DM->CancelaInscricaoTela(QueryNFMF, this);
    // Cleared only when it points to this very form, so destroying one instance does not lose the
    // reference to another.
    if (FormNFMF == this)
        FormNFMF = nullptr;
}

// Builds the window from top to bottom: toolbar, header fields, tax totals, item panel and line
// grid. The controls take their handlers here, while the form's own events are set in the
// constructor.
void TFormNFMF::MontaTela()
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(this);
    const TBotoesEdicao edicao = AdicionaBotoesEdicao(ToolBar1);
    tbNovo = edicao.Novo;
    tbAlterar = edicao.Alterar;
    tbGravar = edicao.Gravar;
    tbExcluir = edicao.Excluir;
    tbBuscar = edicao.Buscar;
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    LigaBotoesEdicao(this);
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    raiz->addWidget(ToolBar1);

    auto *corpo = new QWidget(this);
    auto *grade = new QGridLayout(corpo);
    raiz->addWidget(corpo);
    const auto rotulo = [corpo](const char *texto) {
        auto *l = new TLabel(corpo);
        l->SetCaption(Txt(texto));
        return l;
    };
    DBEditNum = NovoDBEdit(corpo, "DBEditNum", DSNFMF, "nfnum", 6, 70);
    DBEditSerie = NovoDBEdit(corpo, "DBEditSerie", DSNFMF, "nfserie", 3, 40);
    DBEditDtEmi = NovoDBEdit(corpo, "DBEditDtEmi", DSNFMF, "nfdemi", 10, 90);
    DBEditDtSai = NovoDBEdit(corpo, "DBEditDtSai", DSNFMF, "nfdsai", 10, 90);
    DBEditDtLan = NovoDBEdit(corpo, "DBEditDtLan", DSNFMF, "nfdlan", 0, 130);
    DBEditHrLan = NovoDBEdit(corpo, "DBEditHrLan", DSNFMF, "nfhlan", 0, 70);
    DBEditCliCod = NovoDBEdit(corpo, "DBEditCliCod", DSNFMF, "nfparcod", 0, 60);
    // These are not typed by the user. The partner code in particular follows the kind of sale,
    // through AtualizaTipoVenda.
    for (TDBEdit *e : {DBEditDtLan, DBEditHrLan, DBEditCliCod})
        e->SetReadOnly(true);
    EditCliDes = NovaDescricao(corpo, "EditCliDes");
    EditCFOP = NovaDescricao(corpo, "EditCFOP");
    // Matches the first option of the radio group, which is selected below, so code and choice
    // agree from the start.
    EditCFOP->SetText(CFOPEstadual);
    // Each control under its caption.
    const auto campo = [grade, &rotulo](const char *titulo, QWidget *controle, int linha,
                                        int coluna) {
        // The caption takes the given row and the control the one below, so each block of fields
        // uses two grid rows. That is why the second block starts at row 2.
        grade->addWidget(rotulo(titulo), linha, coluna);
        grade->addWidget(controle, linha + 1, coluna);
    };
    campo("Número", DBEditNum, 0, 0);
    campo("Série", DBEditSerie, 0, 1);
    campo("Emissão", DBEditDtEmi, 0, 2);
    campo("Saída", DBEditDtSai, 0, 3);
    campo("Data Lançamento", DBEditDtLan, 0, 4);
    campo("Hora", DBEditHrLan, 0, 5);
    campo("Cliente", DBEditCliCod, 2, 0);
    campo("CFOP", EditCFOP, 2, 4);
    grade->addWidget(EditCliDes, 3, 1, 1, 3);
    RadioGroupTipoVenda = new TRadioGroup(corpo);
    RadioGroupTipoVenda->SetName(QStringLiteral("RadioGroupTipoVenda"));
    RadioGroupTipoVenda->setTitle(QStringLiteral("Tipo de Venda"));
    RadioGroupTipoVenda->Items().Add(QStringLiteral("Estadual"));
    RadioGroupTipoVenda->Items().Add(QStringLiteral("InterEstadual"));
    // Selected before OnClick is assigned, so building the screen does not run
    // RadioGroupTipoVendaClick.
    RadioGroupTipoVenda->SetItemIndex(0);
    // Remembers the choice on entry, which is what the click handler goes back to when a change is
    // refused.
    RadioGroupTipoVenda->OnEnter = {
        this, [this](QObject *) { tipoVendaLembrado_ = RadioGroupTipoVenda->ItemIndex(); }};
    RadioGroupTipoVenda->OnClick = {this, [this](QObject *s) { RadioGroupTipoVendaClick(s); }};
    grade->addWidget(RadioGroupTipoVenda, 0, 6, 4, 1);

    GroupBoxImposto = new TGroupBox(corpo);
    GroupBoxImposto->SetName(QStringLiteral("GroupBoxImposto"));
    GroupBoxImposto->setTitle(QStringLiteral("Cálculo do Imposto"));
    auto *impostos = new QGridLayout(GroupBoxImposto);
    struct TTotal
    {
        const char *Nome;
        const char *Campo;
        const char *Rotulo;
    };
    const TTotal totais[] = {{"DBEditBCICMS", "nfbcicms", "Base de Cálculo do ICMS"},
                             {"DBEditVICMS", "nfvicms", "Valor do ICMS"},
                             {"DBEditBCICMSSub", "nfbcicmssub", "Base Cálc. ICMS Subst."},
                             {"DBEditVICMSSub", "nfvicmssub", "Valor do ICMS Subst."},
                             {"DBEditVP", "nfvp", "Valor Total dos Produtos"},
                             {"DBEditVF", "nfvf", "Valor do Frete"},
                             {"DBEditVS", "nfvs", "Valor do Seguro"},
                             {"DBEditVODesp", "nfvodesp", "Outras Despesas"},
                             {"DBEditVIPI", "nfvipi", "Valor Total do IPI"},
                             {"DBEditVODesc", "nfvodesc", "Desconto"},
                             {"DBEditVC", "nfvc", "Valor Total da Nota :"}};
    int i = 0;
    for (const TTotal &t : totais) {
        TDBEdit *e = NovoDBEdit(GroupBoxImposto, t.Nome, DSNFMF, t.Campo, 0, 110, false);
        e->SetReadOnly(true);
        auto *l = new TLabel(GroupBoxImposto);
        l->SetCaption(Txt(t.Rotulo));
        // Five totals to a line, each line taking a caption row and a field row. For i = 7, the
        // integer division gives 1, so the caption goes to row 2, column 2 and the field to row 3,
        // column 2.
        impostos->addWidget(l, i / 5 * 2, i % 5);
        impostos->addWidget(e, i / 5 * 2 + 1, i % 5);
        ++i;
    }
    grade->addWidget(GroupBoxImposto, 4, 0, 1, 7);

    auto *painel = new QWidget(this);
    auto *linha = new QGridLayout(painel);
    Label1 = new TLabel(painel);
    Label1->SetName(QStringLiteral("Label1"));
    Label1->SetCaption(QStringLiteral("Produto"));
    Label2 = new TLabel(painel);
    Label2->SetName(QStringLiteral("Label2"));
    Label2->SetCaption(QStringLiteral("Quantidade"));
    Label3 = new TLabel(painel);
    Label3->SetName(QStringLiteral("Label3"));
    Label3->SetCaption(QStringLiteral("Valor Unitário"));
    const auto edit = [painel](const char *nome, int maximo) {
        auto *e = new TEdit(painel);
        e->SetName(QString::fromLatin1(nome));
        if (maximo > 0)
            e->setMaxLength(maximo);
        return e;
    };
    Edit1 = edit("Edit1", 8);
    Edit1->setMaximumWidth(80);
    bbPro = NovoBotaoLista(painel, "bbPro", QStringLiteral("Listagem de Produtos"));
    EditProDes = NovaDescricao(painel, "EditProDes");
    // Hidden, but needed: it holds the sub-segment code brought by the product lookup, the second
    // half of the key by which LocalizaLinha finds a line.
    EditSubSeg = edit("EditSubSeg", 0);
    EditSubSeg->setVisible(false);
    Edit2 = edit("Edit2", 6);
    Edit2->setMaximumWidth(70);
    Edit3 = edit("Edit3", 10);
    Edit3->setMaximumWidth(100);
    linha->addWidget(Label1, 0, 0);
    linha->addWidget(Label2, 0, 3);
    linha->addWidget(Label3, 0, 4);
    linha->addWidget(Edit1, 1, 0);
    linha->addWidget(bbPro, 1, 1);
    linha->addWidget(EditProDes, 1, 2);
    linha->addWidget(Edit2, 1, 3);
    linha->addWidget(Edit3, 1, 4);
    linha->setColumnStretch(2, 1);
    raiz->addWidget(painel);
    for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Edit2),
                       static_cast<QWidget *>(Edit3), static_cast<QWidget *>(Label1),
                       static_cast<QWidget *>(Label2), static_cast<QWidget *>(Label3),
                       static_cast<QWidget *>(bbPro)})
        w->setEnabled(false);

    // Edit1Exit compares the text with this copy, so passing through the field without changing it
    // triggers no new lookup.
    Edit1->OnEnter = {this, [this](QObject *) { produtoEntrada_ = Edit1->Text(); }};
    Edit1->OnExit = {this, [this](QObject *s) { Edit1Exit(s); }};
    Edit1->OnKeyPress = {this, [this](QObject *s, QChar &key) {
                             EspacoAbreListagem(s, key, QueryNFMF, bbPro);
                             FiltraTeclaMaiuscula(key);
                         }};
    Edit2->OnKeyPress = {this, [](QObject *, QChar &key) { FiltraTeclaNumerica(key); }};
    Edit3->OnKeyPress = {this, [this](QObject *, QChar &key) {
                             FiltraTeclaDecimal(key, Edit3->Text(), false, false);
                         }};
    bbPro->OnClick = {this, [this](QObject *s) { bbProClick(s); }};
    DBEditDtEmi->OnEnter = {this, [this](QObject *) { emissaoEntrada_ = DBEditDtEmi->Text(); }};
    DBEditDtEmi->OnExit = {this, [this](QObject *s) { DBEditDtEmiExit(s); }};
    DBEditDtSai->OnExit = {this, [this](QObject *s) { DBEditDtSaiExit(s); }};

    // The grid only shows the lines. Changes go through the panel above it, where they are
    // validated.
    DBGrid1 = GradeSomenteLeitura(this, QStringLiteral("DBGrid1"), DSNFIMF,
                                  {{QStringLiteral("nfipprocod"), QStringLiteral("Código")},
                                   {QStringLiteral("ProDes"), QStringLiteral("Descrição")},
                                   {QStringLiteral("nfiqtde"), QStringLiteral("Qtde.")},
                                   {QStringLiteral("nfivt"), QStringLiteral("Vl. Total")}});
    DBGrid1->OnDblClick = {this, [this](QObject *) {
                               CarregaRegistroGridEdits(DSNFIMF, {Edit1}, true,
                                                        {QStringLiteral("nfipprocod")});
                           }};
    raiz->addWidget(DBGrid1, 1);
}

void TFormNFMF::FormShow(QObject *)
{
    IniciaFormulario(this, DSNFMF);
}

void TFormNFMF::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(DSNFMF, key, 53, nullptr, this);
}

// Enter in the unit value field finishes the item instead of moving on to the next control.
// Everywhere else it acts as Tab.
void TFormNFMF::FormKeyPress(QObject *, QChar &key)
{
    if (key == QChar(13) && ActiveControl() == Edit3) {
        // The key is consumed before the item is added, so it gets no further handling.
        key = QChar();
        IncluiItemManifesto();
        return;
    }
    EnterComoTab(this, key);
}

void TFormNFMF::FormClose(QObject *, TCloseAction &action)
{
    FechaFormularioDataSet(this, QueryNFMF);
    QueryNFIMF->Close();
    // caFree has the form destroyed after closing, which runs the destructor and its clean-up.
    action = caFree;
}

void TFormNFMF::FormPaint(QObject *)
{
    TrazFormsAuxiliaresFrente(this);
}

void TFormNFMF::tbNovoClick(QObject *)
{
    // The lines of a new invoice: none yet.
    QueryNFIMF->Close();
    QueryNFIMF->Params().SetValues(VarArrayOf({0, QStringLiteral("3"), Sessao.CodigoEmpresa, 0}));
    QueryNFIMF->Open();
    QueryNFMF->Append();
    // Must come after Append: AtualizaTipoVenda writes the partner only while the header is being
    // inserted or edited.
    AtualizaTipoVenda();
    LimpaPainelItem();
    DBEditNum->setFocus();
}

// A stored manifest invoice is never altered from this screen.
void TFormNFMF::tbAlterarClick(QObject *) {}

// Moves what is still in the controls into the dataset and then posts it. The abort is thrown on
// after the header returns to editing, so GravaMostrandoFalha also learns that the save did not
// happen.
void TFormNFMF::tbGravarClick(QObject *)
{
    GravaMostrandoFalha([this] {
        RegistraDigitado(QueryNFMF);
        try {
            QueryNFMF->Post();
        } catch (const EAbort &) {
            // The module said why; a header that reached the cache goes back to editing.
            VoltaEdicaoAposFalha(QueryNFMF);
            throw;
        }
    });
    // The panel is emptied only when the header really left editing. After a failed save, a
    // half-typed item stays on screen.
    if (QueryNFMF->State() == dsBrowse)
        LimpaPainelItem();
}

void TFormNFMF::tbExcluirClick(QObject *)
{
    if (QueryNFMF->IsEmpty())
        return;
    // Any answer other than 6 leaves the invoice alone.
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir esta nota fiscal?"),
                       MENS_CONFIRMACAO) != 6)
        return;
    ExcluiNotaManifesto();
}

// Returns true only when the rows were deleted and the transaction confirmed. An invoice that is
// already gone gives a notice and a refresh, then false. A database error gives a message and
// false, without reading the datasets again.
bool TFormNFMF::ExcluiNotaManifesto()
{
    // The order number, series, partner, company matches parameters 0 to 3 of the nfs delete
    // below. In the locking select they shift by one, because nfcod takes parameter 0.
    const Variant chave =
        VarArrayOf({QueryNFMF->FieldByName(QStringLiteral("nfnum")).Value(),
                    QueryNFMF->FieldByName(QStringLiteral("nfserie")).Value(),
                    QueryNFMF->FieldByName(QStringLiteral("nfparcod")).Value(),
                    QueryNFMF->FieldByName(QStringLiteral("nfempparcod")).Value()});
    // Copied along with the key before any deletion, so the statements do not depend on where the
    // dataset stands later.
    const Variant nfcod = QueryNFMF->FieldByName(QStringLiteral("nfcod")).Value();
    bool excluida = false;
    bool ausente = false;
    try {
        TEscopoTransacao transacao(this);
        // The shown invoice, locked and read again: another station may have deleted it.
        // Only this row goes: an excluded invoice of the same number keeps its own.
        if (!ExisteRegistroSQL(QStringLiteral("select nfcod from nf where nfcod = :0 and nfnum "
                                              "= :1 and nfserie = :2 and nfparcod = :3 and "
                                              "nfempparcod = :4 and nfsta = 'IM' for update"),
                               VarArrayOf({nfcod, chave[0], chave[1], chave[2], chave[3]}))) {
            ausente = true;
        } else {
            // The dependent rows go before the header. The items hang on nfcod, while nfs is
            // matched by the four-part key.
            ExecutaSQL(QStringLiteral("delete from nfi where nfinfcod = :0"), nfcod);
            ExecutaSQL(QStringLiteral("delete from nfs where nfsnfnum = :0 and nfsnfserie = :1 "
                                      "and nfsnfparcod = :2 and nfsnfempparcod = :3"),
                       chave);
            ExecutaSQL(QStringLiteral("delete from nf where nfcod = :0"), nfcod);
            // Reached only when all three deletes ran without an exception. The flag is set after
            // it, so a failing confirmation is not reported as a deletion.
            transacao.Confirmar();
            excluida = true;
        }
    } catch (const Exception &) {
        MostraMensagem(QStringLiteral("Ocorreu erro ao tentar excluir nota."), MENS_ADVERTENCIA);
        return false;
    }
    // Shown after the try block, when the transaction scope has ended, so the row lock does not
    // wait for the user to close the message.
    if (ausente)
        MostraMensagem(QStringLiteral("Esta nota fiscal já foi excluída."), MENS_ADVERTENCIA);
    // Read again (its after-scroll runs on the reopened header), lines with it.
    QueryNFMF->Close();
    QueryNFMF->Open();
    QueryNFIMF->Close();
    QueryNFIMF->Open();
    return excluida;
}

void TFormNFMF::tbBuscarClick(QObject *)
{
    if (PesquisaRegistro(SQLPesquisaManifesto, DSNFMF,
                         &QueryNFMF->FieldByName(QStringLiteral("nfnum")), true)) {
        // Partner 2 stands for the interstate sale and any other for the state one, the reverse of
        // the mapping in AtualizaTipoVenda.
        const bool inter = QueryNFMF->FieldByName(QStringLiteral("nfparcod")).AsInteger() == 2;
        // Moving the radio group can fire its click handler, which would take this for a user's
        // change. The flag makes that handler return at once.
        voltandoTipoVenda_ = true;
        RadioGroupTipoVenda->SetItemIndex(inter ? 1 : 0);
        voltandoTipoVenda_ = false;
        // The remembered choice follows the invoice found, so a later refused click returns to
        // this one and not to that of the previous invoice.
        tipoVendaLembrado_ = RadioGroupTipoVenda->ItemIndex();
        EditCFOP->SetText(inter ? CFOPInterestadual : CFOPEstadual);
        DM->InterEstadual = inter;
    }
}

// Reopens the header on one invoice of the session's company. The company comes before the partner
// in the parameters, although the arguments of this method end with the partner.
void TFormNFMF::AbreNota(int numero, const QString &serie, int parceiro)
{
    QueryNFMF->Close();
    QueryNFMF->Params().SetValues(VarArrayOf({numero, serie, Sessao.CodigoEmpresa, parceiro}));
    QueryNFMF->Open();
}

// Applies the selected kind of sale everywhere it shows: option 0 gives partner 1 and CFOP 5104,
// option 1 gives partner 2 and 6104. The labels and the module's flag are always updated, the
// header field only when it can be written.
void TFormNFMF::AtualizaTipoVenda()
{
    const bool inter = RadioGroupTipoVenda->ItemIndex() == 1;
    EditCFOP->SetText(inter ? CFOPInterestadual : CFOPEstadual);
    DM->InterEstadual = inter;
    const int parceiro = inter ? 2 : 1;
    // Writing to a field outside insert or edit would fail, so a header that is merely being
    // viewed keeps its partner.
    if (QueryNFMF->State() == dsInsert || QueryNFMF->State() == dsEdit)
        QueryNFMF->FieldByName(QStringLiteral("nfparcod")).SetAsInteger(parceiro);
    EditCliDes->SetText(
        RetornaValorSQL(QStringLiteral("select pardes from par where parcod=:0"), parceiro)
            .AsString());
    tipoVendaLembrado_ = RadioGroupTipoVenda->ItemIndex();
}

// A change is accepted only while the header is being typed and its open line set is still empty.
// Each line stores the CFOP of its moment, so a later switch would leave old lines with the other
// code.
void TFormNFMF::RadioGroupTipoVendaClick(QObject *)
{
    if (voltandoTipoVenda_)
        return;
    const bool editando = QueryNFMF->State() == dsInsert || QueryNFMF->State() == dsEdit;
    if (editando && QueryNFIMF->Active() && QueryNFIMF->IsEmpty()) {
        AtualizaTipoVenda();
        return;
    }
    // Once the invoice has lines (or is not being typed) the kind of sale stays.
    voltandoTipoVenda_ = true;
    // Puts the last accepted option back. The flag around it stops the handler from calling itself
    // again through this assignment.
    RadioGroupTipoVenda->SetItemIndex(tipoVendaLembrado_);
    voltandoTipoVenda_ = false;
}

// Checks only a new invoice, and only when the text changed since the field was entered. Text that
// is not a date is passed over here without a message.
void TFormNFMF::DBEditDtEmiExit(QObject *)
{
    if (QueryNFMF->State() != dsInsert || DBEditDtEmi->Text() == emissaoEntrada_)
        return;
    emissaoEntrada_ = DBEditDtEmi->Text();
    QDate emissao;
    if (!TryStrToDate(DBEditDtEmi->Text().trimmed(), emissao))
        return;
    const QDate lancamento = QueryNFMF->FieldByName(QStringLiteral("nfdlan")).AsDateTime().date();
    // The limit is the invoice's own entry date, not the clock. With an entry date of 10/05/2024,
    // an issue date of 10/05 passes and 11/05 is refused.
    if (emissao > lancamento) {
        MostraMensagem(QStringLiteral("A data de emissão não pode ser posterior à data atual."),
                       MENS_ADVERTENCIA);
        emissaoEntrada_.clear();
        DBEditDtEmi->setFocus();
    }
}

// The exit date must lie between the issue date and the entry date, both included: issued on 08/05
// and entered on 10/05, it may be 08, 09 or 10/05. When it is empty, or either date cannot be
// read, nothing is compared.
void TFormNFMF::DBEditDtSaiExit(QObject *)
{
    const QString textoSaida = DBEditDtSai->Text().trimmed();
    QDate emissao, saida;
    if (!QueryNFMF->Active() || textoSaida.isEmpty() ||
        !TryStrToDate(DBEditDtEmi->Text().trimmed(), emissao) || !ValidaData(textoSaida) ||
        !TryStrToDate(textoSaida, saida))
        return;
    const QDate lancamento = QueryNFMF->FieldByName(QStringLiteral("nfdlan")).AsDateTime().date();
    QString aviso;
    if (saida < emissao)
        aviso = QStringLiteral("A data de saída não pode ser anterior à data de emissão.");
    else if (saida > lancamento)
        aviso = QStringLiteral("A data de saída não pode ser posterior à data atual.");
    if (aviso.isEmpty())
        return;
    MostraMensagem(aviso, MENS_ADVERTENCIA);
    DBEditDtSai->setFocus();
}

// Type 1 is the lookup of one exact product code. Any other value gives the list searched by part
// of the code.
QString TFormNFMF::RetornaSQLProduto(int tipo)
{
    return tipo == 1 ? SQLProdutoManifestoCodigo : SQLProdutoManifestoLista;
}

// Works only on a new invoice and after a real change of the text. The typed text is first tried
// as a product reference for this partner and company, then looked up as a code.
void TFormNFMF::Edit1Exit(QObject *)
{
    if (QueryNFMF->State() != dsInsert || Edit1->Text() == produtoEntrada_)
        return;
    ResolveReferenciaProduto(Edit1, QueryNFMF->FieldByName(QStringLiteral("nfparcod")).AsInteger(),
                             QueryNFMF->FieldByName(QStringLiteral("nfempparcod")).AsInteger());
    // Taken after the reference step, so whatever that step left in Edit1 is what counts as
    // already checked.
    produtoEntrada_ = Edit1->Text();
    if (BuscaPorCodigo(nullptr, Edit1, {EditProDes, EditSubSeg}, true, true, bbPro,
                       RetornaSQLProduto(2), RetornaSQLProduto(1)))
        LocalizaItemManifesto();
}

void TFormNFMF::bbProClick(QObject *)
{
    if (QueryNFMF->State() != dsInsert)
        return;
    if (MostraListagem(nullptr, {Edit1}, true, true, true, RetornaSQLProduto(2),
                       {EditProDes, EditSubSeg})) {
        // The chosen code is recorded as seen, so leaving Edit1 afterwards does not run the same
        // lookup and question again.
        produtoEntrada_ = Edit1->Text();
        LocalizaItemManifesto();
    }
}

// Besides answering, it moves the line dataset to the row found, although the method is const. The
// callers edit, load or delete the current row on the strength of that. A closed or empty dataset
// answers false without searching, and text that is not a number is searched as 0.
bool TFormNFMF::LocalizaLinha() const
{
    return QueryNFIMF->Active() && !QueryNFIMF->IsEmpty() &&
           QueryNFIMF->Locate(QStringLiteral("nfipprocod;nfipuvessegcod"),
                              VarArrayOf({StrToIntDef(Edit1->Text().trimmed(), 0),
                                          StrToIntDef(EditSubSeg->Text().trimmed(), 0)}));
}

// Decides what happens once a product is chosen. If the invoice already has it, the user picks
// between altering, deleting or giving up. Otherwise the unit and multiplier of its packaging are
// fetched for the line to come.
void TFormNFMF::LocalizaItemManifesto()
{
    // A single digit anywhere is enough to go on: "A12" passes, while "ABC" or an empty field
    // stops here.
    bool digitos = false;
    for (const QChar c : Edit1->Text())
        digitos = digitos || c.isDigit();
    if (!digitos)
        return;
    if (LocalizaLinha()) {
        const QString resposta = PerguntaRegistroExistente();
        if (resposta == QLatin1String("mrAlterar")) {
            CarregaItemManifesto();
        } else if (resposta == QLatin1String("mrExcluir")) {
            // Deletes the row on which LocalizaLinha has just left the dataset, so nothing may
            // move the cursor in between.
            QueryNFIMF->Delete();
            LimpaPainelItem();
        } else {
            LimpaPainelItem();
        }
        return;
    }
    const Variant uve = RetornaValorSQL(
        QStringLiteral("Select uveun,uvemult from uve where uveestprocod=:0 and uvessegcod=:1 "
                       "and uveestempparcod=:2"),
        VarArrayOf({StrToIntDef(Edit1->Text().trimmed(), 0),
                    StrToIntDef(EditSubSeg->Text().trimmed(), 0),
                    QueryNFMF->FieldByName(QStringLiteral("nfempparcod")).Value()}));
    // No control shows these two values. They wait in the fields until GravaItemManifesto writes
    // them to the line.
    unidade_ = uve[0].AsString();
    multiplicador_ = uve[1].AsFloat();
}

// Brings the current line back to the panel, the reverse of GravaItemManifesto. The unit and
// multiplier come from the line itself, not from the product's present packaging.
void TFormNFMF::CarregaItemManifesto()
{
    const TDataSet &l = *QueryNFIMF;
    const double qtde = l.FieldByName(QStringLiteral("nfiqtde")).AsFloat();
    Edit1->SetText(l.FieldByName(QStringLiteral("nfipprocod")).AsString());
    // Keeps Edit1Exit from treating the loaded code as newly typed, which would ask again about
    // the line being altered.
    produtoEntrada_ = Edit1->Text();
    Edit2->SetText(QString::number(qRound(qtde)));
    // The line stores only the total, so the unit value is worked out again: 37.50 for a quantity
    // of 3 shows as 12.50. A quantity of zero shows 0 and avoids the division.
    Edit3->SetText(
        FormatFloat(QStringLiteral("#0.00"),
                    qtde > 0 ? l.FieldByName(QStringLiteral("nfivt")).AsFloat() / qtde : 0));
    EditSubSeg->SetText(l.FieldByName(QStringLiteral("nfipuvessegcod")).AsString());
    EditProDes->SetText(l.FieldByName(QStringLiteral("ProDes")).AsString());
    unidade_ = l.FieldByName(QStringLiteral("nfipuveun")).AsString();
    multiplicador_ = l.FieldByName(QStringLiteral("nfipuvemult")).AsFloat();
}

// Stops at the first field that fails, in the order of the panel, and puts the focus there. Text
// that does not convert has become 0 by then, so it is refused by the same tests as a real zero or
// a negative number.
bool TFormNFMF::ValidaItemManifesto()
{
    const auto recusa = [](TEdit *edit, const char *texto) {
        MostraMensagem(QString::fromUtf8(texto), MENS_ADVERTENCIA);
        edit->setFocus();
        return false;
    };
    if (Edit1->Text().trimmed().isEmpty())
        return recusa(Edit1, "Informe o Produto!");
    if (QuantidadeManifesto(Edit2->Text()) <= 0)
        return recusa(Edit2, "Informe a Quantidade!");
    if (ValorManifestoDigitado(Edit3->Text()) <= 0)
        return recusa(Edit3, "Informe o valor!");
    return true;
}

// Expects the line dataset to be in insert or edit already, which IncluiItemManifesto arranges,
// and the panel to have been validated.
void TFormNFMF::GravaItemManifesto()
{
    TDataSet &l = *QueryNFIMF;
    const int qtde = QuantidadeManifesto(Edit2->Text());
    l.FieldByName(QStringLiteral("nfipprocod")).SetAsInteger(Edit1->Text().trimmed().toInt());
    l.FieldByName(QStringLiteral("nfippcod")).SetAsInteger(0);
    l.FieldByName(QStringLiteral("nfiqtde")).SetAsInteger(qtde);
    l.FieldByName(QStringLiteral("nfipuvessegcod"))
        .SetAsInteger(EditSubSeg->Text().trimmed().toInt());
    l.FieldByName(QStringLiteral("nfipuveun")).SetAsString(unidade_);
    l.FieldByName(QStringLiteral("nfipuvemult")).SetAsFloat(multiplicador_);
    l.FieldByName(QStringLiteral("nfigtcfopcod")).SetAsInteger(EditCFOP->Text().toInt());
    // The total is stored in place of the unit value: 3 units at 12.50 give 37.50.
    l.FieldByName(QStringLiteral("nfivt")).SetAsFloat(qtde * ValorManifestoDigitado(Edit3->Text()));
    l.Post();
}

// Adds the typed item, or overwrites the line that has the same product and sub-segment, so this
// path does not create a second line for the pair. Quantities are replaced, not added up: 5 typed
// over a line of 3 leaves 5.
void TFormNFMF::IncluiItemManifesto()
{
    if (QueryNFMF->State() != dsInsert || !ValidaItemManifesto())
        return;
    if (LocalizaLinha())
        QueryNFIMF->Edit();
    else
        QueryNFIMF->Append();
    GravaItemManifesto();
    // Emptied only after the line is posted. An exception in GravaItemManifesto leaves the typed
    // values in place.
    LimpaPainelItem();
    Edit1->setFocus();
}

// Resets the hidden parts of the panel as well. A sub-segment, unit or multiplier left behind
// could otherwise end up in the next product's line.
void TFormNFMF::LimpaPainelItem()
{
    for (TEdit *e : {Edit1, EditProDes, EditSubSeg, Edit2, Edit3})
        e->SetText(QString());
    // With no remembered product, typing the same code again counts as a change and is looked up
    // afresh.
    produtoEntrada_.clear();
    unidade_.clear();
    multiplicador_ = 0;
}
