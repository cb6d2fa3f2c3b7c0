/*
 * Screen that assigns batches and their quantities to the items of an entry invoice that is
 * already stored. The data, the edit state and the rules sit in the data module dm_; the form
 * shows its queries in grids and passes typed values to it. An entry is picked and opened for
 * edit, batches are launched one by one against the current item, and the whole is then saved or
 * cancelled. The input handlers check dm_->Editando() first, and AtualizaTela has to run after a
 * load, save or cancel so that buttons and columns follow the new state.
 */
#include "receiving/imports/FormEntrLote.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "products/FormLote.h"
#include "receiving/imports/DMEntrLote.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// As a QPointer it turns null by itself when the form is destroyed, so test it before use.
QPointer<TFormEntrLote> FormEntrLote;

namespace {

// Puts the label in row 0 and the edit in row 1 of the same column, which leaves rows 2 and 3 of
// the grid free for the supplier. The edit is read-only: the invoice header is shown here, not
// changed.
TDBEdit *CampoEntrada(QWidget *pai, QGridLayout *grade, int coluna, const QString &rotulo,
                      const char *nome, TDataSource *fonte, const char *campo)
{
    grade->addWidget(new TLabel(rotulo, pai), 0, coluna);
    auto *e = new TDBEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetDataSource(fonte);
    e->SetDataField(QString::fromLatin1(campo));
    e->SetReadOnly(true);
    grade->addWidget(e, 1, coluna);
    return e;
}

// An empty `rotulo` adds no label. EditQtdePend uses this because its label is created apart, as
// LabelQtdePend, so that AtualizaTela can hide the two together.
TEdit *EditLote(QWidget *pai, QHBoxLayout *linha, const char *nome, const QString &rotulo,
                int largura)
{
    if (!rotulo.isEmpty())
        linha->addWidget(new TLabel(rotulo, pai));
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->setMaximumWidth(largura);
    e->OnKeyPress = [e](QObject *, QChar &key) {
        // digits and the decimal comma only
        FiltraTeclaDecimal(key, e->Text(), false, false);
    };
    linha->addWidget(e);
    return e;
}

} // namespace

