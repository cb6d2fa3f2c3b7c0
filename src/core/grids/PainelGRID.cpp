/*
 * Keeps edit controls in step with one row of a grid's dataset, and running totals in step with
 * its rows. Leaving a key editor, or a lookup's code edit, searches for the typed key and may ask
 * what to do with the row found; confirming searches again, writes the editors and posts. The
 * totals read the dataset's current row, so they are adjusted before that row is changed or
 * deleted, and again after a post or an undo. The editors sit in one list, whose order sets the
 * order of the keys and which of them is first.
 */
#include "core/grids/PainelGRID.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"

#include <QStringList>

// ---------------------------------------------------------------- totals

bool TCampoTotal::EhCampo(const TField &campo) const
{
    // The dataset is compared by identity and the name without regard to case, so fields of the
    // same name in two datasets have separate entries.
    return campo.DataSet() == dataSet_ &&
           campo.FieldName().compare(campo_, Qt::CaseInsensitive) == 0;
}

TCampoTotal &TGerenciadorTotais::Adicionar(TField &campo, int tipo)
{
    for (const auto &existente : campos_) {
        if (existente->EhCampo(campo))
            return *existente;
    }
    campos_.push_back(std::make_unique<TCampoTotal>(campo.DataSet(), campo.FieldName(), tipo));
    return *campos_.back();
}

// Works on the dataset's current row, so the caller must have the right row current with the right
// values in it. With sinal -1 and a field holding 12.5, a kind 0 entry drops by 12.5 and a kind 1
// entry by 1.
void TGerenciadorTotais::Acumula(int sinal)
{
    for (const auto &total : campos_) {
        if (total->Tipo() == 1) {
            total->SetValor(total->Valor() + sinal);
        } else if (total->Tipo() == 0 && total->DataSet()) {
            const TField &campo = total->DataSet()->FieldByName(total->Campo());
            total->SetValor(total->Valor() + sinal * campo.AsFloat());
        }
    }
}

void TGerenciadorTotais::SomaRegistro()
{
    Acumula(1);
}

void TGerenciadorTotais::SubtraiRegistro()
{
    Acumula(-1);
}

void TGerenciadorTotais::Zera()
{
    for (const auto &total : campos_)
        total->SetValor(0);
}

double TCatalogoCampo::Total(const TField &campo) const
{
    double soma = 0;
    for (const auto &total : totais_->Campos()) {
        if (total->EhCampo(campo))
            soma += total->Valor();
    }
    return soma;
}

// Goes by name alone: entries of the same name from different datasets are added together, unlike
// in the overload that takes a field.
double TCatalogoCampo::Total(const QString &campo) const
{
    double soma = 0;
    for (const auto &total : totais_->Campos()) {
        if (total->Campo().compare(campo, Qt::CaseInsensitive) == 0)
            soma += total->Valor();
    }
    return soma;
}

// ---------------------------------------------------------------- item panel

namespace {

bool CampoTexto(TFieldType tipo)
{
    return tipo == ftString || tipo == ftFixedChar || tipo == ftMemo;
}

bool CampoInteiro(TFieldType tipo)
{
    return tipo == ftSmallint || tipo == ftInteger || tipo == ftLargeint;
}

bool CampoFlutuante(TFieldType tipo)
{
    return tipo == ftFloat || tipo == ftCurrency || tipo == ftBCD;
}

bool CampoData(TFieldType tipo)
{
    return tipo == ftDate || tipo == ftDateTime;
}

void FocaControle(QWidget *controle)
{
    if (auto *c = ControlOf(controle); c && c->CanFocus())
        c->SetFocus();
}

} // namespace

TPainelGRID::TPainelGRID(TDBGrid *grid)
    : QObject(grid), grid_(grid), dataSource_(grid->DataSource())
{
    if (!grid->OnDblClick) {
        // The handler is stored in the grid, so it holds a guarded pointer and does nothing once
        // the panel is gone.
        QPointer<TPainelGRID> self(this);
        grid->OnDblClick = [self](QObject *sender) {
            if (self)
                self->GridDblClick(sender);
        };
    }
}

