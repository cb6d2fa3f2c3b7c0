/*
 * Tracks the code edit being worked on and moves texts between controls, the description buffer
 * and datasets. Entering an edit records its code and descriptions, typing a different code blanks
 * the descriptions, and mode 'p' of MemorizaDescricoes puts the saved ones back. These steps share
 * program-wide variables, so their order matters: the code is recorded before the buffer is
 * touched, because an empty code changes what the buffer does. The three loaders fill edits from
 * the current row through CarregaEdits and differ in which exit handlers they run and where the
 * focus ends.
 */
#include "core/listings/EstadoLookup.h"

#include "core/controls/CompCtrl.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"

#include <QLineEdit>

QString CodigoLookupAtual;
bool LookupConcluido = false;
bool ListagemAberta = false;
QStringList DescricoesMemorizadas;

namespace {

// The buffer exists between an 'r' (or a reallocation) and the 'p' that releases it.
bool bufferExiste = false;

QWidget *PrimeiroControle(const QList<QWidget *> &controles)
{
    return controles.isEmpty() ? nullptr : controles.first();
}

} // namespace

QString TextoControle(const QObject *controle)
{
    if (auto *edit = dynamic_cast<const TCustomEdit *>(controle))
        return edit->Text();
    if (auto *memo = dynamic_cast<const TCustomMemo *>(controle))
        return memo->Text();
    if (auto *combo = dynamic_cast<const TComboBox *>(controle))
        return combo->Text();
    if (auto *label = dynamic_cast<const TLabel *>(controle))
        return label->text();
    if (auto *linha = qobject_cast<const QLineEdit *>(controle))
        return linha->text();
    return QString();
}

void DefineTextoControle(QObject *controle, const QString &texto)
{
    if (auto *edit = dynamic_cast<TCustomEdit *>(controle))
        edit->SetText(texto);
    else if (auto *memo = dynamic_cast<TCustomMemo *>(controle))
        memo->SetText(texto);
    else if (auto *combo = dynamic_cast<TComboBox *>(controle))
        combo->SetText(texto);
    else if (auto *label = dynamic_cast<TLabel *>(controle))
        label->SetCaption(texto);
    else if (auto *linha = qobject_cast<QLineEdit *>(controle))
        linha->setText(texto);
}

void RegistraCodigoEntrada(QObject *sender, const QList<QWidget *> &descricoes)
{
    RestauraCorControle(sender);
    // While a lookup is unfinished, the code and descriptions recorded earlier stay as the
    // reference, even if the focus enters an edit again.
    if (!LookupConcluido)
        return;
    // Recorded before MemorizaDescricoes, which reads it: "007" is kept as "7" and the
    // descriptions are saved, while an empty edit empties the buffer.
    CodigoLookupAtual = RemoveZerosEsquerda(TextoControle(sender));
    if (PrimeiroControle(descricoes))
        MemorizaDescricoes(descricoes, CodigoLookupAtual.isEmpty() ? u'l' : u'r');
    LookupConcluido = false;
}

void RegistraCodigoCampo(TField *campo)
{
    if (!LookupConcluido || !campo)
        return;
    CodigoLookupAtual = campo->AsString();
    LookupConcluido = false;
}

void LimpaDescricoesCodigo(QObject *sender, const QList<QWidget *> &descricoes)
{
    // A stored "7" shown as "007" is still the same code, so the descriptions stay. Without a
    // field the stored code counts as empty. Edits that are not data-aware skip this comparison.
    if (auto *dbEdit = dynamic_cast<TDBEdit *>(sender)) {
        const QString armazenado = dbEdit->Field() ? dbEdit->Field()->AsString() : QString();
        if (RemoveZerosEsquerda(armazenado) == RemoveZerosEsquerda(dbEdit->Text()))
            return;
    }
    // The first description stands for the whole group: when it is empty, the others are not
    // touched either.
    QWidget *primeira = PrimeiroControle(descricoes);
    if (!primeira || TextoControle(primeira).isEmpty())
        return;
    for (QWidget *descricao : descricoes) {
        if (descricao)
            DefineTextoControle(descricao, QString());
    }
}

