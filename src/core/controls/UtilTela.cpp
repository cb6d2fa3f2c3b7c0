/*
 * Gathers helpers that screens call on their edits, grids, combo boxes, panels and tree nodes, and
 * one larger routine that sorts and renumbers a dataset. That routine first scans the rows and
 * stops there when nothing is out of place. Otherwise it copies the rows, sorts and numbers the
 * copies in memory, and writes them back by position. RenumerandoDataSet is raised and the
 * controls are suspended from the first scan until the routine is left, by return or by exception.
 * If a write fails, a second, unsorted set of copies serves to restore the rows already rewritten.
 */
#include "core/controls/UtilTela.h"

#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Strings.h"
#include "platform/ui/TreeView.h"

#include <QFocusEvent>
#include <QLineEdit>

#include <algorithm>
#include <vector>

namespace {

// Watches one edit and selects its text on entry. It sees each event before the edit does and
// returns false, so the edit still handles it normally. clique_ carries the state from a click's
// FocusIn to its button release.
class TSelecaoAoEntrar : public QObject
{
public:
    explicit TSelecaoAoEntrar(QLineEdit *edit) : QObject(edit) {}

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        auto *edit = static_cast<QLineEdit *>(objeto);
        if (evento->type() == QEvent::FocusIn) {
            // A click places the cursor when its press is handled: the selection waits for the
            // release.
            clique_ = static_cast<QFocusEvent *>(evento)->reason() == Qt::MouseFocusReason;
            if (!clique_)
                edit->selectAll();
        } else if (evento->type() == QEvent::MouseButtonRelease && clique_) {
            // Cleared at the first release, so later clicks in the focused edit only place the
            // cursor.
            clique_ = false;
            if (!edit->hasSelectedText())
                edit->selectAll();
        }
        return false;
    }

private:
    bool clique_ = false;
};

} // namespace

void SelecionaTextoAoEntrar(QLineEdit *edit)
{
    // The edit is the filter's parent and deletes it, so the caller has nothing to free.
    if (edit)
        edit->installEventFilter(new TSelecaoAoEntrar(edit));
}

bool TeclaCtrlPressionada = false;
bool RenumerandoDataSet = false;

QString PerguntaRegistroExistente()
{
    switch (MostraMensagem(QStringLiteral("Registro já existente. O que deseja fazer?"),
                           MENS_ALTERAR_EXCLUIR)) {
    case 6:
        return QStringLiteral("mrAlterar");
    case 7:
        if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir?"), MENS_CONFIRMACAO) ==
            6)
            return QStringLiteral("mrExcluir");
        return QStringLiteral("mrCancelar");
    default:
        return QStringLiteral("mrCancelar");
    }
}

TColumn *AdicionaColuna(TDBGrid *grid, const char *campo, const QString &titulo)
{
    TColumn *c = grid->Columns().Add();
    c->SetFieldName(QString::fromLatin1(campo));
    if (!titulo.isEmpty())
        c->Title().SetCaption(titulo);
    return c;
}

int LocalizaCodigoCombo(TComboBox *combo, const QString &codigo)
{
    if (!combo)
        return -1;
    TStrings &itens = combo->Items();
    for (int i = 0; i < itens.Count(); ++i)
        if (ExtraiCodigoTexto(itens[i]) == codigo)
            return i;
    return -1;
}

void MostraCodigoPainel(TForm *form, TDataSet *dataSet)
{
    if (!form || !dataSet || dataSet->FieldCount() == 0)
        return;
    MostraCodigoPainel(form, dataSet->Fields(0));
}

void MostraCodigoPainel(TForm *form, const TField &campo)
{
    auto *painel =
        form ? dynamic_cast<TPanel *>(form->FindComponent(QStringLiteral("PanelCodigo"))) : nullptr;
    if (!painel)
        return;
    painel->SetCaption(QStringLiteral(" Código => ") +
                       FormatFloat(campo.DisplayFormat(), campo.AsInteger()));
}

void SoltaTeclaCtrl(int tecla)
{
    if (tecla == VK_CONTROL)
        TeclaCtrlPressionada = false;
}

