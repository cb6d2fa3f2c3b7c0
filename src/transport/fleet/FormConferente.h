#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

#include "core/listings/CriadorSQL.h"

#include <QHash>
#include <QPointer>

class TDataSet;
class TDBEdit;
class TDBRadioGroup;
class TDMConferente;
class TEdit;
class TPageControl;
class TRelacaoPessoalFrota;
class TSpeedButton;
class TTabSheet;

// "Conferência": the checkers of loadings, a party with its conferente row over TDMConferente,
// saved together in one transaction; the page "Relação" lists, exports and prints them. Opened
// by the form key "formconferente"; one instance (FormConferente). It is the party save's role
// screen "FormConferente": a new checker's document already held by a party offers that party.
// Deleting removes only the checker's row.
class TFormConferente : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormConferente(QWidget *parent = nullptr);
    ~TFormConferente() override;

    TPageControl *PageControl1;
    TTabSheet *TabSheetConferente;
    TTabSheet *TabSheetRelacao;

    TDBEdit *DBEditParDes;
    TDBEdit *DBEditParCNPJCPF;
    TDBEdit *DBEditParMunCod;
    TSpeedButton *bbMunicipio;
    TEdit *EditMunDes;
    TEdit *EditMunUF;
    TDBEdit *DBEditParPaisCod;
    TSpeedButton *bbPais;
    TEdit *EditPaisDes;
    TDBEdit *DBEditCategoria;
    TSpeedButton *bbCategoria;
    TEdit *EditCategoriaDes;
    TDBRadioGroup *DBRadioGroupSituacao;
    TRelacaoPessoalFrota *Relacao;

    TDMConferente *DMConferente() const { return dm_; }
    TDataSource *ObtemDataSource() override;

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela estado);
    void EstadoCRUD1aoMudarDeRegistro(TDataSet &dataSet);

private:
    TDMConferente *dm_ = nullptr;
    QHash<QObject *, TSQLLookupEvent> lookups_; // by code edit
};

extern QPointer<TFormConferente> FormConferente;
