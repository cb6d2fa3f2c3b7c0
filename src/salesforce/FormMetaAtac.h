#pragma once

#include "salesforce/FormMetaBase.h"

#include <QList>
#include <QPointer>
#include <QString>

class TComboBox;
class TDBGrid;
class TLabel;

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
class TFormMetaAtac : public TFormMetaBase
{
    Q_OBJECT
public:
    explicit TFormMetaAtac(QWidget *parent = nullptr);
    ~TFormMetaAtac() override;

    TToolButton *tbCopiar;
    TComboBox *cbTipo;
    TDBGrid *DBGrid1, *DBGridGrupo;
    TLabel *LabelIndicadores, *LabelTipos;

    TQuery *QRel;
    TDataSource *DsRel;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;

    void tbBuscarClick(QObject *sender);
    void tbCopiarClick(QObject *sender);
    // A type chosen while browsing: its group rows.
    void cbTipoSelect(QObject *sender);
    void QMetaAfterScroll() override;
    void QItemAfterScroll();

    // The current item row's targets have their types; false (warning shown) otherwise.
    bool validarValoresItem();
    // Copies the goal shown into a new, unsaved goal of the same type.
    void criarCopiaDeMeta(int tipo);

    // The type whose rows are loaded (index of cbTipo).
    int TipoCarregado() const { return tipoCarregado_; }
    static const TColunasMeta &Colunas();
    // The item rows of a type: every item crossed with every group, with empty targets (a new
    // goal) or with the targets of goal :0 (the company :emp).
    static QString SQLItens(int tipo, bool comMeta);
    // The item rows of the loaded type reopened: empty targets, or the goal's (filtered to the
    // selected group).
    void CarregaItens(bool comMeta);

protected:
    TTipoGrupoMeta GrupoMeta() const override { return TiposMetaAtac()[tipoCarregado_].Grupo; }
    TTipoItemMeta ItemMeta() const override { return TiposMetaAtac()[tipoCarregado_].Item; }
    const TColunasMeta &ColunasMeta() const override { return Colunas(); }
    bool ValidaItens() override { return ValidaItensAlterados(); }
    QDate InicioNovaMeta(const QDate &hoje) const override
    {
        return QDate(hoje.year(), hoje.month(), 1);
    }
    void ItensMudaram() override { AtualizaIndicadores(); }
    void EstadoMudou(bool editando) override;

private:
    void MontaTela();
    void MontaCabecalho(QWidget *pai);
    void MontaGrades(QWidget *pai);
    void CarregaGrupos();
    void AtualizaIndicadores();
    // The message of the first check the current item row fails; empty when it passes.
    QString MensagemValoresItem() const;
    // Every changed item row checked; the first failing row is shown with its message.
    bool ValidaItensAlterados();
    int tipoCarregado_ = 0;
};

extern QPointer<TFormMetaAtac> FormMetaAtac;
