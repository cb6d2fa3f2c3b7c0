/*
 * Colours controls as focus enters and leaves, filters typed keys, and switches groups of controls
 * on or off. TCompCtrl hooks the highlight and restore routines to a control's enter and exit
 * events; its Aceitar calls set flags and share one key handler that reads them at each key press.
 * The small class tests at the top decide which controls the colouring routines accept. The
 * highlight for parcnpjcpf reaches its dataset through a replaceable function, so this code does
 * not depend on whoever owns that dataset.
 */
#include "core/controls/CompCtrl.h"

#include "core/controls/FiltrosTecla.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Memo.h"

namespace {

bool EditDB(QObject *o)
{
    return dynamic_cast<TDBEdit *>(o) != nullptr;
}

bool ComboDB(QObject *o)
{
    return dynamic_cast<TDBComboBox *>(o) || dynamic_cast<TDBLookupComboBox *>(o);
}

bool MemoDB(QObject *o)
{
    return dynamic_cast<TDBMemo *>(o) != nullptr;
}

// A plain edit or masked edit (the data-aware edit is neither).
bool EditSimples(QObject *o)
{
    return dynamic_cast<TEdit *>(o) || dynamic_cast<TMaskEdit *>(o);
}

bool MemoSimples(QObject *o)
{
    // Data-aware memos are excluded explicitly, so no memo answers to both memo tests.
    return dynamic_cast<TCustomMemo *>(o) && !MemoDB(o);
}

bool Data(QObject *o)
{
    return dynamic_cast<TDateTimePicker *>(o) != nullptr;
}

void Aparencia(TControl *controle, TColor fundo, TColor fonte, bool negrito)
{
    controle->SetColor(fundo);
    controle->Font().SetColor(fonte);
    // The current style is read and just the bold flag changed, so italic or underline survive.
    TFontStyles estilo = controle->Font().Style();
    estilo.setFlag(fsBold, negrito);
    controle->Font().SetStyle(estilo);
}

} // namespace

void DestacaControle(QObject *sender)
{
    // A null sender or a class outside these tests fails them all and is left alone, so shared
    // handlers can pass in any object.
    if (EditDB(sender) || ComboDB(sender) || EditSimples(sender) || MemoSimples(sender) ||
        MemoDB(sender) || Data(sender))
        Aparencia(ControlOf(sender), CorDestaque, clWhite, true);
}

void DestacaControle(TColumn *coluna)
{
    if (!coluna)
        return;
    coluna->SetColor(CorDestaque);
    coluna->Font().SetColor(clWhite);
    TFontStyles estilo = coluna->Font().Style();
    estilo.setFlag(fsBold, true);
    coluna->Font().SetStyle(estilo);
}

void RestauraCorControle(QObject *sender)
{
    if (EditDB(sender) || ComboDB(sender) || MemoSimples(sender) || MemoDB(sender) ||
        Data(sender)) {
        Aparencia(ControlOf(sender), clWhite, clBlack, false);
    } else if (EditSimples(sender)) {
        // A disabled plain edit keeps its colours, such as the clBtnFace that
        // HabilitaControlesOpcaoCor gives it; without this test, leaving it would turn it white
        // again.
        TControl *controle = ControlOf(sender);
        if (controle->Enabled())
            Aparencia(controle, clWhite, clBlack, false);
    }
}

namespace {

// A function-local static is built on first use, so the reader can be set even while other globals
// are still being initialised.
TLeitorDataSetParceiro &LeitorDataSetParceiro()
{
    static TLeitorDataSetParceiro leitor;
    return leitor;
}

} // namespace

// Hands back the former reader so that the caller can restore it later; an empty function means
// there is no dataset.
TLeitorDataSetParceiro DefineDataSetParceiro(TLeitorDataSetParceiro leitor)
{
    TLeitorDataSetParceiro anterior = std::move(LeitorDataSetParceiro());
    LeitorDataSetParceiro() = std::move(leitor);
    return anterior;
}

void DestacaControleCNPJCPF(QObject *sender)
{
    // The reader is asked again on each call, so it may return another dataset or null from one
    // time to the next; with none, just the highlight is applied.
    TDataSet *parceiro = LeitorDataSetParceiro() ? LeitorDataSetParceiro()() : nullptr;
    // The mask is removed only while the record is being edited or inserted; in other states the
    // field keeps it.
    if (parceiro && (parceiro->State() == dsEdit || parceiro->State() == dsInsert)) {
        if (TField *campo = parceiro->FindField(QStringLiteral("parcnpjcpf")))
            campo->SetEditMask(QString());
    }
    DestacaControle(sender);
}

