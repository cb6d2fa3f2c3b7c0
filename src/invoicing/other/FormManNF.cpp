/*
 * Drives an invoice editing form over a data module that holds the note, its edit state and the
 * saving. The constructor builds the toolbar, the fields and the carrier lookup, then hooks two
 * callbacks through which the module tells the form to refresh or to advance the progress bar.
 * Editing starts with tbAlterarClick and ends in Gravar or in a confirmed Escape, and
 * AtualizaEstado turns the module's state into enabled buttons. Item grids get their columns first
 * and their lookups afterwards, since the lookups refer to columns by index.
 */
#include "invoicing/other/FormManNF.h"

#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookupGrid.h"
#include "core/listings/Listagens.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QHBoxLayout>

TFormManNF::TFormManNF(TDMManNF *dm, const QString &chave, const QString &natureza,
                       const QString &titulo, QWidget *parent)
    : TFormBase(parent), dm_(dm), chave_(chave), natureza_(natureza)
{
    SetKeyPreview(true);
    // The form becomes the module's parent, so Qt destroys the module with the form; callers must
    // not delete it themselves afterwards.
    dm_->setParent(this);
    ToolBar1 = CriaBarraBotoes(this);
    const TBotoesEdicao botoes = AdicionaBotoesEdicao(ToolBar1, false, true, true, false, true);
    tbAlterar = botoes.Alterar;
    tbGravar = botoes.Gravar;
    tbBuscar = botoes.Buscar;
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Retorna"), 3);
    AdicionaBarraTopo(ToolBar1);
    tbAlterar->OnClick = {this, &TFormManNF::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormManNF::tbGravarClick};
    tbBuscar->OnClick = {this, [this](QObject *s) { tbBuscarClick(s); }};
    tbSair->OnClick = {this, &TFormManNF::tbSairClick};
    PanelTitulo = CriaPainelTitulo(Cliente(), titulo);

    cbModelo = new TComboBox(Cliente());
    cbModelo->SetName(QStringLiteral("cbModelo"));
    cbModelo->SetStyle(csDropDownList);
    cbModelo->Items().Add(QStringLiteral("55 - NFe"));
    cbModelo->Items().Add(QStringLiteral("01 - Formulário"));
    // The module keeps the whole item text, not the index; MostraTransportadora goes the other way
    // by testing for the prefix "55".
    cbModelo->OnChange = {this, [this](QObject *) { dm_->Modelo = cbModelo->Text(); }};
    DBEdit28 = new TDBEdit(Cliente());
    DBEdit28->SetName(QStringLiteral("DBEdit28"));
    DBEdit28->SetDataSource(dm_->DsNFe);
    DBEdit28->SetDataField(QStringLiteral("nfechave"));
    DBEdit9 = new TDBEdit(Cliente());
    DBEdit9->SetName(QStringLiteral("DBEdit9"));
    DBEdit9->SetDataSource(dm_->DsNF);
    DBEdit9->SetDataField(QStringLiteral("nfopnfcod"));
    DBEdit9->SetReadOnly(true);
    DBEdit9->setMaximumWidth(70);
    EditOpNFDes = CriaEditDescricao(Cliente(), QStringLiteral("EditOpNFDes"));
    EditT = new TEdit(Cliente());
    EditT->SetName(QStringLiteral("EditT"));
    EditT->SetReadOnly(true);
    EditT->setMaximumWidth(70);
    bbT = new TSpeedButton(Cliente());
    bbT->SetName(QStringLiteral("bbT"));
    bbT->SetCaption(QStringLiteral("..."));
    bbT->OnClick = {this, &TFormManNF::bbTClick};
    EditTDes = CriaEditDescricao(Cliente(), QStringLiteral("EditTDes"));

    dm_->AoCarregar = [this] {
        AtualizaTela();
        AtualizaEstado();
    };
    // Saving runs inside the click handler, so repaint() draws each step at once, where update()
    // would wait for the event loop. The bar is optional, and without one the steps are ignored.
    dm_->AoAvancarGravacao = [this](int etapa) {
        if (!BarraGravacao)
            return;
        BarraGravacao->SetPosition(etapa);
        BarraGravacao->repaint();
    };
}