TFormEntrLote::TFormEntrLote(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormEntrLote"));
    SetCaption(QStringLiteral("Manutenção de Entrada de Lote"));
    // FormKeyDown depends on this to receive Enter and Escape while an edit has the focus.
    SetKeyPreview(true);
    resize(900, 620);
    // Has to exist before the widgets below, which bind to its data sources as they are built.
    dm_ = new TDMEntrLote(this);

    ToolBar1 = CriaBarraBotoes(this);
    tbBuscar = AdicionaBotao(ToolBar1, QStringLiteral("tbBuscar"), QStringLiteral("&Nova Entrada"),
                             QStringLiteral("Escolhe a entrada"), 0);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                             QStringLiteral("Grava os lotes"), 1);
    tbAjuda = AdicionaBotao(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                            QStringLiteral("Ajuda"), 2);
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Retorna"), 3);
    AdicionaBarraTopo(ToolBar1);
    tbBuscar->OnClick = {this, &TFormEntrLote::tbBuscarClick};
    tbGravar->OnClick = {this, &TFormEntrLote::tbGravarClick};
    tbSair->OnClick = {this, &TFormEntrLote::tbSairClick};

    QWidget *p = Cliente();
    auto *v = new QVBoxLayout(p);
    v->setContentsMargins(4, 2, 4, 2);
    v->setSpacing(2);
    PanelTitulo = CriaPainelTitulo(p, TDMEntrLote::Banner);
    v->addWidget(PanelTitulo);
    auto *cab = new QGridLayout;
    TDataSource *nf = dm_->DsNF;
    DBEdit9 = CampoEntrada(p, cab, 0, QStringLiteral("Operação"), "DBEdit9", nf, "nfopnfcod");
    // Blank label that fills row 0 above the description. EditOpNFDes spans columns 1 and 2, so
    // the next field starts at column 3.
    cab->addWidget(new TLabel(QString(), p), 0, 1);
    EditOpNFDes = CriaEditDescricao(p, QStringLiteral("EditOpNFDes"));
    cab->addWidget(EditOpNFDes, 1, 1, 1, 2);
    DBEdit3 = CampoEntrada(p, cab, 3, QStringLiteral("Número"), "DBEdit3", nf, "nfnum");
    DBEdit4 = CampoEntrada(p, cab, 4, QStringLiteral("Série"), "DBEdit4", nf, "nfserie");
    DBEdit6 = CampoEntrada(p, cab, 5, QStringLiteral("Emissão"), "DBEdit6", nf, "nfdtemi");
    DBEdit7 = CampoEntrada(p, cab, 6, QStringLiteral("Saída"), "DBEdit7", nf, "nfdtsai");
    DBEdit8 = CampoEntrada(p, cab, 7, QStringLiteral("Lançamento"), "DBEdit8", nf, "nfcadhorario");
    cab->addWidget(new TLabel(QStringLiteral("Fornecedor"), p), 2, 0);
    EditForDes = CriaEditDescricao(p, QStringLiteral("EditForDes"));
    cab->addWidget(EditForDes, 3, 0, 1, 5);
    cab->addWidget(new TLabel(QStringLiteral("CNPJ/CPF"), p), 2, 5);
    EditCNPJ = CriaEditDescricao(p, QStringLiteral("EditCNPJ"));
    cab->addWidget(EditCNPJ, 3, 5, 1, 3);
    v->addLayout(cab);
    DBEdit7->OnExit = {this, &TFormEntrLote::DBEdit7Exit};

    DBGridNFI = new TDBGrid(p);
    DBGridNFI->SetName(QStringLiteral("DBGridNFI"));
    DBGridNFI->SetDataSource(dm_->DsNFI);
    DBGridNFI->SetReadOnly(true);
    for (const auto &[campo, titulo] : std::initializer_list<std::pair<const char *, const char *>>{
             {"nfiprocod", "Código"},
             {"nfiuvecod", "Embalagem"},
             {"proref", "Referência"},
             {"prodes", "Descrição"},
             {"nfiuvedes", "Embalagem"},
             {"nfiuvemult", "Mult"},
             {"nfiqtdedevolpend", "Qtde. Pend."},
             {"nfiqtde", "Qtde"}})
        AdicionaColuna(DBGridNFI, campo, QString::fromUtf8(titulo))
            ->SetWidth(QLatin1String(campo) == QLatin1String("prodes") ? 240 : 80);
    v->addWidget(DBGridNFI, 1);

    PanelLote = new TPanel(p);
    PanelLote->SetName(QStringLiteral("PanelLote"));
    auto *linha = new QHBoxLayout(PanelLote);
    EditLoteCod = EditLote(PanelLote, linha, "EditLoteCod", QStringLiteral("Lote"), 80);
    bbLote = new TSpeedButton(PanelLote);
    bbLote->SetName(QStringLiteral("bbLote"));
    bbLote->SetCaption(QStringLiteral("..."));
    linha->addWidget(bbLote);
    EditLoteDes = CriaEditDescricao(PanelLote, QStringLiteral("EditLoteDes"));
    linha->addWidget(EditLoteDes, 1);
    sbLote = new TSpeedButton(PanelLote);
    sbLote->SetName(QStringLiteral("sbLote"));
    sbLote->SetCaption(QStringLiteral("+"));
    linha->addWidget(sbLote);
    EditQtde = EditLote(PanelLote, linha, "EditQtde", QStringLiteral("Qtde."), 90);
    LabelQtdePend = new TLabel(QStringLiteral("Qtde. Pend."), PanelLote);
    linha->addWidget(LabelQtdePend);
    EditQtdePend = EditLote(PanelLote, linha, "EditQtdePend", QString(), 90);
    v->addWidget(PanelLote);
    bbLote->OnClick = {this, &TFormEntrLote::bbLoteClick};
    sbLote->OnClick = {this, &TFormEntrLote::sbLoteClick};
    EditLoteCod->OnExit = {this, &TFormEntrLote::EditLoteCodExit};
    // Replaces the decimal filter installed by EditLote, since a batch code takes no comma. A
    // space opens the batch listing and is cleared so that it does not end up in the text.
    EditLoteCod->OnKeyPress = [this](QObject *, QChar &key) {
        if (key == QLatin1Char(' ')) {
            key = QChar();
            bbLoteClick(bbLote);
            return;
        }
        FiltraTeclaNumerica(key);
    };

    DBGridNFILote = new TDBGrid(p);
    DBGridNFILote->SetName(QStringLiteral("DBGridNFILote"));
    DBGridNFILote->SetDataSource(dm_->DSNFILote);
    DBGridNFILote->SetReadOnly(true);
    for (const auto &[campo, titulo] : std::initializer_list<std::pair<const char *, const char *>>{
             {"nfilotelotecod", "Código"},
             {"lotedes", "Descrição"},
             {"lotepartida", "Partida"},
             {"nfiloteqtdedevolpend", "Qtde. Pend."},
             {"nfiloteqtde", "Qtde"}})
        AdicionaColuna(DBGridNFILote, campo, QString::fromUtf8(titulo))
            ->SetWidth(QLatin1String(campo) == QLatin1String("lotedes") ? 300 : 90);
    DBGridNFILote->OnDblClick = {this, &TFormEntrLote::DBGridNFILoteDblClick};
    v->addWidget(DBGridNFILote, 1);

    // Code 0 stands for no entry: the form opens empty and waits for tbBuscar.
    dm_->Carrega(0);
    AtualizaTela();
}