void EspacoAbreListagem(QObject *sender, QChar &tecla, TDataSet *dataSet, QObject *botao)
{
    if (tecla != u' ')
        return;
    bool abre = false;
    if (auto *dbEdit = dynamic_cast<TDBEdit *>(sender)) {
        abre = !dbEdit->ReadOnly() && dataSet &&
               (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
    } else if (auto *edit = dynamic_cast<TCustomEdit *>(sender)) {
        abre = !edit->ReadOnly();
    }
    // Cleared before the click handler and also when the listing does not open, so the space does
    // not end up in the code.
    tecla = QChar();
    TControl *controle = ControlOf(botao);
    if (abre && controle && controle->OnClick)
        controle->OnClick(botao);
}

void FocaCampoCodigo(TField *campo)
{
    // Emptied before the focus moves, because an enter handler run by the move may record a new
    // code that must survive.
    CodigoLookupAtual.clear();
    if (campo)
        campo->FocusControl();
}

void MemorizaDescricoes(const QList<QWidget *> &controles, QChar modo)
{
    // With no code, even 'p' only empties the buffer: the controls keep their texts and the buffer
    // is not released.
    if (CodigoLookupAtual.isEmpty())
        modo = u'l';
    // A 'p' with no matching 'r' before it therefore writes blanks: with two saved texts and three
    // controls, the buffer becomes three empty entries and all three controls are emptied.
    if (!bufferExiste || DescricoesMemorizadas.size() != controles.size()) {
        DescricoesMemorizadas = QStringList();
        for (qsizetype i = 0; i < controles.size(); ++i)
            DescricoesMemorizadas << QString();
        bufferExiste = true;
    }
    if (modo == u'l') {
        for (QString &texto : DescricoesMemorizadas)
            texto.clear();
    } else if (modo == u'r') {
        // A null control still gets an empty entry, so that position i means the same control when
        // the texts are put back.
        for (qsizetype i = 0; i < controles.size(); ++i)
            DescricoesMemorizadas[i] = controles.at(i) ? TextoControle(controles.at(i)) : QString();
    } else if (modo == u'p') {
        for (qsizetype i = 0; i < controles.size(); ++i) {
            if (controles.at(i))
                DefineTextoControle(controles.at(i), DescricoesMemorizadas.at(i));
        }
        DescricoesMemorizadas = QStringList();
        bufferExiste = false;
    }
}

namespace {

// Whether CarregaEdits runs the exit handler of each edit right after filling it, or leaves the
// exit handlers to its caller.
enum class TSaidaCarga { Todas, Nenhuma };

// Steps 1 and 2 of the loaders; false when the first edit is disabled.
bool CarregaEdits(TDataSource *fonte, const QList<QWidget *> &edits, const QStringList &campos,
                  TSaidaCarga saida)
{
    QWidget *primeiro = PrimeiroControle(edits);
    TControl *controlePrimeiro = ControlOf(primeiro);
    // Tested before the data source, so a disabled first edit ends the load quietly even when
    // there is no dataset to read.
    if (!controlePrimeiro || !controlePrimeiro->Enabled())
        return false;
    TDataSet *dataSet = fonte ? fonte->DataSet() : nullptr;
    if (!dataSet)
        throw Exception(QStringLiteral("Fonte de dados sem conjunto de dados."));
    for (qsizetype i = 0; i < edits.size(); ++i) {
        QWidget *edit = edits.at(i);
        const QString nomeCampo = campos.size() == 1 ? campos.first() : campos.value(i);
        DefineTextoControle(edit, dataSet->FieldByName(nomeCampo).AsString());
        // Emptied after the text is set and before the exit handler runs, so a handler that
        // compares the edit with the recorded code sees the loaded code as new. It is repeated for
        // each edit because the previous handler may have recorded its own code.
        CodigoLookupAtual.clear();
        TControl *controle = ControlOf(edit);
        if (saida == TSaidaCarga::Todas && controle && controle->OnExit)
            controle->OnExit(edit);
    }
    return true;
}

void EnviaEnter(QWidget *ultimo, bool semEnter)
{
    if (semEnter)
        return;
    // The handler is called directly with character 13, without a key event. It gets a local
    // variable, so it may clear the key freely.
    TControl *controle = ControlOf(ultimo);
    if (controle && controle->OnKeyPress) {
        QChar enter(13);
        controle->OnKeyPress(ultimo, enter);
    }
}

// The last edit when it can take the focus, else the first; focused.
QWidget *FocaUltimoOuPrimeiro(const QList<QWidget *> &edits)
{
    QWidget *ultimo = edits.last();
    TControl *controle = ControlOf(ultimo);
    QWidget *alvo =
        (controle && controle->Enabled() && controle->Visible()) ? ultimo : edits.first();
    if (TControl *c = ControlOf(alvo))
        c->SetFocus();
    return alvo;
}

} // namespace

void CarregaRegistroGridEdits(TDataSource *fonte, const QList<QWidget *> &edits, bool semEnter,
                              const QStringList &campos)
{
    if (!CarregaEdits(fonte, edits, campos, TSaidaCarga::Todas))
        return;
    // Enter is sent before the focus is set, so the loader's choice of focus stands even if the
    // key handler moves it.
    EnviaEnter(edits.last(), semEnter);
    FocaUltimoOuPrimeiro(edits);
}

void CarregaRegistroGridEditsAvanca(TDataSource *fonte, const QList<QWidget *> &edits,
                                    bool semEnter, const QStringList &campos)
{
    if (!CarregaEdits(fonte, edits, campos, TSaidaCarga::Nenhuma))
        return;
    EnviaEnter(edits.last(), semEnter);
    // SelectNext starts from the edit that really got the focus: with edits A, B and C and C
    // disabled, that is A, and the focus moves on from there.
    QWidget *focado = FocaUltimoOuPrimeiro(edits);
    if (TForm *form = GetParentForm(focado))
        form->SelectNext(focado);
}

void CarregaRegistroGridPrimeiroEdit(TDataSource *fonte, const QList<QWidget *> &edits, bool,
                                     const QStringList &campos)
{
    if (!CarregaEdits(fonte, edits, campos, TSaidaCarga::Nenhuma))
        return;
    CodigoLookupAtual.clear();
    QWidget *primeiro = edits.first();
    TControl *controle = ControlOf(primeiro);
    // Runs once all the edits are filled, so a search started here already finds the other values
    // loaded. The focus is set afterwards and overrides a move made by the handler.
    if (controle && controle->OnExit)
        controle->OnExit(primeiro);
    if (controle)
        controle->SetFocus();
}
