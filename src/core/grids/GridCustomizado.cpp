/*
 * Adds row marking, totals over marked rows, title search and bulk assignment to an existing grid
 * through its event slots. A mark is an ordinary field value, so each change edits and posts the
 * row, with the totals adjusted and listeners told at the end. DefinirColunaMarcacao must run
 * before marking works; until then a title click only searches. Operations that visit every row go
 * through TPercursoDataSet, which restores the current row and the controls. The two free
 * functions at the end search and paint without needing the class.
 */
#include "core/grids/GridCustomizado.h"

#include "core/forms/FormMens.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

#include <QFontMetrics>
#include <QLineEdit>

namespace {

// Compared exactly, so a lower-case "x" doesn't count as a mark.
const QString kMarcado = QStringLiteral("X");

// Suspends the dataset's controls and brings it back to the kept row however the walk ends.
class TPercursoDataSet
{
public:
    explicit TPercursoDataSet(TDataSet &dados) : dados_(dados), posicao_(dados.Bookmark())
    {
        dados_.DisableControls();
    }
    ~TPercursoDataSet()
    {
        // The destructor may run while another exception is on its way, and a second one leaving
        // it would end the program. EnableControls stays outside the try so that it balances
        // DisableControls even when the return to the row fails.
        try {
            // A walk broken by an exception can leave its row in edit; that half-made change is
            // dropped before moving.
            if (dados_.State() == dsEdit || dados_.State() == dsInsert)
                dados_.Cancel();
            // The kept row may no longer exist after the walk.
            if (dados_.BookmarkValid(posicao_))
                dados_.GotoBookmark(posicao_);
        } catch (...) {
        }
        dados_.EnableControls();
    }
    TPercursoDataSet(const TPercursoDataSet &) = delete;
    TPercursoDataSet &operator=(const TPercursoDataSet &) = delete;

private:
    TDataSet &dados_;
    TBookmark posicao_;
};

// Decides how DesenhaCelulaGrid paints: a type not listed here is drawn as text from the left.
bool CampoNumericoGrid(TFieldType tipo)
{
    return tipo == ftSmallint || tipo == ftInteger || tipo == ftLargeint || tipo == ftFloat ||
           tipo == ftCurrency || tipo == ftBCD;
}

} // namespace

TGridCustomizado::TGridCustomizado(TDBGrid *grid) : QObject(grid), grid_(grid)
{
    // The grid holds these closures and may call them after this object is gone; the guarded
    // pointer is null by then and the call does nothing.
    QPointer<TGridCustomizado> self(this);
    if (!grid->OnDblClick)
        grid->OnDblClick = [self](QObject *sender) {
            if (self)
                self->GridDblClick(sender);
        };
    if (!grid->OnTitleClick)
        grid->OnTitleClick = [self](TColumn *coluna) {
            if (self)
                self->GridTitleClick(coluna);
        };
    if (!grid->OnKeyPress)
        grid->OnKeyPress = [self](QObject *sender, QChar &key) {
            if (self)
                self->GridKeyPress(sender, key);
        };
}

TGridCustomizado::~TGridCustomizado() = default;

TDataSet *TGridCustomizado::DataSet() const
{
    return grid_ ? grid_->DataSet() : nullptr;
}

TField *TGridCustomizado::FieldMarcacao() const
{
    TDataSet *dados = DataSet();
    // Looked up by name on each call rather than kept, so no field pointer is held across a change
    // of dataset. Null means that marking is off or impossible, and callers test for it.
    return dados && marcando_ ? dados->FindField(campoMarcacao_) : nullptr;
}

void TGridCustomizado::DefinirColunaMarcacao(TColumn *coluna)
{
    marcando_ = true;
    coluna->Title().SetCaption(QString());
    campoMarcacao_ = coluna->FieldName();
}

void TGridCustomizado::AdicionarTotal(TField &campo, int tipo)
{
    totais_.Adicionar(campo, tipo);
}

void TGridCustomizado::NotificaTotais()
{
    if (OnTotaisAlterados)
        OnTotaisAlterados(TCatalogoCampo(totais_));
}