TFormEntrLote::~TFormEntrLote() = default;

void TFormEntrLote::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    LePrivilegiosTela(QStringLiteral("formentrlote"), incluir_, alterar_, excluir_);
    AtualizaEstado();
}

void TFormEntrLote::FormClose(QObject *sender, TCloseAction &action)
{
    FechaFormularioDataSet(this, dm_->QueryNF);
    dm_->QueryNFI->Close();
    dm_->QueryNFILote->Close();
    TFormBase::FormClose(sender, action);
}

// Enter launches the batch only from EditQtde; in other controls it goes on to the base class.
// While editing, Escape is consumed whatever the answer, so refusing to give up leaves the edit as
// it was and the base class never sees the key.
void TFormEntrLote::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_RETURN && focusWidget() == EditQtde) {
        key = 0;
        EditQtdeEnter();
        return;
    }
    if (key == VK_ESCAPE && dm_->Editando()) {
        key = 0;
        if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) == mrYes) {
            dm_->Cancela();
            AtualizaTela();
        }
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

// Refreshes what is not bound to a data source. With no entry loaded the lookups get a null
// parameter instead of a field value, and in SQL a comparison with null matches no row. The
// controls are listed in the order of the selected columns, so the two lists must change together.
void TFormEntrLote::AtualizaTela()
{
    const int nfcod = dm_->CodigoNota();
    TQuery *q = dm_->QueryNF;
    CarregaControlesSQL(QStringLiteral("select parcnpjcpf, pardes from par where parcod = :0"),
                        nfcod > 0 ? q->FieldByName(QStringLiteral("nfparcod")).Value() : Variant(),
                        {EditCNPJ, EditForDes});
    // Without the coalesce, a null opnfsta would make the whole concatenation null and lose the
    // description too.
    CarregaControlesSQL(QStringLiteral("select opnfdes || ' - ' || coalesce(opnfsta, '') from opnf "
                                       "where opnfcod = :0"),
                        nfcod > 0 ? q->FieldByName(QStringLiteral("nfopnfcod")).Value() : Variant(),
                        {EditOpNFDes});
    // Pending quantities only for a customer return.
    const bool devolucao = dm_->Devolucao();
    for (QWidget *w : std::initializer_list<QWidget *>{LabelQtdePend, EditQtdePend})
        w->setVisible(devolucao);
    // The indexes follow the column lists in the constructor: counting from 0, nfiqtdedevolpend is
    // 6 in the item grid and nfiloteqtdedevolpend is 3 in the batch grid. A column inserted before
    // either one requires a new index here.
    DBGridNFI->Columns()[6]->SetVisible(devolucao);
    DBGridNFILote->Columns()[3]->SetVisible(devolucao);
    AtualizaEstado();
}

// Searching and leaving are open only outside an edit, saving and batch entry only inside one. An
// opened entry therefore has to be saved, or given up with Escape, before another is picked or
// tbSair is used.
void TFormEntrLote::AtualizaEstado()
{
    const bool editando = dm_->Editando();
    tbBuscar->SetEnabled(!editando);
    tbGravar->SetEnabled(editando);
    tbSair->SetEnabled(!editando);
    PanelLote->setEnabled(editando);
    for (TEdit *e : {EditLoteCod, EditQtde, EditQtdePend})
        e->SetColor(editando ? clWindow : clBtnFace);
}

void TFormEntrLote::LimpaLote()
{
    for (TEdit *e : {EditLoteCod, EditLoteDes, EditQtde, EditQtdePend})
        e->SetText(QString());
}

// The load comes before Edita so that the edit starts on the new entry, and AtualizaTela comes
// last because it reads the code, the return flag and the edit state left by both.
void TFormEntrLote::AbreEntrada(int nfcod)
{
    dm_->Carrega(nfcod);
    dm_->Edita();
    LimpaLote();
    AtualizaTela();
}

void TFormEntrLote::tbBuscarClick(QObject *)
{
    if (dm_->Editando())
        return;
    if (!PesquisaRegistro(TDMEntrLote::SQLPesquisa(), dm_->DsNF, nullptr, true))
        return;
    AbreEntrada(dm_->CodigoNota());
}