TPainelGRID::~TPainelGRID() = default;

TDataSet *TPainelGRID::DataSet() const
{
    return dataSource_ ? dataSource_->DataSet() : nullptr;
}

void TPainelGRID::AdicionarCampo(TField &campo, QWidget *controle, bool manter, int tipo)
{
    campos_.append(TPainelCampo{controle, campo.FieldName(), manter, tipo});
    QPointer<TPainelGRID> self(this);
    TControl *controleBase = ControlOf(controle);
    if (tipo == 0) {
        ++chaves_;
        // One exit is enough to ask about an existing row. When a lookup is already set, its code
        // edit does that job and the key editor's exit is left alone.
        if (chaves_ == 1 && !lookup_ && controleBase) {
            controleBase->OnExit = [self](QObject *sender) {
                if (self)
                    self->ControleChaveExit(sender);
            };
        }
    } else if (tipo == 2 && controleBase) {
        confirmador_ = int(campos_.size()) - 1;
        keyPressAnterior_ = controleBase->OnKeyPress;
        controleBase->OnKeyPress = [self](QObject *sender, QChar &key) {
            if (self)
                self->ConfirmadorKeyPress(sender, key);
        };
    }
}

void TPainelGRID::DefinirLookup(TCriadorLookup *lookup)
{
    lookup_ = lookup;
    if (!lookup)
        return;
    TControl *edit = ControlOf(lookup->EditCodigo());
    if (!edit)
        return;
    // Must be read before the new exit handler goes in, because LookupExit gives the earlier
    // handler precedence.
    exitLookupAnterior_ = lookup->SaidaTela();
    QPointer<TPainelGRID> self(this);
    edit->OnExit = [self](QObject *sender) {
        if (self)
            self->LookupExit(sender);
    };
}

void TPainelGRID::AdicionarTotal(TField &campo, int tipo)
{
    totais_.Adicionar(campo, tipo);
}

void TPainelGRID::ControleChaveExit(QObject *sender)
{
    RestauraCorControle(sender);
    if (!TextoControle(sender).isEmpty())
        TratarItemExistente();
}

void TPainelGRID::LookupExit(QObject *sender)
{
    // An earlier handler replaces the panel's work completely: neither the lookup nor the question
    // about an existing row runs from here.
    if (exitLookupAnterior_) {
        exitLookupAnterior_(sender);
        return;
    }
    TCriadorLookup *lookup = lookup_;
    if (!lookup)
        return;
    QWidget *codigo = lookup->EditCodigo();
    RestauraCorControle(codigo);
    if (lookup->Codigo().isEmpty())
        return;
    bool achou = false;
    try {
        achou = lookup->Executar(codigo);
    } catch (...) {
        // A failed lookup empties the code, so the refused text does not stay in the edit, and the
        // error still goes on to the caller.
        DefineTextoControle(codigo, QString());
        throw;
    }
    if (achou)
        TratarItemExistente();
}

void TPainelGRID::ConfirmadorKeyPress(QObject *sender, QChar &key)
{
    // An earlier key handler gets the key alone; Enter then confirms only if that handler does it.
    if (keyPressAnterior_) {
        keyPressAnterior_(sender, key);
        return;
    }
    if (key == QChar(u'\r')) {
        // Clearing the key first consumes the Enter, so it is not handled again as a typed
        // character.
        key = QChar();
        Confirmar();
    }
}

TPainelCampo *TPainelGRID::PrimeiraChave()
{
    for (TPainelCampo &campo : campos_) {
        if (campo.Tipo == 0)
            return &campo;
    }
    return nullptr;
}

QString TPainelGRID::CamposChave() const
{
    QStringList nomes;
    for (const TPainelCampo &campo : campos_) {
        if (campo.Tipo == 0)
            nomes << campo.Campo;
    }
    return nomes.join(u';');
}

