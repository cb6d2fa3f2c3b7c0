#pragma once

#include "core/forms/FormBase.h"
#include "salesforce/ItensMeta.h"
#include "salesforce/TiposMeta.h"

#include <QDate>
#include <QString>

class TDataSource;
class TDateTimePicker;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TField;
class QGridLayout;
class TGroupBox;
class TLabel;
class TPanel;
class TQuery;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// What the two goal screens share: the goal (`QMeta`, its header and toolbar), its groups
// (`QGrupo`) and its item rows (`QItem`, filtered to the selected group), the save of the goal
// and of the screen's own target columns in one transaction owned by the screen, the delete,
// and the F7/F8 repeat. Each screen adds its kinds, its target columns, its checks and its
// layout.
class TFormMetaBase : public TFormBase
{
    Q_OBJECT
public:
    TFormMetaBase(const QString &nome, const QString &caption, QWidget *parent = nullptr);
    ~TFormMetaBase() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbAlterar, *tbGravar, *tbExcluir, *tbBuscar, *tbSair;
    TPanel *PanelTitulo, *PanelCodigo;
    TDBEdit *DBEditMetaDes, *DBEditNumDia;
    TDBCheckBox *DBCheckBoxAtiva;
    TDateTimePicker *DTPini, *DTPfim;
    TDBRadioGroup *RadioGroupTipoPremio;
    TGroupBox *GroupBoxGrupo, *GroupBoxItens;
    TDBGrid *DBGridItem;

    TQuery *QMeta, *QGrupo, *QItem;
    TUpdateSQL *USMeta;
    TDataSource *DsMeta, *DsGrupo, *DsItem;

    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    virtual void QMetaAfterScroll() = 0;
    void QMetaBeforePost();
    void DsMetaStateChange();
    void QGrupoAfterScroll();
    virtual void QItemBeforePost();
    void DTPfimChange();

    // Writes the changed item rows of the goal (inside the save's transaction).
    void GravarItens();
    // F7 (overwrite) and F8 (only rows without targets) in the item grid.
    void RepetirValores(bool sobrescrever);
    // The item grid's selected field when it is one of the target columns; null otherwise.
    TField *ColunaValorSelecionada() const;
    // Moves to the item row of that group and item (every group searched); true when found.
    bool LocalizarItem(int grupo, int item);
    // Opens the goal of that code (0: none).
    void AbreMeta(int codigo);

protected:
    // The goal's kinds as stored on `meta`.
    virtual TTipoGrupoMeta GrupoMeta() const = 0;
    virtual TTipoItemMeta ItemMeta() const = 0;
    // The screen's target columns of `metai`.
    virtual const TColunasMeta &ColunasMeta() const = 0;
    // The columns a repeated row has cleared first.
    virtual QStringList ColunasLimpasNaRepeticao() const { return {}; }
    // The checks before the goal is posted; false (shown) stops the save.
    virtual bool ValidaItens() = 0;
    // The first day of a new goal, given the server's date.
    virtual QDate InicioNovaMeta(const QDate &hoje) const = 0;
    virtual int ContextoAjuda() const { return 54; }
    // After the item rows were filtered or changed (the indicators of the goals screen).
    virtual void ItensMudaram() {}
    // The screen's own controls following the goal's state.
    virtual void EstadoMudou(bool /*editando*/) {}

    // The header on `pai`: "Descrição" and "Ativa" (row 0, from column 2), "Vigência" and
    // "Número de Dias" (row 1), "Tipo Prêmio" (column 5); columns 0 and 1 of row 0 and column
    // 4 of row 1 are left for the screen's own controls.
    QGridLayout *MontaCabecalhoMeta(QWidget *pai);
    // A label for the control, on its parent.
    static TLabel *Rotulo(const QString &texto, QWidget *controle);
    // The toolbar's buttons ("&Novo" … "&Buscar"), `extras` after them, then "&Sair"; the title.
    void MontaBarra(const QString &titulo, const std::function<void()> &extras = {});
    // The item dataset with its fixed fields, before the screen adds its targets; done with
    // ConcluiItens.
    void CriaItens();
    void ConcluiItens();
    // The group filter of the item rows (the selected group's), from the first row.
    void FiltraItens();
    // Reopens a query on its statement with :0 the goal's code (and :emp the company's).
    static void ReabreQuery(TQuery *query, const QString &sql, int metacod);

    bool PodeIncluir_ = false, PodeAlterar_ = false, PodeExcluir_ = false;
    bool carregando_ = false;
};
