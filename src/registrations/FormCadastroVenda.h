#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"

#include <QString>

class QGridLayout;
class TDBEdit;
class TLabel;
class TQuery;

// The screen shared by the small sales registers kept in the sales data module (regions,
// routes, places, activity branches): the registration controller's toolbar, code bar and one
// description edit bound to a dataset of DMVen, whose handlers draw the keys, write, and keep
// this toolbar by the rights read at creation. Each register gives its configuration and its
// own rules.
class TFormCadastroVenda : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    struct TConfiguracao : TConfiguracaoCadastro
    {
        QString Nome;           // object name ("FormRota")
        QString Caption;        // "Manutenção de Rotas"
        QString Campo;          // field of DBEdit1
        QString Rotulo;         // its label
        bool Maiusculas = true; // DBEdit1 in capitals
    };

    TFormCadastroVenda(TConfiguracao configuracao, TQuery *query, TDataSource *fonte,
                       QWidget *parent);
    ~TFormCadastroVenda() override;

    TLabel *Label1;
    TDBEdit *DBEdit1;

protected:
    TQuery *Query() const { return query_; }
    TDataSource *Fonte() const { return Cadastro()->Fonte(); }
    // The layout the register adds its own controls to (row 0 holds Label1 and DBEdit1).
    QGridLayout *Grade() const { return grade_; }

private:
    TQuery *query_;
    QGridLayout *grade_ = nullptr;
};