void TrataTeclaDireita(int tecla)
{
    (void)tecla;
}

bool IrmaoMarcado(TTreeNode *no)
{
    if (!no)
        return false;
    if (TTreeNode *pai = no->Parent()) {
        for (int i = 0; i < pai->Count(); ++i)
            if (pai->Item(i)->ImageIndex() == 1)
                return true;
        return false;
    }
    // Top-level nodes have no parent to list them, so the walk goes back to the first sibling and
    // then forward over all of them, the node itself included.
    TTreeNode *irmao = no;
    while (TTreeNode *anterior = irmao->GetPrevSibling())
        irmao = anterior;
    for (; irmao; irmao = irmao->GetNextSibling())
        if (irmao->ImageIndex() == 1)
            return true;
    return false;
}

namespace {

bool Numerico(const Variant &v)
{
    switch (v.Type()) {
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Double:
        return true;
    default:
        return false;
    }
}

bool DataHora(const Variant &v)
{
    return v.Type() == VarType::Date || v.Type() == VarType::Time || v.Type() == VarType::DateTime;
}

// -1, 0 or 1 as a is before, equal to or after b. NULL (and unassigned) first.
int ComparaValores(const Variant &a, const Variant &b)
{
    const bool aNulo = a.IsNull() || a.IsEmpty();
    const bool bNulo = b.IsNull() || b.IsEmpty();
    if (aNulo || bNulo)
        return aNulo == bNulo ? 0 : (aNulo ? -1 : 1);
    if (Numerico(a) && Numerico(b)) {
        const double x = a.AsFloat();
        const double y = b.AsFloat();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (DataHora(a) && DataHora(b)) {
        const QDateTime x = a.AsDateTime();
        const QDateTime y = b.AsDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Two texts, or values of mixed kinds, compare as text: "10" comes before "9" here, while the
    // integers 10 and 9 were settled above as numbers.
    const int r = QString::compare(a.AsString(), b.AsString(), Qt::CaseSensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Sets the flag and suspends the controls for the routine's length; both come back in every
// case (the controls only when this routine suspended them).
class EscopoRenumeracao
{
public:
    // Both old states are read before either is changed. When the controls were already disabled,
    // suspendeu_ is false and the destructor leaves them so.
    explicit EscopoRenumeracao(TDataSet &dataSet)
        : dataSet_(dataSet)
        , suspendeu_(!dataSet.ControlsDisabled())
        , flagAnterior_(RenumerandoDataSet)
    {
        RenumerandoDataSet = true;
        if (suspendeu_)
            dataSet_.DisableControls();
    }
    ~EscopoRenumeracao()
    {
        // The controls come back while the flag is still raised, so handlers that EnableControls
        // may set off still see it.
        if (suspendeu_)
            dataSet_.EnableControls();
        RenumerandoDataSet = flagAnterior_;
    }
    EscopoRenumeracao(const EscopoRenumeracao &) = delete;
    EscopoRenumeracao &operator=(const EscopoRenumeracao &) = delete;

private:
    TDataSet &dataSet_;
    bool suspendeu_;
    bool flagAnterior_;
};

using Valores = std::vector<Variant>;

// Writes `valores` into the current row (only the fields that differ) and posts it; a row that
// already holds them is left alone.
void GravaLinha(TDataSet &dataSet, const std::vector<TField *> &campos, const Valores &valores)
{
    bool igual = true;
    for (size_t i = 0; i < campos.size() && igual; ++i)
        igual = SameFieldValue(campos[i]->Value(), valores[i]);
    if (igual)
        return;
    dataSet.Edit();
    for (size_t i = 0; i < campos.size(); ++i)
        if (!SameFieldValue(campos[i]->Value(), valores[i]))
            campos[i]->SetValue(valores[i]);
    dataSet.Post();
}

} // namespace

int OrdenaRenumeraDataSet(TDataSource *fonte, const QString &campoNumero, const QString &campoOrdem)
{
    TDataSet *dataSet = fonte ? fonte->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active())
        return 0;
    TDataSet &ds = *dataSet;
    // Must come before the first cursor move, so that the scan too runs with the flag up.
    EscopoRenumeracao escopo(ds);

    TField &numero = ds.FieldByName(campoNumero);
    TField &ordem = ds.FieldByName(campoOrdem);

    // Does any row need work?
    bool precisa = false;
    Variant anterior;
    int posicao = 1;
    // Each row is tested against the one before it and against its own position. Order values 10,
    // 30, 20 numbered 1, 2, 3 set precisa at the third row, since 20 is below 30; 10, 20, 30
    // numbered 1, 2, 4 set it there too, by the number.
    for (ds.First(); !ds.Eof() && !precisa; ds.Next(), ++posicao) {
        const Variant valorOrdem = ordem.Value();
        if (posicao > 1 && ComparaValores(valorOrdem, anterior) < 0)
            precisa = true;
        if (!SameFieldValue(numero.Value(), numero.Convert(Variant(posicao))))
            precisa = true;
        anterior = valorOrdem;
    }
    if (!precisa) {
        // The cursor ends on the last row here as well as after a rewrite.
        ds.Last();
        return ds.RecordCount();
    }

    // Every row's data fields, as they stand, in the dataset's order.
    std::vector<TField *> campos;
    // An index left at -1 means the field is not of kind fkData; the step that needs it, sorting
    // or numbering, is then skipped.
    int indiceNumero = -1;
    int indiceOrdem = -1;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        TField &campo = ds.Fields(i);
        if (campo.FieldKind() != fkData)
            continue;
        if (&campo == &numero)
            indiceNumero = int(campos.size());
        if (&campo == &ordem)
            indiceOrdem = int(campos.size());
        campos.push_back(&campo);
    }
    // The values must be copied out first, because writing one position destroys values that a
    // later position may need.
    std::vector<Valores> originais;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        Valores linha;
        linha.reserve(campos.size());
        for (TField *campo : campos)
            linha.push_back(campo->Value());
        originais.push_back(std::move(linha));
    }

    // The rows in order (equal values keep their order), numbered by their new position.
    std::vector<Valores> ordenadas = originais;
    if (indiceOrdem >= 0)
        std::stable_sort(ordenadas.begin(), ordenadas.end(),
                         [indiceOrdem](const Valores &a, const Valores &b) {
                             return ComparaValores(a[indiceOrdem], b[indiceOrdem]) < 0;
                         });
    // Order values 30, 10, 20 now stand as 10, 20, 30 in the copies, and the numbers 1, 2, 3
    // replace whatever those rows carried.
    if (indiceNumero >= 0)
        for (size_t i = 0; i < ordenadas.size(); ++i)
            ordenadas[i][indiceNumero] = numero.Convert(Variant(int(i + 1)));

    // Each position takes its new values; on an error the positions already rewritten get
    // their own values back before the error goes on.
    std::vector<bool> reescrita(originais.size(), false);
    try {
        // Relies on First and Next visiting the rows in the same order as when they were copied,
        // so that i means the same row in both passes.
        size_t i = 0;
        for (ds.First(); !ds.Eof() && i < ordenadas.size(); ds.Next(), ++i) {
            reescrita[i] = true; // also when a handler fails after the row was posted
            GravaLinha(ds, campos, ordenadas[i]);
        }
    } catch (...) {
        // A row caught in mid-edit is cancelled before the cursor moves, so its partial values are
        // discarded.
        if (ds.State() == dsEdit || ds.State() == dsInsert)
            ds.Cancel();
        try {
            size_t i = 0;
            // A row marked but never posted still holds its own values, and GravaLinha leaves it
            // alone.
            for (ds.First(); !ds.Eof() && i < originais.size(); ds.Next(), ++i)
                if (reescrita[i])
                    GravaLinha(ds, campos, originais[i]);
        } catch (...) {
            // A second error ends here, so that the throw below passes on the first one.
            if (ds.State() == dsEdit || ds.State() == dsInsert)
                ds.Cancel();
        }
        throw;
    }
    ds.Last();
    return ds.RecordCount();
}
