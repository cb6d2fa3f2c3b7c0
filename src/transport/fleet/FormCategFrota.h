#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

#include <QPointer>

class QGridLayout;
class TDBEdit;
class TDMCategFrota;
class TDMComissRegiao;
class TDataSource;

// The layout the small fleet registers share: a labelled edit per field, one under the other,
// the description upper-cased as typed and numbers taking the decimal comma.
class TFormRegistroFrota : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
protected:
    explicit TFormRegistroFrota(QWidget *parent);
    ~TFormRegistroFrota() override;

    enum TipoCampo { Texto, Decimal };
    TDBEdit *AdicionaCampo(TDataSource *fonte, const QString &rotulo, const QString &campo,
                           TipoCampo tipo, int largura = 0);

private:
    QGridLayout *grade_ = nullptr;
    int linhas_ = 0;
};

// "Manutenção de Categorias de Frota": the fleet categories vehicles are classified by.
// Opened by the form key "formcategfrota"; one instance (FormCategFrota).
class TFormCategFrota : public TFormRegistroFrota
{
    Q_OBJECT
public:
    explicit TFormCategFrota(QWidget *parent = nullptr);
    ~TFormCategFrota() override;

    TDBEdit *DBEditDescricao;
    TDBEdit *DBEditCapacidade;

    TDMCategFrota *DMCategFrota() const { return dm_; }
    TDataSource *ObtemDataSource() override;

private:
    TDMCategFrota *dm_ = nullptr;
};

// "Manutenção de Região de Frota": the distance bands of the trip commissions. Opened by the
// form key "formcomissregiao"; one instance (FormComissRegiao).
class TFormComissRegiao : public TFormRegistroFrota
{
    Q_OBJECT
public:
    explicit TFormComissRegiao(QWidget *parent = nullptr);
    ~TFormComissRegiao() override;

    TDBEdit *DBEditDescricao;
    TDBEdit *DBEditInicial;
    TDBEdit *DBEditFinal;

    TDMComissRegiao *DMComissRegiao() const { return dm_; }
    TDataSource *ObtemDataSource() override;

private:
    TDMComissRegiao *dm_ = nullptr;
};

extern QPointer<TFormCategFrota> FormCategFrota;
extern QPointer<TFormComissRegiao> FormComissRegiao;