// Returns false when there is nothing in edit and true once dm_ has saved; a failed save leaves as
// an exception for the caller to handle.
bool TFormEntrLote::Gravar()
{
    if (!dm_->Editando())
        return false;
    struct TFim
    {
        TFormEntrLote *f;
        // Runs on normal return and also while an exception unwinds, so the screen already matches
        // the edit state when tbGravarClick shows the message.
        ~TFim() { f->AtualizaTela(); }
    } fim{this};
    dm_->Gravar(this);
    return true;
}

void TFormEntrLote::tbGravarClick(QObject *)
{
    // EAbort is caught first and ends silently; as a kind of Exception it would otherwise reach
    // the second handler and show a warning.
    try {
        Gravar();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

void TFormEntrLote::tbSairClick(QObject *)
{
    Close();
}

// Launches the typed batch on the current item. Text that is not a number gives batch 0, which
// still goes to LancaLote. If that raises, the typed values stay for correction and the focus goes
// to the code when it is 0 or less, otherwise to the quantity. On success the fields are cleared
// for the next batch.
void TFormEntrLote::EditQtdeEnter()
{
    const int lote = EditLoteCod->Text().trimmed().toInt();
    try {
        dm_->LancaLote(lote, ExtraiValor(EditQtde->Text()), ExtraiValor(EditQtdePend->Text()));
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        (lote <= 0 ? EditLoteCod : EditQtde)->SetFocus();
        return;
    }
    LimpaLote();
    EditLoteCod->SetFocus();
}

// Does nothing when the item does not have the batch yet, so the user goes on to type its
// quantity. Choosing to alter only copies the stored quantities into the edits; the row changes
// when Enter launches them again. Any other answer clears the fields, after removing the batch if
// that was chosen.
void TFormEntrLote::LoteExistente(int lote)
{
    if (!dm_->LocalizaLote(lote))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        // Reads the current row, so it relies on LocalizaLote having moved the query to the batch.
        // The "0.##" format drops trailing zeros: 3.00 is shown as 3.
        TQuery *l = dm_->QueryNFILote;
        EditQtde->SetText(FormatFloat(QStringLiteral("0.##"),
                                      l->FieldByName(QStringLiteral("nfiloteqtde")).AsFloat()));
        EditQtdePend->SetText(
            FormatFloat(QStringLiteral("0.##"),
                        l->FieldByName(QStringLiteral("nfiloteqtdedevolpend")).AsFloat()));
        return;
    }
    if (resposta == QLatin1String("mrExcluir"))
        dm_->ExcluiLote(lote);
    LimpaLote();
}

void TFormEntrLote::EditLoteCodExit(QObject *)
{
    if (!dm_->Editando() || EditLoteCod->Text().trimmed().isEmpty())
        return;
    const int lote = EditLoteCod->Text().trimmed().toInt();
    // The lookup is limited to the current item's product, so a code that exists for another
    // product counts as not found.
    const Variant des = RetornaValorSQL(TDMEntrLote::SQLLote(1, dm_->ProdutoAtual()), lote);
    if (des.IsNull() || des.AsString().isEmpty()) {
        // Not a batch of the item's product: the product's listing instead.
        bbLoteClick(bbLote);
        return;
    }
    EditLoteDes->SetText(des.AsString());
    LoteExistente(lote);
}

// Reached from the button, from a space in the code field and from a code that was not found. A
// batch picked in the listing gets the same check for an existing row as a typed one.
void TFormEntrLote::bbLoteClick(QObject *)
{
    if (!dm_->Editando())
        return;
    if (MostraListagemSemDataSource({EditLoteCod}, true, true, false,
                                    TDMEntrLote::SQLLote(2, dm_->ProdutoAtual()), {EditLoteDes}))
        LoteExistente(EditLoteCod->Text().trimmed().toInt());
}

// Nothing comes back from the batch screen to these fields; a batch created there still has to be
// typed or picked.
void TFormEntrLote::sbLoteClick(QObject *)
{
    MostraFormLote();
}

// Setting the text does not fire the exit event, so the handler is called directly. The row then
// follows the path of a typed code and ends in the question to alter or delete it.
void TFormEntrLote::DBGridNFILoteDblClick(QObject *)
{
    if (!dm_->Editando() || dm_->QueryNFILote->IsEmpty())
        return;
    EditLoteCod->SetText(
        dm_->QueryNFILote->FieldByName(QStringLiteral("nfilotelotecod")).AsString());
    EditLoteCodExit(EditLoteCod);
}

// The field is read-only, but leaving it still runs the check. The result is only a warning and
// does not hold the focus.
void TFormEntrLote::DBEdit7Exit(QObject *)
{
    const QString aviso = dm_->ConfereSaida();
    if (!aviso.isEmpty())
        MostraMensagem(aviso, MENS_ADVERTENCIA);
}
