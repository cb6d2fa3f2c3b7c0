#pragma once

#include "core/forms/FormBase.h"
#include "salesforce/MetaRcaDistri.h"

#include <QPointer>

class TComboBox;
class TDataSource;
class TDBGrid;
class TEdit;
class TGroupBox;
class TLabel;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Meta de Rca por Negócio" (classic-menu item "ComMetaMRD"; one instance, FormMetaRcaDistri):
// one representative's goals of a month per business line (a company, a product department or
// a distribution with suppliers, by the company's `conf_tipo_meta`, read once). "Gravar" writes
// the monthly rows and spreads them over the month's working days (GravaMetasRcaDistri), all in
// one transaction; a failure writes nothing and the screen stays editing.
class TFormMetaRcaDistri : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormMetaRcaDistri(QWidget *parent = nullptr);
    ~TFormMetaRcaDistri() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbAlterar, *tbGravar, *tbAjuda, *tbSair;
    TGroupBox *GroupBoxFiltros, *GroupBoxDica;
    TEdit *EditRCA, *EditRCADes, *EditAno, *EditDiasUteis;
    TSpeedButton *bbRCA;
    TComboBox *cbMes;
    TLabel *LabelDica;
    TDBGrid *DBGridMetas;
    TQuery *QMetas;
    TDataSource *DsMetas;

    // The business lines' kind in force (conf_tipo_meta of the company, read at creation).
    int TipoMeta() const { return tipoMeta_; }
    // The grid's statement for the kind: every line with the goal of :0 (representative),
    // :1 (month), :2 (year) and :3 (kind), when there is one.
    static QString SQLMetas(int tipoMeta);
    // The lookup statements of the representative (kind 1 by code, 2 the listing).
    static void SQLBusca(int tipo, QString &sql);

    // The filters checked in order (a warning and the focus on the first that fails).
    bool ValidarFiltros(int ano, int mes, int rca);
    void ModoEdicao(bool editando);
    void GradeEditavel(bool editavel);

    void tbSelecionarClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);

    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

private:
    void MontaDados();
    void MontaTela();
    void FiltroMudou();
    void AtualizaDiasUteis();
    void EscolheTipoPremio(int coluna);
    QList<TMetaNegocio> Linhas();
    int Ano() const;
    int Mes() const;
    int RCA() const;

    int tipoMeta_ = 0;
};

extern QPointer<TFormMetaRcaDistri> FormMetaRcaDistri;
