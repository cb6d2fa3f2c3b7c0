#pragma once

#include "platform/ui/Form.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class TDataSet;
class TDataSource;
class TFormBase;
class TPageControl;
class TPanel;
class TToolBar;
class TToolButton;
class TControladorCadastro;

// The buttons a registration screen's toolbar has, in this order: the editing group ("&Novo",
// "&Alterar", "&Gravar", "&Excluir", a separator, "&Buscar"), then "&Atualizar", "&Listar",
// "&Copiar", a separator, "A&juda" and "&Sair".
enum TBotaoCadastro : unsigned {
    bcNovo = 0x001,
    bcAlterar = 0x002,
    bcGravar = 0x004,
    bcExcluir = 0x008,
    bcBuscar = 0x010,
    bcAtualizar = 0x020,
    bcListagem = 0x040,
    bcCopiar = 0x080,
    bcAjuda = 0x100,
    bcSair = 0x200,
};
constexpr unsigned bcEdicao = bcNovo | bcAlterar | bcGravar | bcExcluir | bcBuscar;
constexpr unsigned bcPadrao = bcEdicao | bcListagem | bcAjuda | bcSair;

// Where the code of the current row (" Código => ") is shown.
enum TPainelCodigo {
    pcNenhum,  // no code panel
    pcBarra,   // a bold bar under the toolbar
    pcCliente, // CriaPainelCodigo in the client area; the screen places it in its layout
};

// How "&Gravar" saves and what a refused write does: the row posted; a write the database
// refuses puts the row back in edit with what was typed (giving it up then drops what never
// reached the database). gvMostraFalha shows the failure as a warning (a dataset error on its
// page), gvMostraMensagem as a warning with its message alone; gvAplicacao lets it go on to the
// application's handler.
enum TModoGravacao { gvMostraFalha, gvMostraMensagem, gvAplicacao };

// One check before a delete: when the statement (parameter :0 = the row's key) finds a row, the
// message is shown and nothing is deleted.
struct TVerificacaoExclusao
{
    QString SQL;
    QString Mensagem;
};

// Everything a registration screen says about its wiring.
struct TConfiguracaoCadastro
{
    TDataSource *Fonte = nullptr; // the data source of the row (its dataset is the register)

    QString Titulo; // PanelTitulo above the toolbar; none when empty
    unsigned Botoes = bcPadrao;
    QString DicaListagem; // hint of "&Listar"
    TPainelCodigo PainelCodigo = pcCliente;

    int ContextoAjuda = 54;
    bool AjudaNoBotao = true; // false: "A&juda" does nothing (F1 still opens the topic)
    // Esc and F1 are the screen's: Esc asks before giving up an edit (else closes), F1 opens
    // ContextoAjuda. False: the base form's (Esc closes, F1 opens the general topic).
    bool TeclasProprias = true;
    TPageControl *Paginas = nullptr; // Ctrl+Left/Right move along its pages

    // The create, show, close and key handlers go through the controller (rights, opening,
    // closing question, keys). False for a screen whose base form does these itself (the CRUD
    // form chain).
    bool LigaFormulario = true;
    // The toolbar follows the data source's state by the rights read when the screen is
    // created. False when the owner of the dataset (a data module) updates it.
    bool LigaEstado = true;
    // The code panel follows the current row (after every scroll). False when the owner of the
    // dataset shows it.
    bool LigaCodigo = true;

    TModoGravacao Gravacao = gvMostraFalha;

    // The delete: the question names the row by CampoDescricao as ObjetoExclusao ("a função");
    // the checks run first, in order, on CampoChave (the first field when empty). A refused
    // delete is shown as a warning and the row stays when ExclusaoMostraFalha, else the failure
    // goes on to the application's handler.
    QString CampoDescricao;
    QString ObjetoExclusao;
    QString CampoChave;
    QList<TVerificacaoExclusao> VerificacoesExclusao;
    bool ExclusaoMostraFalha = true;

    // "&Buscar": the statement (one "like :0") and the field focused afterwards.
    QString SQLBusca;
    QString CampoFocoBusca;
    bool LimitarBusca = true; // the search dialog's row limit
    // "&Listar".
    QString TituloListagem;
    QString SQLListagem;
};