// The control is the parent, so this object is deleted with it and the caller must not keep it
// longer.
TCompCtrl::TCompCtrl(QWidget *controle) : QObject(controle), controle_(controle)
{
    TControl *c = ControlOf(controle);
    if (!c)
        return;
    const bool comFoco = dynamic_cast<TEdit *>(controle) || EditDB(controle) ||
                         dynamic_cast<TDBComboBox *>(controle) ||
                         dynamic_cast<TComboBox *>(controle) || MemoSimples(controle) ||
                         MemoDB(controle) || Data(controle);
    if (!comFoco)
        return;
    // A handler already present wins, so a screen with its own must set it before this object is
    // created; one assigned afterwards replaces the highlight.
    if (!c->OnEnter)
        c->OnEnter = [](QObject *sender) { DestacaControle(sender); };
    if (!c->OnExit)
        c->OnExit = [](QObject *sender) { RestauraCorControle(sender); };
}

TCompCtrl *TCompCtrl::InstalaFiltro()
{
    // One handler serves all flags: after AceitarNumeros, a call to AceitarMaiusculas just sets
    // its flag and stops here, and both filters then run on each key.
    if (filtroInstalado_)
        return this;
    if (!dynamic_cast<TEdit *>(controle_) && !EditDB(controle_))
        return this;
    TControl *c = ControlOf(controle_);
    // The screen's own key handler is kept; the Aceitar flags then have no effect, as nothing
    // calls FiltraTecla.
    if (c->OnKeyPress)
        return this;
    c->OnKeyPress = [this](QObject *sender, QChar &key) { FiltraTecla(sender, key); };
    filtroInstalado_ = true;
    return this;
}

TCompCtrl *TCompCtrl::AceitarDecimal()
{
    decimal_ = true;
    return InstalaFiltro();
}

TCompCtrl *TCompCtrl::AceitarNumeros()
{
    numeros_ = true;
    return InstalaFiltro();
}

TCompCtrl *TCompCtrl::AceitarMaiusculas()
{
    maiusculas_ = true;
    return InstalaFiltro();
}

TCompCtrl *TCompCtrl::AceitarLetras()
{
    letras_ = true;
    return InstalaFiltro();
}

void TCompCtrl::FiltraTecla(QObject *, QChar &key)
{
    // The filters run in this fixed order, whatever the order of the Aceitar calls, and each gets
    // the key as the one before left it. The decimal filter also receives the text already in the
    // edit.
    if (decimal_) {
        auto *edit = dynamic_cast<TCustomEdit *>(controle_);
        FiltraTeclaDecimal(key, edit ? edit->Text() : QString(), false, false);
    }
    if (numeros_)
        FiltraTeclaNumerica(key);
    if (maiusculas_)
        FiltraTeclaMaiuscula(key);
    if (letras_)
        FiltraTeclaLetras(key);
}

void HabilitaControlesOpcaoCor(const QList<QWidget *> &controles, bool habilitado, TColor cor,
                               bool usaCor)
{
    // Disabling overrides the caller's colour: with clWhite and habilitado false, plain edits
    // still turn clBtnFace.
    if (!habilitado)
        cor = clBtnFace;
    for (QWidget *controle : controles) {
        TControl *c = ControlOf(controle);
        if (!c)
            continue;
        if (usaCor && EditSimples(controle))
            c->SetColor(cor);
        // The data-aware kinds tested here become read-only and their enabled state is not
        // touched; every other control is enabled or disabled as a whole. A new data-aware kind
        // needs its own branch or it falls into the last one.
        if (auto *edit = dynamic_cast<TDBEdit *>(controle))
            edit->SetReadOnly(!habilitado);
        else if (auto *grid = dynamic_cast<TDBGrid *>(controle))
            grid->SetReadOnly(!habilitado);
        else if (auto *check = dynamic_cast<TDBCheckBox *>(controle))
            check->SetReadOnly(!habilitado);
        else if (auto *memo = dynamic_cast<TDBMemo *>(controle))
            memo->SetReadOnly(!habilitado);
        else
            c->SetEnabled(habilitado);
    }
}

void HabilitaControlesCor(const QList<QWidget *> &controles, bool habilitado, TColor cor)
{
    HabilitaControlesOpcaoCor(controles, habilitado, cor, true);
}

void HabilitaControles(const QList<QWidget *> &controles, bool habilitado)
{
    // The colour is just a filler: with usaCor false, no control is painted.
    HabilitaControlesOpcaoCor(controles, habilitado, clWhite, false);
}