// Walks the editors in the same order as CamposChave, so the n-th value belongs to the n-th name.
// Two keys A and B give "A;B" and an array of two texts; a single key gives its plain text instead
// of an array of one.
Variant TPainelGRID::ValoresChave() const
{
    QList<Variant> valores;
    for (const TPainelCampo &campo : campos_) {
        if (campo.Tipo == 0)
            valores << Variant(TextoControle(campo.Controle));
    }
    if (valores.size() == 1)
        return valores.first();
    return Variant(valores);
}

// A hit also makes the found row current, which the edit, delete and loading steps that follow
// depend on. Without key editors nothing is ever found, so each confirmation inserts a new row.
bool TPainelGRID::LocalizaChave()
{
    TDataSet *dados = DataSet();
    if (!dados || chaves_ == 0)
        return false;
    return dados->Locate(CamposChave(), ValoresChave());
}

// The dataset must already be in edit or insert state. The text is converted by the field's type,
// and a field of a type not handled here is left unwritten.
void TPainelGRID::EscreveCampo(const TPainelCampo &editor)
{
    TField &campo = DataSet()->FieldByName(editor.Campo);
    QString texto = TextoControle(editor.Controle);
    const TFieldType tipo = campo.DataType();
    if (CampoTexto(tipo)) {
        // A combo item may be longer than the field, with the stored value at its start: for a
        // field of size 1, "A - Ativo" is written as "A". Text from other controls is not cut
        // here.
        if (qobject_cast<const TComboBox *>(editor.Controle.data()) && campo.Size() > 0)
            texto = texto.left(campo.Size());
        campo.SetAsString(texto);
    } else if (CampoInteiro(tipo)) {
        campo.SetAsLargeInt(StrToInt64(texto));
    } else if (CampoFlutuante(tipo)) {
        campo.SetAsFloat(ExtraiValor(texto));
    } else if (CampoData(tipo)) {
        // Demands a full date: "01/02/2024" has 8 digits and passes, "01/02/24" has 6 and is
        // refused. The exception carries the field so that Confirmar can focus its editor.
        if (ExtraiDigitos(texto).size() < 8)
            throw TExcecaoDataSet(QStringLiteral("Informe uma data válida no formato DD/MM/YYYY"),
                                  false, &campo);
        campo.SetAsDate(StrToDate(texto));
    }
}

void TPainelGRID::CarregaEditor(const TPainelCampo &editor)
{
    const TField &campo = DataSet()->FieldByName(editor.Campo);
    // Mirrors the cut made in EscreveCampo: each item is shortened to the field's size before it
    // is compared with the stored text. The first match wins, and without a match the index stays
    // -1, which selects nothing.
    if (auto *combo = qobject_cast<TComboBox *>(editor.Controle.data())) {
        int indice = -1;
        for (int i = 0; i < combo->count(); ++i) {
            QString item = combo->itemText(i);
            if (campo.Size() > 0)
                item = item.left(campo.Size());
            if (item == campo.Text()) {
                indice = i;
                break;
            }
        }
        combo->SetItemIndex(indice);
        return;
    }
    DefineTextoControle(editor.Controle, campo.Text());
}

void TPainelGRID::NotificaTotais()
{
    if (OnTotaisAlterados)
        OnTotaisAlterados(TCatalogoCampo(totais_));
}

void TPainelGRID::LimpaEditores()
{
    for (const TPainelCampo &editor : campos_) {
        // Only edits are emptied; a control that is not a TCustomEdit keeps its content even
        // without the keep flag.
        if (!editor.Manter && qobject_cast<TCustomEdit *>(editor.Controle.data()))
            DefineTextoControle(editor.Controle, QString());
    }
    if (TPainelCampo *chave = PrimeiraChave())
        FocaControle(chave->Controle);
}

