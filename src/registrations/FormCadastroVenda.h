#pragma once

#include "core/forms/FormBase.h"

#include <QString>

class TDBEdit;
class TDataSource;
class TLabel;
class TPanel;
class TQuery;
class TToolBar;
class TToolButton;

// The screen shared by the small sales registers kept in the sales data module (regions,
// routes, places, activity branches): toolbar, code panel and one description edit bound to a
// dataset of DMVen, whose handlers draw the keys, check, write, and keep this toolbar by the
// rights read at creation. Each register gives its texts, statements and delete rule.
class TFormCadastroVenda : public TFormBase
{
    Q_OBJECT
public:
    struct TConfiguracao
    {
        QString Nome;           // object name ("FormRota")
        QString Caption;        // "Manutenção de Rotas"
        QString HintListagem;   // "Listagem de Rotas"
        int ContextoAjuda = 0;  // help topic
        QString Campo;          // field of DBEdit1
        QString Rotulo;         // its label
        QString TituloListagem; // title of the listing
        QString SQLListagem;    // statement of the listing
        QString SQLBusca;       // statement of the search (one "like :0")
        QString CampoBusca;     // field focused after the search
    };

    TFormCadastroVenda(const TConfiguracao &configuracao, TQuery *query, TDataSource *fonte,
                       QWidget *parent);
    ~TFormCadastroVenda() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbListagem;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelCodigo;
    TLabel *Label1;
    TDBEdit *DBEdit1;

    bool DireitoIncluirTela() const { return incluir_; }
    bool DireitoAlterarTela() const { return alterar_; }
    bool DireitoExcluirTela() const { return excluir_; }

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    virtual void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    virtual void tbGravarClick(QObject *sender);
    virtual void tbExcluirClick(QObject *sender) = 0;
    void tbListagemClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbAjudaClick(QObject *sender);
    void tbSairClick(QObject *sender);

protected:
    TQuery *Query() const { return query_; }
    TDataSource *Fonte() const { return fonte_; }
    // The layout the register adds its own controls to (row 0 holds Label1 and DBEdit1).
    class QGridLayout *Grade() const { return grade_; }
    // Refuses the delete with an information message when the statement finds the code of the
    // row shown; true when refused.
    bool ExclusaoRejeitada(const QString &sql, const QString &mensagem);
    // The confirmation naming the row, then the delete; a delete the database refuses is shown
    // and the row stays.
    void ExcluiConfirmando(const QString &descricao, const QString &oQue);

private:
    TConfiguracao configuracao_;
    TQuery *query_;
    TDataSource *fonte_;
    class QGridLayout *grade_ = nullptr;
    bool incluir_ = false;
    bool alterar_ = false;
    bool excluir_ = false;
};
