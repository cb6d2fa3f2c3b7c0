#pragma once

#include "core/forms/FormBaseCadastro.h"

#include <QPointer>

class TBitBtn;
class TDBEdit;
class TEdit;
class TLabel;

// "Lançamento de Serviços" (key "formservico", classic item "FrotasLancServ"): a service of a
// fleet service type launched with its moment (the server's) and odometer reading, on the
// simple registration screen with ModeloServico (one launched service of a type per company).
// "&Copiar" starts a new service from the shown one (bound key); "+" opens the service types.
// One instance.
class TFormServico : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormServico(QWidget *parent = nullptr);
    ~TFormServico() override;

    TLabel *LabelTipoServico, *LabelDtLanc, *LabelStatus, *LabelKmLanc;
    TDBEdit *DBEditTipoServico; // servtservcod
    TBitBtn *bbTipoServico;
    TBitBtn *sbTipoServicoMais; // "+"
    TEdit *EditTipoServicoDes;
    TDBEdit *DBEditDtLanc; // servdtlanc
    TDBEdit *DBEditStatus; // servsta
    TDBEdit *DBEditKmLanc; // servkmlanc

    void FormCreate(QObject *sender) override;
    void DsCadastroStateChange(QObject *sender) override;
    void QueryCadastroAfterScroll(TDataSet &dataSet) override;
    void tbCopiarClick(QObject *sender);
    void sbTipoServicoMaisClick(QObject *sender);
};

extern QPointer<TFormServico> FormServico;
