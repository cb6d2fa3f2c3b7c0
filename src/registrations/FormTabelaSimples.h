#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"

#include "platform/rtl/Event.h"
#include "platform/rtl/Variant.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <type_traits>

class TDataSet;
class TDataSource;
class TPageControl;
class TPanel;
class TQuery;
class TTabSheet;
class TToolBar;
class TToolButton;

// A small code table edited one row at a time: what the events of its dataset need.
struct TTabelaSimples
{
    QString Tabela;
    QString Chave;
    // Sequence a new row's integer key is drawn from when it is saved; empty when the user types
    // the key.
    QString Sequencia;
    // The first input of the screen, focused on a new row.
    QString PrimeiroCampo;
    // For a key typed by the user: shown (and the post stopped) when a new or changed key is
    // another row's already.
    QString MensagemChaveRepetida;
    // The columns the generated update finds the row by, when more than the key.
    QStringList ChavesGravacao;
    // Work a screen writes together with its row, inside the transaction that writes the row (a
    // failure of either undoes both). AoGravar runs after a saved row is written (a new row has
    // its key; `nova` for an insert); AoExcluir runs before a deleted row is removed, with the
    // values that row had, by field name.
    std::function<void(TDataSet &dados, bool nova)> AoGravar;
    std::function<void(const QHash<QString, Variant> &linha)> AoExcluir;
};

class TFormTabelaSimples;
// The screen open on the dataset, if any (for its toolbar, rights and code panel).
using TTelaTabelaSimples = std::function<TFormTabelaSimples *()>;

// Wires the dataset of a small code table, whoever owns it:
// - New row: an integer key drawn from a sequence starts at 0; the first input is focused.
// - Before post: the write statements rebuilt from the changed fields (a required field left
//   empty is named and the post stops); a typed key that another row has is refused; a new row
//   takes the next value of the sequence (once: a retried save keeps it).
// - After post: written and committed at once (with AoGravar), then the after-scroll work
//   repeated (the code panel).
// - After delete: written and committed at once (with AoExcluir); when writing fails the row
//   comes back.
// - Cancel: a row whose write failed never reached the database and is dropped.
// - State changes: the open screen's toolbar by its rights.
void LigaEventosTabelaSimples(QObject *dono, TQuery *dados, TDataSource *fonte,
                              const TTabelaSimples &tabela, TTelaTabelaSimples tela);

// A screen's own handler run after the one the event has (the register behaviour's), bound to
// `dono`.
template <class... Args>
void EncadeiaEvento(QObject *dono, TEvent<void(Args...)> &evento,
                    std::type_identity_t<std::function<void(Args...)>> depois)
{
    evento = {dono, [antes = evento, depois](Args... args) {
                  if (antes)
                      antes(args...);
                  depois(args...);
              }};
}

// The open screen (in the list of open screens) that edits the data source, if any.
TFormTabelaSimples *TelaAbertaSobre(const TDataSource *fonte);

// The common screen of the small code tables: the registration controller over one cached
// dataset (which the screen or a data module owns), the rights read when created, Esc and F1 by
// the screen's help context, the delete checks run in order before the confirmation, the search
// and the listing. A screen fills in its fields and calls Configura from its constructor.
class TFormTabelaSimples : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormTabelaSimples(QWidget *parent = nullptr);
    ~TFormTabelaSimples() override;

    TDataSource *Fonte() const { return Cadastro() ? Cadastro()->Fonte() : nullptr; }
    TQuery *Dados() const { return dados_; }
    void AtualizaToolbar();

    void FormShow(QObject *sender) override;

protected:
    // The code shown in a bar under the toolbar; a save failure shown by its message.
    struct TConfiguracao : TConfiguracaoCadastro
    {
        TConfiguracao()
        {
            PainelCodigo = pcBarra;
            Gravacao = gvMostraMensagem;
        }
    };

    // Makes the controller (bars, buttons, keys); the fields go into Cliente() (or a page made
    // by CriaPagina) afterwards.
    void Configura(TQuery *dados, TDataSource *fonte, TConfiguracao configuracao);
    // One page of a page control filling the client area.
    TTabSheet *CriaPagina(const QString &caption);

    TPageControl *paginas_ = nullptr;

private:
    TQuery *dados_ = nullptr;
};