TFormManNF::~TFormManNF() = default;

void TFormManNF::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this, dm_->DsNF);
    dm_->QueryNFAfterScroll(*dm_->QueryNF);
    bool incluir = true, excluir = true;
    // Must run before AtualizaEstado, which reads alterar_. The include and exclude rights are
    // read only because the call returns all three.
    LePrivilegiosTela(chave_, incluir, alterar_, excluir);
    AtualizaEstado();
}

void TFormManNF::FormClose(QObject *sender, TCloseAction &action)
{
    FechaFormularioDataSet(this, dm_->QueryNF);
    TFormBase::FormClose(sender, action);
}

void TFormManNF::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // While a note is being edited, Escape is consumed and the base handler is skipped whatever
    // the answer; only mrYes cancels the edit. Outside editing the key goes on to the base form.
    if (key == VK_ESCAPE && dm_->Editando()) {
        key = 0;
        if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) == mrYes)
            dm_->Cancela();
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

// Editing and browsing are mutually exclusive here: save, carrier lookup and model work only
// during an edit, while search and exit work only outside one. Altering also needs a loaded note
// and the user's right, so with no note tbAlterar stays disabled even for a user who may alter.
void TFormManNF::AtualizaEstado()
{
    const bool editando = dm_->Editando();
    tbAlterar->SetEnabled(!editando && dm_->PossuiNota() && alterar_);
    tbGravar->SetEnabled(editando);
    tbBuscar->SetEnabled(!editando);
    tbSair->SetEnabled(!editando);
    bbT->setEnabled(editando);
    cbModelo->setEnabled(editando);
    MostraEstadoStatusBar(dm_->DsNF, this);
}

void TFormManNF::MostraTransportadora()
{
    // Without a note the code counts as 0, which blanks both boxes and skips the query; a code
    // such as 37 shows "37" and fetches its pardes.
    const int transp = dm_->PossuiNota()
                           ? dm_->QueryNF->FieldByName(QStringLiteral("nftranspcod")).AsInteger()
                           : 0;
    EditT->SetText(transp > 0 ? QString::number(transp) : QString());
    EditTDes->SetText(transp > 0 ? RetornaValorSQL(QStringLiteral("select pardes from par where "
                                                                  "parcod = :0"),
                                                   transp)
                                       .AsString()
                                 : QString());
    // The indexes follow the order in which the constructor added the items. Any text not starting
    // with "55", an empty one included, selects "01 - Formulário".
    cbModelo->SetItemIndex(dm_->Modelo.startsWith(QLatin1String("55")) ? 0 : 1);
}

QHBoxLayout *TFormManNF::LinhaOperacao()
{
    auto *linha = new QHBoxLayout;
    linha->addWidget(DBEdit9);
    linha->addWidget(EditOpNFDes, 1);
    return linha;
}

QHBoxLayout *TFormManNF::LinhaTransportadora()
{
    auto *linha = new QHBoxLayout;
    linha->addWidget(EditT);
    linha->addWidget(bbT);
    linha->addWidget(EditTDes, 1);
    return linha;
}

// Each field takes two grid rows: with linha 2 the label sits in row 2 and the edit in row 3, so
// the next field in that column starts at 4. A largura of 0 or less sets no width limit.
TDBEdit *TFormManNF::CampoNota(QWidget *pai, QGridLayout *grade, int linha, int coluna,
                               const QString &rotulo, const char *nome, TDataSource *fonte,
                               const char *campo, int largura, bool somenteLeitura)
{
    grade->addWidget(new TLabel(rotulo, pai), linha, coluna);
    auto *e = new TDBEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetDataSource(fonte);
    e->SetDataField(QString::fromLatin1(campo));
    e->SetReadOnly(somenteLeitura);
    if (largura > 0)
        e->setMaximumWidth(largura);
    grade->addWidget(e, linha + 1, coluna);
    return e;
}

