#pragma once

#include "core/forms/FormBase.h"

#include <QList>
#include <QString>

#include <functional>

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
};

class TFormTabelaSimples;
// The screen open on the dataset, if any (for its toolbar, rights and code panel).
using TTelaTabelaSimples = std::function<TFormTabelaSimples *()>;

// Wires the dataset of a small code table, whoever owns it:
// - New row: an integer key drawn from a sequence starts at 0; the first input is focused.
// - Before post: the write statements rebuilt from the changed fields (a required field left
//   empty is named and the post stops); a typed key that another row has is refused; a new row
//   takes the next value of the sequence (once: a retried save keeps it).
// - After post: written and committed at once, then the after-scroll work repeated (the code
//   panel).
// - After delete: written and committed at once; when writing fails the row comes back.
// - Cancel: a row whose write failed never reached the database and is dropped.
// - State changes: the open screen's toolbar by its rights.
void LigaEventosTabelaSimples(TQuery *dados, TDataSource *fonte, const TTabelaSimples &tabela,
                              TTelaTabelaSimples tela);
void DesligaEventosTabelaSimples(TQuery *dados, TDataSource *fonte);

// One check before a delete: when the statement (parameter :0 = the row's key) finds a row, the
// message is shown and nothing is deleted.
struct TVerificacaoExclusao
{
    QString SQL;
    QString Mensagem;
};

// The common screen of the small code tables: the standard toolbar over one cached dataset
// (which the screen or a data module owns), the rights read when created, Esc and F1 by the
// screen's help context, the delete checks run in order before the confirmation, the search and
// the listing. A screen fills in its fields and calls Configura from its constructor.
class TFormTabelaSimples : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormTabelaSimples(QWidget *parent = nullptr);
    ~TFormTabelaSimples() override;

    TPanel *PanelTitulo = nullptr;
    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbListagem;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelCodigo = nullptr;

    TDataSource *Fonte() const { return fonte_; }
    TQuery *Dados() const { return dados_; }

    bool DireitoIncluirTela() const { return incluir_; }
    bool DireitoAlterarTela() const { return alterar_; }
    bool DireitoExcluirTela() const { return excluir_; }
    void AtualizaToolbar();

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbListagemClick(QObject *sender);
    void tbAjudaClick(QObject *sender);
    void tbSairClick(QObject *sender);

protected:
    struct TConfiguracao
    {
        QString Titulo;       // banner above the toolbar; none when empty
        QString DicaListagem; // hint of "&Listar"
        bool PainelCodigo = true;
        int ContextoAjuda = 54;
        bool AjudaNoBotao = true; // false: the help button does nothing (F1 still helps)
        QString CampoChave;       // the row's key, given to the delete checks
        QString CampoDescricao;   // named in the delete question
        QString ObjetoExclusao;
        QList<TVerificacaoExclusao> VerificacoesExclusao;
        QString SQLBusca;
        QString CampoFocoBusca;
        QString TituloListagem;
        QString SQLListagem;
    };

    // Builds the bars and keeps the screen's settings; the fields go into Cliente() (or a page
    // made by CriaPagina) afterwards.
    void Configura(TQuery *dados, TDataSource *fonte, const TConfiguracao &configuracao);
    // One page of a page control filling the client area.
    TTabSheet *CriaPagina(const QString &caption);

    TPageControl *paginas_ = nullptr;

private:
    TQuery *dados_ = nullptr;
    TDataSource *fonte_ = nullptr;
    TConfiguracao configuracao_;
    bool incluir_ = false;
    bool alterar_ = false;
    bool excluir_ = false;
};