void TGridCustomizado::InverterMarcacao()
{
    TDataSet *dados = DataSet();
    TField *marca = FieldMarcacao();
    if (!dados || !marca || marca->ReadOnly() || dados->IsEmpty())
        return;
    dados->Edit();
    // This is the new state, not the present one: "X" gives false, while empty or " " gives true.
    const bool marcado = marca->AsString() != kMarcado;
    // If AoMarcar refuses by throwing, the edit is cancelled before the totals have moved.
    try {
        marca->SetAsString(marcado ? kMarcado : QString());
        if (AoMarcar)
            AoMarcar(*dados, marcado);
    } catch (...) {
        dados->Cancel();
        throw;
    }
    if (marcado)
        totais_.SomaRegistro();
    else
        totais_.SubtraiRegistro();
    try {
        dados->Post();
    } catch (...) {
        // The row keeps its former mark: so do the totals.
        dados->Cancel();
        if (marcado)
            totais_.SubtraiRegistro();
        else
            totais_.SomaRegistro();
        throw;
    }
    // Listeners are told only after the post, so they never see a total that a failed post takes
    // back.
    NotificaTotais();
}

void TGridCustomizado::GridKeyPress(QObject *, QChar &key)
{
    if (key == QChar(u' ') && marcando_ && grid_ && grid_->SelectedIndex() == 0) {
        // The key is cleared so that the grid doesn't also take the space as typed text.
        key = QChar();
        InverterMarcacao();
    }
}

void TGridCustomizado::GridDblClick(QObject *)
{
    // The cell isn't checked: a double click in any column switches the current row.
    TField *marca = FieldMarcacao();
    if (marcando_ && marca && !marca->ReadOnly())
        InverterMarcacao();
}

void TGridCustomizado::GridTitleClick(TColumn *coluna)
{
    if (!coluna)
        return;
    TDataSet *dados = DataSet();
    TField *marca = FieldMarcacao();
    // Without a usable marking field, or on another column, the click is a search.
    if (!dados || !marca || marca->ReadOnly() ||
        coluna->FieldName().compare(campoMarcacao_, Qt::CaseInsensitive) != 0) {
        LocalizaPorColuna(coluna, tituloBusca_, naoEncontrado_);
        return;
    }
    {
        // The enclosing block ends the walk before the last notification, so listeners run with
        // the row restored and the controls enabled.
        TPercursoDataSet percurso(*dados);
        totais_.Zera();
        // The title itself remembers the last action. It starts empty, so the first click marks
        // all and shows "X"; the second unmarks all and leaves " "; the third marks again.
        const QString nova = coluna->Title().Caption() == kMarcado ? QStringLiteral(" ") : kMarcado;
        coluna->Title().SetCaption(nova);
        try {
            dados->First();
            while (!dados->Eof()) {
                // PodeMarcar is asked only when marking; unmarking reaches every row. It runs
                // before Edit, with the row still as stored.
                const bool marcado = nova == kMarcado && (!PodeMarcar || PodeMarcar(*dados));
                if (marcado)
                    totais_.SomaRegistro();
                dados->Edit();
                marca->SetAsString(marcado ? kMarcado : QStringLiteral(" "));
                if (AoMarcar)
                    AoMarcar(*dados, marcado);
                dados->Post();
                dados->Next();
            }
        } catch (...) {
            // Rows posted before the failure keep their new marks, so the totals have changed and
            // listeners must hear of it before the error goes on.
            NotificaTotais();
            throw;
        }
    }
    NotificaTotais();
}

