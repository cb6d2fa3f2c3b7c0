/*
 * Carries a category's commission rows through choosing, editing in a cache, saving and closing,
 * while derived screens supply the query, the grid and the entry strip. Searching sets the hidden
 * category code and opens the rows; the change button starts the editing mode held by edicao_;
 * Enter in the last input hands the line to the derived class. Controls are switched from that one
 * mode, so the strip, the toolbar and the dataset change together. Derived constructors place the
 * grid first and the strip last.
 */
#include "salesforce/FormComissaoCategoria.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/forms/EdicaoEmCache.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/system/Ajuda.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int AjudaComissoes = 88;

} // namespace

void FiltraTeclaPercentual(QObject *sender, QChar &key)
{
    const auto *edit = dynamic_cast<const TCustomEdit *>(sender);
    // The filter gets the text already typed along with the key, because whether a separator is
    // acceptable depends on it.
    FiltraTeclaDecimal(key, edit ? edit->Text() : QString(), true, false);
}

TLabel *RotuloEntrada(QWidget *pai, const char *nome, const char *texto)
{
    auto *label = new TLabel(QString::fromUtf8(texto), pai);
    label->SetName(QString::fromLatin1(nome));
    return label;
}

TEdit *EditEntrada(QWidget *pai, const char *nome, int maximo)
{
    auto *edit = new TEdit(pai);
    edit->SetName(QString::fromLatin1(nome));
    edit->SetMaxLength(maximo);
    edit->setMaximumWidth(90);
    return edit;
}

TEdit *PercentualEntrada(QWidget *pai, const char *nome)
{
    TEdit *edit = EditEntrada(pai, nome, 12);
    edit->OnKeyPress = &FiltraTeclaPercentual;
    return edit;
}

double ValorPercentual(const TEdit *edit)
{
    return ExtraiValor(edit->Text());
}

QString TextoPercentual(double valor)
{
    return FloatToStr(valor);
}

// The definition must bring a data source whose dataset is a TQuery, since both are dereferenced
// during construction.
TFormComissaoCategoria::TFormComissaoCategoria(const TDefinicao &definicao, QWidget *parent)
    : TFormBase(parent)
    , Fonte(definicao.Fonte)
    , Dados(dynamic_cast<TQuery *>(definicao.Fonte->DataSet()))
    , definicao_(definicao)
{
    setObjectName(definicao.Nome);
    SetCaption(definicao.Caption);
    SetKeyPreview(true);
    resize(820, 520);

    TConfiguracaoCadastro c;
    c.Fonte = Fonte;
    c.Titulo = definicao.Banner;
    c.Botoes = bcAlterar | bcGravar | bcBuscar | bcAjuda | bcSair;
    c.PainelCodigo = pcBarra;
    c.ContextoAjuda = AjudaComissoes;
    c.AjudaNoBotao = definicao.AjudaNoBotao;
    // With these links off, the screen connects its own buttons below and handles its keys in
    // FormKeyDown and FormKeyPress.
    c.LigaFormulario = false;
    c.LigaEstado = false;
    c.LigaCodigo = false;
    c.TeclasProprias = false;
    new TControladorCadastro(this, c);
    // The first callback reopens the rows, the second brings strip and toolbar in line with the
    // mode. Both reach pure virtual methods, so neither may run before the derived object is
    // constructed.
    edicao_ = std::make_unique<TEdicaoEmCache>(
        *Dados, [this] { AbreRegras(); },
        [this] {
            HabilitaEdicao(EmEdicao());
            AtualizaBotoes();
        });
    tbBuscar->OnClick = {this, &TFormComissaoCategoria::tbBuscarClick};
    tbAlterar->OnClick = {this, &TFormComissaoCategoria::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormComissaoCategoria::tbGravarClick};

    // Filled from top to bottom: the category line here, then the grid, then the strip.
    coluna_ = new QVBoxLayout(Cliente());
    EditCodigoCategoria = new TEdit(Cliente());
    EditCodigoCategoria->SetName(definicao.NomeCodigo);
    EditCodigoCategoria->SetVisible(false);
    auto *rotulo = new TLabel(QStringLiteral("Categoria de R.C.A."), Cliente());
    rotulo->SetName(QStringLiteral("LabelRCA"));
    EditRCADes = NovaDescricao(Cliente(), "EditRCADes");
    coluna_->addLayout(LinhaControles({EditCodigoCategoria, rotulo, EditRCADes}));
}

TFormComissaoCategoria::~TFormComissaoCategoria() = default;

bool TFormComissaoCategoria::EmEdicao() const
{
    return edicao_->Editando();
}

int TFormComissaoCategoria::Categoria() const
{
    return EditCodigoCategoria->Text().toInt();
}

void TFormComissaoCategoria::ColocaGrade(TDBGrid *grade)
{
    DBGridCol = grade;
    DBGridCol->SetName(QStringLiteral("DBGridCol"));
    // Rows change only through the strip, where the derived class checks them, never by typing in
    // the grid.
    DBGridCol->SetReadOnly(true);
    DBGridCol->OnDblClick = {this, &TFormComissaoCategoria::DBGridColDblClick};
    coluna_->addWidget(DBGridCol, 1);
}

