#pragma once

#include "core/forms/ControladorCadastro.h"
#include "registrations/FormTabelaSimples.h"
#include "registrations/MontagemTela.h"

#include <QList>
#include <QPointer>

#include <memory>

class QGridLayout;
class TComboBox;
class TCriadorLookup;
class TDBCheckBox;
class TDBEdit;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TMemoCRUD;
class TPageControl;
class TSpeedButton;
class TTabSheet;
class TUpdateSQL;

// What sets one register of tax groups apart from the other.
struct TDefinicaoGrupoTributacao
{
    // A code input with its list button and, unless it is only validated, its description.
    struct Codigo
    {
        const char *Campo;
        const char *NomeEdit;
        const char *NomeBotao;
        const char *NomeDescricao; // nullptr: no description display
        const char *Dica;
        QString SQLCodigo;   // kind 1: by the code (:0)
        QString SQLListagem; // kind 2: by the LIKE pattern (:0)
        bool Numerico = true;
        bool Limitar = true; // the listing's row limit
    };
    // A modality box: the stored value is the position of the chosen item.
    struct Modalidade
    {
        const char *Nome;
        const char *Campo;
        bool SubstituicaoTributaria; // the six items of the substitution base
    };
    const char *NomeForm;
    const char *Caption;
    const char *Tabela;
    const char *Chave;
    const char *Sequencia;
    const char *CampoDescricao;
    int TamanhoDescricao;
    const char *CampoIsento; // 'N' on a new row
    const char *NomeQuery;
    const char *NomeUpdate;
    const char *NomeFonte;
    QList<TCampoTela> Campos; // the columns the screen shows and checks (the rest come as read)
    unsigned Botoes;
    int ContextoAjuda;
    QString SQLBusca;
    QString TituloListagem;
    QString SQLListagem;
    QList<TVerificacaoExclusao> VerificacoesExclusao;
    QString ObjetoExclusao;
    // The observation, kept outside the row: read by the key (:0), written (:0 text, :1 key).
    QString SQLCarregaMensagem;
    QString SQLGravaMensagem;
    // The descriptions of the codes that have a display, in their order, for the key (:0).
    QString SQLDescricoes;
    QList<Codigo> Codigos;
    QList<Modalidade> Modalidades;
};

// The common screen of the two registers of tax groups: one group at a time by its code (0 on a
// new row, drawn from the table's series when saved), the description (capitals) focused on a
// new row; code inputs that are lookups on their registers (list buttons enabled only while
// editing); modality boxes whose positions are stored; the observation memo written apart, in
// the transaction of the row and only when changed; search; the delete checks in order before
// the question (whatever else names a group is refused by the database's keys). Each register
// lays out its inputs.
class TFormGruposTributacao : public TFormTabelaSimples
{
    Q_OBJECT
public:
    TLabel *LabelDescricao;
    TDBEdit *DBEditDescricao;
    TMemo *MemoMensagem;

    // The statements of a code input or its list button: kind 1 by the code, kind 2 the
    // listing; empty for any other control.
    void RetornaSQLLookup(QObject *controle, int tipo, QString &sql);
    void CarregaMensagem();
    void GravaMensagem();
    // The observation as last loaded or written.
    QString textoMensagem() const;

    // The input bound to a column; nullptr when none.
    TDBEdit *EditCampo(const QString &campo) const;
    TSpeedButton *BotaoCampo(const QString &campo) const;
    TEdit *DescricaoCampo(const QString &campo) const;
    TComboBox *ModalidadeCampo(const QString &campo) const;

    void FormCreate(QObject *sender) override;

protected:
    TFormGruposTributacao(const TDefinicaoGrupoTributacao &definicao, QWidget *parent);
    ~TFormGruposTributacao() override;

    // Layout helpers for a register's pages and groups.
    TDBEdit *Valor(QWidget *pai, const char *nome, const char *campo, int maximo = 0);
    TDBCheckBox *Marca(QWidget *pai, const char *nome, const char *campo, const QString &titulo);
    // The code input of the column with its button and description, in one row.
    QWidget *CaixaCodigo(QWidget *pai, const char *campo);
    // Pairs of label and control in one row of the grid, from column 0.
    static void Linha(QGridLayout *grade, int linha,
                      std::initializer_list<std::pair<const char *, QWidget *>> itens);
    TGroupBox *Grupo(QWidget *pai, const char *nome, const QString &titulo, QGridLayout *&grade);

    // The boxes on the row's stored positions (the first item for none).
    void MostraModalidades(TDataSet &dataSet);

    TQuery *query_;
    TUpdateSQL *update_;
    TDataSource *fonte_;

private:
    void AtualizaControles();
    void AntesDeGravar(TDataSet &dataSet);
    void AposRolar(TDataSet &dataSet);

    TDefinicaoGrupoTributacao definicao_;
    QList<TDBEdit *> codigos_;
    QList<TSpeedButton *> botoes_;
    QList<TEdit *> descricoes_; // nullptr where the code has no display
    QList<TComboBox *> modalidades_;
    QList<TCriadorLookup *> lookups_;
    std::unique_ptr<TMemoCRUD> mensagem_;
};

// "Manutenção de Grupos de Tributações" (form key "formgt"): the tax groups (gt) every outgoing
// item takes its taxes from: the ICMS with and without a contributor and on fiscal coupons, the
// ISSQN, the IBS and CBS with the tax classification, and the observation, on four pages.
// "Duplicar" copies the group shown into a new one. One instance (FormGT).
class TFormGT : public TFormGruposTributacao
{
    Q_OBJECT
public:
    explicit TFormGT(QWidget *parent = nullptr);

    TQuery *QueryGT;
    TUpdateSQL *UsGT;
    TDataSource *DsGT;
    TPageControl *PageControl1;
    TTabSheet *TabSheetICMS;
    TTabSheet *TabSheetISSQN;
    TTabSheet *TabSheetObservacao;
    TTabSheet *TabSheetIBSCBS;
    TGroupBox *GroupBoxContribuinte;
    TGroupBox *GroupBoxNaoContribuinte;
    TGroupBox *GroupBoxECF;

    // "Duplicar": a new group with every non-empty column of the one shown, its description
    // followed by " - COPIA".
    void tbCopiarClick(QObject *sender);
};

// "Manutenção de Grupos de Tributações de Entrada" (classic item "CadGtEntr", form key
// "formgtentr"): the entry groups (gtentr) suppliers' products take: the ICMS and substitution
// values of an entry, its CFOP (entry CFOPs only) and its CST (required), the legend and the
// observation. Listing and help topic 49. One instance (FormGtEntr).
class TFormGtEntr : public TFormGruposTributacao
{
    Q_OBJECT
public:
    explicit TFormGtEntr(QWidget *parent = nullptr);

    TQuery *QueryGT;
    TUpdateSQL *UsGtEntr;
    TDataSource *DsGtEntr;
    TGroupBox *GroupBoxICMS;
    TGroupBox *GroupBoxST;
    TGroupBox *GroupBoxMensagem;
};

extern QPointer<TFormGT> FormGT;
extern QPointer<TFormGtEntr> FormGtEntr;
