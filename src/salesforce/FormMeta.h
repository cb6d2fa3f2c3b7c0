#pragma once

#include "salesforce/FormMetaBase.h"

#include <QPointer>

class TDBEdit;

// "Administração de Metas" (form keys "formmeta" and "frmrelmetafat"; one instance, FormMeta):
// goals of one pair of kinds, handed over by DefinirTipos (the goal keys of the menu): every
// group crossed with every item, each row holding one objective (value, quantity, weight or
// litres). Only this screen's four columns of a target row are written; the goals and
// campaigns screen's targets on the same rows stay.
class TFormMeta : public TFormMetaBase
{
    Q_OBJECT
public:
    explicit TFormMeta(QWidget *parent = nullptr);
    ~TFormMeta() override;

    TDBEdit *DBEditVlPremio;
    TDBGrid *DBGridGrupo;

    // The kinds (ordinals of TTipoGrupoMeta and TTipoItemMeta), the groups' filter (the menu's
    // company condition " and empparcod = N", whose company is bound; empty: none) and whether
    // the group box shows; the lists are built and the form prepared.
    void DefinirTipos(int tipoGrupo, int tipoItem, const QString &filtro, bool grupoVisivel);
    // The statements of the kinds: the items (every group crossed with every item, the goal's
    // objectives of :0) and the groups (with the company :empresa when filtered).
    QString MontarSQLItens() const;
    QString MontarSQLGrupos(bool filtro) const;

    // At least one item row holds an objective; false (warning shown) otherwise.
    bool validarLancamentoItem();
    // The current item row holds at most one objective; false (warning shown) otherwise.
    bool validarValoresItem();

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void tbBuscarClick(QObject *sender);
    void QMetaAfterScroll() override;
    void QItemBeforePost() override;

    static const TColunasMeta &Colunas();
    bool TiposDefinidos() const { return tipoGrupo_ >= 0 && tipoItem_ >= 0; }

protected:
    TTipoGrupoMeta GrupoMeta() const override { return TTipoGrupoMeta(tipoGrupo_); }
    TTipoItemMeta ItemMeta() const override { return TTipoItemMeta(tipoItem_); }
    const TColunasMeta &ColunasMeta() const override { return Colunas(); }
    QStringList ColunasLimpasNaRepeticao() const override { return Colunas().Colunas; }
    bool ValidaItens() override;
    QDate InicioNovaMeta(const QDate &hoje) const override { return hoje; }

private:
    void MontaTela();
    void CarregaListas(int metacod);

    int tipoGrupo_ = -1, tipoItem_ = -1;
    int empresaFiltro_ = 0; // 0: every group
};

extern QPointer<TFormMeta> FormMeta;