void TFormComissaoCategoria::ColocaEntrada(TGroupBox *entrada)
{
    GroupBoxEntrada = entrada;
    coluna_->addWidget(GroupBoxEntrada);
    // Starts in consulting mode. This asks the derived class for its control lists, so they must
    // be complete by now.
    HabilitaEdicao(false);
}

void TFormComissaoCategoria::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
    AtualizaBotoes();
}

void TFormComissaoCategoria::AtualizaBotoes()
{
    // The last argument tells whether a category has been chosen.
    edicao_->MostraBarra(*this, StatusBar1, !EditCodigoCategoria->Text().isEmpty());
}

void TFormComissaoCategoria::HabilitaEdicao(bool habilita)
{
    HabilitaControlesCor(Entradas(), habilita, habilita ? clWindow : clBtnFace);
    HabilitaControlesCor(Descricoes(), habilita, habilita ? clInfoBk : clBtnFace);
    for (QWidget *w : ControlesEntrada())
        w->setEnabled(habilita);
    // Emptied in both directions, so a line typed but not yet stored is lost when the mode
    // changes.
    LimpaEntrada();
}

void TFormComissaoCategoria::LimpaEntrada()
{
    for (const QList<QWidget *> &grupo : {Entradas(), Descricoes()})
        for (QWidget *w : grupo)
            if (auto *edit = dynamic_cast<TCustomEdit *>(w))
                edit->Clear();
}

void TFormComissaoCategoria::FocaPrimeiraEntrada()
{
    LookupConcluido = true;
    // An empty list yields null here, and a disabled or hidden input is left without focus.
    QWidget *primeira = Entradas().value(0);
    if (primeira && primeira->isEnabled() && primeira->isVisible())
        primeira->setFocus();
}

void TFormComissaoCategoria::tbBuscarClick(QObject *)
{
    // Another category would reopen Dados and lose the changes still in the cache.
    if (EmEdicao())
        return;
    // When no category is chosen, the caption is not rewritten and no rows are opened; only the
    // toolbar is refreshed.
    if (!MostraListagemSemDataSource({EditCodigoCategoria}, true, true, false, definicao_.SQLBusca,
                                     {EditRCADes}) ||
        EditCodigoCategoria->Text().isEmpty()) {
        AtualizaBotoes();
        return;
    }
    // The code is padded to eight digits: 42 is shown as 00000042.
    PanelCodigo->SetCaption(QStringLiteral(" Código => ") +
                            FormatFloat(QStringLiteral("00000000"), Categoria()));
    AbreRegras();
    AtualizaBotoes();
}

void TFormComissaoCategoria::tbAlterarClick(QObject *)
{
    if (EmEdicao() || EditCodigoCategoria->Text().isEmpty())
        return;
    // The mode comes before the focus, because the inputs are disabled while consulting and
    // FocaPrimeiraEntrada skips a disabled one.
    edicao_->Inicia();
    FocaPrimeiraEntrada();
}

void TFormComissaoCategoria::tbGravarClick(QObject *)
{
    if (!EmEdicao())
        return;
    // A category with no rows left is refused, so deleting its last row cannot be saved; the
    // editing mode stays on.
    if (Dados->IsEmpty()) {
        MostraMensagem(definicao_.MensagemSemRegras + EditRCADes->Text(), MENS_ADVERTENCIA);
        return;
    }
    // The cache written in one transaction of its own and read again (rows inserted get the
    // keys the database gave them); a refusal keeps the cache and the editing mode for another
    // try, and says why.
    edicao_->Grava();
}

void TFormComissaoCategoria::DBGridColDblClick(QObject *)
{
    // The strip is disabled outside the editing mode, and a closed or empty dataset has no row to
    // load.
    if (!EmEdicao() || !Dados->Active() || Dados->IsEmpty())
        return;
    CarregaLinhaGrade();
}

void TFormComissaoCategoria::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // The editing helper sees the key first; the base gets only what it did not handle.
    if (!edicao_->TrataTeclas(key, AjudaComissoes))
        TFormBase::FormKeyDown(sender, key, shift);
}

void TFormComissaoCategoria::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in the strip's last input stores the row instead of moving on.
    if (key == QChar(u'\r') && EmEdicao() && UltimaEntrada()->hasFocus()) {
        // The key is cleared and the base skipped, so the same Enter does not also move the focus.
        key = QChar();
        ConfirmaLinha();
        return;
    }
    TFormBase::FormKeyPress(sender, key);
}

void TFormComissaoCategoria::FormClose(QObject *sender, TCloseAction &action)
{
    // Sim saves; a save refused (or an empty list) keeps the screen open in editing mode.
    if (!edicao_->PodeFechar([this] { tbGravarClick(this); })) {
        action = caNone;
        return;
    }
    // The dataset can belong to a data module that outlives the form, so it is closed here
    // explicitly.
    Dados->Close();
    TFormBase::FormClose(sender, action);
}
