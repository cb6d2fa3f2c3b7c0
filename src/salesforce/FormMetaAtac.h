#pragma once

#include "core/forms/FormBase.h"
#include "salesforce/ItensMeta.h"
#include "salesforce/TiposMeta.h"

#include <QList>
#include <QPointer>
#include <QString>

class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TField;
class TGroupBox;
class TLabel;
class TPanel;
class TQuery;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// One of the four goal types of the goals and campaigns screen (its `cbTipo` list): the text,
// the pair of kinds stored on `meta`, and whether the item rows belong to representatives (the
// group is the representative) or to one group (the company, or 0 for every company).
struct TTipoMetaAtac
{
    QString Texto;
    TTipoGrupoMeta Grupo;
    TTipoItemMeta Item;
};
const QList<TTipoMetaAtac> &TiposMetaAtac();
// The index of the type whose kinds are the goal's texts; -1 when none is.
int IndiceTipoMetaAtac(const QString &grupo, const QString &item);

// "Administração de metas / campanhas" (form key "formmetaatac"; one instance, FormMetaAtac):
// goals with value, product-positivation and client-positivation targets per item, each with
// its type and prize, for four goal types; the strip above the items shows the sales indicators
// of the selected item. The goal and its targets are saved in one transaction owned by the
// screen; only this screen's columns of a target row are written.
class TFormMetaAtac : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormMetaAtac(QWidget *parent = nullptr);
    ~TFormMetaAtac() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbCopiar, *tbSair;
    TPanel *PanelTitulo, *PanelCodigo;
    TComboBox *cbTipo;
    TDBEdit *DBEditMetaDes, *DBEditNumDia;
    TDBCheckBox *DBCheckBoxAtiva;
    TDateTimePicker *DTPini, *DTPfim;
    TDBRadioGroup *RadioGroupTipoPremio;
    TGroupBox *GroupBoxGrupo, *GroupBoxItens;
    TDBGrid *DBGrid1, *DBGridGrupo, *DBGridItem;
    TLabel *LabelIndicadores, *LabelTipos;

    TQuery *QMeta, *QGrupo, *QItem, *QRel;
    TUpdateSQL *USMeta;
    TDataSource *DsMeta, *DsGrupo, *DsItem, *DsRel;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbCopiarClick(QObject *sender);
    // A type chosen while browsing: its group rows.
    void cbTipoSelect(QObject *sender);
    void QMetaAfterScroll();
    void QMetaBeforePost();
    void DsMetaStateChange();
    void QGrupoAfterScroll();
    void QItemBeforePost();
    void QItemAfterScroll();
    void DTPfimChange();

    // The current item row's targets have their types; false (warning shown) otherwise.
    bool validarValoresItem();
    // Writes the changed item rows of the goal (inside the save's transaction).
    void GravarItens();
    // F7 (overwrite) and F8 (only rows without targets) in the item grid.
    void RepetirValores(bool sobrescrever);
    // The item grid's selected field when it is one of the target columns; null otherwise.
    TField *ColunaValorSelecionada() const;
    // Copies the goal shown into a new, unsaved goal of the same type.
    void criarCopiaDeMeta(int tipo);
    // Moves to the item row of that group and item (every group searched); true when found.
    bool LocalizarItem(int grupo, int item);

    // Opens the goal of that code (0: none).
    void AbreMeta(int codigo);
    // The type whose rows are loaded (index of cbTipo).
    int TipoCarregado() const { return tipoCarregado_; }
    static const TColunasMeta &Colunas();
    // The item rows of a type: every item crossed with every group, with empty targets (a new
    // goal) or with the targets of goal :0 (the company :emp).
    static QString SQLItens(int tipo, bool comMeta);
    // The item rows of the loaded type reopened: empty targets, or the goal's (filtered to the
    // selected group).
    void CarregaItens(bool comMeta);

private:
    void MontaTela();
    void MontaCabecalho(QWidget *pai);
    void MontaGrades(QWidget *pai);
    void CarregaGrupos();
    void AtualizaIndicadores();
    void FiltraItens();
    // The message of the first check the current item row fails; empty when it passes.
    QString MensagemValoresItem() const;
    // Every changed item row checked; the first failing row is shown with its message.
    bool ValidaItensAlterados();
    bool PodeIncluir_ = false, PodeAlterar_ = false, PodeExcluir_ = false;
    int tipoCarregado_ = 0;
    bool carregando_ = false;
};

extern QPointer<TFormMetaAtac> FormMetaAtac;