void TFormManNF::tbAlterarClick(QObject *)
{
    if (dm_->Alterar())
        AtualizaEstado();
}

// Returns false when nothing is being edited and true after a save; a failed save leaves by
// exception, so callers must not expect false for it.
bool TFormManNF::Gravar()
{
    if (!dm_->Editando())
        return false;
    RegistraDigitado(dm_->QueryNF);
    if (BarraGravacao) {
        BarraGravacao->SetPosition(0);
        BarraGravacao->SetVisible(true);
    }
    // The destructor hides the bar on both the normal return and the rethrow.
    struct TFim
    {
        TProgressBar *b;
        ~TFim()
        {
            if (b)
                b->SetVisible(false);
        }
    } fim{BarraGravacao};
    try {
        dm_->Gravar(this, Observacao());
    } catch (...) {
        // Edit mode is restored before the buttons are refreshed, because AtualizaEstado asks the
        // module whether it is editing. The rethrow leaves reporting to the caller.
        VoltaEdicaoAposFalha(dm_->QueryNF);
        AtualizaEstado();
        throw;
    }
    AtualizaTela();
    return true;
}

void TFormManNF::tbGravarClick(QObject *)
{
    GravaMostrandoFalha([this] { Gravar(); });
    AtualizaEstado();
}

void TFormManNF::tbSairClick(QObject *)
{
    Close();
}

// EditT is not bound to the dataset, so the chosen code is copied into nftranspcod by hand. If the
// listing returns false, the field is left untouched.
void TFormManNF::bbTClick(QObject *)
{
    if (!dm_->Editando())
        return;
    if (!MostraListagem(nullptr, {EditT}, true, true, false,
                        QStringLiteral("select forparcod as cod,cast(pardes as varchar(254)) as "
                                       "Razao from forn join par on pardes like :0 and "
                                       "fortforcod='TR' and forparcod=parcod order by pardes"),
                        {EditTDes}))
        return;
    dm_->QueryNF->FieldByName(QStringLiteral("nftranspcod")).SetAsInteger(EditT->Text().toInt());
}

// Columns are appended in array order, with width 220 for the field named campoLargo and 70 for
// the others.
void TFormManNF::AdicionaColunasItens(TDBGrid *grid, const TColunaItemNF *colunas, int quantas,
                                      const char *campoLargo)
{
    for (int i = 0; i < quantas; ++i) {
        const TColunaItemNF &c = colunas[i];
        TColumn *coluna = AdicionaColuna(grid, c.campo, QString::fromUtf8(c.titulo));
        coluna->SetReadOnly(c.somenteLeitura);
        coluna->SetWidth(QLatin1String(c.campo) == QLatin1String(campoLargo) ? 220 : 70);
    }
}

// Call it after the grid has its columns, as each pair's number indexes Columns(). The pairs are
// copied into a member because the lambda reads them after the initializer list is gone.
void TFormManNF::AdicionaLookupsItens(
    TDBGrid *grid, std::initializer_list<std::pair<int, TDMManNF::TColunaLookup>> colunas)
{
    colunasLookup_.assign(colunas.begin(), colunas.end());
    lookupGrid_ = TCriadorLookupGrid::Create(grid);
    const auto sql = [this](QObject *, int coluna, int tipo, QString &s) {
        // A column without a pair leaves the statement empty. The note's codes are read on each
        // call, so the SQL follows the current record.
        s.clear();
        TQuery *q = dm_->QueryNF;
        for (const auto &[numero, qual] : colunasLookup_)
            if (numero == coluna)
                s = TDMManNF::SQLLookupItem(
                    qual, natureza_, tipo, q->FieldByName(QStringLiteral("nfparcod")).AsInteger(),
                    q->FieldByName(QStringLiteral("nfempparcod")).AsInteger());
    };
    for (const auto &c : colunasLookup_)
        lookupGrid_->AdicionarColuna(grid->Columns()[c.first], {}, sql);
}