void TPainelGRID::Confirmar()
{
    TDataSet *dados = DataSet();
    if (!dados)
        return;
    bool pendente = false;  // the panel put the dataset in edit or insert
    bool subtraido = false; // the found row's old values are out of the totals
    // The cancel must come first, because SomaRegistro reads the current row. If a field held 10
    // and the editor wrote 25, adding before the cancel would put 25 back into a total from which
    // 10 had been taken.
    const auto desfaz = [&] {
        if (pendente && (dados->State() == dsEdit || dados->State() == dsInsert))
            dados->Cancel();
        // The row keeps its old values: they go back into the totals.
        if (subtraido)
            totais_.SomaRegistro();
    };
    try {
        // Empty keys are refused before any search, so the dataset has not been touched when this
        // error is raised.
        for (const TPainelCampo &editor : campos_) {
            if (editor.Tipo == 0 && TextoControle(editor.Controle).isEmpty()) {
                TField &campo = dados->FieldByName(editor.Campo);
                throw TExcecaoDataSet(QStringLiteral("Informe o valor do campo : ") +
                                          campo.DisplayLabel(),
                                      false, &campo);
            }
        }
        if (AntesConfirmar)
            AntesConfirmar();
        if (LocalizaChave()) {
            dados->Edit();
            pendente = true;
            // Taken out after Edit has succeeded but before the editors overwrite the fields,
            // while the row still shows its old values. A total of 100 with a row going from 10 to
            // 25 becomes 90 here and 115 after the post.
            totais_.SubtraiRegistro();
            subtraido = true;
        } else {
            dados->Insert();
            pendente = true;
        }
        for (const TPainelCampo &editor : campos_)
            EscreveCampo(editor);
        dados->Post();
        // From here the row is stored. Both flags are cleared before the totals and the event
        // handler run, so an error in them cannot cancel anything or add the row twice.
        pendente = false;
        subtraido = false;
        totais_.SomaRegistro();
        NotificaTotais();
        LimpaEditores();
    } catch (const TExcecaoDataSet &e) {
        desfaz();
        for (const TPainelCampo &editor : campos_) {
            if (e.Campo() &&
                editor.Campo.compare(e.Campo()->FieldName(), Qt::CaseInsensitive) == 0) {
                FocaControle(editor.Controle);
                break;
            }
        }
        // The focus has already moved to the offending editor when the message appears.
        MostraTextoExcecao(e);
    } catch (const EAbort &) {
        // An abort undoes the row like any other error but shows no message, so it needs its own
        // handler ahead of the general one.
        desfaz();
    } catch (const Exception &e) {
        desfaz();
        MostraTextoExcecao(e);
    }
}

void TPainelGRID::TratarItemExistente()
{
    TDataSet *dados = DataSet();
    if (!dados)
        return;
    // With a lookup, a code without digits is not treated as a key and raises no question.
    if (lookup_ && ExtraiDigitos(lookup_->Codigo()).isEmpty())
        return;
    if (dados->IsEmpty() || !LocalizaChave())
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        // The row is only read here, not put into edit. Confirmar locates it again by key, so
        // changing the key text before confirming makes it write to another row.
        for (const TPainelCampo &editor : campos_)
            CarregaEditor(editor);
    } else if (resposta == QLatin1String("mrExcluir")) {
        // Must precede the deletion: afterwards the current row is no longer the deleted one, and
        // its values could not be read.
        totais_.SubtraiRegistro();
        try {
            dados->Delete();
        } catch (...) {
            totais_.SomaRegistro();
            throw;
        }
        NotificaTotais();
        LimpaEditores();
    } else {
        LimpaEditores();
    }
}

void TPainelGRID::GridDblClick(QObject *)
{
    TDataSet *dados = DataSet();
    if (!dados || dados->IsEmpty())
        return;
    // Only the keys are copied; the other editors are filled if the user then chooses to alter the
    // row.
    for (const TPainelCampo &editor : campos_) {
        if (editor.Tipo == 0)
            DefineTextoControle(editor.Controle, dados->FieldByName(editor.Campo).Text());
    }
    TPainelCampo *chave = PrimeiraChave();
    if (!chave || !chave->Controle)
        return;
    // The key editor has to receive the focus before SelectNext takes it away, since it is leaving
    // the control that fires its exit handler and so the question about the row.
    FocaControle(chave->Controle);
    if (TForm *form = GetParentForm(chave->Controle))
        form->SelectNext(chave->Controle, true, true);
}