void TGridCustomizado::AtribuirMesmoValor()
{
    TDataSet *dados = DataSet();
    if (!grid_ || !dados)
        return;
    const int indice = grid_->SelectedIndex();
    if (indice < 0 || indice >= grid_->Columns().Count())
        return;
    TColumn *coluna = grid_->Columns()[indice];
    TField *campo = coluna->Field();
    // The field and the grid column each have a read-only flag, and either one blocks the change.
    if (!campo || campo->ReadOnly() || coluna->ReadOnly())
        return;
    QString valor;
    // Cancelling leaves every row as it was, but a confirmed empty value is written to all of
    // them.
    if (!InputQuery(QStringLiteral("Mesmo valor"),
                    QStringLiteral("Atribuir para ") + campo->DisplayLabel() +
                        QStringLiteral(" o Valor: "),
                    valor))
        return;
    // Created only after the question, so the controls aren't disabled while the box is open. If a
    // row fails, its edit is cancelled and the rows before it keep the value.
    TPercursoDataSet percurso(*dados);
    dados->First();
    while (!dados->Eof()) {
        dados->Edit();
        campo->SetAsString(valor);
        dados->Post();
        dados->Next();
    }
}

void TGridCustomizado::ZerarTotais()
{
    totais_.Zera();
    NotificaTotais();
}

void TGridCustomizado::RecalcularTotais()
{
    // Zeroed before the checks: with a closed dataset or no marking field the totals end at zero,
    // and listeners are still told.
    totais_.Zera();
    TDataSet *dados = DataSet();
    TField *marca = FieldMarcacao();
    if (dados && marca && dados->Active()) {
        TPercursoDataSet percurso(*dados);
        // Trimming makes the " " of an unmarked row compare as empty. The walk only reads, so no
        // row is posted.
        for (dados->First(); !dados->Eof(); dados->Next())
            if (marca->AsString().trimmed() == kMarcado)
                totais_.SomaRegistro();
    }
    NotificaTotais();
}

void TGridCustomizado::DefinirBusca(const QString &titulo, const QString &naoEncontrado)
{
    tituloBusca_ = titulo;
    naoEncontrado_ = naoEncontrado;
}

void LocalizaPorColuna(TColumn *coluna, const QString &titulo, const QString &naoEncontrado)
{
    TField *campo = coluna ? coluna->Field() : nullptr;
    // Calculated and lookup fields end here without a question.
    if (!campo || campo->FieldKind() != fkData || !campo->DataSet())
        return;
    QString valor;
    if (!InputQuery(titulo,
                    QStringLiteral("Informe (o/a) ") + campo->DisplayLabel() + QStringLiteral("."),
                    valor))
        return;
    // With both options, typing "mar" finds "Maria".
    if (!campo->DataSet()->Locate(campo->FieldName(), Variant(valor),
                                  loCaseInsensitive | loPartialKey))
        MostraMensagem(naoEncontrado, MENS_INFORMACAO);
}

void DesenhaCelulaGrid(TDBGrid *grid, TColor cor, const QRect &rect, TForm *form,
                       TGridDrawState estado, TColumn *coluna)
{
    if (!grid)
        return;
    TCanvas &canvas = grid->Canvas();
    // While a cell is being edited the focus is in the in-place editor, not the grid; without the
    // second test the selected cell would lose its white font.
    const bool focado =
        grid->hasFocus() || (grid->InplaceEditor() && grid->InplaceEditor()->hasFocus());
    canvas.Font().SetColor((estado & gdSelected) && focado ? clWhite : cor);
    // Filled before the field is tested, so a column without a field, or with a null number, still
    // gets a clean background.
    canvas.FillRect(rect);
    TField *campo = coluna ? coluna->Field() : nullptr;
    if (!campo)
        return;
    if (CampoNumericoGrid(campo->DataType())) {
        // An empty value shows nothing rather than a zero.
        if (campo->IsNull())
            return;
        const QString texto = FormatFloat(campo->EditFormat(), campo->AsFloat());
        // The width is measured in the form's font when a form is given, otherwise in the canvas's
        // own.
        const int largura =
            form ? QFontMetrics(form->font()).horizontalAdvance(texto) : canvas.TextWidth(texto);
        const int margem = (coluna->ShownFont().Style() & fsBold) ? 8 : 2;
        // For a cell at x 100, 80 wide, a text of 30 starts at 148, or at 142 in bold. The sum is
        // used because QRect::right() is one pixel less than x plus width.
        canvas.TextOut(rect.x() + rect.width() - largura - margem, rect.top(), texto);
    } else {
        canvas.TextOut(rect.left() + 2, rect.top(), campo->Text());
    }
}