// The members a registration screen shows to its code and its tests, declared once: the bars
// and buttons the controller made (nullptr for a button the screen does not have), the rights
// the screen read. A screen derives from the base form its register names and from this.
class TTelaCadastro
{
public:
    TPanel *PanelTitulo = nullptr;
    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbNovo = nullptr;
    TToolButton *tbAlterar = nullptr;
    TToolButton *tbGravar = nullptr;
    TToolButton *tbExcluir = nullptr;
    TToolButton *tbBuscar = nullptr;
    TToolButton *tbAtualizar = nullptr;
    TToolButton *tbListagem = nullptr;
    TToolButton *tbCopiar = nullptr;
    TToolButton *tbAjuda = nullptr;
    TToolButton *tbSair = nullptr;
    TPanel *PanelCodigo = nullptr;

    bool DireitoIncluirTela() const;
    bool DireitoAlterarTela() const;
    bool DireitoExcluirTela() const;

    TControladorCadastro *Cadastro() const { return cadastro_; }

protected:
    TTelaCadastro() = default;
    ~TTelaCadastro() = default;

private:
    friend class TControladorCadastro;
    TControladorCadastro *cadastro_ = nullptr;
};

// The wiring every registration screen shares, owned by the screen (a child of it) and made
// from its constructor:
// - the title, the toolbar with the configured buttons and the code panel, placed above the
//   client area (the code panel inside it, pcCliente, is the screen's to lay out);
// - the clicks: Novo inserts, Alterar edits, Gravar saves (TModoGravacao), Excluir checks and
//   asks, Buscar and Listar run the configured statements, Ajuda opens the topic, Sair closes;
//   a screen with a rule of its own assigns its button's OnClick afterwards;
// - around the screen's own create, show, close and key handlers: the rights read at creation;
//   at show the dataset opened empty and the caption decorated (IniciaFormulario); at close the
//   question about an unsaved row and the dataset closed (FechaFormularioDataSet) before the
//   screen's own close; Esc, F1 and Ctrl+arrows (TeclasProprias);
// - the toolbar by state and rights, the code panel by row (LigaEstado, LigaCodigo);
// - after a refused write, the row back in edit; a cancel then drops what never reached the
//   database (AposCancelar, from the dataset's AfterCancel).
// Its handlers are bound to the screen's lifetime, so nothing is taken off when the screen goes.
class TControladorCadastro : public QObject
{
    Q_OBJECT
public:
    template <class Tela>
    TControladorCadastro(Tela *tela, const TConfiguracaoCadastro &configuracao)
        : TControladorCadastro(tela, *static_cast<TTelaCadastro *>(tela), configuracao)
    {
    }
    TControladorCadastro(TFormBase *tela, TTelaCadastro &membros,
                         const TConfiguracaoCadastro &configuracao);
    ~TControladorCadastro() override;

    const TConfiguracaoCadastro &Configuracao() const { return configuracao_; }
    TDataSource *Fonte() const { return configuracao_.Fonte; }
    TDataSet *DataSet() const;
    // The pages Ctrl+arrows move along (a screen builds them after the controller).
    void DefinePaginas(TPageControl *paginas) { configuracao_.Paginas = paginas; }

    bool DireitoIncluir() const { return incluir_; }
    bool DireitoAlterar() const { return alterar_; }
    bool DireitoExcluir() const { return excluir_; }
    // Replaces the screen's rights and updates the toolbar.
    void DefinePrivilegios(bool incluir, bool alterar, bool excluir);

    // The toolbar by the data source's state, the row shown and the rights.
    void AtualizaToolbar();

    // The button actions.
    void Novo();
    void Alterar();
    void Grava();
    // The save of Grava without showing its failure: what is typed written to the fields, the
    // row posted; a refused write brings it back to edit and the failure goes on to the caller.
    void Posta();
    void Exclui();
    void Busca();
    void Lista();
    void Ajuda();
    void Sai();

    // Refuses the delete with an information message when the statement finds the key of the
    // row shown; true when refused.
    bool ExclusaoRejeitada(const QString &sql, const QString &mensagem);
    // Whether the last save reached the cache but not the database (the row is back in edit).
    bool GravacaoFalhou() const { return gravacaoFalhou_; }
    // From the dataset's AfterCancel: after a refused write, what is still pending never
    // reached the database and is dropped.
    void AposCancelar(TDataSet &dataSet);

private:
    void MontaBarras(TFormBase *tela);
    void LigaFormulario(TFormBase *tela);
    void LigaBotoes();
    void MostraChaveGravada();

    TFormBase *tela_;
    TTelaCadastro &membros_;
    TConfiguracaoCadastro configuracao_;
    bool incluir_ = false;
    bool alterar_ = false;
    bool excluir_ = false;
    bool gravacaoFalhou_ = false;
};
