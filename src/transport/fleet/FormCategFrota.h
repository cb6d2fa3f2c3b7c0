#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

#include <QPointer>

class QGridLayout;
class TDBEdit;
class TDMCategFrota;
class TDMComissRegiao;
class TDMRegistroFrota;
class TDataSource;

// A small fleet register as its screen describes it: captions, the delete question and the
// labelled edits, one under the other. The search and the listing read the module's written
// columns from its table, by the description field.
struct TDescricaoRegistroFrota
{
    enum TipoCampo { Texto, Decimal };
    struct Campo
    {
        QString Rotulo;
        QString Nome;
        TipoCampo Tipo = Texto;
        int Largura = 0;
    };

    const char *Nome;
    QString Caption;
    QString Titulo;
    QString DicaListagem;
    QString CampoDescricao;
    QString ObjetoExclusao;
    QString TituloListagem;
    QList<Campo> Campos;
    unsigned Botoes = bcPadrao;
};

// The screen the small fleet registers share, built from their description over their data
// module (owned by the screen): descriptions upper-cased as typed, numbers taking the decimal
// comma.
class TFormRegistroFrota : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    TDataSource *ObtemDataSource() override;
    TDMRegistroFrota *Modulo() const { return dm_; }
    // The edit of the described field i.
    TDBEdit *Campo(int i) const { return campos_.value(i); }

protected:
    TFormRegistroFrota(QWidget *parent, TDMRegistroFrota *dm,
                       const TDescricaoRegistroFrota &descricao);
    ~TFormRegistroFrota() override;

private:
    TDMRegistroFrota *dm_;
    QList<TDBEdit *> campos_;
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

    TDMCategFrota *DMCategFrota() const;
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

    TDMComissRegiao *DMComissRegiao() const;
};

extern QPointer<TFormCategFrota> FormCategFrota;
extern QPointer<TFormComissRegiao> FormComissRegiao;
